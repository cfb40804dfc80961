/*
 * Lets the user tick continue-watching entries and removes the ticked ones from the history. Ticks
 * are kept in m_selected by manageKey and not by index, so they survive a reload that reorders the
 * list, and refresh joins them with m_items to build the rows. removeSelected hands a copy of the
 * ticked entries to runRemoval, which calls the remover from homeHistoryRemoverProvider and then
 * invalidates the history cells. From start to end of that run m_busy blocks both toggling and a
 * second removal.
 */
#include "features/home/ContinueManageState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "state/app/AppCells.h"
#include "state/live/LiveListSeams.h"
#include "widgets/navigation/PagePush.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {
QString manageTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// Throws instead of returning 0, so that runRemoval can tell a missing container or database from
// a removal that found nothing. The exception is kept in the task and surfaces at the co_await.
QCoro::Task<int> removeFromDatabase(QPointer<state::Container> container, std::vector<HistoryRemoval> rows) {
    if (!container) throw std::runtime_error("no container");
    auto database = container->read(state::appDatabaseProvider);
    if (!database) throw std::runtime_error("no database");
    auto removing = removeHistoryRows(*database, container->read(state::householdSyncRemoverProvider), std::move(rows));
    co_return co_await std::move(removing);
}
} // namespace

HistoryRemoval historyRemovalOf(const state::ContinueItem& entry) {
    // The series is tested first, as in manageKey, so an entry's key and its removal name the same
    // title. A series id fills both the second and the last field; a movie leaves the last one
    // unset.
    if (entry.series) {
        const QString id = entry.series->seriesId();
        return {u"series"_s, id, entry.series->playlistId().value_or(QString()), id};
    }
    const QString id = entry.movie ? entry.movie->streamId() : QString();
    return {u"movie"_s, id, entry.movie ? entry.movie->playlistId().value_or(QString()) : QString(), std::nullopt};
}

// A missing playlist id leaves its place empty: series 42 without a playlist gives "s||42". The
// prefix keeps a movie and a series with equal ids apart.
QString manageKey(const state::ContinueItem& entry) {
    if (entry.series) return u"s|"_s + entry.series->playlistId().value_or(QString()) + u'|' + entry.series->seriesId();
    if (entry.movie) return u"m|"_s + entry.movie->playlistId().value_or(QString()) + u'|' + entry.movie->streamId();
    return u"m||"_s;
}

RemoveHistory databaseHistoryRemover(state::Ref& ref) {
    QPointer<state::Container> container(&ref.container());
    // Holds the container weakly: if it is gone when the function is called, removeFromDatabase
    // throws.
    return [container](std::vector<HistoryRemoval> rows) { return removeFromDatabase(container, std::move(rows)); };
}

std::vector<state::RowRole<ManageRow>> ManageRow::roles() {
    return {{"title", &ManageRow::title}, {"subtitle", &ManageRow::subtitle}, {"ticked", &ManageRow::ticked}};
}

ContinueManageState::ContinueManageState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Without a container nothing is connected, refresh returns at once and the page stays in its
    // loading state.
    if (m_container)
        connect(&m_container->cell(state::continueWatchingProvider), &state::CellBase::changed, this,
                [this] { QMetaObject::invokeMethod(this, &ContinueManageState::refresh, Qt::QueuedConnection); });
    refresh();
}

void ContinueManageState::refresh() {
    if (!m_container) return;
    const auto& v = m_container->read(state::continueWatchingProvider);
    // A reload keeps the list shown; a failing list reads as empty.
    m_loading = v.isLoading() && !v.data;
    if (v.hasError()) m_items.clear();
    else if (v.data) m_items = *v.data;
    std::vector<ManageRow> rows;
    for (const auto& e : m_items) {
        QString subtitle = e.subtitle();
        // The device follows the subtitle after a dot: "S1 E2" from "TV" gives "S1 E2 · TV", and
        // an empty subtitle gives "· TV" with no leading space.
        if (e.fromDevice) subtitle = (subtitle.isEmpty() ? QString() : subtitle + u' ') + u"\u00b7 "_s + *e.fromDevice;
        rows.push_back({manageKey(e), displayTitle(e.title()), subtitle, m_selected.contains(manageKey(e))});
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

// Walks the shown items and does not take the size of m_selected, which can still hold keys of
// entries that have left the list.
int ContinueManageState::tickedCount() const {
    int n = 0;
    for (const auto& e : m_items)
        if (m_selected.contains(manageKey(e))) ++n;
    return n;
}

QString ContinueManageState::buttonLabel() const {
    if (m_busy) return manageTr(u"please_wait"_s);
    return manageTr(u"continue_remove_selected"_s).replace(u"{n}"_s, QString::number(tickedCount()));
}

void ContinueManageState::toggle(int index) {
    if (m_busy || index < 0 || index >= m_items.size()) return;
    const QString key = manageKey(m_items[index]);
    // QSet::remove returns true when the key was there, so a ticked row is unticked and any other
    // row is ticked.
    if (!m_selected.remove(key)) m_selected.insert(key);
    refresh();
}

void ContinueManageState::removeSelected() {
    if (m_busy) return;
    QList<state::ContinueItem> chosen;
    for (const auto& e : m_items)
        if (m_selected.contains(manageKey(e))) chosen.push_back(e);
    if (chosen.isEmpty()) return;
    runDetached(runRemoval(std::move(chosen)), u"continue manage removal"_s);
}

QCoro::Task<> ContinueManageState::runRemoval(QList<state::ContinueItem> chosen) {
    // The page can be closed while the removal runs. After the co_await, members may be touched
    // only once self has been checked, and the container is reached through its own guarded copy.
    QPointer<ContinueManageState> self(this);
    QPointer<state::Container> container = m_container;
    // Set before the first suspension, so another press cannot start a second run.
    m_busy = true;
    Q_EMIT changed();
    std::vector<HistoryRemoval> rows;
    for (const auto& e : chosen) rows.push_back(historyRemovalOf(e));
    bool failed = false;
    try {
        auto removing = container->read(homeHistoryRemoverProvider)(std::move(rows));
        (void)co_await std::move(removing);
    } catch (const std::exception& error) {
        log::line(u"MANAGE"_s, {{u"remove"_s, u"failed"_s}, {u"why"_s, QString::fromUtf8(error.what())}});
        failed = true;
    }
    // Rows removed before a failure stay removed: the lists are read again either way.
    if (container) {
        container->invalidate(state::continueWatchingProvider);
        container->invalidate(state::recentlyWatchedVodProvider);
    }
    if (!self) co_return;
    m_busy = false;
    if (failed) {
        // The ticks stay, so the user can try again.
        refresh();
        Q_EMIT snack(manageTr(u"something_went_wrong"_s));
        co_return;
    }
    // Cleared before refresh, which reads the ticks to build the rows.
    m_selected.clear();
    refresh();
    // Tells the number of ticked titles; the count returned by the remover is not used.
    Q_EMIT snack(manageTr(u"continue_removed_n"_s).replace(u"{n}"_s, QString::number(chosen.size())));
}

QCoro::Task<> showContinueManage(QPointer<state::Container> container) {
    if (!ui::rootPageEngine() || !container) co_return;
    auto* screen = new ContinueManageState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Home"_s,
                                     u"ContinueManageScreen"_s,
                                     u"qrc:/home/ContinueManageRoute.qml"_s,
                                     {{u"manage"_s, QVariant::fromValue(screen)}}},
                                    u"MANAGE"_s, screen);
    co_await std::move(showing);
}

} // namespace tarvo::features::home

namespace tarvo::features::home {

// runRemoval reaches the database only through this provider, so another RemoveHistory here
// changes the removal without touching the page.
const state::Provider<RemoveHistory> homeHistoryRemoverProvider{"homeHistoryRemoverProvider", databaseHistoryRemover};

} // namespace tarvo::features::home
