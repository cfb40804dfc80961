#pragma once

// Favourites and the watch list of the current profile, with the sync bookkeeping of user edits.

#include "data/repositories/SavedItemsRepository.h"

#include <optional>

namespace tarvo {

struct FavouriteItem {
    QString contentType;
    QString contentId;
    QString playlistId;
    bool isAdult{false};
    // Snapshot fields: a null one is written as NULL.
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> year;
    std::optional<QString> containerExt;
    std::optional<QString> categoryId;
};

class FavouritesRepository : SavedItemsRepository {
public:
    using SavedItemsRepository::SavedItemsRepository;

    // Writes the row for `profileId` (default: the current profile) with added time now; an
    // existing row keeps its position.
    QCoro::Task<> add(FavouriteItem item, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<> remove(QString contentId, QString contentType, QString playlistId);
    // Returns whether the item is a favourite afterwards.
    QCoro::Task<bool> toggle(FavouriteItem item);
    QCoro::Task<bool> isFavourite(QString contentId, QString contentType, QString playlistId);
    QCoro::Task<db::AppDatabase::Watch<std::vector<db::Favourite>>> watch(
        QString contentType, db::AppDatabase::Listener<std::vector<db::Favourite>> listener = {});
    QCoro::Task<std::vector<db::Favourite>> ordered(QString contentType);
    // Renumbers and restamps so added times follow the order; no sync mark.
    QCoro::Task<> saveOrder(std::vector<db::Favourite> ordered);
};

} // namespace tarvo
