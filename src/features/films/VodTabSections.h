#pragma once

// What the Movies and Series tabs' sections show, made from the lists their cells hold: the chip
// row, the tiles of each section, the favourites' group bar and the texts of an empty section.
// Nothing here reads a cell or keeps state, so each rule can be checked without the screen.

#include "data/database/Tables.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/lists/RowListModel.h"
#include "state/shares/SharedItems.h"
#include "state/vod/VodTabSeams.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace tarvo::ui {

// One chip of the section row (and row of the picker). Roles: "section" (int), "label", "icon",
// "current" (the section shown), "count" (the unseen-shares badge; 0 for none).
struct VodTabChipRow {
    int section{0};
    QString label;
    QString icon;
    bool current{false};
    int count{0};
    bool operator==(const VodTabChipRow&) const = default;
    [[nodiscard]] int key() const { return section; }
    static std::vector<state::RowRole<VodTabChipRow>> roles();
};

// One tile of a section's poster grid. Roles: "title", "poster", "subtitle", "rating",
// "fallbackId", "playlistId", "shareTitle" (strings), "progress" (0..1, or -1 for no bar),
// "series", "picked" (bools), "source" (int: index into the section's list).
struct VodTabTile {
    QString rowKey;
    int source{-1};
    QString title;
    QString poster;
    QString subtitle;
    QString rating;
    QString fallbackId;
    QString playlistId;
    QString shareTitle;
    double progress{-1};
    bool series{false};
    bool picked{false};
    bool operator==(const VodTabTile&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<VodTabTile>> roles();
};

// One chip of the favourites' group bar: a group, or the new-group chip at the end. Roles:
// "groupId", "name", "isNew" (bool), "label" (the focus label the chip carries, or "").
struct VodGroupChip {
    QString groupId;
    QString name;
    bool isNew{false};
    QString label;
    bool operator==(const VodGroupChip&) const = default;
    [[nodiscard]] QString key() const { return isNew ? QStringLiteral("\n new") : groupId; }
    static std::vector<state::RowRole<VodGroupChip>> roles();
};

// The sections in their index order; the tab's QML enum carries the same values.
enum class VodSection : int {
    categories,
    discover,
    continueWatching,
    myList,
    favourites,
    recentlyWatched,
    groups,
    sharedWithMe,
    sharedByMe
};
inline constexpr int kVodSectionCount = 9;

// The six sections of the chip row in order, with their labels in the current language.
[[nodiscard]] QList<QPair<VodSection, QString>> vodChipSections();
[[nodiscard]] QString vodSectionIcon(VodSection section);
// The chip row with `current` marked and the unseen-shares count on the Shared chip.
[[nodiscard]] std::vector<VodTabChipRow> vodChipRows(VodSection current, int unseenShares);

// The Movies tab keeps the entries without a series, the Series tab those with one.
[[nodiscard]] QList<state::VodContinueEntry> vodEntriesOfKind(const QList<state::VodContinueEntry>& all, bool series);

// The tiles of a title list (my list, favourites, a group), in its order.
[[nodiscard]] std::vector<VodTabTile> vodTitleTiles(const QList<Movie>& films, bool withRating);
[[nodiscard]] std::vector<VodTabTile> vodTitleTiles(const QList<Series>& series, bool withRating);

// The tiles of continue watching or recently watched: a picked mark from `picks` (by
// `vodSelectionKey`), a bar except on the Movies tab's recently watched, and the artwork fallback
// only for this device's entries of the active playlist.
struct VodEntryTileInputs {
    bool series{false};
    bool recent{false};
    QString activePlaylistId;
    QSet<QString> picks;
};
[[nodiscard]] std::vector<VodTabTile> vodEntryTiles(const QList<state::VodContinueEntry>& entries,
                                                    const VodEntryTileInputs& in);

// The tiles of received and sent shares: the title and logo, and the sender's or recipient's name
// filled into the text of `lineKey`.
[[nodiscard]] std::vector<VodTabTile> vodShareTiles(const QList<state::SharedItem>& shares, bool series,
                                                    const QString& lineKey);
[[nodiscard]] std::vector<VodTabTile> vodShareTiles(const QList<state::SentShare>& shares, bool series,
                                                    const QString& lineKey);

// The favourites' group bar: the groups, then the new-group chip. The first chip carries the
// "GroupBar" focus label, the new-group chip "GroupsNew" when groups stand before it.
[[nodiscard]] std::vector<VodGroupChip> vodGroupChips(const std::vector<db::MediaGroup>& groups, const QString& prefix);

// The title and message of an empty section, in the current language. A group's title is its name.
struct VodEmptyText {
    QString title;
    QString message;
    bool operator==(const VodEmptyText&) const = default;
};
[[nodiscard]] VodEmptyText vodEmptyText(VodSection section, bool series, const QString& groupName = {});

// The multi-select key of an entry ("playlist|id"; "|" for an entry of the other kind).
[[nodiscard]] QString vodSelectionKey(const state::VodContinueEntry& entry, bool series);

} // namespace tarvo::ui
