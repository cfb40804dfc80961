/*
 * Spaces out requests to one provider through three queues, for detail, user and background work.
 * Enqueuing stamps a job and starts the queue's pump, a coroutine that runs until its queue is
 * empty and awaits each request before taking the next. The two urgent pumps run independently of
 * each other, while the background pump gives way to both and needs the guard's consent and budget
 * for each start. A queued job leaves by being started, by failing, or by `hurry` moving it to a
 * more urgent queue. Pumps hold a `QPointer` to the object, because it can be destroyed while they
 * are suspended.
 */
#include "data/sources/PacedRequestQueues.h"

#include "core/Scrub.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <algorithm>

namespace tarvo {

PacedRequestQueues::PacedRequestQueues(XtreamApi* api, QObject* parent)
    : QObject(parent), m_api(api), m_guard(ProviderGuard::forBase(api->base())), m_username(api->username()) {}

PacedRequestQueues::~PacedRequestQueues() {
    // Nobody will pump these any more; their callers must not wait for ever.
    for (auto* queue : {&m_detail, &m_user, &m_background}) {
        while (!queue->empty()) {
            Job job = std::move(queue->front());
            queue->pop_front();
            // The queued count lives in the guard rather than in this object, so it has to be
            // given back here too.
            release(job);
            job.fail(std::make_exception_ptr(RequestCancelledException()));
        }
    }
}

// Builds the exception without throwing it, so a caller can ask before it queues anything.
std::optional<ProviderPausedException> PacedRequestQueues::backgroundPauseFor(bool walker) const {
    if (auto block = m_guard->backgroundBlock(m_username, walker, true)) return ProviderPausedException::of(*block);
    return std::nullopt;
}

qint64 PacedRequestQueues::backgroundResumeIn() const { return m_guard->backgroundResumeIn(m_username); }

bool PacedRequestQueues::providerNotAnswering() const {
    return m_guard->breaker().isOpen() || m_guard->breaker().cooling(ProviderGuard::now());
}

std::deque<PacedRequestQueues::Job>& PacedRequestQueues::queueOf(FetchPriority priority) {
    switch (priority) {
    case FetchPriority::detail: return m_detail;
    case FetchPriority::user: return m_user;
    case FetchPriority::background: return m_background;
    }
    return m_user;
}

bool& PacedRequestQueues::flagOf(FetchPriority priority) {
    switch (priority) {
    case FetchPriority::detail: return m_detailPumpRuns;
    case FetchPriority::user: return m_userPumpRuns;
    case FetchPriority::background: return m_backgroundPumpRuns;
    }
    return m_userPumpRuns;
}

int PacedRequestQueues::queued(FetchPriority priority) const {
    // The cast only lets the non-const lookup be shared; nothing is changed through it.
    return int(const_cast<PacedRequestQueues*>(this)->queueOf(priority).size());
}

bool PacedRequestQueues::pumpRunning(FetchPriority priority) const {
    return const_cast<PacedRequestQueues*>(this)->flagOf(priority);
}

void PacedRequestQueues::enqueue(Job job, FetchPriority priority) {
    job.id = m_nextId++;
    job.guard = m_guard;
    // Remembered so that `dropReason` can tell an opening of the breaker after this point from one
    // before it.
    job.opensAtQueue = m_guard->breaker().opens();
    if (priority == FetchPriority::background) {
        m_guard->budget().addQueued(1);
        // Set for background jobs alone, which makes `release` do nothing for the others.
        job.countedHost = m_guard;
        m_background.push_back(std::move(job));
        // Called after the push, since a pump that finds its queue empty ends at once.
        pumpBackground();
    } else {
        queueOf(priority).push_back(std::move(job));
        pumpUrgent(priority);
    }
}

// Moves the first queued job with this tag to a more urgent queue. False means no less urgent
// queue holds it; it may have started already or be waiting at this priority.
bool PacedRequestQueues::hurry(const QString& tag, FetchPriority priority) {
    if (tag.isEmpty()) return false;
    for (FetchPriority from : {FetchPriority::user, FetchPriority::background}) {
        // Smaller numbers count as more urgent, so hurrying to `user` searches only the background
        // queue.
        if (int(from) <= int(priority)) continue;
        auto& queue = queueOf(from);
        const auto it = std::find_if(queue.begin(), queue.end(), [&](const Job& j) { return j.tag == tag; });
        if (it == queue.end()) continue;
        Job job = std::move(*it);
        queue.erase(it);
        // The job stops being background work, so it leaves the background count now. Its
        // `opensAtQueue` stays as it was on first queuing.
        release(job);
        // Whoever queued it may stop wanting it; the caller that hurries it still does.
        job.cancelled = nullptr;
        job.walker = false;
        queueOf(priority).push_back(std::move(job));
        pumpUrgent(priority);
        return true;
    }
    return false;
}

RequestContext PacedRequestQueues::contextOf(const Job& job, FetchPriority priority) {
    return RequestContext{laneFor(priority), job.walker, job.cancelled};
}

// Takes the job off the same guard that counted it. Clearing the pointer makes a second call
// harmless, so one job lowers the count once at most.
void PacedRequestQueues::release(Job& job) {
    if (job.countedHost) {
        job.countedHost->budget().addQueued(-1);
        job.countedHost.reset();
    }
}

// Null means the job may go on. A job queued at 2 openings is dropped when the count is 3 and the
// breaker is open, but kept if it has closed again, or if it was already open at queuing and the
// count is still 2.
std::exception_ptr PacedRequestQueues::dropReason(const Job& job) const {
    if (job.cancelled && job.cancelled()) return std::make_exception_ptr(RequestCancelledException());
    if (job.guard->breaker().opens() != job.opensAtQueue && job.guard->breaker().isOpen())
        return std::make_exception_ptr(ProviderPausedException::of(GuardBlock::breakerOpen));
    return nullptr;
}

QCoro::Task<> PacedRequestQueues::pumpUrgent(FetchPriority priority) {
    bool& runs = flagOf(priority);
    // One pump per priority: a running one picks up newly queued jobs itself, and a second would
    // break the spacing.
    if (runs) co_return;
    runs = true;
    QPointer<PacedRequestQueues> self(this);
    auto& queue = queueOf(priority);
    while (!queue.empty()) {
        // The pause comes before every start, the first included, and counts from the end of the
        // previous request.
        auto spacing = sleepFor(kSpacingMs, this);
        co_await spacing;
        std::optional<Job> next;
        // Dropped jobs are passed over within the same pause, so only a job that really starts
        // costs one.
        while (!queue.empty()) {
            Job job = std::move(queue.front());
            queue.pop_front();
            if (auto reason = dropReason(job)) {
                job.fail(reason);
                continue;
            }
            next = std::move(job);
            break;
        }
        if (!next) break;
        QCoro::Task<> running = next->start(contextOf(*next, priority));
        co_await std::move(running);
        // After destruction neither the flag nor the end time may be touched, `runs` being a
        // reference into this object.
        if (!self) co_return;
    }
    runs = false;
    // Read by `yieldToUrgent` to hold background work back a little longer.
    m_urgentEndedAt = ProviderGuard::now();
}

QCoro::Task<> PacedRequestQueues::pumpBackground() {
    if (m_backgroundPumpRuns) co_return;
    m_backgroundPumpRuns = true;
    QPointer<PacedRequestQueues> self(this);
    while (!m_background.empty()) {
        auto spacing = sleepFor(kSpacingMs, this);
        co_await spacing;
        auto yielding = yieldToUrgent();
        co_await std::move(yielding);
        if (!self) co_return;
        // `hurry` may have taken the last job during the waits above.
        if (m_background.empty()) break;
        if (!m_api || m_api->isDisposed()) {
            failQueuedBackground(XtreamException(XtreamErrorKind::network,
                                                 QStringLiteral("HTTP client error: HTTP request failed. Client is "
                                                                "already closed.")),
                                 false);
            break;
        }
        {
            // The reference is confined to this block, as the queue can change at any later wait.
            Job& head = m_background.front();
            if (auto reason = dropReason(head)) {
                Job job = std::move(head);
                m_background.pop_front();
                release(job);
                job.fail(reason);
                continue;
            }
        }
        // Kept by value to recognise the head again after the waits below.
        const quint64 headId = m_background.front().id;
        const bool walker = m_background.front().walker;
        std::optional<GuardBlock> block = m_guard->backgroundBlock(m_username, walker, true);
        if (!block) {
            // No value means the budget is spent, a positive one is the time to wait before
            // starting, and 0 lets the job start now.
            const auto wait = m_guard->budget().reserve(ProviderGuard::now(), walker);
            if (!wait) {
                block = walker ? GuardBlock::walkBudgetSpent : GuardBlock::backgroundBudgetSpent;
            } else if (*wait > 0) {
                QCoro::Task<> pause = m_guard->sleep(*wait);
                co_await std::move(pause);
                if (!self) co_return;
                // What the user asked for while this job waited for its start goes first.
                auto yielding = yieldToUrgent();
                co_await std::move(yielding);
                if (!self) co_return;
                // Asked again because the guard's state may have changed during the wait.
                block = m_guard->backgroundBlock(m_username, false, false);
            }
        }
        if (!block) {
            // If job 7 was hurried away meanwhile and 8 is now in front, nothing starts here; the
            // loop comes round and puts 8 through its own checks.
            if (!m_background.empty() && m_background.front().id == headId) {
                Job job = std::move(m_background.front());
                m_background.pop_front();
                release(job);
                QCoro::Task<> running = job.start(contextOf(job, FetchPriority::background));
                co_await std::move(running);
                if (!self) co_return;
            }
        } else {
            // A spent walk budget drops only walker jobs and the loop goes on with the rest; any
            // other block empties the queue, which ends the pump.
            failQueuedBackground(ProviderPausedException::of(*block), *block == GuardBlock::walkBudgetSpent);
        }
    }
    m_backgroundPumpRuns = false;
}

// Polls until the urgent queues and pumps are idle, but for `kMaxYieldMs` at most, so steady
// urgent work can't hold background jobs back for ever.
QCoro::Task<> PacedRequestQueues::yieldToUrgent() {
    QPointer<PacedRequestQueues> self(this);
    const qint64 since = ProviderGuard::now();
    // A user's step often asks twice in a row (a list, then what it needs next) with a read of the
    // stored copies between: background work waits out that gap too.
    const auto urgentLately = [this] {
        return m_urgentEndedAt && ProviderGuard::now() - *m_urgentEndedAt < kSpacingMs;
    };
    // `self` is tested first because everything after it reads members, and the object may have
    // gone during the last poll.
    while (self && (!m_detail.empty() || !m_user.empty() || m_detailPumpRuns || m_userPumpRuns || urgentLately()) &&
           ProviderGuard::now() - since < kMaxYieldMs) {
        auto poll = sleepFor(kYieldPollMs, this);
        co_await poll;
    }
}

void PacedRequestQueues::failQueuedBackground(const XtreamException& error, bool walkersOnly) {
    // Jobs are taken out of the queue before any is failed, so the iteration is over by the time
    // callbacks run.
    std::vector<Job> dropped;
    for (auto it = m_background.begin(); it != m_background.end();) {
        if (!walkersOnly || it->walker) {
            dropped.push_back(std::move(*it));
            it = m_background.erase(it);
        } else {
            ++it;
        }
    }
    // The caller's copy of a ProviderPausedException keeps its block.
    const auto* paused = dynamic_cast<const ProviderPausedException*>(&error);
    for (Job& job : dropped) {
        release(job);
        // `make_exception_ptr` copies by static type, so passing `error` alone would cut a paused
        // exception down to its base.
        job.fail(paused ? std::make_exception_ptr(*paused) : std::make_exception_ptr(error));
    }
    if (!dropped.empty())
        log::line(u"FETCH", scrubSecrets(QStringLiteral("background paused for %1: %2 — %3 queued request(s) dropped")
                                             .arg(m_guard->host(), error.message())
                                             .arg(dropped.size())));
}

} // namespace tarvo
