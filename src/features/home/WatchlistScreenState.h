#pragma once

// The watch-list page ("My List"): the films and the series of the current profile's watch list
// as two rails of poster cards. The page keeps nothing of its own: every change of the watch-list
// cells rebuilds the rows, and entries leave the list through the detail pages only.

#include "core/utils/QueuedOnce.h"
#include "features/home/HomeScreenState.h"

#include "state/lists/RowListModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::home {

// The lists the two rails show, kept so a selected card opens the title it was made from.
struct WatchlistRails {
    QList<Movie> films;
    QList<Series> series;
};
// One card per title, in the list's order, each carrying its place in the rail as `source`.
[[nodiscard]] std::vector<HomeCardRow> watchlistFilmCards(const QList<Movie>& films);
[[nodiscard]] std::vector<HomeCardRow> watchlistSeriesCards(const QList<Series>& series);

class WatchlistScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Rows as HomeCardRow (roles "title", "poster", "subtitle" (the year), "rating", "fallbackId",
    // "playlistId", "isSeries", "source").
    Q_PROPERTY(QAbstractListModel* films READ films CONSTANT)
    Q_PROPERTY(QAbstractListModel* series READ series CONSTANT)
    Q_PROPERTY(bool hasAny READ hasAny NOTIFY changed)
    Q_PROPERTY(int filmCount READ filmCount NOTIFY changed)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY changed)
public:
    explicit WatchlistScreenState(QObject* parent = nullptr);
    WatchlistScreenState(state::Container* container, QObject* parent);

    [[nodiscard]] QAbstractListModel* films() { return &m_films; }
    [[nodiscard]] QAbstractListModel* series() { return &m_series; }
    [[nodiscard]] bool hasAny() const { return m_hasAny; }
    [[nodiscard]] int filmCount() const { return static_cast<int>(m_rails.films.size()); }
    [[nodiscard]] int seriesCount() const { return static_cast<int>(m_rails.series.size()); }

    // The detail page of the film or series at `source` of its rail.
    Q_INVOKABLE void openFilm(int source);
    Q_INVOKABLE void openSeries(int source);

Q_SIGNALS:
    void changed();

private:
    void scheduleRefresh();
    void refresh();

    QPointer<state::Container> m_container;
    WatchlistRails m_rails;
    state::RowListModel<HomeCardRow> m_films;
    state::RowListModel<HomeCardRow> m_series;
    bool m_hasAny{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::home
