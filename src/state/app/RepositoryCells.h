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
extern const Provider<SerialSecureStorage> secureStorageProvider;

// Deleting a playlist through it also clears the playlist's hidden sets, colour and icon.
extern const Provider<std::shared_ptr<PlaylistRepository>> playlistRepositoryProvider;

extern const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;

extern const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider;

// Where user removals of favourites and group members are queued for the next sync pass; null
// until the account service is wired in (nothing is queued then).
extern const Provider<PendingDeletionQueue*> pendingDeletionsProvider;

// The current profile's id as the per-profile repositories follow it: a profile switch builds
// new repository objects, anything else about the profile row does not.
[[nodiscard]] inline std::optional<QString> currentProfileIdOf(const AsyncValue<std::optional<db::Profile>>& current) {
    const auto* p = current.value();
    if (!p || !*p) return std::nullopt;
    return (*p)->id;
}

// The history repository asks the settings row once, at its first use, and keeps that profile
// for its whole life; the cell makes a new one when the current profile changes.
extern const Provider<std::shared_ptr<HistoryRepository>> historyRepositoryProvider;

// Favourites and groups read the settings row's profile at every call.
extern const Provider<std::shared_ptr<FavouritesRepository>> favouritesRepositoryProvider;

extern const Provider<std::shared_ptr<MediaGroupsRepository>> mediaGroupsRepositoryProvider;

// The guide ingester over the database; idle until a guide source is refreshed.
extern const Provider<std::shared_ptr<EpgIngest>> epgIngestProvider;

} // namespace tarvo::state
