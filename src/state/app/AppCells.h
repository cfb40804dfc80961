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

inline const Provider<std::shared_ptr<db::AppDatabase>> appDatabaseProvider{
    "appDatabaseProvider", [](Ref& ref) { return openAppDatabase(ref); }};

// Every playlist row, in the order the query gives.
inline const StreamProvider<std::vector<db::Playlist>> playlistsProvider{
    "playlistsProvider", [](Ref& ref, StreamSink<std::vector<db::Playlist>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<db::AppDatabase::Watch<std::vector<db::Playlist>>>(
            database->watchPlaylists([sink](const std::vector<db::Playlist>& rows) { sink.push(rows); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

inline const StreamProvider<std::optional<db::AppSetting>> settingsProvider{
    "settingsProvider", [](Ref& ref, StreamSink<std::optional<db::AppSetting>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<db::AppDatabase::Watch<std::optional<db::AppSetting>>>(
            database->watchSettings([sink](const std::optional<db::AppSetting>& row) { sink.push(row); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

inline const StreamProvider<std::vector<db::Profile>> profilesProvider{
    "profilesProvider", [](Ref& ref, StreamSink<std::vector<db::Profile>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<db::AppDatabase::Watch<std::vector<db::Profile>>>(
            database->watchProfiles([sink](const std::vector<db::Profile>& rows) { sink.push(rows); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

// The profile named by the settings row; else the one with id "default"; else the first.
// No profiles at all is data with no profile.
[[nodiscard]] AsyncValue<std::optional<db::Profile>> pickCurrentProfile(
    const AsyncValue<std::vector<db::Profile>>& profiles, const AsyncValue<std::optional<db::AppSetting>>& settings);

// The first playlist flagged active, else the first playlist.
[[nodiscard]] AsyncValue<std::optional<db::Playlist>> pickActivePlaylist(
    const AsyncValue<std::vector<db::Playlist>>& playlists);

inline const Provider<AsyncValue<std::optional<db::Profile>>> currentProfileProvider{
    "currentProfileProvider",
    [](Ref& ref) { return pickCurrentProfile(ref.watch(profilesProvider), ref.watch(settingsProvider)); }};

inline const Provider<AsyncValue<std::optional<db::Playlist>>> activePlaylistProvider{
    "activePlaylistProvider", [](Ref& ref) { return pickActivePlaylist(ref.watch(playlistsProvider)); }};

// The active playlist's id, or none (while loading, on error or without playlists).
[[nodiscard]] std::optional<QString> activePlaylistId(const AsyncValue<std::optional<db::Playlist>>& active);

inline const Provider<bool> multiPlaylistActiveProvider{"multiPlaylistActiveProvider", [](Ref& ref) {
                                                            const auto* list = ref.watch(playlistsProvider).value();
                                                            return list && list->size() > 1;
                                                        }};

inline const StateProvider<bool> demoModeProvider{"demoModeProvider", [](Ref&) { return false; }};

} // namespace tarvo::state
