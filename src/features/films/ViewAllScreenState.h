#pragma once

// The state of a view-all page: one catalogue grid over a whole list of films or series, with
// the sort order the page opened with (recently added) or the one picked since, the heading and
// the name of the list's playlist. The sort lives and dies with the page. Choosing a title opens
// its detail page through the title-detail seams.

#include "data/domain/CatalogSort.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "features/films/CatalogueGridState.h"
#include "state/vod/ViewAllSeams.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

class ViewAllScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view-all presenter")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(tarvo::ui::CatalogueGridState* grid READ grid CONSTANT)
public:
    ViewAllScreenState(state::Container* container, state::ViewAllRequest<Movie> request, QObject* parent = nullptr);
    ViewAllScreenState(state::Container* container, state::ViewAllRequest<Series> request, QObject* parent = nullptr);

    [[nodiscard]] const QString& heading() const { return m_heading; }
    [[nodiscard]] const QString& playlistName() const { return m_playlistName; }
    [[nodiscard]] bool isSeries() const { return m_isSeries; }
    [[nodiscard]] CatalogueGridState* grid() { return &m_grid; }
    [[nodiscard]] CatalogSort sort() const { return m_sort; }

Q_SIGNALS:
    void changed();

private:
    void setUpGrid();
    void followPlaylistName();
    // Reads the watched list again, sorts it and hands it to the grid.
    void refresh();
    void open(int source);

    QPointer<state::Container> m_container;
    QString m_heading;
    QString m_playlistId;
    QString m_playlistName;
    bool m_isSeries{false};
    CatalogSort m_sort{CatalogSort::recentlyAdded};
    QPointer<state::FutureCell<QList<Movie>>> m_movieCell;
    QPointer<state::FutureCell<QList<Series>>> m_seriesCell;
    QList<Movie> m_movies; // as shown, sorted
    QList<Series> m_series;
    CatalogueGridState m_grid;
};

} // namespace tarvo::ui
