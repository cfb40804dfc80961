#pragma once

// The app-wide cells over the local database: the database itself (opened on first read, closed
// exactly once), the live lists of playlists, profiles and the settings row, and the current
// profile and active playlist picked from them.

#include "data/database/AppDatabase.h"
#include "state/cells/Cell.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarvo::state {

// Opens the database and arranges its single close: the exit coordinator's database step and the
// disposal of the cell share one close-once action, so whichever comes first closes the file and
// the other only waits for that close. `onCloseStarted` (diagnostics, tests) is called when the
// close actually starts.
[[nodiscard]] std::shared_ptr<db::AppDatabase> openAppDatabase(Ref& ref, db::AppDatabase::Options options = {},
                                                               std::function<void()> onCloseStarted = {});

extern const Provider<std::shared_ptr<db::AppDatabase>> appDatabaseProvider;

// Every playlist row, in the order the query gives.
extern const StreamProvider<std::vector<db::Playlist>> playlistsProvider;

extern const StreamProvider<std::optional<db::AppSetting>> settingsProvider;

extern const StreamProvider<std::vector<db::Profile>> profilesProvider;

// The profile named by the settings row; else the one with id "default"; else the first.
// No profiles at all is data with no profile.
[[nodiscard]] AsyncValue<std::optional<db::Profile>> pickCurrentProfile(
    const AsyncValue<std::vector<db::Profile>>& profiles, const AsyncValue<std::optional<db::AppSetting>>& settings);

// The first playlist flagged active, else the first playlist.
[[nodiscard]] AsyncValue<std::optional<db::Playlist>> pickActivePlaylist(
    const AsyncValue<std::vector<db::Playlist>>& playlists);

extern const Provider<AsyncValue<std::optional<db::Profile>>> currentProfileProvider;

extern const Provider<AsyncValue<std::optional<db::Playlist>>> activePlaylistProvider;

// The active playlist's id, or none (while loading, on error or without playlists).
[[nodiscard]] std::optional<QString> activePlaylistId(const AsyncValue<std::optional<db::Playlist>>& active);

extern const Provider<bool> multiPlaylistActiveProvider;

extern const StateProvider<bool> demoModeProvider;

} // namespace tarvo::state
