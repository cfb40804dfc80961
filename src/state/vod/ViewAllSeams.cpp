/*
 * Gives the four page openers their defaults, each a coroutine that finishes at once without
 * opening a page. A caller can therefore call and await an opener without testing whether a real
 * page has been installed over it.
 */
#include "state/vod/ViewAllSeams.h"

namespace tarvo::state {

const Provider<OpenViewAll<Movie>> openViewAllMoviesProvider{"openViewAllMoviesProvider",
                                                             [](Ref&) { return opensNothing<OpenViewAll<Movie>>(); }};

const Provider<OpenViewAll<Series>> openViewAllSeriesProvider{"openViewAllSeriesProvider",
                                                              [](Ref&) { return opensNothing<OpenViewAll<Series>>(); }};

const Provider<OpenTitleDetail<Movie>> openMovieDetailProvider{
    "openMovieDetailProvider", [](Ref&) { return opensNothing<OpenTitleDetail<Movie>>(); }};

const Provider<OpenTitleDetail<Series>> openSeriesDetailProvider{
    "openSeriesDetailProvider", [](Ref&) { return opensNothing<OpenTitleDetail<Series>>(); }};

} // namespace tarvo::state
