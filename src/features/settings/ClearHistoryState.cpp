/*
 * Runs the clear-history flow as a chain of coroutines: start() launches run(), which asks the
 * question and passes the answer to runChosen(), which deletes and reports. The page or the
 * container may be destroyed during a co_await, so both are held through QPointer and tested again
 * after a wait where they are still needed. The order in runChosen() matters: the removals are
 * built from the local rows, so those are read before the clear deletes them.
 */
#include "ClearHistoryState.h"

#include "ContentRules.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "core/utils/NextSignal.h"
#include "data/repositories/HistoryRemoval.h"
#include "data/repositories/ProfileSource.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/home/ContinueWatching.h"
#include "state/live/LiveListSeams.h"
#include "state/sync/CrossDeviceHistory.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

ClearHistoryState::ClearHistoryState(QObject* parent) : ClearHistoryState(ui::appContainer(), parent) {}

ClearHistoryState::ClearHistoryState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {}

void ClearHistoryState::setRunning(bool on) {
    if (m_running == on) return;
    m_running = on;
    Q_EMIT runningChanged();
}

void ClearHistoryState::start() {
    if (m_running) return;
    runDetached(run(), u"settingsClearHistory"_s);
}

QCoro::Task<> ClearHistoryState::run() {
    // Repeats the test in start(), because run() is public and can be awaited without it.
    if (m_running) co_return;
    QPointer<ClearHistoryState> self(this);
    setRunning(true);
    Question q;
    q.title = i18n::trKey(u"clear_history"_s);
    q.body = i18n::trKey(u"clear_history_warn"_s);
    q.choices = {{u"cancel"_s, i18n::trKey(u"cancel"_s), u"plain"_s},
                 {u"live"_s, i18n::trKey(u"clear_history_live"_s), u"plain"_s},
                 {u"vod"_s, i18n::trKey(u"clear_history_vod"_s), u"plain"_s},
                 {u"both"_s, i18n::trKey(u"clear_history_both"_s), u"danger"_s}};
    q.focusValue = u"cancel"_s;
    auto asking = m_ask(std::move(q));
    const std::optional<QString> choice = co_await std::move(asking);
    if (!self) co_return;
    // No answer at all is treated like "cancel": nothing is deleted, and flowDone() still goes
    // out.
    if (choice && *choice != u"cancel"_s) {
        auto clearing = runChosen(*choice);
        co_await std::move(clearing);
        if (!self) co_return;
    }
    // Running is switched off before flowDone(), so a handler of that signal can start a new run
    // at once.
    setRunning(false);
    Q_EMIT flowDone();
}

// The choice is taken by value because the coroutine then keeps its own copy across the waits,
// where a reference could dangle.
QCoro::Task<> ClearHistoryState::runChosen(QString choice) {
    QPointer<ClearHistoryState> self(this);
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    const bool live = choice == u"live"_s || choice == u"both"_s;
    const bool vod = choice == u"vod"_s || choice == u"both"_s;
    const auto database = container->read(state::appDatabaseProvider);
    try {
        auto profiling = currentProfileId(*database);
        QString profile = co_await std::move(profiling);
        // The same fallback name serves the read and the clear below, so the reported rows and the
        // deleted ones belong to one profile.
        if (profile.isEmpty()) profile = u"default"_s;
        // Every row the clear deletes is reported, not only the newest ones: a row left out would
        // stay in the other rooms' Continue Watching.
        auto reading = database->recentHistory(profile, std::numeric_limits<int>::max());
        const std::vector<db::WatchHistoryData> rows = co_await std::move(reading);
        std::vector<HistoryRemoval> removals = localHistoryRemovals(rows, live, vod);

        if (!self || !container) co_return;
        auto& remote = container->read(state::crossDeviceHistoryRowsProvider);
        QPointer<state::CrossDeviceHistoryRows> remoteRows(&remote);
        // The wait is set up before refresh() is called, so that a pulled signal sent straight
        // away is not missed. Its result is dropped: after a timeout the flow goes on with the
        // rows the provider holds by then.
        auto pulled = nextSignal(&remote, &state::CrossDeviceHistoryRows::pulled, kRemoteWaitMs);
        remote.refresh();
        (void)co_await std::move(pulled);
        // The page went while the other rooms were asked: nothing is deleted or sent.
        if (!self || !container) co_return;

        const QList<state::HistoryRecord> others = container->read(state::crossDeviceHistoryProvider);
        std::vector<HistoryRemoval> otherRooms = otherRoomsHistoryRemovals(others, live, removals, vod);
        const int otherCount = int(otherRooms.size());
        removals.insert(removals.end(), otherRooms.begin(), otherRooms.end());

        auto deleting = database->clearHistory(profile, live, vod);
        const int deleted = co_await std::move(deleting);
        // Only the container is tested here, not the page: the local rows are already gone, so
        // their removal is reported even if the page has closed meanwhile.
        if (!container) co_return;
        auto* service = container->read(state::householdSyncRemoverProvider);
        auto reporting = removeHistoryRows(*database, service, std::move(removals));
        co_await std::move(reporting);
        if (container) {
            // Both lists are computed from history, so they are invalidated after the clear to be
            // built again without the deleted rows.
            container->invalidate(state::continueWatchingProvider);
            container->invalidate(state::recentlyWatchedVodProvider);
        }
        if (!self) co_return;
        // The number adds the rows deleted here to the items that only other devices had: 12
        // deleted and 3 more elsewhere gives 15.
        Q_EMIT message(i18n::trKey(u"clear_history_done"_s).replace(u"{n}"_s, QString::number(otherCount + deleted)));
    } catch (...) {
        // What was deleted before the failure stays deleted; the flow ends without a message.
        log::caught(u"settings clearHistory");
    }
}

} // namespace tarvo::features::settings
