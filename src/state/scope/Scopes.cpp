#include "state/scope/Scopes.h"

namespace tarvo::state {

Scope loadVodScope(Preferences& prefs) {
    const QString stored = prefs.stringValue(kVodScopeKey);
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
    if (activeId) ids << *activeId;
    if (const auto* list = playlists.value()) {
        for (const auto& p : *list)
            if (!activeId || p.id != *activeId) ids << p.id;
    }
    return ids;
}

} // namespace tarvo::state
