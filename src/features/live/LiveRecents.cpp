/*
 * Removes live channels from the watch history, either a chosen set or all of them, and keeps the
 * tick list used for choosing. Unless the remover is replaced, both ways end in removeLiveRecents,
 * which turns channels into rows for the shared history removal. The tick list is rebuilt by
 * refresh from the recents cell and the ticked identities, so a change of ticks, busy flag or cell
 * shows only after it ran. runRemoval keeps the busy flag set across its wait, and toggles and
 * further removals are ignored meanwhile.
 */
#include "features/live/LiveRecents.h"

#include "core/utils/Log.h"
#include "data/repositories/HistoryRemoval.h"
#include "data/repositories/HistoryRepository.h"
#include "data/repositories/ProfileSource.h"
#include "features/live/LiveColumnRules.h"
#include "features/live/LiveTexts.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/live/LiveListSeams.h"
#include "state/live/RecentChannelCells.h"

namespace tarvo::ui {

namespace {

// A cell without a value, as while it first loads, counts as no recents.
QList<LiveChannel> recentsNow(state::Container& c) {
    const auto* list = c.read(state::recentlyWatchedChannelsProvider).value();
    return list ? *list : QList<LiveChannel>{};
}

} // namespace

QCoro::Task<int> removeLiveRecents(state::Container& container, QList<LiveChannel> channels) {
    if (channels.isEmpty()) co_return 0;
    std::vector<HistoryRemoval> rows;
    rows.reserve(size_t(channels.size()));
    for (const LiveChannel& ch : channels)
        rows.push_back({QStringLiteral("channel"), ch.streamId(), ch.playlistId().value_or(QString()), std::nullopt});
    auto db = container.read(state::appDatabaseProvider);
    auto* service = container.read(state::householdSyncRemoverProvider);
    auto removing = removeHistoryRows(*db, service, std::move(rows));
    const int removed = co_await std::move(removing);
    co_return removed;
}

QCoro::Task<std::optional<int>> clearLiveRecents(state::Container& container, std::function<bool()> stillShown) {
    QPointer<state::Container> guard(&container);
    // The recents and both histories must be read before clearHistory runs: the targets are worked
    // out from them, and the deleted rows could no longer name their channels.
    const QList<LiveChannel> recents = recentsNow(container);
    const QList<state::HistoryRecord> remote = container.read(state::crossDeviceHistoryProvider);
    auto db = container.read(state::appDatabaseProvider);
    auto history = container.read(state::historyRepositoryProvider);
    auto reading = history->recent(2'000);
    const auto local = co_await std::move(reading);
    auto profileReading = currentProfileId(*db);
    QString profile = co_await std::move(profileReading);
    // This is the last point where closing the view cancels the clearing; from here on only the
    // loss of the container ends it.
    if (!guard || !stillShown()) co_return std::nullopt;
    // An empty profile id stands for the profile "default", so the delete below has a profile to
    // act on.
    if (profile.isEmpty()) profile = QStringLiteral("default");

    QList<state::HistoryRecord> records;
    records.reserve(qsizetype(local.size()) + remote.size());
    for (const auto& row : local) records.append({row.contentId, row.contentType, row.playlistId});
    records.append(remote);
    QList<LiveChannel> targets = liveRecentsToClear(recents, records);

    auto clearing = db->clearHistory(profile, true, false);
    co_await std::move(clearing);
    if (!guard) co_return std::nullopt;
    auto removing = removeLiveRecents(*guard, std::move(targets));
    co_await std::move(removing);
    // The count comes from the list read at the start, not from the removals: 3 recents shown and
    // 10 targets give 3.
    const int shown = int(recents.size());
    co_return shown;
}

std::vector<state::RowRole<RecentTickRow>> RecentTickRow::roles() {
    return {{"identity", &RecentTickRow::identity}, {"name", &RecentTickRow::name}, {"ticked", &RecentTickRow::ticked}};
}

LiveRecentsManageState::LiveRecentsManageState(QObject* parent) : LiveRecentsManageState(appContainer(), parent) {}

LiveRecentsManageState::LiveRecentsManageState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (!m_container) return;
    // The closure holds a guarded container pointer and not this, so a running removal doesn't
    // need the screen state. Read c only before the wait: the closure dies with this object while
    // the coroutine may still be suspended.
    m_remover = [c = m_container](QList<LiveChannel> channels) -> QCoro::Task<int> {
        if (!c) co_return 0;
        auto removing = removeLiveRecents(*c, std::move(channels));
        const int removed = co_await std::move(removing);
        co_return removed;
    };
    connect(&m_container->cell(state::recentlyWatchedChannelsProvider), &state::CellBase::changed, this,
            &LiveRecentsManageState::refresh);
    refresh();
}

QString LiveRecentsManageState::phase() const {
    if (!m_container) return QStringLiteral("empty");
    const auto& value = m_container->read(state::recentlyWatchedChannelsProvider);
    // Only a first load counts as loading; a reload that still has its earlier data keeps the list
    // on screen.
    if (value.isLoading() && !value.data) return QStringLiteral("loading");
    return m_shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QString LiveRecentsManageState::buttonText() const {
    if (m_busy) return livesel::tr(QStringLiteral("please_wait"));
    return livesel::trN(QStringLiteral("live_recents_remove_selected"), m_ticked.size());
}

void LiveRecentsManageState::refresh() {
    if (!m_container) return;
    const auto& value = m_container->read(state::recentlyWatchedChannelsProvider);
    // An error empties the list even when the cell still holds older data, which makes phase()
    // answer "empty".
    m_shown = value.hasError() || !value.data ? QList<LiveChannel>{} : *value.data;
    std::vector<RecentTickRow> rows;
    rows.reserve(size_t(m_shown.size()));
    for (const LiveChannel& ch : m_shown) rows.push_back({ch.identity(), ch.name(), m_ticked.contains(ch.identity())});
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

void LiveRecentsManageState::toggle(int row) {
    if (m_busy || row < 0 || row >= m_shown.size()) return;
    const QString id = m_shown.at(row).identity();
    // QSet::remove returns true when the identity was ticked, so one call both tests and unticks;
    // otherwise the row gets ticked.
    if (!m_ticked.remove(id)) m_ticked.insert(id);
    refresh();
}

void LiveRecentsManageState::removeTicked() {
    if (m_busy || m_ticked.isEmpty() || !m_container) return;
    QList<LiveChannel> chosen;
    // Ticks are kept by identity and can outlast a row that left the recents, so the set is
    // matched against the list shown now.
    for (const LiveChannel& ch : m_shown)
        if (m_ticked.contains(ch.identity())) chosen.append(ch);
    if (chosen.isEmpty()) return;
    runRemoval(std::move(chosen));
}

QCoro::Task<> LiveRecentsManageState::runRemoval(QList<LiveChannel> chosen) {
    // The screen may close during the wait, so self is tested before a member is touched again.
    QPointer<LiveRecentsManageState> self(this);
    m_busy = true;
    refresh();
    int removed = 0;
    bool failed = false;
    try {
        auto removing = m_remover(chosen);
        removed = co_await std::move(removing);
    } catch (...) {
        log::caught(u"liveRecentsRemove");
        failed = true;
    }
    if (!self || !m_container) co_return;
    m_busy = false;
    if (failed) {
        // The ticks stay so the user can try again.
        refresh();
        Q_EMIT message(livesel::tr(QStringLiteral("something_went_wrong")));
        co_return;
    }
    // Ticks are dropped only after success, and before refresh, so the rebuilt rows come out
    // unticked.
    m_ticked.clear();
    refresh();
    Q_EMIT message(livesel::trN(QStringLiteral("live_recents_removed_n"), removed));
}

} // namespace tarvo::ui
