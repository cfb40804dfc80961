/*
 * Reads and edits favourites for a profile. Apart from saveOrder, each method first awaits the
 * profile id and then makes its database call with it. The user edits, add and remove, finish by
 * marking the change for sync, and toggle is built from those two.
 */
#include "data/repositories/FavouritesRepository.h"

#include "core/utils/Clock.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/SavedItemSnapshot.h"

namespace tarvo {

QCoro::Task<> FavouritesRepository::add(FavouriteItem item, std::optional<QString> profileId) {
    auto p = rowsProfile(std::move(profileId));
    const QString profile = co_await std::move(p);
    auto row = db::FavouritesCompanion::insert(profile, item.contentType, item.contentId, item.playlistId,
                                               Clock::instance().nowMs());
    // The snapshot has to be in the row before the row is handed to the database.
    writeSnapshot(row, item);
    auto write = m_db.addFavourite(row);
    co_await std::move(write);
    // Reached only once the write has succeeded; an exception from it skips the mark.
    SyncSignal::markUser();
}

// The id comes before the type here and in queueDeletion, but after it in favouriteKey and the
// database calls. All are QString, so the compiler does not notice a swap.
QCoro::Task<> FavouritesRepository::remove(QString contentId, QString contentType, QString playlistId) {
    auto p = rowsProfile();
    const QString profile = co_await std::move(p);
    // The key is announced before the row goes, while the queued deletion and the mark wait until
    // it is gone.
    SyncSignal::userRemoving(SyncSignal::favouriteKey(profile, contentType, contentId, playlistId));
    auto write = m_db.removeFavourite(profile, contentType, contentId, playlistId);
    co_await std::move(write);
    queueDeletion(contentId, contentType, QStringLiteral("favourite"), playlistId);
    SyncSignal::markUser();
}

QCoro::Task<bool> FavouritesRepository::toggle(FavouriteItem item) {
    auto p = rowsProfile();
    const QString profile = co_await std::move(p);
    auto check = m_db.isFavourite(profile, item.contentType, item.contentId, item.playlistId);
    if (co_await std::move(check)) {
        auto r = remove(item.contentId, item.contentType, item.playlistId);
        co_await std::move(r);
        co_return false;
    }
    // Passes on the profile that was checked, so the new row belongs to the same one. The item may
    // be moved only here, after its last use.
    auto a = add(std::move(item), profile);
    co_await std::move(a);
    co_return true;
}

QCoro::Task<bool> FavouritesRepository::isFavourite(QString contentId, QString contentType, QString playlistId) {
    auto p = rowsProfile();
    const QString profile = co_await std::move(p);
    auto check = m_db.isFavourite(profile, contentType, contentId, playlistId);
    co_return co_await std::move(check);
}

QCoro::Task<db::AppDatabase::Watch<std::vector<db::Favourite>>> FavouritesRepository::watch(
    QString contentType, db::AppDatabase::Listener<std::vector<db::Favourite>> listener) {
    auto p = rowsProfile();
    const QString profile = co_await std::move(p);
    co_return m_db.watchFavourites(profile, contentType, std::move(listener));
}

QCoro::Task<std::vector<db::Favourite>> FavouritesRepository::ordered(QString contentType) {
    auto p = rowsProfile();
    const QString profile = co_await std::move(p);
    auto read = m_db.favouritesFor(profile, contentType);
    co_return co_await std::move(read);
}

// Asks for no profile: the rows are written as handed in, in their new order.
QCoro::Task<> FavouritesRepository::saveOrder(std::vector<db::Favourite> ordered) {
    auto write = m_db.writeFavouritePositions(std::move(ordered), true);
    co_await std::move(write);
}

} // namespace tarvo
