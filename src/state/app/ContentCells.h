#pragma once

// The catalogue source of the active playlist and its warm-up, and the seam through which the
// state cells reach a playlist's login, provider and stored credentials.

#include "data/repositories/ContentRepository.h"
#include "data/repositories/PlaylistRepository.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/cells/Cell.h"
#include "state/prefs/CatalogRefresh.h"

#include <memory>
#include <optional>

namespace tarvo::state {

// What the cells ask of the playlist repository. The app uses the repository itself; tests
// substitute a fake so no provider is contacted.
class PlaylistAccess {
public:
    virtual ~PlaylistAccess() = default;
    // An Xtream client for Xtream playlists and M3U addresses in the Xtream form, else none.
    virtual QCoro::Task<std::unique_ptr<XtreamApi>> buildXtreamApi(db::Playlist playlist) = 0;
    virtual QCoro::Task<std::optional<XtreamCreds>> getCreds(QString playlistId) = 0;
    virtual QCoro::Task<AccountProbe> fetchAccountProbe(db::Playlist playlist) = 0;
    virtual QCoro::Task<bool> providerReachable(db::Playlist playlist) = 0;
    virtual QCoro::Task<std::optional<db::Playlist>> byId(QString playlistId) = 0;
    virtual QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(db::Playlist playlist) = 0;
};

// PlaylistAccess over the app's playlist repository (kept alive by the pointer).
[[nodiscard]] std::shared_ptr<PlaylistAccess> playlistAccessOver(std::shared_ptr<PlaylistRepository> repository);

extern const Provider<std::shared_ptr<PlaylistAccess>> playlistAccessProvider;

// id + "|" + type + "|" + server address of the active playlist (none without one): the only
// parts of the row whose change calls for another catalogue source.
[[nodiscard]] std::optional<QString> contentSourceKey(const AsyncValue<std::optional<db::Playlist>>& active);

// The active playlist's row when there is one.
[[nodiscard]] std::optional<db::Playlist> activePlaylistRow(const AsyncValue<std::optional<db::Playlist>>& active);

QCoro::Task<std::shared_ptr<ContentRepository>> buildContentSource(std::shared_ptr<Ref> ref);

// An Xtream playlist gets a ContentRepository over its client (disposed with the build), an
// M3U playlist an M3uContentRepository, demo mode without a playlist the demo catalogue; else none.
extern const FutureProvider<std::shared_ptr<ContentRepository>> contentRepoForActivePlaylistProvider;

// The catalogue of one playlist: a ContentRepository over its Xtream client (disposed with the
// build), else an M3uContentRepository over its stored M3U address, else none. Also the road of
// the active playlist's source.
QCoro::Task<std::shared_ptr<ContentRepository>> repositoryForPlaylist(std::shared_ptr<Ref> ref,
                                                                      std::shared_ptr<PlaylistAccess> access,
                                                                      db::Playlist playlist);
QCoro::Task<std::shared_ptr<ContentRepository>> buildPlaylistContent(std::shared_ptr<Ref> ref, QString playlistId);

// The catalogue of any playlist (the live tab shows channels of several at once), made on demand
// and kept for the run; none for a playlist that is not in the list or has no content road. It
// is made again when the playlists, the database or the refresh choice change.
extern const Family<QString, FutureProvider<std::shared_ptr<ContentRepository>>> contentRepoForPlaylistProvider;

// In demo mode with no active playlist, the demo catalogue: the one source that the catalogue,
// search and detail cells read then, since no playlist id leads to it. None otherwise.
QCoro::Task<std::shared_ptr<ContentRepository>> catalogueWithoutPlaylist(std::shared_ptr<Ref> ref);

QCoro::Task<bool> prefetchContent(std::shared_ptr<Ref> ref);

// Loads the three category lists of each new catalogue source once; never fails (its value
// is true once the loads ended, whatever their outcome).
extern const FutureProvider<bool> contentPrefetchProvider;

} // namespace tarvo::state
