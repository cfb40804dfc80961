#pragma once

// The repositories every screen reaches through the container. Each one lives as long as the
// database it was made on: a rebuilt database cell rebuilds them too.

#include "core/SecureStorage.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/HistoryRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/ProfileRepository.h"
#include "data/repositories/ProfileSource.h"
#include "data/repositories/ServiceSeams.h"
#include "data/repositories/SettingsRepository.h"
#include "data/sources/EpgIngest.h"
#include "data/sources/XmltvDatabaseStore.h"
#include "state/app/AppCells.h"
#include "state/app/PlaylistStyles.h"
#include "state/prefs/PrefHolders.h"

#include <memory>

namespace tarvo::state {

// The process's secure store (one serial queue shared by every instance).
inline const Provider<SerialSecureStorage> secureStorageProvider{"secureStorageProvider",
                                                                 [](Ref&) { return appSecureStorage; }};

// Deleting a playlist through it also clears the playlist's hidden sets, colour and icon.
inline const Provider<std::shared_ptr<PlaylistRepository>> playlistRepositoryProvider{
    "playlistRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        const SerialSecureStorage store = ref.watch(secureStorageProvider);
        // The repository borrows the database; holding the pointer keeps it open for as long.
        return std::shared_ptr<PlaylistRepository>(
            new PlaylistRepository(*database, store, playlistCleanupOver(ref.read(preferencesProvider))),
            [database](PlaylistRepository* p) { delete p; });
    }};

inline const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider{
    "profileRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        return std::shared_ptr<ProfileRepository>(new ProfileRepository(*database),
                                                  [database](ProfileRepository* p) { delete p; });
    }};

inline const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider{
    "settingsRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        return std::shared_ptr<SettingsRepository>(new SettingsRepository(*database),
                                                   [database](SettingsRepository* p) { delete p; });
    }};

// Where user removals of favourites and group members are queued for the next sync pass; null
// until the account service is wired in (nothing is queued then).
inline const Provider<PendingDeletionQueue*> pendingDeletionsProvider{
    "pendingDeletionsProvider", [](Ref&) -> PendingDeletionQueue* { return nullptr; }};

// The current profile's id as the per-profile repositories follow it: a profile switch builds
// new repository objects, anything else about the profile row does not.
[[nodiscard]] inline std::optional<QString> currentProfileIdOf(const AsyncValue<std::optional<db::Profile>>& current) {
    const auto* p = current.value();
    if (!p || !*p) return std::nullopt;
    return (*p)->id;
}

// The history repository asks the settings row once, at its first use, and keeps that profile
// for its whole life; the cell makes a new one when the current profile changes.
inline const Provider<std::shared_ptr<HistoryRepository>> historyRepositoryProvider{
    "historyRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        (void)ref.select(currentProfileProvider, currentProfileIdOf);
        return std::shared_ptr<HistoryRepository>(new HistoryRepository(*database, settingsProfileFn(*database)),
                                                  [database](HistoryRepository* p) { delete p; });
    }};

// Favourites and groups read the settings row's profile at every call.
inline const Provider<std::shared_ptr<FavouritesRepository>> favouritesRepositoryProvider{
    "favouritesRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        (void)ref.select(currentProfileProvider, currentProfileIdOf);
        auto* deletions = ref.watch(pendingDeletionsProvider);
        return std::shared_ptr<FavouritesRepository>(
            new FavouritesRepository(*database, settingsProfileFn(*database), deletions),
            [database](FavouritesRepository* p) { delete p; });
    }};

inline const Provider<std::shared_ptr<MediaGroupsRepository>> mediaGroupsRepositoryProvider{
    "mediaGroupsRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        (void)ref.select(currentProfileProvider, currentProfileIdOf);
        auto* deletions = ref.watch(pendingDeletionsProvider);
        return std::shared_ptr<MediaGroupsRepository>(
            new MediaGroupsRepository(*database, settingsProfileFn(*database), deletions),
            [database](MediaGroupsRepository* p) { delete p; });
    }};

// The guide ingester over the database; idle until a guide source is refreshed.
inline const Provider<std::shared_ptr<EpgIngest>> epgIngestProvider{
    "epgIngestProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        // The store borrows the database: keep it open for as long as the ingester lives.
        return std::shared_ptr<EpgIngest>(new EpgIngest(std::make_shared<XmltvDatabaseStore>(*database)),
                                          [database](EpgIngest* p) { delete p; });
    }};

} // namespace tarvo::state
