/*
 * Builds the app's repositories over the shared database, each in its own cell. Their builders
 * watch the database cell, so a new database gives new objects. The repositories and the guide
 * ingester only borrow the database: their shared pointers carry a deleter that holds the database
 * pointer, so it is released after the object is deleted. The history, favourites and groups cells
 * also depend on the current profile's id, and the last two on the deletion queue.
 */
#include "state/app/RepositoryCells.h"

namespace tarvo::state {

const Provider<SerialSecureStorage> secureStorageProvider{"secureStorageProvider",
                                                          [](Ref&) { return appSecureStorage; }};

// The preference store is read rather than watched, so replacing it alone does not rebuild the
// repository; a change of database or secure store does.
const Provider<std::shared_ptr<PlaylistRepository>> playlistRepositoryProvider{
    "playlistRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        const SerialSecureStorage store = ref.watch(secureStorageProvider);
        // The repository borrows the database; holding the pointer keeps it open for as long.
        return std::shared_ptr<PlaylistRepository>(
            new PlaylistRepository(*database, store, playlistCleanupOver(ref.read(preferencesProvider))),
            [database](PlaylistRepository* p) { delete p; });
    }};

const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider{
    "profileRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        // The deleter deletes the repository first; the captured database pointer is let go only
        // when the deleter itself is destroyed, so the reference given to the repository stays
        // valid through its destructor.
        return std::shared_ptr<ProfileRepository>(new ProfileRepository(*database),
                                                  [database](ProfileRepository* p) { delete p; });
    }};

const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider{
    "settingsRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        return std::shared_ptr<SettingsRepository>(new SettingsRepository(*database),
                                                   [database](SettingsRepository* p) { delete p; });
    }};

// This builder makes no queue and gives null. Favourites and groups watch the cell, so giving it
// another value rebuilds both with the new pointer.
const Provider<PendingDeletionQueue*> pendingDeletionsProvider{"pendingDeletionsProvider",
                                                               [](Ref&) -> PendingDeletionQueue* { return nullptr; }};

const Provider<std::shared_ptr<HistoryRepository>> historyRepositoryProvider{
    "historyRepositoryProvider", [](Ref& ref) {
        // The id selected next is discarded because the call is there for the dependency it
        // records; the repository gets its profile through settingsProfileFn instead.
        auto database = ref.watch(appDatabaseProvider);
        (void)ref.select(currentProfileProvider, currentProfileIdOf);
        return std::shared_ptr<HistoryRepository>(new HistoryRepository(*database, settingsProfileFn(*database)),
                                                  [database](HistoryRepository* p) { delete p; });
    }};

const Provider<std::shared_ptr<FavouritesRepository>> favouritesRepositoryProvider{
    "favouritesRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        (void)ref.select(currentProfileProvider, currentProfileIdOf);
        auto* deletions = ref.watch(pendingDeletionsProvider);
        return std::shared_ptr<FavouritesRepository>(
            new FavouritesRepository(*database, settingsProfileFn(*database), deletions),
            [database](FavouritesRepository* p) { delete p; });
    }};

const Provider<std::shared_ptr<MediaGroupsRepository>> mediaGroupsRepositoryProvider{
    "mediaGroupsRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        (void)ref.select(currentProfileProvider, currentProfileIdOf);
        auto* deletions = ref.watch(pendingDeletionsProvider);
        return std::shared_ptr<MediaGroupsRepository>(
            new MediaGroupsRepository(*database, settingsProfileFn(*database), deletions),
            [database](MediaGroupsRepository* p) { delete p; });
    }};

const Provider<std::shared_ptr<EpgIngest>> epgIngestProvider{
    "epgIngestProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        // The store borrows the database: keep it open for as long as the ingester lives.
        return std::shared_ptr<EpgIngest>(new EpgIngest(std::make_shared<XmltvDatabaseStore>(*database)),
                                          [database](EpgIngest* p) { delete p; });
    }};

} // namespace tarvo::state
