/*
 * Keeps two rails of watch-list cards in step with the container's cells and opens the detail page
 * of a chosen card. A cell change asks m_refreshLater for a refresh, which copies the lists into
 * m_rails and builds both models from them. The open methods index the same m_rails, so a card's
 * `source` holds only as long as rows and rails are replaced together.
 */
#include "features/home/WatchlistScreenState.h"

#include "core/utils/Detached.h"
#include "state/app/UiContext.h"
#include "state/vod/ViewAllSeams.h"
#include "state/vod/VodTabSeams.h"
#include "state/vod/WatchlistCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

std::vector<HomeCardRow> watchlistFilmCards(const QList<Movie>& films) {
    std::vector<HomeCardRow> rows;
    rows.reserve(films.size());
    // The loop index becomes the card's `source`, so no title may be skipped here: the third film
    // must carry 2 to open films.at(2).
    for (int i = 0; i < films.size(); ++i) rows.push_back(homeTitleCard({films.at(i), std::nullopt}, i));
    return rows;
}

std::vector<HomeCardRow> watchlistSeriesCards(const QList<Series>& series) {
    std::vector<HomeCardRow> rows;
    rows.reserve(series.size());
    for (int i = 0; i < series.size(); ++i) rows.push_back(homeTitleCard({std::nullopt, series.at(i)}, i));
    return rows;
}

WatchlistScreenState::WatchlistScreenState(QObject* parent) : WatchlistScreenState(ui::appContainer(), parent) {}

WatchlistScreenState::WatchlistScreenState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container) {
        // The three cells change together when a row is added; one rebuild answers them all.
        for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
                 &m_container->cell(state::watchlistMoviesProvider), &m_container->cell(state::watchlistSeriesProvider),
                 &m_container->cell(state::hasAnyWatchlistProvider)})
            connect(cell, &state::CellBase::changed, this, &WatchlistScreenState::scheduleRefresh);
    }
    // The first fill is direct, so the rows are there once the constructor returns.
    refresh();
}

void WatchlistScreenState::scheduleRefresh() { m_refreshLater.request(); }

void WatchlistScreenState::refresh() {
    if (!m_container) return;
    // A list still loading or failed reads as empty; a reload keeps the rows it had.
    const auto& films = m_container->read(state::watchlistMoviesProvider);
    // The value is tested before the error, so a cell holding both still shows its list. With
    // neither, m_rails stays as it was.
    if (const auto* list = films.value()) m_rails.films = *list;
    else if (films.hasError()) m_rails.films.clear();
    const auto& series = m_container->read(state::watchlistSeriesProvider);
    if (const auto* list = series.value()) m_rails.series = *list;
    else if (series.hasError()) m_rails.series.clear();
    m_hasAny = m_container->read(state::hasAnyWatchlistProvider);
    m_films.setRows(watchlistFilmCards(m_rails.films));
    m_series.setRows(watchlistSeriesCards(m_rails.series));
    // Emitted last, so that bindings on hasAny and the counts read the new state.
    Q_EMIT changed();
}

void WatchlistScreenState::openFilm(int source) {
    if (!m_container || source < 0 || source >= m_rails.films.size()) return;
    runDetached(m_container->read(state::openMovieDetailProvider)(m_rails.films.at(source)), u"watchlist film page"_s);
}

void WatchlistScreenState::openSeries(int source) {
    if (!m_container || source < 0 || source >= m_rails.series.size()) return;
    runDetached(m_container->read(state::openSeriesDetailProvider)(m_rails.series.at(source)),
                u"watchlist series page"_s);
}

} // namespace tarvo::features::home
