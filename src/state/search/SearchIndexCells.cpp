/*
 * Builds the search index maintainer for a container and connects it to the app's cells. The
 * maintainer knows no cells itself: it pulls the database, catalogues, hidden folders and login
 * fingerprints through hooks that read the container at the moment of the call. In the other
 * direction, queued signals from the playlist, active playlist and hidden-revision cells push
 * changes into it. The providers at the end hold the parts that can be replaced: the storage
 * measurement and the follow-up actions.
 */
#include "state/search/SearchIndexCells.h"

#include "state/favourites/FavouritesRepair.h"

#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/SettledValue.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/prefs/PrefHolders.h"

#include <QCryptographicHash>
#include <QPointer>

#include <stdexcept>

namespace tarvo::state {

namespace {

QCoro::Task<std::shared_ptr<ContentRepository>> repositoryOf(QPointer<Container> container, QString id,
                                                             std::optional<qint64> limitMs) {
    // Waits for the playlist's repository cell to settle; a missing value afterwards means the
    // time limit ran out.
    auto settling = settledState(container, {limitMs}, contentRepoForPlaylistProvider, std::move(id));
    const auto value = co_await std::move(settling);
    // Checked again because the container can go away during the wait.
    if (!container) throw std::runtime_error("the app is closing");
    if (!value) throw std::runtime_error("no catalogue within " + std::to_string(limitMs.value_or(0) / 1000) + " s");
    if (value->hasError()) {
        // Keeps the provider's own error (a refused line stays a refusal).
        if (value->exception) std::rethrow_exception(value->exception);
        throw std::runtime_error(value->error.toStdString());
    }
    // A null repository is a valid answer and not an error: callers then skip the playlist.
    co_return value->data.value_or(std::shared_ptr<ContentRepository>{});
}

// A digest of the login fields, so a refusal can be tied to a login without keeping the password
// itself. The line break after each part keeps neighbouring fields apart: "ab" and "c" hash
// differently from "a" and "bc". A missing field counts as an empty one.
QString fingerprintOf(const db::Playlist& p) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& part : {p.serverUrl, p.username, p.password, p.m3uUrl}) {
        hash.addData(part.value_or(QString()).toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Playlists that are not loaded yet count as none; the cell's change signal brings the real list
// later.
void follow(Container& container, SearchIndexMaintainer* maintainer) {
    const auto* playlists = container.read(playlistsProvider).value();
    QStringList ids;
    if (playlists)
        for (const db::Playlist& p : *playlists) ids.append(p.id);
    maintainer->setPlaylists(ids, activePlaylistId(container.read(activePlaylistProvider)));
}

} // namespace

std::shared_ptr<SearchIndexMaintainer> makeSearchIndexMaintainer(Container& container) {
    // Held weakly, since the hooks can be called after the container is gone. The database is then
    // null, the hidden folders are empty and the fingerprint is an empty string.
    QPointer<Container> c(&container);
    MaintainerHooks hooks;
    hooks.database = [c] { return c ? c->read(appDatabaseProvider) : std::shared_ptr<db::AppDatabase>{}; };
    hooks.repository = [c](QString id, std::optional<qint64> limitMs) {
        return repositoryOf(c, std::move(id), limitMs);
    };
    hooks.hidden = [c](const QString& id) {
        search::HiddenFolders h;
        if (!c) return h;
        h.live = c->read(hiddenByPlaylistProvider, kHiddenLiveCategories).forPlaylist(id);
        h.movie = c->read(hiddenByPlaylistProvider, kHiddenVodCategories).forPlaylist(id);
        h.series = c->read(hiddenByPlaylistProvider, kHiddenSeriesCategories).forPlaylist(id);
        return h;
    };
    // Read once here, like the follow-ups and the preferences below: a later change of these
    // providers does not reach a maintainer already made.
    hooks.freeBytes = container.read(searchIndexFreeBytesProvider);
    hooks.loginFingerprint = [c](const QString& id) {
        const auto* list = c ? c->read(playlistsProvider).value() : nullptr;
        if (list)
            for (const db::Playlist& p : *list)
                if (p.id == id) return fingerprintOf(p);
        return QString();
    };
    hooks.onBuilt = [c] {
        if (c) c->bump(catalogueRefreshTickProvider);
    };
    const SearchFollowUps followUps = container.read(searchFollowUpsProvider);
    hooks.syncFollowUp = followUps.sync;
    hooks.favouritesRepair = followUps.favouritesRepair;
    hooks.preferences = container.read(preferencesProvider);

    auto maintainer = std::make_shared<SearchIndexMaintainer>(std::move(hooks));
    // A plain pointer, because a shared one inside the connections would keep the maintainer
    // alive. As it is also the context object of each connection, Qt drops them when it is
    // destroyed.
    SearchIndexMaintainer* m = maintainer.get();
    auto refollow = [c, m] {
        if (c) follow(*c, m);
    };
    // Queued, so the maintainer reacts from the event loop and not in the middle of the cell's own
    // update.
    QObject::connect(&container.cell(playlistsProvider), &CellBase::changed, m, refollow, Qt::QueuedConnection);
    QObject::connect(&container.cell(activePlaylistProvider), &CellBase::changed, m, refollow, Qt::QueuedConnection);
    QObject::connect(
        &container.cell(hiddenRevisionProvider), &CellBase::changed, m, [m] { m->hiddenChanged(); },
        Qt::QueuedConnection);
    // The signals tell only of later changes; this call hands over the present state.
    follow(container, m);
    return maintainer;
}

void ensureSearchIndexFor(Container& container, const QString& playlistId) {
    if (auto maintainer = container.read(searchIndexMaintainerProvider)) maintainer->ensureSearchIndexFor(playlistId);
}

} // namespace tarvo::state

namespace tarvo::state {

// An empty function by default, which the maintainer takes as enough room.
const Provider<std::function<QCoro::Task<qint64>()>> searchIndexFreeBytesProvider{
    "searchIndexFreeBytesProvider", [](Ref&) -> std::function<QCoro::Task<qint64>()> { return {}; }};

// Leaves the sync action empty; the maintainer sets no timer for an empty action.
SearchFollowUps ownSearchFollowUps(Ref& ref) {
    SearchFollowUps followUps;
    followUps.favouritesRepair = [container = QPointer<Container>(&ref.container())] {
        (void)FavouritesRepair::runOnce(container);
    };
    return followUps;
}

// The favourites repair is this program's own; the sync watcher comes with the account service.
const Provider<SearchFollowUps> searchFollowUpsProvider{"searchFollowUpsProvider",
                                                        [](Ref& ref) { return ownSearchFollowUps(ref); }};

// Playlist changes reach the existing maintainer through its connections and do not replace it, so
// its back-offs and running builds are kept.
const Provider<std::shared_ptr<SearchIndexMaintainer>> searchIndexMaintainerProvider{
    "searchIndexMaintainerProvider", [](Ref& ref) { return makeSearchIndexMaintainer(ref.container()); }};

} // namespace tarvo::state
