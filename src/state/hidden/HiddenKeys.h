#pragma once

// Where the hidden sets live in the preferences store: one string list per kind and playlist,
// under the kind's base key + "::" + playlist id, or under the bare base key for the kinds that
// are not per playlist (and the legacy set of those that are).

#include "core/Preferences.h"

#include <QString>

#include <array>
#include <optional>

namespace tarvo::state {

struct HiddenKind {
    QString baseKey;
    bool scoped;      // one set per playlist
    QString syncType; // content type of the cross-device hidden list; empty: not synced
};

inline const QString kHiddenLiveCategories = QStringLiteral("hidden_live_categories");
inline const QString kHiddenChannels = QStringLiteral("hidden_channels");
inline const QString kHiddenVodCategories = QStringLiteral("hidden_vod_categories");
inline const QString kHiddenSeriesCategories = QStringLiteral("hidden_series_categories");
inline const QString kHiddenDiscover = QStringLiteral("hidden_discover");
inline const QString kHiddenHomeBelts = QStringLiteral("hidden_home_belts");

inline const std::array<HiddenKind, 6> kHiddenKinds{{
    {kHiddenLiveCategories, true, QStringLiteral("live_cat")},
    {kHiddenChannels, true, QStringLiteral("channel")},
    {kHiddenVodCategories, true, QStringLiteral("vod_cat")},
    {kHiddenSeriesCategories, true, QStringLiteral("series_cat")},
    {kHiddenDiscover, false, {}},
    {kHiddenHomeBelts, false, {}},
}};

inline const QString kHiddenScopeSeparator = QStringLiteral("::");

// base + "::" + playlistId, or the bare base key without a playlist id.
[[nodiscard]] QString hiddenSetKey(const QString& baseKey, const QString& playlistId);

// Removes a deleted playlist's six scoped sets; the bare keys stay. Nothing for an empty id.
void clearHiddenSetsForPlaylist(Preferences& prefs, const QString& playlistId);

// What the cross-device sync needs to know of one hidden entry.
struct HiddenEntryIdentity {
    QString contentType; // "live_cat", "channel", "vod_cat" or "series_cat"
    QString contentId;
    QString playlistId; // empty for a bare key
    bool operator==(const HiddenEntryIdentity&) const = default;
};

// Whether a storage key holds a synced kind's set.
[[nodiscard]] bool isSyncedHiddenKey(const QString& key);
// The identity of `id` in the set stored under `key`; none for kinds that are not synced.
[[nodiscard]] std::optional<HiddenEntryIdentity> hiddenEntryIdentity(const QString& id, const QString& key);

} // namespace tarvo::state
