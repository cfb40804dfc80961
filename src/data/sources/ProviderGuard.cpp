/*
 * Decides when a request to a provider host may start, and learns from how it ended. admit()
 * queues a waiter, serve() hands it a ticket once the bucket covers it, and confirm() spaces the
 * start and checks the host again before the token is spent. The outcome reported through the
 * ticket reaches the breaker, which may then drop waiters or let new ones through. Users of one
 * host and port share one HostGuard from the registry, so its queues, slots and pauses are common
 * to them. A ticket's slot comes back only through confirm() or finish().
 */
#include "data/sources/ProviderGuard.h"

#include "core/Scrub.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tarvo {

// ---------------------------------------------------------------------------------------------
// TokenBucket

void TokenBucket::refill(qint64 now) {
    // Fractions count: 750 ms adds half a token. A time at or before the last refill changes
    // nothing, so no interval is credited twice.
    if (now > m_refilledAt) {
        m_tokens = std::min(kCapacity, m_tokens + double(now - m_refilledAt) / double(kRefillMs));
        m_refilledAt = now;
    }
}

// Does not check the balance. serve() admits only while the tokens cover all held slots plus the
// new one, which leaves a token for each ticket that starts.
void TokenBucket::take(qint64 now) {
    refill(now);
    m_tokens -= 1.0;
}

// With 9.5 tokens and 11 needed, 1.5 are missing, which gives 2,250 ms. Rounding up keeps a timer
// set from this from firing just before the token is there.
qint64 TokenBucket::untilAvailable(double needed, qint64 now) {
    refill(now);
    if (m_tokens >= needed) return 0;
    if (needed > kCapacity) return 86'400'000;
    return qint64(std::ceil((needed - m_tokens) * double(kRefillMs)));
}

double TokenBucket::tokens(qint64 now) {
    refill(now);
    return m_tokens;
}

// ---------------------------------------------------------------------------------------------
// HostBreaker

bool HostBreaker::cooling(qint64 now) {
    // Also clears a slow-down that has run out, so coolingUntil() can still hold a past time until
    // this is called.
    if (!m_coolingUntil) return false;
    if (now < *m_coolingUntil) return true;
    m_coolingUntil.reset();
    return false;
}

// Only reads the probe state; startProbe() claims the probe. Several requests can therefore be
// told `probe` until one of them confirms.
BreakerVerdict HostBreaker::verdict(qint64 now, bool background) {
    const bool isCooling = cooling(now);
    if (!isOpen() && !isCooling) return BreakerVerdict::go;
    // One probe at a time: until its outcome is recorded, everything else is held back, user taps
    // included.
    if (m_probing) return BreakerVerdict::blocked;
    // Once the open period is over, background work may probe too, but not during a slow-down,
    // where only taps go.
    if (!isCooling && isOpen() && now >= *m_openUntil) return BreakerVerdict::probe;
    if (!background && (!m_lastTapAt || now - *m_lastTapAt >= kTapEveryMs)) return BreakerVerdict::probe;
    return BreakerVerdict::blocked;
}

// A single answer closes the breaker and sets the next cool-off back to 600 s, whether or not the
// request was the probe.
bool HostBreaker::recordAnswer() {
    const bool wasOpen = isOpen();
    m_misses = 0;
    m_openUntil.reset();
    m_coolOffMs = kFirstCoolOffMs;
    m_probing = false;
    // While a slow-down runs the last tap keeps spacing the taps a minute apart.
    if (!m_coolingUntil) m_lastTapAt.reset();
    return wasOpen;
}

void HostBreaker::open(qint64 now) {
    ++m_opens;
    // The current cool-off is used before it is doubled, so openings without an answer in between
    // last 600, 1,200, 2,400, 4,800 and then 7,200 s.
    m_openUntil = now + m_coolOffMs;
    m_coolOffMs = std::min(m_coolOffMs * 2, kMaxCoolOffMs);
}

// An expired open period still counts as open until an answer arrives. One miss after it reopens
// at once, without needing two.
bool HostBreaker::recordNoAnswer(qint64 now, bool wasProbe) {
    if (wasProbe) m_probing = false;
    if (!isOpen()) {
        ++m_misses;
        if (m_misses >= 2) {
            open(now);
            // The first tap after opening may go at once.
            m_lastTapAt.reset();
            return true;
        }
        return false;
    }
    if (now >= *m_openUntil) {
        open(now);
        return true;
    }
    // A failed tap during the open period neither extends it nor doubles the cool-off.
    return false;
}

void HostBreaker::recordNeutral(bool wasProbe) {
    if (!wasProbe) return;
    m_probing = false;
    // A probe that learnt nothing must not use up the minute's tap.
    m_lastTapAt = m_previousTapAt;
}

// The earlier tap time is saved so that recordNeutral() can put it back if the probe ends without
// telling anything.
void HostBreaker::startProbe(qint64 now) {
    m_probing = true;
    m_previousTapAt = m_lastTapAt;
    m_lastTapAt = now;
}

void HostBreaker::coolFor(qint64 now, qint64 durationMs) {
    const qint64 until = now + durationMs;
    // A later, shorter request to slow down cannot cut a running one short.
    m_coolingUntil = m_coolingUntil ? std::max(*m_coolingUntil, until) : until;
    // Counts as a tap, so the first user request has to wait a minute, unlike after an opening,
    // where it may go at once.
    m_lastTapAt = now;
}

// ---------------------------------------------------------------------------------------------
// BackgroundBudget

void BackgroundBudget::prune(qint64 at) {
    while (!m_backgroundStarts.empty() && at - m_backgroundStarts.front() >= kHourMs) m_backgroundStarts.pop_front();
    while (!m_walkerStarts.empty() && at - m_walkerStarts.front() >= kHourMs) m_walkerStarts.pop_front();
}

// Books the start even when it lies ahead: with the last start at 10,000 and now at 11,000, the
// slot is 13,000 and the result 2,000. The caller has to wait that long itself.
std::optional<qint64> BackgroundBudget::reserve(qint64 now, bool walker) {
    qint64 at = now;
    if (m_lastStartAt && *m_lastStartAt + kSpacingMs > at) at = *m_lastStartAt + kSpacingMs;
    // Pruned as of the planned start, because that is the moment the hourly limits must hold for.
    prune(at);
    if (int(m_backgroundStarts.size()) >= kBackgroundPerHour) return std::nullopt;
    if (walker && int(m_walkerStarts.size()) >= kWalkerPerHour) return std::nullopt;
    m_backgroundStarts.push_back(at);
    // A walker's start is in both lists, so it uses up the general allowance as well.
    if (walker) m_walkerStarts.push_back(at);
    m_lastStartAt = at;
    return at - now;
}

bool BackgroundBudget::spent(qint64 now, bool walker) {
    prune(now);
    if (int(m_backgroundStarts.size()) >= kBackgroundPerHour) return true;
    return walker && int(m_walkerStarts.size()) >= kWalkerPerHour;
}

// Waits for the oldest start of each full list to turn an hour old. The longer wait wins, so the
// result covers walkers too.
qint64 BackgroundBudget::untilRoom(qint64 now) {
    prune(now);
    qint64 wait = 0;
    if (int(m_backgroundStarts.size()) >= kBackgroundPerHour) wait = m_backgroundStarts.front() + kHourMs - now;
    if (int(m_walkerStarts.size()) >= kWalkerPerHour) wait = std::max(wait, m_walkerStarts.front() + kHourMs - now);
    return std::max<qint64>(0, wait);
}

// Moves the 3 s spacing on to the real start, which may come later than the booked one. It never
// pulls back a booking that lies ahead, and adds nothing to the hourly counts.
void BackgroundBudget::noteStart(qint64 now) { m_lastStartAt = m_lastStartAt ? std::max(*m_lastStartAt, now) : now; }

// Stops at zero, so surplus removals cannot turn into credit for later jobs.
void BackgroundBudget::addQueued(int delta) { m_queued = std::max(0, m_queued + delta); }

// ---------------------------------------------------------------------------------------------
// GuardTicket

GuardTicket::GuardTicket(std::shared_ptr<HostGuard> guard, QString user, GuardLane lane, bool unguarded,
                         CancelCheck cancelled)
    : m_guard(std::move(guard)), m_user(std::move(user)), m_lane(lane), m_unguarded(unguarded),
      m_cancelled(std::move(cancelled)) {}

// On a block the ticket is already finished and its slot returned, so the caller must not send. A
// ticket finished earlier, or during the wait, also reports breakerOpen, whatever the breaker's
// state.
QCoro::Task<std::optional<GuardBlock>> GuardTicket::confirm() {
    auto guard = m_guard;
    if (m_finished) co_return GuardBlock::breakerOpen;
    QCoro::Task<> booking = guard->bookStart(ProviderGuard::now());
    co_await std::move(booking);
    if (m_finished) co_return GuardBlock::breakerOpen;
    if (m_cancelled && m_cancelled()) {
        finish(GuardOutcome::neutral);
        co_return GuardBlock::cancelled;
    }
    const qint64 now = ProviderGuard::now();
    if (!m_unguarded) {
        const bool background = m_lane == GuardLane::background;
        // The host may have changed since admission. If two tickets were admitted while a probe
        // was allowed, the first to get here becomes the probe and the second is blocked.
        if (auto b = guard->block(m_user, background, now)) {
            finish(GuardOutcome::neutral);
            co_return b;
        }
        if (guard->m_breaker.verdict(now, background) == BreakerVerdict::probe) {
            m_probe = true;
            guard->m_breaker.startProbe(now);
        }
    }
    // Must be set before start(): from here on finish() reports an outcome instead of giving back
    // a slot.
    m_started = true;
    guard->start(*this, now);
    co_return std::nullopt;
}

// Reports the answer as soon as it is seen, and only once. A later finish() then records nothing,
// so a body that breaks off after the status line is not a miss.
void GuardTicket::answered() {
    if (m_finished || !m_started || m_answerSeen) return;
    m_answerSeen = true;
    m_guard->record(GuardOutcome::answered, !m_unguarded && m_probe);
}

// A ticket that never started says nothing about the host, so its outcome is ignored and only the
// slot goes back.
void GuardTicket::finish(GuardOutcome outcome) {
    if (m_finished) return;
    m_finished = true;
    if (!m_started) {
        m_guard->releaseSlot(*this);
        return;
    }
    if (m_answerSeen) return;
    // For unguarded requests only good news counts: they can close the breaker but never add a
    // miss or open it.
    if (!m_unguarded) m_guard->record(outcome, m_probe);
    else if (outcome == GuardOutcome::answered) m_guard->record(GuardOutcome::answered, false);
}

// ---------------------------------------------------------------------------------------------
// HostGuard

HostGuard::HostGuard(QString host)
    : m_host(std::move(host)), m_bucket(ProviderGuard::now()), m_context(std::make_unique<QObject>()) {}

HostGuard::~HostGuard() = default;

void HostGuard::logLine(const QString& text) const {
    // The finished line is scrubbed as a whole, host name included.
    log::line(u"PROVIDER GUARD", scrubSecrets(m_host + QStringLiteral(": ") + text));
}

std::deque<HostGuard::WaiterPtr>& HostGuard::queueOf(GuardLane lane) {
    switch (lane) {
    case GuardLane::detail: return m_detail;
    case GuardLane::user: return m_user;
    case GuardLane::background: return m_background;
    }
    // Reached only by a value outside the enum.
    return m_user;
}

int HostGuard::waiting() const { return int(m_detail.size() + m_user.size() + m_background.size()); }

// An expired refusal is removed on the way, so the table does not keep it.
bool HostGuard::isRefused(const QString& user) {
    auto it = m_refusedUntil.find(user);
    if (it == m_refusedUntil.end()) return false;
    if (*it > ProviderGuard::now()) return true;
    m_refusedUntil.erase(it);
    return false;
}

std::optional<GuardBlock> HostGuard::block(const QString& user, bool background, qint64 now) {
    // A refused line stops only background work; the user's own requests still go, and a good
    // answer to one can lift the refusal.
    if (background) {
        auto it = m_refusedUntil.find(user);
        if (it != m_refusedUntil.end()) {
            if (*it > now) return GuardBlock::lineRefused;
            m_refusedUntil.erase(it);
        }
    }
    // When the breaker is open during a slow-down, breakerOpen is the reason given.
    if (m_breaker.verdict(now, background) == BreakerVerdict::blocked)
        return m_breaker.isOpen() ? GuardBlock::breakerOpen : GuardBlock::slowDown;
    return std::nullopt;
}

QCoro::Task<TicketPtr> HostGuard::admit(QString user, CancelCheck cancelled, GuardLane lane, bool retry) {
    if (cancelled && cancelled()) throw GuardBlocked(GuardBlock::cancelled);
    if (auto b = block(user, lane == GuardLane::background, ProviderGuard::now())) throw GuardBlocked(*b);
    auto waiter = std::make_shared<Waiter>();
    waiter->user = user;
    waiter->lane = lane;
    // Remembers how often the breaker had opened, so serveBlocked() can tell waiters from before
    // an opening from those that came after it.
    waiter->opensAtAdmission = m_breaker.opens();
    waiter->cancelled = std::move(cancelled);
    auto& queue = queueOf(lane);
    // A retry goes ahead of the others in its lane, but still behind more urgent lanes.
    if (retry) queue.push_front(waiter);
    else queue.push_back(waiter);
    // Copied first, because serve() may admit or reject the waiter before this coroutine starts to
    // wait.
    auto done = waiter->done;
    serve();
    auto admitted = done.wait();
    co_return co_await admitted;
}

QCoro::Task<TicketPtr> HostGuard::admitUnguarded() {
    auto waiter = std::make_shared<Waiter>();
    // Placed in the most urgent lane with no user name; the `unguarded` mark skips the breaker and
    // refusal checks but not the bucket.
    waiter->lane = GuardLane::detail;
    waiter->unguarded = true;
    waiter->opensAtAdmission = m_breaker.opens();
    m_detail.push_back(waiter);
    auto done = waiter->done;
    serve();
    auto admitted = done.wait();
    co_return co_await admitted;
}

// Hands out tickets until the queues are empty or the bucket is too low. Lanes are strict: user
// waiters are looked at only when no detail waiter is left, and background ones last.
void HostGuard::serve() {
    // Settling a waiter can lead back here through start() or releaseSlot(). The inner call
    // returns, and the outer loop sees the change because it picks the queue anew each time round.
    if (m_serving) return;
    m_serving = true;
    for (;;) {
        std::deque<WaiterPtr>* queue = !m_detail.empty()       ? &m_detail
                                       : !m_user.empty()       ? &m_user
                                       : !m_background.empty() ? &m_background
                                                               : nullptr;
        if (!queue) break;
        WaiterPtr head = queue->front();
        // Cancel checks are read at the head of the queue, so an abandoned waiter further back
        // stays counted in waiting() until then.
        if (head->cancelled && head->cancelled()) {
            queue->pop_front();
            head->done.reject(std::make_exception_ptr(GuardBlocked(GuardBlock::cancelled)));
            continue;
        }
        const qint64 now = ProviderGuard::now();
        if (!head->unguarded) {
            if (auto b = block(head->user, head->lane == GuardLane::background, now)) {
                queue->pop_front();
                head->done.reject(std::make_exception_ptr(GuardBlocked(*b)));
                continue;
            }
        }
        // Reserves keep the last tokens for what the user waits for.
        const int reserve = head->unguarded                   ? 0
                            : head->lane == GuardLane::detail ? 0
                            : head->lane == GuardLane::user   ? 2
                                                              : 10;
        // Held slots are tokens promised but not yet taken. With 4 held, a detail request needs 5
        // tokens, a user request 7 and a background one 15.
        const double needed = double(m_heldSlots + reserve + 1);
        if (m_bucket.tokens(now) < needed) {
            // At most one such line a minute, however often the queue stalls.
            if (!m_lastSpeedLogAt || now - *m_lastSpeedLogAt >= 60'000) {
                m_lastSpeedLogAt = now;
                logLine(QStringLiteral("speed limit — %1 requests started in the last minute, %2 waiting")
                            .arg(startsInLastMinute())
                            .arg(waiting()));
            }
            // More than the bucket can ever hold: only a released slot can help.
            if (needed <= TokenBucket::kCapacity) wakeAtOrBefore(now + m_bucket.untilAvailable(needed, now));
            // The rest waits as well: letting a smaller need pass would break the order of the
            // lanes.
            break;
        }
        // Dequeued and counted before it is resolved, so code that runs on the resolve finds the
        // queue and the slot count up to date.
        queue->pop_front();
        ++m_heldSlots;
        head->done.resolve(std::make_shared<GuardTicket>(shared_from_this(), head->user, head->lane, head->unguarded,
                                                         head->cancelled));
    }
    m_serving = false;
}

// Rejects at once the waiters that may no longer go, wherever they stand in the queue, rather than
// when they reach its head.
void HostGuard::serveBlocked() {
    const qint64 now = ProviderGuard::now();
    for (auto* queue : {&m_detail, &m_user, &m_background}) {
        for (auto it = queue->begin(); it != queue->end();) {
            // The copy keeps the waiter alive after its queue entry is erased, so it can still be
            // rejected.
            const WaiterPtr w = *it;
            if (w->unguarded) {
                ++it;
                continue;
            }
            std::optional<GuardBlock> b;
            // A waiter from before the opening is dropped outright. block() alone would let a user
            // waiter through, since a fresh opening allows a tap at once.
            if (w->opensAtAdmission == m_breaker.opens() || !m_breaker.isOpen())
                b = block(w->user, w->lane == GuardLane::background, now);
            else b = GuardBlock::breakerOpen;
            if (b) {
                it = queue->erase(it);
                w->done.reject(std::make_exception_ptr(GuardBlocked(*b)));
            } else {
                ++it;
            }
        }
    }
}

void HostGuard::wakeAtOrBefore(qint64 at) {
    // An earlier or equal wake-up already covers this one.
    if (m_wakeAt && *m_wakeAt <= at) return;
    m_wakeAt = at;
    const qint64 delay = std::max<qint64>(0, at - ProviderGuard::now());
    // A weak reference, so a pending timer does not keep the guard alive.
    std::weak_ptr<HostGuard> weak = weak_from_this();
    Clock::instance().callLater(delay, m_context.get(), [weak, at]() {
        auto self = weak.lock();
        if (!self) return;
        // An earlier wake-up replaces m_wakeAt without stopping the older timer. That one still
        // fires and calls serve(), but must not clear a time that is not its own.
        if (self->m_wakeAt && *self->m_wakeAt == at) self->m_wakeAt.reset();
        self->serve();
    });
}

QCoro::Task<> HostGuard::bookStart(qint64 now) {
    const qint64 slot = m_nextStartAt ? std::max(now, *m_nextStartAt) : now;
    // Booked before the wait, so callers arriving together get different slots: three at 1,000
    // start at 1,000, 1,200 and 1,400. A request blocked after its wait does not give the slot
    // back.
    m_nextStartAt = slot + kStartSpacingMs;
    if (slot > now) {
        auto spacing = sleepFor(slot - now, m_context.get());
        co_await spacing;
    }
}

void HostGuard::start(GuardTicket& ticket, qint64 now) {
    if (ticket.m_holdsSlot) {
        // The promise becomes a real token here, at the start and not at admission. Clearing the
        // flag keeps the slot from being freed twice.
        ticket.m_holdsSlot = false;
        --m_heldSlots;
        m_bucket.take(now);
    }
    m_starts.push_back(now);
    pruneStarts(now);
    if (ticket.m_lane == GuardLane::background) m_budget.noteStart(now);
    // Token and slot cancel out for most waiters, but one that needed more than 20 had no timer.
    // With 10 held, background needs 21; after one start it needs 20 and can be timed.
    serve();
}

// For a ticket that never started: no token was taken, so only the promise is withdrawn, which may
// let the next waiter in.
void HostGuard::releaseSlot(GuardTicket& ticket) {
    if (!ticket.m_holdsSlot) return;
    ticket.m_holdsSlot = false;
    --m_heldSlots;
    serve();
}

void HostGuard::record(GuardOutcome outcome, bool wasProbe) {
    const qint64 now = ProviderGuard::now();
    switch (outcome) {
    case GuardOutcome::answered:
        if (m_breaker.recordAnswer()) logLine(QStringLiteral("answering again — breaker closed"));
        serve();
        break;
    case GuardOutcome::noAnswer:
        // True only when this miss opened or reopened the breaker, so openUntil() is set below and
        // waiters are dropped once per opening.
        if (m_breaker.recordNoAnswer(now, wasProbe)) {
            const qint64 minutes = (*m_breaker.openUntil() - now) / 60'000;
            logLine(QStringLiteral("not answering — breaker open for %1m (background paused, taps test once a "
                                   "minute; %2 started in the last minute)")
                        .arg(minutes)
                        .arg(startsInLastMinute()));
            serveBlocked();
        }
        break;
    case GuardOutcome::neutral: m_breaker.recordNeutral(wasProbe); break;
    }
}

void HostGuard::pruneStarts(qint64 now) {
    while (!m_starts.empty() && now - m_starts.front() > 60'000) m_starts.pop_front();
}

int HostGuard::startsInLastMinute() {
    pruneStarts(ProviderGuard::now());
    return int(m_starts.size());
}

std::optional<GuardBlock> HostGuard::backgroundBlock(const QString& user, bool walker, bool budget) {
    const qint64 now = ProviderGuard::now();
    if (auto b = block(user, true, now)) return b;
    // Without `budget` only the host's state counts, not the hourly allowance.
    if (!budget) return std::nullopt;
    if (m_budget.spent(now)) return GuardBlock::backgroundBudgetSpent;
    if (walker && m_budget.spent(now, true)) return GuardBlock::walkBudgetSpent;
    return std::nullopt;
}

// The longest of all pauses, since each must end first. An open period already over gives a
// negative value, which the zero start absorbs. The walker allowance counts for every caller.
qint64 HostGuard::backgroundResumeIn(const QString& user) {
    const qint64 now = ProviderGuard::now();
    qint64 wait = 0;
    if (auto until = m_breaker.openUntil()) wait = std::max(wait, *until - now);
    if (m_breaker.cooling(now)) wait = std::max(wait, *m_breaker.coolingUntil() - now);
    if (auto it = m_refusedUntil.constFind(user); it != m_refusedUntil.constEnd()) wait = std::max(wait, *it - now);
    return std::max(wait, m_budget.untilRoom(now));
}

// Lifts the refusal of this user only, but ends the slow-down for the whole host. The breaker is
// closed separately, through record().
void HostGuard::answeredOk(const QString& user) {
    if (m_refusedUntil.remove(user) > 0)
        logLine(QStringLiteral("line answered again — background work for it is back on"));
    if (m_breaker.coolingUntil()) {
        m_breaker.endCooling();
        logLine(QStringLiteral("answering normally again — slow-down over"));
    }
}

void HostGuard::markLineRefused(const QString& user, int status) {
    // Read before the insert, so a repeated refusal renews the 15 minutes without logging again.
    const bool already = isRefused(user);
    m_refusedUntil.insert(user, ProviderGuard::now() + kRefusalMs);
    if (!already)
        logLine(QStringLiteral("line refused (HTTP %1) — background work for it is off for %2m, or until it is "
                               "answered again")
                    .arg(status)
                    .arg(kRefusalMs / 60'000));
}

void HostGuard::slowDown(std::optional<qint64> retryAfterMs) {
    const qint64 now = ProviderGuard::now();
    // No value or 5 s becomes 60 s, and two hours becomes 30 minutes.
    const qint64 duration = std::clamp(retryAfterMs.value_or(kMinSlowDownMs), kMinSlowDownMs, kMaxSlowDownMs);
    const bool ranBefore = m_breaker.cooling(now);
    m_breaker.coolFor(now, duration);
    if (!ranBefore)
        logLine(QStringLiteral("HTTP 429 — asked to slow down; background paused and taps once a minute for %1s")
                    .arg(duration / 1000));
    // Coming after coolFor(), this drops user waiters too, because the slow-down has just used up
    // the minute's tap.
    serveBlocked();
}

QCoro::Task<> HostGuard::sleep(qint64 ms) {
    auto pause = sleepFor(ms, m_context.get());
    co_await pause;
}

// ---------------------------------------------------------------------------------------------
// ProviderGuard

namespace {
std::map<QString, HostGuardPtr>& registry() {
    // Holds a strong reference, so a host's pauses and counts outlast the objects that asked for
    // it.
    static std::map<QString, HostGuardPtr> hosts;
    return hosts;
}
} // namespace

QString ProviderGuard::keyFor(const QString& base) {
    const QUrl url(base.trimmed());
    const QString host = url.host().toLower();
    // Text without a readable host is its own key, so two different ones do not share a guard.
    if (host.isEmpty()) return base.trimmed().toLower();
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    // The path is left out: an http base on "Host" gives "host:80" whatever follows, and an https
    // one "host:443".
    return host + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

HostGuardPtr ProviderGuard::forBase(const QString& base) {
    auto& hosts = registry();
    const QString key = keyFor(base);
    auto it = hosts.find(key);
    if (it != hosts.end()) return it->second;
    QString host = QUrl(base.trimmed()).host().toLower();
    // Only the name in log lines; the key stays the text itself.
    if (host.isEmpty()) host = QStringLiteral("?");
    auto guard = std::make_shared<HostGuard>(host);
    hosts.emplace(key, guard);
    return guard;
}

qint64 ProviderGuard::now() { return Clock::instance().monotonicMs(); }

// Guards still held elsewhere live on, but forBase() then makes new ones, so old and new holders
// no longer share state.
void ProviderGuard::reset() { registry().clear(); }

// ---------------------------------------------------------------------------------------------
// RequestCancel

RequestContext RequestCancel::guard(const std::shared_ptr<RequestCancel>& handle, RequestContext context) {
    std::weak_ptr<RequestCancel> weak = handle;
    // Replaces any check the context already had. The caller must keep the handle: once it is
    // gone, or if it was null, the request counts as cancelled.
    context.cancelled = [weak]() {
        auto h = weak.lock();
        return !h || h->isCancelled();
    };
    return context;
}

} // namespace tarvo
