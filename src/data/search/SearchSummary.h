#pragma once

// The index row of one catalogue item: its lower-cased name and its list summary as JSON, with
// the keys in the order the content repository's list caches use, so the catalogue's own JSON
// readers turn a summary back into its item.
//
// A stored summary never holds a login in the clear: where a stream address carries one (in its
// user part, its username/password query or the Xtream path /live/USER/PASS/…), the login is
// replaced by the markers "{username}" and "{password}", and request headers that carry
// credentials (Authorization, Proxy-Authorization, Cookie) are left out. `streamUrlWithLogin`
// puts the playlist's own login (`playlistLogin`) back when the item is played.

#include "data/database/Queries.h"
#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvo::search {

enum SearchKind : int { kLiveKind = 0, kFilmKind = 1, kSeriesKind = 2 };

inline const QString kUsernameMarker = QStringLiteral("{username}");
inline const QString kPasswordMarker = QStringLiteral("{password}");

[[nodiscard]] QByteArray liveSummaryJson(const LiveChannel& channel);
[[nodiscard]] QByteArray filmSummaryJson(const Movie& film);
[[nodiscard]] QByteArray seriesSummaryJson(const Series& series);

// The row of an item; none when it has no id or no name.
[[nodiscard]] std::optional<db::SearchIndexRow> indexRowOf(const QString& playlistId, const LiveChannel& channel);
[[nodiscard]] std::optional<db::SearchIndexRow> indexRowOf(const QString& playlistId, const Movie& film);
[[nodiscard]] std::optional<db::SearchIndexRow> indexRowOf(const QString& playlistId, const Series& series);

// The address with any login it carries replaced by the markers.
[[nodiscard]] QString withoutLogin(const QString& address);
// Whether a request header carries credentials (and so is never stored in a summary).
[[nodiscard]] bool isCredentialHeader(const QString& name);
// A stored address with the markers replaced by the login (percent-encoded where it goes).
[[nodiscard]] QString streamUrlWithLogin(const QString& stored, const QString& username, const QString& password);

struct PlaylistLogin {
    QString username;
    QString password;
};
// The login a playlist's items are played with: an Xtream playlist's own, else the one its M3U
// address carries (user part or username/password query); none when it has none.
[[nodiscard]] std::optional<PlaylistLogin> playlistLogin(const db::Playlist& playlist);

} // namespace tarvo::search
