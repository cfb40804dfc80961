#pragma once

// The repositories every screen reaches through the container. Each one lives as long as the
// database it was made on: a rebuilt database cell rebuilds them too.

#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/ProfileRepository.h"
#include "data/repositories/SettingsRepository.h"
#include "state/app/AppCells.h"

#include <memory>

namespace tarvo::state {

inline const Provider<std::shared_ptr<PlaylistRepository>> playlistRepositoryProvider{
    "playlistRepositoryProvider", [](Ref& ref) {
        auto database = ref.watch(appDatabaseProvider);
        // The repository borrows the database; holding the pointer keeps it open for as long.
        return std::shared_ptr<PlaylistRepository>(new PlaylistRepository(*database),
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

} // namespace tarvo::state
