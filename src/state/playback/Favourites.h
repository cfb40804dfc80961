#pragma once

// The favourite state of one catalogue item, as the content actions keep it.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <tuple>

namespace tarvo::state {

// The key of an item's favourite cell.
struct FavouriteRef {
    QString contentType; // "channel", "movie", "series", "watchlist_movie", "watchlist_series"
    QString contentId;
    std::optional<QString> playlistId;

    friend bool operator==(const FavouriteRef&, const FavouriteRef&) = default;
    friend bool operator<(const FavouriteRef& a, const FavouriteRef& b) {
        return std::tie(a.contentType, a.contentId, a.playlistId) < std::tie(b.contentType, b.contentId, b.playlistId);
    }
};

// Whether the current profile holds the item as a favourite; rebuilt after each toggle of it.
extern const Family<FavouriteRef, FutureProvider<bool>> isFavouriteProvider;

struct FavouriteToggle {
    QString contentType;
    QString contentId;
    std::optional<QString> playlistId;
    QString title;
    std::optional<QString> imageUrl;
    std::optional<QString> categoryId;
    std::optional<QString> containerExt;
    bool isAdult{false};
    std::optional<QString> year;
};

// Adds the item to the current profile's favourites, or removes it; true when it is now one.
// An item of an adult category is stored as adult.
QCoro::Task<bool> toggleFavourite(Container& container, FavouriteToggle item);

} // namespace tarvo::state
