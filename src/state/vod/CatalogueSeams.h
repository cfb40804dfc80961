#pragma once

// What the catalogue cells read of neighbouring parts of the program: the cinema rail's films
// (nothing until the part that owns it installs its builder) and the related titles a user owns. (What this device
// plays now is the player's `nowWatchingProvider`.)

#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"

#include <QList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <variant>

namespace tarvo::state {

// A film or a series, as the more-like rails mix them.
using CatalogueTitle = std::variant<Movie, Series>;

[[nodiscard]] inline QString catalogueTitleId(const CatalogueTitle& title) {
    return std::visit(
        [](const auto& t) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(t)>, Movie>) return t.streamId();
            else return t.seriesId();
        },
        title);
}

// The catalogue films that match the films now in cinemas (the "__tarvo_at_the_movies__" category).
extern const FutureProvider<QList<Movie>> cinemaRailProvider;

// Related titles (films or series) the user owns for a title id and name; seriesFirst asks for
// series first. Empty on any failure.
using FranchiseSiblings = std::function<QCoro::Task<QList<CatalogueTitle>>(QString id, QString name, bool seriesFirst)>;
// The franchise of the title from our web service, matched in the active playlist's search index
// (state/search/TitleLookup).
[[nodiscard]] FranchiseSiblings franchiseSiblingsOf(Container& container);
extern const Provider<FranchiseSiblings> franchiseSiblingsProvider;

} // namespace tarvo::state
