#pragma once

#include "data/sources/Completion.h"
#include "data/sources/ProviderGuard.h"
#include "data/sources/XtreamApi.h"
#include "data/sources/XtreamTypes.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <deque>
#include <exception>
#include <functional>
#include <optional>

namespace tarvo {

// How a caller wants one paced fetch: whether it walks a whole catalogue, its cancel check (none
// when it never gives up), and a name under which a more urgent caller that wants the same answer
// can hurry it while it waits (empty: none).
struct PacedOptions {
    bool walker{false};
    CancelCheck cancelled;
    QString tag;
};

// The three request queues of one content repository (detail, user, background), each with
// its own pump. Each queue sends one request at a time, 150 ms apart; background work yields
// to the other two (up to 30 s per job) and keeps to the host's background allowance and
// pauses; a job its caller gave up on, or one queued before the host's breaker opened, is
// failed without being sent. A waiting job that a more urgent caller also waits for moves to
// that caller's queue (`hurry`).
class PacedRequestQueues : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kSpacingMs = 150;
    static constexpr qint64 kYieldPollMs = 60;
    static constexpr qint64 kMaxYieldMs = 30'000;

    explicit PacedRequestQueues(XtreamApi* api, QObject* parent = nullptr);
    ~PacedRequestQueues() override;

    template <typename T>
    using Fetch = std::function<QCoro::Task<T>(RequestContext)>;

    // Queues one provider fetch and answers with its result. `fetch` receives the request
    // context (lane, walker flag, cancel check) to hand to the XtreamApi operation.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> pacedFetch(Fetch<T> fetch, FetchPriority priority, PacedOptions options = {}) {
        if (priority == FetchPriority::background) {
            if (auto paused = backgroundPauseFor(options.walker)) throw *paused;
        }
        Completion<T> done;
        Job job;
        // The context is made when the job starts: a hurried job runs on its new lane.
        job.start = [fetch = std::move(fetch), done](RequestContext ctx) { return runFetch<T>(fetch, ctx, done); };
        job.fail = [done](std::exception_ptr error) mutable { done.reject(std::move(error)); };
        job.cancelled = std::move(options.cancelled);
        job.walker = options.walker;
        job.tag = std::move(options.tag);
        enqueue(std::move(job), priority);
        auto result = done.wait();
        co_return co_await result;
    }

    // The guard's current block for walker requests, or none.
    [[nodiscard]] std::optional<ProviderPausedException> backgroundPause() const { return backgroundPauseFor(true); }
    // How long until background requests may run again (ms).
    [[nodiscard]] qint64 backgroundResumeIn() const;
    // The host's breaker is open or the host is in a slow-down period.
    [[nodiscard]] bool providerNotAnswering() const;

    // A caller of `priority` waits for the job queued under `tag`: when that job still waits in a
    // less urgent queue it moves to the end of this one, and nobody's cancel check drops it any
    // more. True when a job moved.
    bool hurry(const QString& tag, FetchPriority priority);

    [[nodiscard]] int queued(FetchPriority priority) const;
    [[nodiscard]] bool pumpRunning(FetchPriority priority) const;
    [[nodiscard]] const HostGuardPtr& hostGuard() const { return m_guard; }

private:
    struct Job {
        quint64 id{0};
        std::function<QCoro::Task<>(RequestContext)> start;
        std::function<void(std::exception_ptr)> fail;
        HostGuardPtr guard;
        CancelCheck cancelled;
        int opensAtQueue{0};
        bool walker{false};
        QString tag;
        HostGuardPtr countedHost;
    };

    template <typename T>
    static QCoro::Task<> runFetch(Fetch<T> fetch, RequestContext ctx, Completion<T> done) {
        try {
            QCoro::Task<T> fetching = fetch(std::move(ctx));
            done.resolve(co_await std::move(fetching));
        } catch (...) {
            done.reject(std::current_exception());
        }
    }

    [[nodiscard]] std::optional<ProviderPausedException> backgroundPauseFor(bool walker) const;
    void enqueue(Job job, FetchPriority priority);
    [[nodiscard]] std::exception_ptr dropReason(const Job& job) const;
    // What the fetch of a job taken from the queue of `priority` is marked with.
    [[nodiscard]] static RequestContext contextOf(const Job& job, FetchPriority priority);
    // Background work waits while detail or user work is queued or running, or ended less than
    // 150 ms ago, at most 30 s.
    QCoro::Task<> yieldToUrgent();
    static void release(Job& job);
    QCoro::Task<> pumpUrgent(FetchPriority priority);
    QCoro::Task<> pumpBackground();
    void failQueuedBackground(const XtreamException& error, bool walkersOnly);
    [[nodiscard]] std::deque<Job>& queueOf(FetchPriority priority);
    [[nodiscard]] bool& flagOf(FetchPriority priority);

    QPointer<XtreamApi> m_api;
    HostGuardPtr m_guard;
    QString m_username;
    std::deque<Job> m_detail;
    std::deque<Job> m_user;
    std::deque<Job> m_background;
    bool m_userPumpRuns{false};
    bool m_detailPumpRuns{false};
    // When the detail or user queue last ran empty.
    std::optional<qint64> m_urgentEndedAt;
    bool m_backgroundPumpRuns{false};
    quint64 m_nextId{1};
};

} // namespace tarvo
