#include "app/scaffold/ScaffoldPolls.h"

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "core/utils/Log.h"
#include "state/cells/Cell.h"
#include "state/notifications/NotificationBadge.h"
#include "state/prefs/CatalogRefresh.h"

namespace tarvo::app {

// ---- PollTimer ----------------------------------------------------------------------------------

void PollTimer::start() {
    cancel();
    arm();
}

void PollTimer::cancel() {
    if (m_id != 0) Clock::instance().cancel(m_id);
    m_id = 0;
}

void PollTimer::arm() {
    m_id = Clock::instance().callLater(m_periodMs, m_context, [this] {
        m_id = 0;
        arm();
        m_tick();
    });
}

// ---- ScaffoldPolls ------------------------------------------------------------------------------

ScaffoldPolls::ScaffoldPolls(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_friendsPoll(this, kFriendsPollMs, [this] { friendsTick(); }),
      m_cataloguePoll(this, kCataloguePollMs, [this] { catalogueTick(); }),
      m_updatePoll(this, kUpdatePollMs, [this] { updateTick(); }) {}

ScaffoldPolls::~ScaffoldPolls() { stop(); }

state::UpdateCheckMemo ScaffoldPolls::updateMemo() const {
    return m_container ? m_container->read(state::updateCheckMemoProvider) : m_detachedMemo;
}

void ScaffoldPolls::setUpdateMemo(state::UpdateCheckMemo memo) {
    if (m_container) m_container->set(state::updateCheckMemoProvider, std::move(memo));
    else m_detachedMemo = std::move(memo);
}

void ScaffoldPolls::start() {
    if (m_started) return;
    m_started = true;
    m_suspended = false;
    QPointer<ScaffoldPolls> self(this);
    scaffoldHooks().setUpdateListener([self](const UpdateInfo& info) {
        if (self) self->onUpdateResult(info);
    });
    // The first reminder check, share fetch and recording-soon arming come with the first
    // friends tick, not at once: start-up has enough to do.
    m_friendsPoll.start();
    m_cataloguePoll.start();
    m_updatePoll.start();
    // The run's first update check comes with the first scaffold; a scaffold built again later
    // leaves it to the polls and resumes. Deferred by one turn of the loop because the overlays
    // that run the check are created next to the scaffold and may not have installed their hooks.
    if (!updateMemo().firstCheckAsked) {
        Clock::instance().callLater(0, this, [this] {
            state::UpdateCheckMemo memo = updateMemo();
            if (!m_started || memo.firstCheckAsked) return;
            memo.firstCheckAsked = true;
            setUpdateMemo(std::move(memo));
            scaffoldHooks().recheckUpdate();
        });
    }
}

void ScaffoldPolls::stop() {
    if (!m_started) return;
    m_started = false;
    m_friendsPoll.cancel();
    m_cataloguePoll.cancel();
    m_updatePoll.cancel();
    scaffoldHooks().setUpdateListener({});
}

void ScaffoldPolls::onLifecycle(AppLifecycle state) {
    if (!m_started) return;
    const bool active = state == AppLifecycle::Resumed || state == AppLifecycle::Inactive;
    if (!active) {
        // Nothing polls in the background; the splash timer is not ours and keeps running.
        m_friendsPoll.cancel();
        scaffoldHooks().cancelRecordingSoon();
        m_cataloguePoll.cancel();
        m_updatePoll.cancel();
        m_suspended = true;
        return;
    }
    if (!m_suspended) return;
    m_suspended = false;
    log::line(u"SCAFFOLD", {{u"event", QStringLiteral("resume")}});
    refetchFriendsAndShares();
    m_friendsPoll.start();
    scaffoldHooks().checkDueReminders();
    if (m_container) m_container->bump(state::catalogueRefreshTickProvider);
    m_cataloguePoll.start();
    m_updatePoll.start();
    if (updateCheckIsOld()) scaffoldHooks().recheckUpdate();
    // A deferred installation continues; the recording-soon notice waits for the next tick.
    scaffoldHooks().resumed();
}

void ScaffoldPolls::friendsTick() {
    refetchFriendsAndShares();
    scaffoldHooks().checkDueReminders();
    scaffoldHooks().armRecordingSoon();
}

void ScaffoldPolls::catalogueTick() {
    if (m_container) m_container->bump(state::catalogueRefreshTickProvider);
}

void ScaffoldPolls::updateTick() {
    if (!updateCheckIsOld()) return;
    scaffoldHooks().recheckUpdate();
}

void ScaffoldPolls::refetchFriendsAndShares() {
    // The bell's count reads these cells; the overlays fetch their own copy for the banners.
    if (m_container) {
        m_container->invalidate(state::friendsListProvider);
        m_container->invalidate(state::shareInboxProvider);
    }
    scaffoldHooks().pollShares();
}

bool ScaffoldPolls::updateCheckIsOld() const {
    const std::optional<qint64> last = updateMemo().lastCheckMs;
    if (!last) return true;
    return Clock::instance().nowMs() - *last >= kUpdatePollMs;
}

void ScaffoldPolls::onUpdateResult(const UpdateInfo& info) {
    state::UpdateCheckMemo memo = updateMemo();
    memo.lastCheckMs = Clock::instance().nowMs();
    const bool offer = info.available && memo.lastOfferedVersion != info.versionName;
    if (offer) memo.lastOfferedVersion = info.versionName;
    setUpdateMemo(std::move(memo));
    if (!offer) return;
    QPointer<ScaffoldPolls> self(this);
    Clock::instance().callLater(kOfferDelayMs, this, [self, info] {
        if (self && self->m_started) scaffoldHooks().offerUpdate(info);
    });
}

} // namespace tarvo::app
