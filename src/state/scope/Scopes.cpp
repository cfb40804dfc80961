/*
 * Turns a playlist scope into the playlist ids that the film and series views and the search work
 * on. At start-up the saved scope is read and put into the container; from then on the providers
 * derive the ids from the scope, the active playlist and the playlist list, and follow changes of
 * each.
 */
#include "state/scope/Scopes.h"

namespace tarvo::state {

Scope loadVodScope(Preferences& prefs) {
    const QString stored = prefs.stringValue(kVodScopeKey);
    // A stored "all" also reads as none, though saveVodScope never writes it.
    if (stored.isEmpty() || stored == kAllPlaylists) return std::nullopt;
    return stored;
}

void saveVodScope(Preferences& prefs, const Scope& scope) {
    if (scope && !scope->isEmpty() && *scope != kAllPlaylists) prefs.setValue(kVodScopeKey, *scope);
    else prefs.remove(kVodScopeKey);
}

void startVodScope(Container& container, const Scope& saved) {
    if (saved) container.overrideValue(vodScopeProvider, saved);
}

QStringList allPlaylistIdsActiveFirst(const AsyncValue<std::vector<db::Playlist>>& playlists,
                                      const std::optional<QString>& activeId) {
    QStringList ids;
    // The active id needs no loaded list, so it is there even while the playlists are pending.
    // With b active and a, b, c listed, the result is b, a, c.
    if (activeId) ids << *activeId;
    if (const auto* list = playlists.value()) {
        for (const auto& p : *list)
            if (!activeId || p.id != *activeId) ids << p.id;
    }
    return ids;
}

} // namespace tarvo::state

namespace tarvo::state {

const StateProvider<Scope> vodScopeProvider{"vodScopeProvider", [](Ref&) { return Scope{}; }};

const StateProvider<Scope> searchScopeProvider{"searchScopeProvider", [](Ref&) { return Scope{}; }};

const Provider<bool> vodScopeIsAllProvider{"vodScopeIsAllProvider",
                                           [](Ref& ref) { return ref.watch(vodScopeProvider) == kAllPlaylists; }};

const Provider<std::optional<QString>> vodPlaylistIdProvider{
    "vodPlaylistIdProvider", [](Ref& ref) -> std::optional<QString> {
        const Scope scope = ref.watch(vodScopeProvider);
        // None has two meanings here: every playlist, or no active one. vodScopeIsAllProvider
        // tells them apart.
        if (scope == kAllPlaylists) return std::nullopt;
        if (scope && !scope->isEmpty()) return scope;
        return activePlaylistId(ref.watch(activePlaylistProvider));
    }};

const Provider<QStringList> vodScopeIdsProvider{"vodScopeIdsProvider", [](Ref& ref) {
                                                    // "All" is tested on the scope itself, because
                                                    // vodPlaylistIdProvider gives none for it and the
                                                    // result would be an empty list.
                                                    if (ref.watch(vodScopeProvider) != kAllPlaylists) {
                                                        const auto id = ref.watch(vodPlaylistIdProvider);
                                                        return id ? QStringList{*id} : QStringList{};
                                                    }
                                                    return allPlaylistIdsActiveFirst(
                                                        ref.watch(playlistsProvider),
                                                        activePlaylistId(ref.watch(activePlaylistProvider)));
                                                }};

const Provider<QStringList> searchScopeIdsProvider{
    "searchScopeIdsProvider", [](Ref& ref) {
        const Scope scope = ref.watch(searchScopeProvider);
        const auto activeId = activePlaylistId(ref.watch(activePlaylistProvider));
        if (scope == kAllPlaylists) return allPlaylistIdsActiveFirst(ref.watch(playlistsProvider), activeId);
        // A chosen id is used as it stands, without a check that the playlist still exists.
        if (scope && !scope->isEmpty()) return QStringList{*scope};
        return activeId ? QStringList{*activeId} : QStringList{};
    }};

} // namespace tarvo::state
