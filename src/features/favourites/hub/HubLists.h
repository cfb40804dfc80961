#pragma once

// The hub's cards as rows: one row type for every kind of card, built from the favourites, the
// recordings and the groups, with each card's hub key.

#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/favourites/HubCells.h"
#include "state/lists/RowListModel.h"
#include "state/recordings/FinishedRecordings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::features::favourites {

// Roles: "hubKey", "kind" ("channel", "movie", "series", "recording", "group"), "title" (as
// shown), "searchTitle" (the provider's name, for artwork found by title), "subtitle" (a poster's
// year and playlist, a recording's stamp), "image", "fallbackId" (a poster looked up by id; empty
// when not allowed), "playlistId", "collage" (a group's first four images, or names of a
// channel group), "groupKind", "countLabel" (empty while a group's members load), "kept",
// "source" (the place in the full list), "contentId" and "guideId" (a channel's stream and guide
// ids, for its guide).
struct HubCardRow {
    QString hubKey;
    QString kind;
    QString title;
    QString searchTitle;
    QString subtitle;
    QString image;
    QString fallbackId;
    QString playlistId;
    QStringList collage;
    QStringList collageNames;
    QString groupKind;
    QString countLabel;
    bool kept{false};
    int source{0};
    QString contentId;
    QString guideId;
    bool operator==(const HubCardRow&) const = default;
    [[nodiscard]] const QString& key() const { return hubKey; }
    static std::vector<state::RowRole<HubCardRow>> roles();
};

// What the poster subtitles and fallbacks need of the playlists.
struct PlaylistFacts {
    bool several{false};
    QHash<QString, QString> names; // id -> name
    std::optional<QString> activeId;
    bool activeKnown{false};
    // The playlist's name while several playlists exist; none otherwise.
    [[nodiscard]] std::optional<QString> labelFor(const std::optional<QString>& playlistId) const;
    // A missing poster may be looked up by id only in the active playlist's catalogue.
    [[nodiscard]] bool fallbackAllowed(const std::optional<QString>& playlistId) const;
};

[[nodiscard]] std::vector<HubCardRow> channelCards(const QList<LiveChannel>& channels, int limit);
[[nodiscard]] std::vector<HubCardRow> movieCards(const QList<Movie>& movies, const PlaylistFacts& playlists, int limit);
[[nodiscard]] std::vector<HubCardRow> seriesCards(const QList<Series>& series, const PlaylistFacts& playlists,
                                                  int limit);
[[nodiscard]] std::vector<HubCardRow> recordingCards(const QList<state::Recording>& recordings,
                                                     const QSet<QString>& kept, int limit);
// `itemsOf` answers a group's members, none while they load.
using GroupItemsOf = std::function<std::optional<QList<state::HubGroupItem>>(const db::MediaGroup&)>;
[[nodiscard]] std::vector<HubCardRow> groupCards(const std::vector<db::MediaGroup>& groups,
                                                 const GroupItemsOf& itemsOf);

[[nodiscard]] QStringList keysOf(const std::vector<HubCardRow>& rows);

// The body card that the focus goes to from the chips: the top-left one, where tops within 4 px
// count as one row. Rectangles as (x, y); the index of the pick, -1 for none.
[[nodiscard]] int topLeftOf(const QList<QPointF>& corners);

} // namespace tarvo::features::favourites
