/*
 * Turns periodic timer runs, sync marks and playlist style changes into ticks, and lets each tick
 * settle on one plan through chooseSyncTickPlan. A merge is followed by a playlist refresh, which
 * also rereads the stamp, so the stamp left behind by this device's own merge becomes the new
 * baseline. The plan rests on the last stamp and on whether the last refresh failed, both kept
 * between ticks. The coroutines hold a QPointer to the watcher and test it after waiting, because
 * the watcher may be destroyed meanwhile.
 */
#include "state/sync/SyncWatcher.h"

#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/database/SyncSignal.h"
#include "state/app/PlaylistStyles.h"
#include "state/app/ServiceCells.h"
#include "state/sync/SyncCells.h"

#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

QString tickFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// The watcher whose listeners are installed now, so a watcher that goes takes only its own.
QPointer<SyncWatcher>& listeningWatcher() {
    static QPointer<SyncWatcher> watcher;
    return watcher;
}

QCoro::Task<> startupPass(std::shared_ptr<CrossDeviceSync> sync) {
    QCoro::Task<SyncOutcome> running = sync->run(true);
    co_await std::move(running);
}

} // namespace

QString syncTickPlanText(SyncTickPlan plan) {
    switch (plan) {
    case SyncTickPlan::wait: return u"SyncTickPlan.wait"_s;
    case SyncTickPlan::adopt: return u"SyncTickPlan.adopt"_s;
    case SyncTickPlan::merge: return u"SyncTickPlan.merge"_s;
    case SyncTickPlan::refreshOnly: return u"SyncTickPlan.refreshOnly"_s;
    }
    return {};
}

// The order of the checks matters: pending work wins before any stamp is looked at, and an unread
// stamp means wait even after a failed refresh. With 7 as the last stamp, 9 now gives merge, and
// so would 5, since only inequality counts; 7 again gives wait, or refreshOnly after a failed
// refresh. With no last stamp, 7 is adopted.
SyncTickPlan chooseSyncTickPlan(bool pending, std::optional<qint64> stampNow, std::optional<qint64> lastStamp,
                                bool refreshFailed) {
    if (pending) return SyncTickPlan::merge;
    if (!stampNow) return SyncTickPlan::wait;
    if (!lastStamp) return SyncTickPlan::adopt;
    if (*stampNow != *lastStamp) return SyncTickPlan::merge;
    return refreshFailed ? SyncTickPlan::refreshOnly : SyncTickPlan::wait;
}

SyncWatcher::SyncWatcher(std::shared_ptr<CrossDeviceSync> sync,
                         std::shared_ptr<tarvonet::TarvonetRepository> repository, QObject* parent)
    : QObject(parent), m_sync(std::move(sync)), m_repository(std::move(repository)) {}

SyncWatcher::~SyncWatcher() {
    Clock& clock = Clock::instance();
    if (m_periodic) clock.cancel(m_periodic);
    if (m_debounce) clock.cancel(m_debounce);
    // The QPointer still matches here because it is cleared by the QObject destructor, which runs
    // after this body. If a later watcher took the listeners over, they stay.
    if (listeningWatcher() == this) {
        SyncSignal::setOnMark({});
        onPlaylistStyleChanged = nullptr;
    }
}

void SyncWatcher::startWatching() {
    QPointer<SyncWatcher> self(this);
    listeningWatcher() = this;
    // The colour store raises no mark of its own: the wait's end raises it, and that mark's own
    // wait brings a second tick 6 s later.
    onPlaylistStyleChanged = [self] {
        if (self) self->debounce(true);
    };
    SyncSignal::setOnMark([self] {
        if (self) self->debounce(false);
    });
    armPeriodic();
}

void SyncWatcher::armPeriodic() {
    Clock& clock = Clock::instance();
    if (m_periodic) clock.cancel(m_periodic);
    m_periodic = clock.callLater(kPeriodMs, this, [this] {
        // The id is cleared first so that armPeriodic does not cancel the timer that is just
        // firing. Arming before the tick keeps the next period independent of how long the tick's
        // work takes.
        m_periodic = 0;
        armPeriodic();
        startTick();
    });
}

// Each call replaces the running wait, so changes at 0, 2 and 5 s lead to one tick at 11 s.
void SyncWatcher::debounce(bool markFirst) {
    Clock& clock = Clock::instance();
    if (m_debounce) clock.cancel(m_debounce);
    m_debounce = clock.callLater(kDebounceMs, this, [this, markFirst] {
        // Cleared before the mark, because the mark's listener may store a new timer id here, and
        // clearing afterwards would lose it.
        m_debounce = 0;
        if (markFirst) SyncSignal::mark();
        startTick();
    });
}

void SyncWatcher::startTick() { runDetached(tick(), u"SyncWatcher.tick"_s); }

QCoro::Task<> SyncWatcher::tick() {
    QPointer<SyncWatcher> self(this);
    // Own copies keep both objects alive across the waits, even if the watcher goes first.
    const auto sync = m_sync;
    const auto repository = m_repository;
    if (!sync || !repository || sync->busy()) co_return;
    try {
        const bool pending = SyncSignal::dirty() || sync->pushOwed();
        std::optional<qint64> stampNow;
        if (!pending) {
            QCoro::Task<std::optional<qint64>> reading = repository->syncStamp();
            stampNow = co_await std::move(reading);
            if (!self) co_return;
        }
        const SyncTickPlan plan = chooseSyncTickPlan(pending, stampNow, m_lastStamp, m_refreshFailed);
        switch (plan) {
        case SyncTickPlan::wait: break;
        case SyncTickPlan::adopt: m_lastStamp = stampNow; break;
        case SyncTickPlan::merge: {
            // Not an automatic pass: its once-per-600-s limit is for the start-up pass.
            QCoro::Task<SyncOutcome> running = sync->run(false);
            co_await std::move(running);
            if (!self) co_return;
            QCoro::Task<> refreshing = refreshPlaylists();
            co_await std::move(refreshing);
            break;
        }
        case SyncTickPlan::refreshOnly: {
            QCoro::Task<> refreshing = refreshPlaylists();
            co_await std::move(refreshing);
            break;
        }
        }
        if (self) Q_EMIT self->ticked(plan);
    } catch (...) {
        log::line(u"XSYNC", u"tick skipped: "_s + tickFailureText(std::current_exception()));
    }
}

QCoro::Task<> SyncWatcher::refreshPlaylists() {
    QPointer<SyncWatcher> self(this);
    const auto repository = m_repository;
    bool failed = false;
    try {
        QCoro::Task<tarvonet::SyncResult> refreshing = repository->syncNow(false);
        co_await std::move(refreshing);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    // Stored before the stamp is read: should that read throw, tick catches it and the flag
    // already tells how the refresh went, while the last stamp stays as it was.
    m_refreshFailed = failed;
    // Whatever the answer: a failed read leaves no stamp, so the next tick that reads one
    // adopts it rather than merging again.
    QCoro::Task<std::optional<qint64>> reading = repository->syncStamp();
    const std::optional<qint64> stamp = co_await std::move(reading);
    if (self) m_lastStamp = stamp;
}

const Provider<std::shared_ptr<SyncWatcher>> syncWatcherProvider{
    "syncWatcherProvider", [](Ref& ref) {
        return std::make_shared<SyncWatcher>(ref.read(crossDeviceSyncProvider), ref.read(tarvonetRepositoryProvider));
    }};

void startCrossDeviceSync(Container& container) {
    // The listeners go in before the first pass is launched, so marks raised while it runs are
    // heard.
    if (const auto watcher = container.read(syncWatcherProvider)) watcher->startWatching();
    if (const auto sync = container.read(crossDeviceSyncProvider))
        runDetached(startupPass(sync), u"CrossDeviceSync.startup"_s);
}

} // namespace tarvo::state
