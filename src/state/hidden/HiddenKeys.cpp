/*
 * Translates between the storage key of a hidden set and the kind and playlist it stands for, so
 * that storing, clearing and syncing agree on one key format.
 */
#include "state/hidden/HiddenKeys.h"

namespace tarvo::state {

QString hiddenSetKey(const QString& baseKey, const QString& playlistId) {
    return playlistId.isEmpty() ? baseKey : baseKey + kHiddenScopeSeparator + playlistId;
}

void clearHiddenSetsForPlaylist(Preferences& prefs, const QString& playlistId) {
    if (playlistId.isEmpty()) return;
    for (const auto& kind : kHiddenKinds) prefs.remove(kind.baseKey + kHiddenScopeSeparator + playlistId);
}

namespace {
// Splits a key back into kind and playlist id: "hidden_channels::p1" gives the channel kind and
// "p1", a bare key gives an empty id. With no match the result is null and playlistId keeps what
// it held.
const HiddenKind* kindOfKey(const QString& key, QString* playlistId) {
    for (const auto& kind : kHiddenKinds) {
        if (key == kind.baseKey) {
            playlistId->clear();
            return &kind;
        }
        const QString prefix = kind.baseKey + kHiddenScopeSeparator;
        if (key.startsWith(prefix)) {
            *playlistId = key.mid(prefix.size());
            return &kind;
        }
    }
    return nullptr;
}
} // namespace

bool isSyncedHiddenKey(const QString& key) {
    QString playlistId;
    const HiddenKind* kind = kindOfKey(key, &playlistId);
    return kind && !kind->syncType.isEmpty();
}

std::optional<HiddenEntryIdentity> hiddenEntryIdentity(const QString& id, const QString& key) {
    QString playlistId;
    const HiddenKind* kind = kindOfKey(key, &playlistId);
    // The discover and Home belt kinds have an empty syncType and end here.
    if (!kind || kind->syncType.isEmpty()) return std::nullopt;
    return HiddenEntryIdentity{kind->syncType, id, playlistId};
}

} // namespace tarvo::state
