#pragma once

#include <mpv/client.h>

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarvo::player {

// libmpv properties the diagnostics read, as libmpv names them.
// Every second.
[[nodiscard]] const QStringList& pbSampleProps();
// With every tenth sample, the first included.
[[nodiscard]] const QStringList& pbInfoProps();
// Once per trace.
[[nodiscard]] const QStringList& pbOptionProps();

// One batch of property values read by the sampler worker.
struct PbHelperBatch {
    // Wall-clock time at which the reads ended, µs since the epoch (a late batch is dated by it).
    qint64 atMicros{0};
    // How long the reads took, µs.
    qint64 readMicros{0};
    // Exactly the names read; none where libmpv gave no value.
    QHash<QString, std::optional<QString>> values;
};

// The libmpv functions the worker uses. It reads through a weak client handle of its own, so the
// engine's handle is never touched off the main thread and the core outlives every read: the
// engine's mpv_terminate_destroy waits until the worker has answered the shutdown and destroyed
// its handle.
struct PbMpvFns {
    decltype(&::mpv_create_weak_client) createWeakClient{};
    decltype(&::mpv_destroy) destroy{};
    decltype(&::mpv_get_property_string) getPropertyString{};
    decltype(&::mpv_free) free{};
    decltype(&::mpv_wait_event) waitEvent{};
    decltype(&::mpv_wakeup) wakeup{};

    // From the file named by LIBMPV_LIBRARY_PATH when set and not empty, else the system
    // library, else the process's own symbols; none when a function is missing. The engine opens
    // libmpv in the same order, so both reach the same library.
    [[nodiscard]] static std::optional<PbMpvFns> open();
};

// The main thread's hold on one sampler worker: a thread of its own that reads the sample set
// (and the info set every tenth tick) once a period and posts each batch to the main thread.
// Only reads; never sets a property or sends a command. The thread is never killed: stop() asks
// it to end, and a worker still inside a read ends on its own after it.
class PbMpvSampler : public QObject {
    Q_OBJECT
public:
    using BatchFn = std::function<void(const PbHelperBatch&)>;
    using DeathFn = std::function<void()>;

    struct Options {
        qint64 periodMs{1000};
        int infoEvery{10};
        // libmpv's functions; opened by PbMpvFns::open() when not given.
        std::optional<PbMpvFns> fns;
    };

    // Starts a worker on `engine`'s core (called on the engine's thread while its handle is
    // alive). Gives nothing for a null handle, without libmpv or when no client could be made.
    // `onBatch` gets every timed batch; `onDeath` runs once when the worker ends without stop().
    [[nodiscard]] static std::unique_ptr<PbMpvSampler> start(mpv_handle* engine, BatchFn onBatch, DeathFn onDeath,
                                                             Options options);
    [[nodiscard]] static std::unique_ptr<PbMpvSampler> start(mpv_handle* engine, BatchFn onBatch, DeathFn onDeath) {
        return start(engine, std::move(onBatch), std::move(onDeath), Options{});
    }
    ~PbMpvSampler() override;

    // Reads the option set once; none after stop(), after the worker ended, or after 3 s.
    [[nodiscard]] QCoro::Task<std::optional<PbHelperBatch>> once();
    // Asks the worker to end and waits for it at most 2 s.
    [[nodiscard]] QCoro::Task<> stop();
    [[nodiscard]] bool isDead() const { return m_dead; }

    static constexpr qint64 onceLimitMs = 3000;
    static constexpr qint64 stopLimitMs = 2000;

    struct Shared;

private:
    PbMpvSampler(std::shared_ptr<Shared> shared, BatchFn onBatch, DeathFn onDeath);
    void onBatchPosted(const PbHelperBatch& batch);
    void onOncePosted(int id, const PbHelperBatch& batch);
    void onEnded();

    std::shared_ptr<Shared> m_shared;
    BatchFn m_onBatch;
    DeathFn m_onDeath;
    struct Waiting;
    std::map<int, std::shared_ptr<Waiting>> m_pending;
    std::shared_ptr<Waiting> m_exited;
    int m_seq{0};
    bool m_stopped{false};
    bool m_dead{false};
};

} // namespace tarvo::player
