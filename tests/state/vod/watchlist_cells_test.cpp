// The watch list's rows: only rows of playlists that still exist, adult rows only while adult
// content may be seen; a row's snapshot makes the film or series, and a row without a title
// (nothing to show it by) gives none; a category hidden for the title's own playlist takes it off.
#include "state/vod/WatchlistCells.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

db::Favourite favourite(const QString& id, const QString& playlist, bool adult, std::optional<QString> title) {
    db::Favourite row;
    row.contentType = u"watchlist_movie"_s;
    row.contentId = id;
    row.playlistId = playlist;
    row.isAdult = adult;
    row.title = std::move(title);
    row.imageUrl = u"http://127.0.0.1:9/"_s + id + u".jpg"_s;
    row.year = u""_s;
    row.categoryId = u"7"_s;
    return row;
}

QStringList idsOf(const std::vector<db::Favourite>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.contentId;
    return out;
}

} // namespace

TEST(WatchlistRows, OnlyRowsOfExistingPlaylistsAndAdultOnesOnlyWhenVisible) {
    const std::vector<db::Favourite> rows{
        favourite(u"a"_s, u"p"_s, false, u"A"_s), favourite(u"gone"_s, u"deleted"_s, false, u"Gone"_s),
        favourite(u"x"_s, u"p"_s, true, u"X"_s), favourite(u"b"_s, u"q"_s, false, u"B"_s)};
    const QSet<QString> playlists{u"p"_s, u"q"_s};
    EXPECT_EQ(idsOf(shownFavouriteRows(rows, playlists, AdultVisibility::hidden)), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(idsOf(shownFavouriteRows(rows, playlists, AdultVisibility::visible)),
              (QStringList{u"a"_s, u"x"_s, u"b"_s}));
}

TEST(WatchlistRows, ASnapshotMakesTheTitleOnItsPlaylistAndAnUntitledRowNone) {
    const std::vector<db::Favourite> rows{favourite(u"a"_s, u"p"_s, false, u"Quiet Summer"_s),
                                          favourite(u"blank"_s, u"p"_s, false, u"  "_s),
                                          favourite(u"none"_s, u"p"_s, false, std::nullopt)};
    const QList<Movie> films = watchlistFilmsOf(rows);
    ASSERT_EQ(films.size(), 1);
    EXPECT_EQ(films[0].streamId(), u"a"_s);
    EXPECT_EQ(films[0].name(), u"Quiet Summer"_s);
    EXPECT_EQ(films[0].playlistId(), u"p"_s);
    EXPECT_EQ(films[0].poster(), u"http://127.0.0.1:9/a.jpg"_s);
    EXPECT_EQ(films[0].categoryId(), u"7"_s);
    EXPECT_FALSE(films[0].year().has_value()); // an empty stored year is no year
    const QList<Series> shows = watchlistSeriesOf(rows);
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0].seriesId(), u"a"_s);
    EXPECT_EQ(shows[0].cover(), u"http://127.0.0.1:9/a.jpg"_s);
}

TEST(WatchlistRows, ATitleLeavesWithACategoryHiddenForItsOwnPlaylistOnly) {
    std::vector<db::Favourite> rows{favourite(u"a"_s, u"p"_s, false, u"A"_s), favourite(u"b"_s, u"q"_s, false, u"B"_s),
                                    favourite(u"c"_s, u"p"_s, false, u"C"_s)};
    rows[2].categoryId = std::nullopt; // no category: nothing hides it
    HiddenByPlaylist hidden;
    hidden.byPlaylist[u"q"_s] = {u"7"_s};
    QStringList kept;
    for (const Movie& m : withoutHiddenCategories(watchlistFilmsOf(rows), hidden)) kept << m.streamId();
    EXPECT_EQ(kept, (QStringList{u"a"_s, u"c"_s}));
}
