/*
 * Turns a playlist row into a catalogue repository and warms it up. The active playlist's cell and
 * the cells kept per playlist id both go through repositoryForPlaylist, which tries an Xtream
 * client first and the stored M3U address second; demo mode fills in for the active source when
 * that yields nothing. The builds are coroutines that watch cells through a shared Ref, and
 * repositoryForPlaylist tests ref->cancelled() after its awaits, so an overtaken build does not
 * put a repository together. Each repository made here keeps its database open until the event
 * loop has deleted it.
 */
#include "state/app/ContentCells.h"
#include "core/utils/Log.h"
#include "data/repositories/DemoContentRepository.h"
#include "data/repositories/M3uContentRepository.h"

#include <algorithm>

namespace tarvo::state {

namespace {

class RepositoryPlaylistAccess final : public PlaylistAccess {
public:
    explicit RepositoryPlaylistAccess(std::shared_ptr<PlaylistRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<std::unique_ptr<XtreamApi>> buildXtreamApi(db::Playlist playlist) override {
        return m_repository->buildXtreamApi(std::move(playlist));
    }
    QCoro::Task<std::optional<XtreamCreds>> getCreds(QString playlistId) override {
        return m_repository->getCreds(std::move(playlistId));
    }
    QCoro::Task<AccountProbe> fetchAccountProbe(db::Playlist playlist) override {
        return m_repository->fetchAccountProbe(std::move(playlist));
    }
    QCoro::Task<bool> providerReachable(db::Playlist playlist) override {
        return m_repository->providerReachable(std::move(playlist));
    }
    QCoro::Task<std::optional<db::Playlist>> byId(QString playlistId) override {
        return m_repository->byId(std::move(playlistId));
    }
    QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(db::Playlist playlist) override {
        return m_repository->resolveXtreamConfig(std::move(playlist));
    }

private:
    // A task returned above runs inside this repository, so a caller must keep the adapter until
    // the task has ended; repositoryForPlaylist does so by taking it by value into its coroutine
    // frame.
    std::shared_ptr<PlaylistRepository> m_repository;
};

// Repositories are QObjects that coroutines may still be running in: let the event loop delete
// them once the current work has unwound.
std::shared_ptr<ContentRepository> shareRepository(ContentRepository* repository,
                                                   std::shared_ptr<db::AppDatabase> database) {
    // Dropping the last shared pointer only schedules the deletion. The deleter's own copy of the
    // database can go away before that, so the functor connected to destroyed carries another one,
    // which Qt frees with the connection when the object dies.
    return std::shared_ptr<ContentRepository>(repository, [database](ContentRepository* r) {
        // The database stays open until the repository is really gone.
        QObject::connect(r, &QObject::destroyed, [database] {});
        r->deleteLater();
    });
}

std::shared_ptr<ContentRepository> demoOrNone(bool demo, const std::shared_ptr<db::AppDatabase>& database) {
    if (!demo) return nullptr;
    return shareRepository(new DemoContentRepository(database.get()), database);
}

// Loads one category list: 0 is live, 1 is films, any other number is series. The shared pointer
// is taken by value so the repository survives while the load is suspended, and exceptions end
// here so that one failed list does not keep prefetchContent from awaiting the others.
QCoro::Task<> quietly(std::shared_ptr<ContentRepository> repository, int which) {
    try {
        auto load = which == 0   ? repository->liveCategories()
                    : which == 1 ? repository->vodCategories()
                                 : repository->seriesCategories();
        co_await load;
    } catch (const std::exception& e) {
        log::line(u"PREFETCH", {{u"failed", QString::number(which)}, {u"error", QString::fromUtf8(e.what())}});
    } catch (...) {
        log::caught(u"quietly");
    }
}

} // namespace

std::shared_ptr<PlaylistAccess> playlistAccessOver(std::shared_ptr<PlaylistRepository> repository) {
    return std::make_shared<RepositoryPlaylistAccess>(std::move(repository));
}

std::optional<db::Playlist> activePlaylistRow(const AsyncValue<std::optional<db::Playlist>>& active) {
    const auto* p = active.value();
    if (!p || !*p) return std::nullopt;
    return **p;
}

std::optional<QString> contentSourceKey(const AsyncValue<std::optional<db::Playlist>>& active) {
    const auto row = activePlaylistRow(active);
    if (!row) return std::nullopt;
    // A missing server address leaves the last part empty: id 7 of type m3u gives "7|m3u|".
    return row->id + u'|' + row->type + u'|' + row->serverUrl.value_or(QString());
}

QCoro::Task<std::shared_ptr<ContentRepository>> buildContentSource(std::shared_ptr<Ref> ref) {
    // Watching through the key rebuilds only when the id, type or server address changes. The
    // whole row is fetched below with read, which adds no dependency, so an edit to another column
    // keeps the source.
    const auto key = ref->select(activePlaylistProvider, contentSourceKey);
    const bool demo = ref->watch(demoModeProvider);
    const auto access = ref->watch(playlistAccessProvider);
    const auto database = ref->read(appDatabaseProvider);
    const auto playlist = activePlaylistRow(ref->read(activePlaylistProvider));
    if (!key || !playlist) co_return demoOrNone(demo, database);

    auto making = repositoryForPlaylist(ref, access, *playlist);
    auto repository = co_await making;
    // A cancelled build returns what it has, possibly nothing, rather than creating a demo
    // catalogue that would be thrown away.
    if (repository || ref->cancelled()) co_return repository;
    co_return demoOrNone(demo, database);
}

QCoro::Task<std::shared_ptr<ContentRepository>> catalogueWithoutPlaylist(std::shared_ptr<Ref> ref) {
    if (!ref->watch(demoModeProvider)) co_return std::shared_ptr<ContentRepository>{};
    // Both checks come before the await, so the active source is not awaited unless demo mode is
    // on and no playlist row is available; buildContentSource then takes its demo branch.
    if (activePlaylistRow(ref->watch(activePlaylistProvider))) co_return std::shared_ptr<ContentRepository>{};
    auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
    co_return co_await sourcing;
}

QCoro::Task<std::shared_ptr<ContentRepository>> repositoryForPlaylist(std::shared_ptr<Ref> ref,
                                                                      std::shared_ptr<PlaylistAccess> access,
                                                                      db::Playlist playlist) {
    auto building = access->buildXtreamApi(playlist);
    std::unique_ptr<XtreamApi> client = co_await building;
    if (ref->cancelled()) {
        // Overtaken while the client was made: nobody will use it.
        if (client) {
            client->dispose();
            client.release()->deleteLater();
        }
        co_return std::shared_ptr<ContentRepository>{};
    }
    if (client) {
        const auto listDatabase = ref->watch(appDatabaseProvider);
        const CatalogRefresh choice = ref->watch(catalogRefreshProvider).state();
        // The client is handed to the repository further down, which may be deleted before or
        // after this build is disposed. QPointer turns null once the client is destroyed, so the
        // callback does not reach a dead object.
        QPointer<XtreamApi> handle = client.get();
        ref->onDispose([handle] {
            if (handle) handle->dispose();
        });
        // The constructor borrows the client while the unique_ptr still owns it, so an exception
        // here frees it; ownership passes to the repository only afterwards. The lifetime goes
        // from seconds to milliseconds: 3600 becomes 3600000.
        auto* repository = new ContentRepository(client.get(), listDatabase.get(), playlist.id,
                                                 listLifetimeSeconds(choice) * 1000);
        // The repository outlives the cell's build while screens still hold it; the client goes with it.
        client.release()->setParent(repository);
        co_return shareRepository(repository, listDatabase);
    }

    auto reading = access->getCreds(playlist.id);
    const auto creds = co_await reading;
    if (ref->cancelled()) co_return std::shared_ptr<ContentRepository>{};
    // No stored login, no address and an address of blanks alone all become an empty string, which
    // means there is no catalogue to build.
    const QString m3u = creds && creds->m3uUrl ? creds->m3uUrl->trimmed() : QString();
    if (m3u.isEmpty()) co_return std::shared_ptr<ContentRepository>{};
    const auto database = ref->watch(appDatabaseProvider);
    const CatalogRefresh choice = ref->watch(catalogRefreshProvider).state();
    co_return shareRepository(new M3uContentRepository(database.get(), m3u, QStringLiteral("m3u:") + playlist.id,
                                                       listLifetimeSeconds(choice) * 1000),
                              database);
}

QCoro::Task<std::shared_ptr<ContentRepository>> buildPlaylistContent(std::shared_ptr<Ref> ref, QString playlistId) {
    const auto* playlists = ref->watch(playlistsProvider).value();
    if (!playlists) co_return std::shared_ptr<ContentRepository>{};
    const auto it = std::find_if(playlists->begin(), playlists->end(),
                                 [&](const db::Playlist& p) { return p.id == playlistId; });
    if (it == playlists->end()) co_return std::shared_ptr<ContentRepository>{};
    // A copy, since the list behind the iterator may be replaced while the coroutine is suspended.
    const db::Playlist playlist = *it;
    const auto access = ref->read(playlistAccessProvider);
    auto making = repositoryForPlaylist(ref, access, playlist);
    co_return co_await making;
}

QCoro::Task<bool> prefetchContent(std::shared_ptr<Ref> ref) {
    std::shared_ptr<ContentRepository> repository;
    try {
        auto waiting = awaitData(ref, contentRepoForActivePlaylistProvider);
        repository = co_await waiting;
    } catch (...) {
        log::caught(u"prefetchContent");
        co_return true;
    }
    if (!repository || ref->cancelled()) co_return true;
    // Started together, in this order, so the three requests queue side by side.
    auto live = quietly(repository, 0);
    auto films = quietly(repository, 1);
    auto series = quietly(repository, 2);
    // All three tasks are already running, as a QCoro task starts when it is called, so the awaits
    // together last as long as the slowest one. quietly swallows a failed load, so no later await
    // is skipped.
    co_await live;
    co_await films;
    co_await series;
    co_return true;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<PlaylistAccess>> playlistAccessProvider{
    "playlistAccessProvider", [](Ref& ref) { return playlistAccessOver(ref.watch(playlistRepositoryProvider)); }};

const FutureProvider<std::shared_ptr<ContentRepository>> contentRepoForActivePlaylistProvider{
    "contentRepoForActivePlaylistProvider",
    [](std::shared_ptr<Ref> ref) { return buildContentSource(std::move(ref)); }};

// Each playlist id has a cell of its own. The id is captured by value because the builder may run
// after the reference passed in is gone.
const Family<QString, FutureProvider<std::shared_ptr<ContentRepository>>> contentRepoForPlaylistProvider{
    "contentRepoForPlaylistProvider", [](const QString& playlistId) {
        return [playlistId](std::shared_ptr<Ref> ref) { return buildPlaylistContent(std::move(ref), playlistId); };
    }};

const FutureProvider<bool> contentPrefetchProvider{
    "contentPrefetchProvider", [](std::shared_ptr<Ref> ref) { return prefetchContent(std::move(ref)); }};

} // namespace tarvo::state
