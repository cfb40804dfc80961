#pragma once

// The recorder of one full-screen libmpv engine: follows one playback of one address at a time
// as a trace, samples libmpv once a second (on the sampler worker when one starts, else on the
// main thread), folds the engine's callbacks, the main thread's lag and the window's frame times
// into one line per second and, at the end, hands the report to the upload path. Main thread only.

#include "player/diag/PbMpvSampler.h"
#include "player/diag/PbSecond.h"
#include "player/diag/PlaybackDiag.h"

#include "core/utils/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tarvo::player {

// What the engine tells the recorder at every open.
struct PbBeginInfo {
    QString userAgent;
    bool deepBuffer{false};
    int headerCount{0};
    QString hwdec;
    bool isLive{false};
    qint64 startMs{0};
    QString address;
    // The HLS fast start opened a variant instead of the address asked for.
    bool variant{false};
    bool networkVod{false};
};

// The type of a libmpv log message ("stuck", "underrun", "http", ...), or none when the message
// is not counted.
[[nodiscard]] std::optional<QString> pbMpvLogType(const QString& prefix, const QString& level, const QString& text);
// "150MiB", "1.5 GB", "32000000" as bytes; none for anything else.
[[nodiscard]] std::optional<qint64> pbByteSize(const std::optional<QString>& text);
// A value as one token of a line: "-" when empty, blanks as "_", only A-Z a-z 0-9 . _ : + -.
[[nodiscard]] QString pbTok(const std::optional<QString>& text, int limit = 24);
// A user agent as one token: also / ( ) ; , kept, at most 48 characters.
[[nodiscard]] QString pbUaTok(const std::optional<QString>& text);

class PlaybackDiagRecorder final : public QObject, public PbSessionEvents {
    Q_OBJECT
public:
    using ReadFn = std::function<std::optional<QString>(const QString& property)>;
    using HandleFn = std::function<std::optional<quintptr>()>;
    // Starts the sampler worker; the engine's libmpv handle, a batch and an end callback.
    using SamplerStart =
        std::function<std::unique_ptr<PbMpvSampler>(mpv_handle*, PbMpvSampler::BatchFn, PbMpvSampler::DeathFn)>;

    PlaybackDiagRecorder(ReadFn read, HandleFn handle, QObject* parent = nullptr);
    ~PlaybackDiagRecorder() override;

    // Tests: the enabled check (default PlaybackDiag::enabled) and the worker start (default
    // PbMpvSampler::start).
    void setEnabledCheck(std::function<bool()> enabled) { m_enabled = std::move(enabled); }
    void setSamplerStart(SamplerStart start) { m_samplerStart = std::move(start); }

    // At every open of the engine.
    void beginPlayback(const PbBeginInfo& info);
    // At the engine's stop; `caller` names who asked for it.
    void stopPlayback(const QString& caller);
    // Ends the trace ("new-stream", "dispose").
    void endPlayback(const QString& reason);
    // Ends any trace; final. A second call does nothing.
    void dispose();
    // Completes once every sampler worker being stopped has stopped, or after 3 s.
    [[nodiscard]] QCoro::Task<> samplerStopped();
    // Completes once every report being submitted is done, or after 6 s.
    [[nodiscard]] QCoro::Task<> reportsDone();

    // One event line of the running trace; `toMs` is a seek target.
    void event(const QString& kind, const QString& detail, std::optional<qint64> toMs);
    void event(const QString& kind, const QString& detail) override { event(kind, detail, std::nullopt); }
    using QObject::event;

    // The engine's callbacks.
    void onPosition(qint64 positionMs);
    void onPlaying(bool playing, bool notAskedByApp);
    void onBuffering(bool buffering);
    void onCacheEnd(qint64 cacheEndMs);
    void onMpvLog(const QString& prefix, const QString& level, const QString& text);
    void onMpvError(const QString& message, bool beforeFirstFrame, bool benign);

    // One main-thread sample (also the fallback timer's work).
    void sampleNow();

    // The main-thread probe's inputs (public for the probe and for tests).
    void onLagTick(int lagMs);
    void noteFrame(double ms);

    [[nodiscard]] bool hasTrace() const { return m_current != nullptr; }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString readSource() const;
    [[nodiscard]] const PbTrace* trace() const;
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

    // The monotonic clock every trace time is measured on.
    [[nodiscard]] static qint64 monotonicMs();

    static constexpr int kMaxEvents = 5000;
    static constexpr int kHeadEvents = 120;
    static constexpr int kTailEvents = 80;
    static constexpr qint64 kSampleMs = 1000;
    static constexpr qint64 kSamplerStopLimitMs = 3000;
    static constexpr qint64 kReportsLimitMs = 6000;

private:
    struct Sess;

    [[nodiscard]] qint64 nowT() const;
    void continueTrace(const PbBeginInfo& info);
    void startSampling();
    void stopSampling();
    void startMainTimer();
    void onHelperBatch(Sess* sess, int generation, const PbHelperBatch& batch);
    void helperDied(Sess* sess, int generation);
    void onBatch(const PbBatch& batch);
    void info(const PbBatch& batch);
    QCoro::Task<> readOnce();
    [[nodiscard]] bool eofPause(qint64 t);
    [[nodiscard]] std::optional<QString> safeRead(const QString& name) const;
    void sink(const QString& line) const;
    // Waits until *running is 0 or `limitMs` passed; *running belongs to this recorder.
    QCoro::Task<> untilNoneRunning(const int* running, qint64 limitMs);

    ReadFn m_read;
    HandleFn m_handle;
    std::function<bool()> m_enabled;
    SamplerStart m_samplerStart;
    int m_seq{0};
    int m_playbacks{0};
    int m_generationSeq{0};
    std::unique_ptr<Sess> m_current;
    bool m_sampling{false};
    bool m_disposed{false};
    // Sampler workers being stopped and reports being submitted.
    int m_stopsRunning{0};
    int m_reportsRunning{0};
};

} // namespace tarvo::player
