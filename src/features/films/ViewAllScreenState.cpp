/*
 * Feeds one catalogue grid from the list cell of a view-all request. Either constructor stores its
 * cell and runs setUpGrid(), which connects the signals and does the first refresh(). After that,
 * a change of the cell or a newly picked sort runs refresh() again, which keeps the sorted list
 * here and hands matching tiles to the grid. open() then finds the chosen title by its position in
 * that kept list.
 */
#include "features/films/ViewAllScreenState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "state/app/AppCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui {

namespace {

// The tabs' accessors without the playlist: the tiles of a view-all page carry no mark.
template <typename T>
std::vector<CatalogueGridTitle> unmarkedTitles(const QList<T>& list) {
    std::vector<CatalogueGridTitle> out;
    out.reserve(size_t(list.size()));
    for (const T& item : list) {
        CatalogueGridTitle title = catalogueGridTitle(item);
        title.playlistId.clear();
        out.push_back(std::move(title));
    }
    return out;
}

} // namespace

// Moving the heading out leaves the other members of the request intact, so the playlist id and
// the list can still be read after it. A missing playlist id becomes the empty string, which
// followPlaylistName() takes as no playlist.
ViewAllScreenState::ViewAllScreenState(state::Container* container, state::ViewAllRequest<Movie> request,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_heading(std::move(request.heading)),
      m_playlistId(request.playlistId.value_or(QString())), m_movieCell(request.list), m_grid(container) {
    setUpGrid();
}

ViewAllScreenState::ViewAllScreenState(state::Container* container, state::ViewAllRequest<Series> request,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_heading(std::move(request.heading)),
      m_playlistId(request.playlistId.value_or(QString())), m_isSeries(true), m_seriesCell(request.list),
      m_grid(container) {
    setUpGrid();
}

void ViewAllScreenState::setUpGrid() {
    m_grid.setTitle({});
    m_grid.setShowFilterRow(false);
    m_grid.setShowCinemaEntry(false);
    m_grid.setAlwaysShowPlaylistMarks(false);
    m_grid.setIsSeries(m_isSeries);
    m_grid.setEmptyIcon(u"movie"_s);
    m_grid.setEmptyTitle(i18n::trKey(u"nothing_here"_s));
    m_grid.setReverse(false);
    m_grid.setSort(m_sort);
    // The grid only reports the choice: the order is stored here, given back to the grid and
    // applied by refresh(). The index is cast straight to CatalogSort, so the grid's sort choices
    // must stand in the order of that enum's values.
    connect(&m_grid, &CatalogueGridState::sortChosen, this, [this](int index) {
        m_sort = static_cast<CatalogSort>(index);
        m_grid.setSort(m_sort);
        refresh();
    });
    connect(&m_grid, &CatalogueGridState::opened, this, &ViewAllScreenState::open);
    // A cell tells its watchers once per change and only after it was read: refresh() reads it.
    if (m_movieCell) connect(m_movieCell, &state::CellBase::changed, this, &ViewAllScreenState::refresh);
    if (m_seriesCell) connect(m_seriesCell, &state::CellBase::changed, this, &ViewAllScreenState::refresh);
    refresh();
    followPlaylistName();
}

void ViewAllScreenState::refresh() {
    // No value yet (loading) or a failure shows as the empty list.
    const auto sorted = [this](auto* cell, const auto& sorter) {
        using List = std::decay_t<decltype(*cell->get().value())>;
        // The loading flag and the list are set independently, so a value that is present while
        // the cell loads is still sorted and shown.
        const auto& value = cell->get();
        m_grid.setLoading(value.isLoading());
        return value.value() ? sorter(*value.value(), m_sort, false) : List{};
    };
    if (m_movieCell) {
        // The list kept and the tiles given to the grid must come from the same sort, as open()
        // uses the tile's position to look the title up here.
        m_movies = sorted(m_movieCell.data(), sortMovies);
        m_grid.setItems(unmarkedTitles(m_movies));
    } else if (m_seriesCell) {
        m_series = sorted(m_seriesCell.data(), sortSeries);
        m_grid.setItems(unmarkedTitles(m_series));
    } else {
        // Reached when the request brought no list or its cell has since been destroyed, which
        // clears the QPointer.
        m_grid.setLoading(false);
        m_grid.setItems({});
    }
}

void ViewAllScreenState::followPlaylistName() {
    if (!m_container || m_playlistId.isEmpty()) return;
    auto& cell = m_container->cell(state::playlistsProvider);
    // An id that matches no row gives an empty name, so a playlist that leaves the list also loses
    // its name on the page.
    const auto readName = [this, &cell] {
        QString name;
        // None while loading counts as no playlists.
        if (const auto* rows = cell.get().value())
            for (const auto& row : *rows)
                if (row.id == m_playlistId) {
                    name = row.name;
                    // The first row with the id decides; later duplicates are not looked at.
                    break;
                }
        if (name == m_playlistName) return;
        m_playlistName = name;
        Q_EMIT changed();
    };
    readName();
    connect(&cell, &state::CellBase::changed, this, readName);
}

void ViewAllScreenState::open(int source) {
    if (!m_container || source < 0) return;
    if (m_isSeries) {
        // With three titles, positions 0 to 2 pass and 3 is ignored.
        if (source >= m_series.size()) return;
        auto opening = m_container->read(state::openSeriesDetailProvider)(m_series.at(source));
        // open() is a plain slot and cannot await the task, so it hands it over with a label.
        runDetached(std::move(opening), u"view-all series detail"_s);
    } else {
        if (source >= m_movies.size()) return;
        auto opening = m_container->read(state::openMovieDetailProvider)(m_movies.at(source));
        runDetached(std::move(opening), u"view-all film detail"_s);
    }
}

} // namespace tarvo::ui
