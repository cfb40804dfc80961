/*
 * Keeps which entries are picked in select mode and carries out the bulk actions on them. A pick
 * is stored as a key, not as an entry, and is matched against the current list when an action
 * starts. Between begin and finish the tab awaits one of the two coroutines, whose outcome decides
 * whether the picks are kept. The coroutines take what they need by value and use nothing of the
 * selection, so they can outlive the tab.
 */
#include "features/films/VodTabSelection.h"

#include "features/films/VodTabSections.h"

#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/home/ContinueWatching.h"
#include "state/live/LiveListSeams.h"
#include "state/playback/Favourites.h"

#include <QLoggingCategory>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

Q_LOGGING_CATEGORY(lcVodTab, "tarvo.films.tab")

QString VodTabSelection::keyOf(const state::VodContinueEntry& entry) const { return vodSelectionKey(entry, m_series); }

void VodTabSelection::toggleMode() {
    m_active = !m_active;
    if (!m_active) m_picks.clear();
}

void VodTabSelection::exit() {
    m_active = false;
    m_picks.clear();
}

void VodTabSelection::toggle(const state::VodContinueEntry& entry) {
    const QString key = keyOf(entry);
    // remove returns whether the key was there, so one call both unpicks and tells if a pick is
    // needed.
    if (!m_picks.remove(key)) m_picks.insert(key);
}

QList<state::VodContinueEntry> VodTabSelection::picked(const QList<state::VodContinueEntry>& entries) const {
    QList<state::VodContinueEntry> out;
    // Goes through the entries, not the keys, so a pick whose entry has left the list yields
    // nothing.
    for (const auto& e : entries)
        if (m_picks.contains(keyOf(e))) out.push_back(e);
    return out;
}

void VodTabSelection::finish(bool failed) {
    // Busy ends on both paths; otherwise the tab would refuse every later bulk action.
    m_busy = false;
    if (failed) return;
    m_picks.clear();
    m_active = false;
}

std::optional<FavouriteItem> VodTabSelection::favouriteOf(const state::VodContinueEntry& e,
                                                          const QString& contentType) const {
    FavouriteItem item;
    item.contentType = contentType;
    if (m_series) {
        if (!e.series || e.series->playlistId().value_or(QString()).isEmpty()) return std::nullopt;
        item.contentId = e.series->seriesId();
        // The check above rules out a missing playlist, so there is a value to dereference.
        item.playlistId = *e.series->playlistId();
        item.title = e.series->name();
        item.imageUrl = e.series->cover();
        item.year = e.series->year();
        item.categoryId = e.series->categoryId();
    } else {
        if (!e.movie || e.movie->playlistId().value_or(QString()).isEmpty()) return std::nullopt;
        item.contentId = e.movie->streamId();
        item.playlistId = *e.movie->playlistId();
        item.title = e.movie->name();
        item.imageUrl = e.movie->poster();
        item.year = e.movie->year();
        item.containerExt = e.movie->containerExtension();
        item.categoryId = e.movie->categoryId();
    }
    return item;
}

// Unlike a favourite, a removal goes ahead without a playlist and passes an empty one.
std::optional<HistoryRemoval> VodTabSelection::removalOf(const state::VodContinueEntry& e) const {
    if (m_series) {
        if (!e.series) return std::nullopt;
        return HistoryRemoval{u"series"_s, e.series->seriesId(), e.series->playlistId().value_or(QString()),
                              e.series->seriesId()};
    }
    if (!e.movie) return std::nullopt;
    return HistoryRemoval{u"movie"_s, e.movie->streamId(), e.movie->playlistId().value_or(QString()), std::nullopt};
}

QCoro::Task<VodBulkOutcome> addVodFavourites(QPointer<state::Container> container, std::vector<FavouriteItem> items,
                                             QString contentType) {
    VodBulkOutcome outcome;
    if (!container) co_return outcome;
    const auto repository = container->read(state::favouritesRepositoryProvider);
    std::vector<state::FavouriteRef> written;
    for (const FavouriteItem& item : items) {
        try {
            auto adding = repository->add(item);
            co_await std::move(adding);
        } catch (const std::exception& error) {
            qCWarning(lcVodTab).noquote() << "TABSELECT add failed after" << outcome.count << ":" << error.what();
            outcome.failed = true;
            break;
        }
        // Noted only after the write has returned, so the count and the marks below leave out the
        // one that failed.
        written.push_back({contentType, item.contentId, item.playlistId});
        ++outcome.count;
    }
    // The container may have gone during a wait, hence the second check. This also runs after a
    // failure, since earlier writes stand.
    if (container)
        for (const auto& ref : written) container->cell(state::isFavouriteProvider, ref).invalidate();
    co_return outcome;
}

QCoro::Task<VodBulkOutcome> removeVodHistory(QPointer<state::Container> container, std::vector<HistoryRemoval> rows) {
    VodBulkOutcome outcome;
    if (!container) co_return outcome;
    try {
        auto database = container->read(state::appDatabaseProvider);
        // Lands in the catch below, so a missing database ends as a failed outcome with count 0.
        if (!database) throw std::runtime_error("no database");
        auto removing = removeHistoryRows(*database, container->read(state::householdSyncRemoverProvider),
                                          std::move(rows));
        outcome.count = co_await std::move(removing);
    } catch (const std::exception& error) {
        qCWarning(lcVodTab).noquote() << "TABSELECT remove failed:" << error.what();
        outcome.failed = true;
    }
    // The tabs' own lists are made from these two, so they follow.
    if (container) {
        container->invalidate(state::continueWatchingProvider);
        container->invalidate(state::recentlyWatchedVodProvider);
    }
    co_return outcome;
}

} // namespace tarvo::ui
