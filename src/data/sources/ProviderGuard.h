#pragma once

#include "data/sources/Completion.h"
#include "data/sources/XtreamTypes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace tarvo {

enum class BreakerVerdict { go, probe, blocked };

// Sets a host's request rate: 20 tokens, one back every 1.5 s. Times are monotonic ms.
class TokenBucket {
public:
    static constexpr double kCapacity = 20.0;
    static constexpr qint64 kRefillMs = 1500;

    explicit TokenBucket(qint64 now) : m_refilledAt(now) {}

    void refill(qint64 now);
    void take(qint64 now);
    // How long until `needed` tokens are there (a day when more than the capacity is asked).
    [[nodiscard]] qint64 untilAvailable(double needed, qint64 now);
    [[nodiscard]] double tokens(qint64 now);

private:
    double m_tokens{kCapacity};
    qint64 m_refilledAt;
};

// Pauses a host that stops answering: two consecutive requests without an answer open it for
// a cool-off that doubles on each reopening (600 s up to 7,200 s); while it is open only a user
// "tap" once a minute, or the probe after the open period, may go. A 429 adds a slow-down
// period with the same once-a-minute taps.
class HostBreaker {
public:
    static constexpr qint64 kFirstCoolOffMs = 600'000;
    static constexpr qint64 kMaxCoolOffMs = 7'200'000;
    static constexpr qint64 kTapEveryMs = 60'000;

    [[nodiscard]] BreakerVerdict verdict(qint64 now, bool background);
    // Returns whether the breaker was open.
    bool recordAnswer();
    // Returns whether the breaker opened.
    bool recordNoAnswer(qint64 now, bool wasProbe);
    void recordNeutral(bool wasProbe);
    void startProbe(qint64 now);
    void coolFor(qint64 now, qint64 durationMs);
    [[nodiscard]] bool cooling(qint64 now);
    void endCooling() { m_coolingUntil.reset(); }

    [[nodiscard]] bool isOpen() const { return m_openUntil.has_value(); }
    [[nodiscard]] std::optional<qint64> openUntil() const { return m_openUntil; }
    [[nodiscard]] std::optional<qint64> coolingUntil() const { return m_coolingUntil; }
    [[nodiscard]] qint64 coolOffMs() const { return m_coolOffMs; }
    [[nodiscard]] int opens() const { return m_opens; }
    [[nodiscard]] int misses() const { return m_misses; }
    [[nodiscard]] bool probing() const { return m_probing; }

private:
    void open(qint64 now);

    int m_misses{0};
    std::optional<qint64> m_openUntil;
    qint64 m_coolOffMs{kFirstCoolOffMs};
    std::optional<qint64> m_lastTapAt;
    std::optional<qint64> m_previousTapAt;
    bool m_probing{false};
    std::optional<qint64> m_coolingUntil;
    int m_opens{0};
};

// The hourly allowance of background starts on one host: 3 s apart, at most 300 in any hour
// and at most 200 of them for walkers.
class BackgroundBudget {
public:
    static constexpr qint64 kSpacingMs = 3000;
    static constexpr int kBackgroundPerHour = 300;
    static constexpr int kWalkerPerHour = 200;
    static constexpr qint64 kHourMs = 3'600'000;

    // The wait before the reserved start, or none when the allowance is spent.
    [[nodiscard]] std::optional<qint64> reserve(qint64 now, bool walker);
    [[nodiscard]] bool spent(qint64 now, bool walker = false);
    [[nodiscard]] qint64 untilRoom(qint64 now);
    void noteStart(qint64 now);

    // Background jobs that content repositories hold queued for this host.
    [[nodiscard]] int queued() const { return m_queued; }
    void addQueued(int delta);

private:
    void prune(qint64 at);

    std::optional<qint64> m_lastStartAt;
    std::deque<qint64> m_backgroundStarts;
    std::deque<qint64> m_walkerStarts;
    int m_queued{0};
};

class HostGuard;

// Permission for one request on a host. Confirm once before sending, report `answered` when
// the status line arrives, finish once with the outcome (a second finish does nothing).
class GuardTicket {
public:
    GuardTicket(std::shared_ptr<HostGuard> guard, QString user, GuardLane lane, bool unguarded, CancelCheck cancelled);

    // Waits for the host's start spacing; a block when the request must not go after all.
    [[nodiscard]] QCoro::Task<std::optional<GuardBlock>> confirm();
    void answered();
    void finish(GuardOutcome outcome);

    [[nodiscard]] bool isProbe() const { return m_probe; }
    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] bool finished() const { return m_finished; }
    [[nodiscard]] GuardLane lane() const { return m_lane; }

private:
    friend class HostGuard;

    std::shared_ptr<HostGuard> m_guard;
    QString m_user;
    GuardLane m_lane;
    bool m_unguarded;
    CancelCheck m_cancelled;
    bool m_probe{false};
    bool m_holdsSlot{true};
    bool m_started{false};
    bool m_answerSeen{false};
    bool m_finished{false};
};

using TicketPtr = std::shared_ptr<GuardTicket>;

// The guard of one provider host (host and port): token bucket, lanes with reserves, start
// spacing, breaker, slow-down, refused lines and the background allowance.
class HostGuard : public std::enable_shared_from_this<HostGuard> {
public:
    static constexpr qint64 kStartSpacingMs = 200;
    static constexpr qint64 kRefusalMs = 900'000;
    static constexpr qint64 kMinSlowDownMs = 60'000;
    static constexpr qint64 kMaxSlowDownMs = 1'800'000;

    explicit HostGuard(QString host);
    ~HostGuard();
    HostGuard(const HostGuard&) = delete;
    HostGuard& operator=(const HostGuard&) = delete;

    // Fails with GuardBlocked when the request may not wait for a start.
    [[nodiscard]] QCoro::Task<TicketPtr> admit(QString user, CancelCheck cancelled, GuardLane lane, bool retry = false);
    // For reachability asks: nothing but the rate can stop them.
    [[nodiscard]] QCoro::Task<TicketPtr> admitUnguarded();

    [[nodiscard]] std::optional<GuardBlock> backgroundBlock(const QString& user, bool walker, bool budget = true);
    [[nodiscard]] qint64 backgroundResumeIn(const QString& user);

    void answeredOk(const QString& user);
    void markLineRefused(const QString& user, int status);
    void slowDown(std::optional<qint64> retryAfterMs);
    [[nodiscard]] int startsInLastMinute();

    // A delay on the guard's clock.
    [[nodiscard]] QCoro::Task<> sleep(qint64 ms);

    [[nodiscard]] const QString& host() const { return m_host; }
    [[nodiscard]] HostBreaker& breaker() { return m_breaker; }
    [[nodiscard]] BackgroundBudget& budget() { return m_budget; }
    [[nodiscard]] TokenBucket& bucket() { return m_bucket; }
    // Scoped cache keys whose background revalidation runs; kept by the content repositories.
    [[nodiscard]] QSet<QString>& revalidating() { return m_revalidating; }
    [[nodiscard]] int heldSlots() const { return m_heldSlots; }
    [[nodiscard]] int waiting() const;
    [[nodiscard]] bool isRefused(const QString& user);
    // The object that bounds the guard's timers.
    [[nodiscard]] QObject* context() const { return m_context.get(); }

private:
    friend class GuardTicket;

    struct Waiter {
        QString user;
        GuardLane lane{GuardLane::user};
        int opensAtAdmission{0};
        bool unguarded{false};
        CancelCheck cancelled;
        Completion<TicketPtr> done;
    };
    using WaiterPtr = std::shared_ptr<Waiter>;

    [[nodiscard]] std::optional<GuardBlock> block(const QString& user, bool background, qint64 now);
    [[nodiscard]] std::deque<WaiterPtr>& queueOf(GuardLane lane);
    void serve();
    void serveBlocked();
    void wakeAtOrBefore(qint64 at);
    [[nodiscard]] QCoro::Task<> bookStart(qint64 now);
    void start(GuardTicket& ticket, qint64 now);
    void releaseSlot(GuardTicket& ticket);
    void record(GuardOutcome outcome, bool wasProbe);
    void pruneStarts(qint64 now);
    void logLine(const QString& text) const;

    QString m_host;
    TokenBucket m_bucket;
    HostBreaker m_breaker;
    BackgroundBudget m_budget;
    QHash<QString, qint64> m_refusedUntil;
    QSet<QString> m_revalidating;
    std::deque<qint64> m_starts;
    std::deque<WaiterPtr> m_detail;
    std::deque<WaiterPtr> m_user;
    std::deque<WaiterPtr> m_background;
    int m_heldSlots{0};
    std::optional<qint64> m_nextStartAt;
    std::optional<qint64> m_wakeAt;
    std::optional<qint64> m_lastSpeedLogAt;
    bool m_serving{false};
    std::unique_ptr<QObject> m_context;
};

using HostGuardPtr = std::shared_ptr<HostGuard>;

// The process-wide registry of host guards. Time comes from tarvo::Clock (monotonic).
class ProviderGuard {
public:
    // Lower-cased host + ":" + port (the scheme's default when none), so the http and https
    // bases of one host keep separate guards.
    [[nodiscard]] static QString keyFor(const QString& base);
    [[nodiscard]] static HostGuardPtr forBase(const QString& base);
    [[nodiscard]] static qint64 now();
    // Drops every host guard (tests start each case from a clean process state).
    static void reset();
};

// A handle a caller keeps to give up on requests it started (a search that was left).
class RequestCancel {
public:
    void cancel() { m_cancelled = true; }
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

    // `context` with a cancel check that answers the handle's flag.
    [[nodiscard]] static RequestContext guard(const std::shared_ptr<RequestCancel>& handle,
                                              RequestContext context = {});

private:
    bool m_cancelled{false};
};

} // namespace tarvo
