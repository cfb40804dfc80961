/*
 * Turns lists of titles, history entries and shares into display rows for the Movies and Series
 * tabs. The tile builders number their tiles by input position, so a tile leads back to the
 * element it was made from as long as the caller keeps that same list. Row keys tell rows apart,
 * while vodSelectionKey gives the identity that multi-select stores. Texts are translated when a
 * row is built, so rows must be built again after a change of language.
 */
#include "features/films/VodTabSections.h"

#include "core/i18n/LocaleController.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui {

namespace {

using i18n::trKey;

QString tileYear(const std::optional<QString>& year) { return year.value_or(QString()); }

// Keeps one decimal: 7.86 becomes "7.9" and 7 becomes "7.0"; no rating gives an empty text, not a
// zero.
QString tileRating(const std::optional<double>& rating) {
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

template <typename Share, typename NameOf>
std::vector<VodTabTile> shareTilesOf(const QList<Share>& shares, bool series, const QString& lineKey, NameOf nameOf) {
    std::vector<VodTabTile> tiles;
    const QString line = trKey(lineKey);
    int i = 0;
    for (const auto& s : shares) {
        VodTabTile tile;
        tile.source = i;
        // The position keeps two rows with the same id apart: id 42 at position 3 gives "42#3".
        // The increment sits here, after source took the old value, so both carry the same
        // position.
        tile.rowKey = QString::number(s.id) + u'#' + QString::number(i++);
        tile.title = s.title;
        tile.poster = s.logo;
        // replace changes a string in place, so it works on a copy and line keeps its %s for the
        // next share.
        tile.subtitle = QString(line).replace(u"%s"_s, nameOf(s));
        tile.fallbackId = s.referenceId;
        tile.shareTitle = s.title;
        tile.series = series;
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace

std::vector<state::RowRole<VodTabChipRow>> VodTabChipRow::roles() {
    return {{"section", &VodTabChipRow::section},
            {"label", &VodTabChipRow::label},
            {"icon", &VodTabChipRow::icon},
            {"current", &VodTabChipRow::current},
            {"count", &VodTabChipRow::count}};
}

std::vector<state::RowRole<VodTabTile>> VodTabTile::roles() {
    return {{"title", &VodTabTile::title},           {"poster", &VodTabTile::poster},
            {"subtitle", &VodTabTile::subtitle},     {"rating", &VodTabTile::rating},
            {"fallbackId", &VodTabTile::fallbackId}, {"playlistId", &VodTabTile::playlistId},
            {"shareTitle", &VodTabTile::shareTitle}, {"progress", &VodTabTile::progress},
            {"series", &VodTabTile::series},         {"picked", &VodTabTile::picked},
            {"source", &VodTabTile::source}};
}

std::vector<state::RowRole<VodGroupChip>> VodGroupChip::roles() {
    return {{"groupId", &VodGroupChip::groupId},
            {"name", &VodGroupChip::name},
            {"isNew", &VodGroupChip::isNew},
            {"label", &VodGroupChip::label}};
}

// Recently watched, groups and sent shares have no chip of their own; the tab reaches them from
// within other sections.
QList<QPair<VodSection, QString>> vodChipSections() {
    return {{VodSection::categories, trKey(u"categories"_s)},
            {VodSection::discover, trKey(u"discover"_s)},
            {VodSection::continueWatching, trKey(u"continue_watching"_s)},
            {VodSection::myList, trKey(u"my_list"_s)},
            {VodSection::favourites, trKey(u"favourites"_s)},
            {VodSection::sharedWithMe, trKey(u"shared"_s)}};
}

QString vodSectionIcon(VodSection section) {
    // No default case, so a compiler can point out a section added to the enum without an icon; a
    // value outside the enum gets the empty text below.
    switch (section) {
    case VodSection::categories: return u"grid_view"_s;
    case VodSection::discover: return u"auto_awesome"_s;
    case VodSection::continueWatching: return u"play_circle"_s;
    case VodSection::myList: return u"bookmark_border"_s;
    case VodSection::favourites: return u"favorite"_s;
    case VodSection::recentlyWatched: return u"history"_s;
    case VodSection::groups: return u"star_border"_s;
    case VodSection::sharedWithMe: return u"people"_s;
    case VodSection::sharedByMe: return u"outbox"_s;
    }
    return {};
}

std::vector<VodTabChipRow> vodChipRows(VodSection current, int unseenShares) {
    std::vector<VodTabChipRow> rows;
    // A row carries the enum value, not its place in the row: Shared is the sixth chip but carries
    // 7, the number that selectSection and the focus labels work with.
    for (const auto& [s, name] : vodChipSections())
        rows.push_back(
            {int(s), name, vodSectionIcon(s), s == current, s == VodSection::sharedWithMe ? unseenShares : 0});
    return rows;
}

QList<state::VodContinueEntry> vodEntriesOfKind(const QList<state::VodContinueEntry>& all, bool series) {
    QList<state::VodContinueEntry> out;
    // An entry with both a series and a film counts as a series; one with neither is dropped from
    // both tabs, so the entries kept have a title of the tab's kind.
    for (const auto& e : all)
        if (e.series.has_value() == series && (series || e.movie)) out.push_back(e);
    return out;
}

// source is the position in films, by which the tab finds the film again when its tile is opened.
// The row key joins playlist and stream id, so the same id in two playlists gives two keys.
std::vector<VodTabTile> vodTitleTiles(const QList<Movie>& films, bool withRating) {
    std::vector<VodTabTile> tiles;
    int i = 0;
    for (const Movie& t : films) {
        VodTabTile tile;
        tile.source = i++;
        tile.rowKey = t.playlistId().value_or(QString()) + u'|' + t.streamId();
        tile.title = t.name();
        tile.poster = t.poster().value_or(QString());
        tile.fallbackId = t.streamId();
        tile.playlistId = t.playlistId().value_or(QString());
        tile.subtitle = tileYear(t.year());
        if (withRating) tile.rating = tileRating(t.rating());
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

// Same steps as for films, with the series id and cover in place of the stream id and poster; a
// change to one overload usually belongs in both.
std::vector<VodTabTile> vodTitleTiles(const QList<Series>& series, bool withRating) {
    std::vector<VodTabTile> tiles;
    int i = 0;
    for (const Series& t : series) {
        VodTabTile tile;
        tile.source = i++;
        tile.rowKey = t.playlistId().value_or(QString()) + u'|' + t.seriesId();
        tile.title = t.name();
        tile.poster = t.cover().value_or(QString());
        tile.fallbackId = t.seriesId();
        tile.series = true;
        tile.playlistId = t.playlistId().value_or(QString());
        tile.subtitle = tileYear(t.year());
        if (withRating) tile.rating = tileRating(t.rating());
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

std::vector<VodTabTile> vodEntryTiles(const QList<state::VodContinueEntry>& entries, const VodEntryTileInputs& in) {
    std::vector<VodTabTile> tiles;
    int i = 0;
    for (const auto& e : entries) {
        // The bare key is what picks are stored under; rowKey adds the position, as two entries
        // can share a key, for example "|".
        const QString key = vodSelectionKey(e, in.series);
        VodTabTile tile;
        tile.source = i++;
        tile.rowKey = key + u'#' + QString::number(tile.source);
        tile.title = e.series ? e.series->name() : e.movie ? e.movie->name() : QString();
        // A series without a cover falls through to the film's poster when the entry has a film as
        // well, and then to no artwork.
        tile.poster = e.series && e.series->cover()  ? *e.series->cover()
                      : e.movie && e.movie->poster() ? *e.movie->poster()
                                                     : QString();
        tile.subtitle = e.subtitle;
        // The Movies tab's recently-watched tiles carry no bar; the Series tab's do.
        tile.progress = (in.recent && !in.series) ? -1 : e.progress;
        const auto ownPlaylist = e.series ? e.series->playlistId() : e.movie ? e.movie->playlistId() : std::nullopt;
        // The fallback id is set only for entries whose fromDevice is false and whose playlist
        // equals the active one; for the others it stays empty.
        if (!e.fromDevice && ownPlaylist.value_or(QString()) == in.activePlaylistId)
            tile.fallbackId = e.series ? e.series->seriesId() : e.movie ? e.movie->streamId() : QString();
        tile.playlistId = ownPlaylist.value_or(QString());
        tile.series = in.series;
        tile.picked = in.picks.contains(key);
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

std::vector<VodTabTile> vodShareTiles(const QList<state::SharedItem>& shares, bool series, const QString& lineKey) {
    return shareTilesOf(shares, series, lineKey, [](const state::SharedItem& s) { return s.fromName; });
}

std::vector<VodTabTile> vodShareTiles(const QList<state::SentShare>& shares, bool series, const QString& lineKey) {
    return shareTilesOf(shares, series, lineKey, [](const state::SentShare& s) { return s.toName; });
}

// Traced for the prefix "movies": two groups give moviesGroupBar, an empty label and
// moviesGroupsNew; no groups give the new-group chip moviesGroupBar, so that label is present in
// either case.
std::vector<VodGroupChip> vodGroupChips(const std::vector<db::MediaGroup>& groups, const QString& prefix) {
    std::vector<VodGroupChip> chips;
    for (const auto& g : groups)
        chips.push_back({g.id, g.name, false, chips.empty() ? prefix + u"GroupBar"_s : QString()});
    chips.push_back(
        {QString(), trKey(u"new_group"_s), true, chips.empty() ? prefix + u"GroupBar"_s : prefix + u"GroupsNew"_s});
    return chips;
}

VodEmptyText vodEmptyText(VodSection section, bool series, const QString& groupName) {
    const auto of = [series](const QString& films, const QString& shows) { return trKey(series ? shows : films); };
    switch (section) {
    case VodSection::continueWatching:
        return {trKey(u"vod_continue_empty_title"_s),
                of(u"vod_continue_empty_movies"_s, u"vod_continue_empty_series"_s)};
    case VodSection::recentlyWatched:
        return {trKey(u"vod_recent_empty_title"_s), of(u"vod_recent_empty_movies"_s, u"vod_recent_empty_series"_s)};
    case VodSection::myList:
        return {trKey(u"vod_list_empty_title"_s), of(u"vod_list_empty_movies"_s, u"vod_list_empty_series"_s)};
    case VodSection::favourites:
        return {of(u"vod_favourites_empty_movies_title"_s, u"vod_favourites_empty_series_title"_s),
                of(u"vod_favourites_empty_movies"_s, u"vod_favourites_empty_series"_s)};
    case VodSection::groups: return {groupName, of(u"vod_group_empty_movies"_s, u"vod_group_empty_series"_s)};
    case VodSection::sharedWithMe:
        return {of(u"no_shared_movies"_s, u"no_shared_series"_s), trKey(u"nothing_shared_hint"_s)};
    case VodSection::sharedByMe: return {trKey(u"nothing_sent_yet"_s), trKey(u"nothing_sent_hint"_s)};
    case VodSection::categories:
    case VodSection::discover: return {};
    }
    return {};
}

// Both vodEntryTiles and VodTabSelection::keyOf build their keys here, so a pick is found again
// only while both pass the same series flag. Playlist p1 with stream 55 gives "p1|55", and without
// a playlist "|55".
QString vodSelectionKey(const state::VodContinueEntry& entry, bool series) {
    if (series) {
        if (!entry.series) return u"|"_s;
        return entry.series->playlistId().value_or(QString()) + u'|' + entry.series->seriesId();
    }
    if (!entry.movie) return u"|"_s;
    return entry.movie->playlistId().value_or(QString()) + u'|' + entry.movie->streamId();
}

} // namespace tarvo::ui
