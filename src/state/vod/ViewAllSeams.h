#pragma once

// The full-list pages of the catalogue: a home belt's see-all entry opens one over the cell of
// its whole list, and a title chosen there opens its detail page. The films feature installs the
// view-all pages; the detail pages belong to the title-detail feature, and until it installs them
// choosing a title opens nothing.

#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

// What a view-all page shows: the heading (translated by the caller), the cell whose value is
// the list, and the playlist whose name goes under the heading (none or "" for no name).
template <typename T>
struct ViewAllRequest {
    QString heading;
    FutureCell<QList<T>>* list{nullptr};
    std::optional<QString> playlistId;
};

// Pushes the page and completes when it closes.
template <typename T>
using OpenViewAll = std::function<QCoro::Task<>(ViewAllRequest<T> request)>;
// Pushes the title's detail page and completes when it closes.
template <typename T>
using OpenTitleDetail = std::function<QCoro::Task<>(T title)>;

template <typename F>
F opensNothing() {
    return [](auto) -> QCoro::Task<> { co_return; };
}

extern const Provider<OpenViewAll<Movie>> openViewAllMoviesProvider;
extern const Provider<OpenViewAll<Series>> openViewAllSeriesProvider;
extern const Provider<OpenTitleDetail<Movie>> openMovieDetailProvider;
extern const Provider<OpenTitleDetail<Series>> openSeriesDetailProvider;

} // namespace tarvo::state
