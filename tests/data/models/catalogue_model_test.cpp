/*
 * Checks how loosely typed provider JSON becomes channels, categories, programmes, subtitles,
 * movies, series and episodes. Most tests wrap a small JSON text in a JsonDoc, pass its root to a
 * model's reader and compare the getters with expected values. The cases concentrate on numbers
 * sent as text, missing or wrongly shaped fields, and which of several keys wins. Others cover
 * values written back to JSON and copies that change one field. The JsonDoc owns the parser, so it
 * has to stay alive while its elements are being read.
 */
#include "data/models/Catalogue.h"
#include "data/models/ModelHelpers.h"

#include "data/models/JsonTestDoc.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace tarvo;
using tarvo::test::JsonDoc;

namespace {

TEST(LiveChannel, ReadsAwkwardProviderMap) {
    const JsonDoc doc(R"({"stream_id": 123, "name": "  ", "num": "7.9", "added": 1.5e9,
                          "is_adult": "0", "adult": "Yes", "tv_archive": 2,
                          "stream_headers": {"User-Agent": "VLC", "X-Count": 3}})");
    // Ids sent as numbers become text, a blank name becomes "Unknown", and a number in quotes is
    // read and cut, so "7.9" gives 7.
    const auto ch = LiveChannel::fromJson(doc.root());
    EXPECT_EQ(ch.streamId(), u"123");
    EXPECT_EQ(ch.name(), u"Unknown");
    EXPECT_EQ(ch.icon(), std::nullopt);
    EXPECT_EQ(ch.num(), 7);
    EXPECT_EQ(ch.added(), 1'500'000'000);
    // Either of the two keys can mark a channel as adult: "is_adult" says no here, but "adult"
    // says yes.
    EXPECT_TRUE(ch.isAdult());
    // Any count above zero would be expected to read like this 2, which is taken as true although
    // it is not 1.
    EXPECT_TRUE(ch.tvArchive());
    // With no playlist the part before the bar is empty, but the bar itself stays.
    EXPECT_EQ(ch.identity(), u"|123");
    EXPECT_EQ(ch.headers().value(QStringLiteral("User-Agent")), u"VLC");
    EXPECT_EQ(ch.headers().value(QStringLiteral("X-Count")), u"3");
    EXPECT_EQ(ch.debugText(), u"LiveChannel(123, Unknown)");
}

TEST(LiveChannel, DefaultsAndFallbacks) {
    const JsonDoc doc(R"({"name": "BBC One", "tvg-logo": "http://l/1.png", "tv_archive": "on",
                          "num": true, "stream_headers": "User-Agent: x", "playlist_id": "p1"})");
    const auto ch = LiveChannel::fromJson(doc.root());
    EXPECT_EQ(ch.streamId(), u"");
    // There is no usual icon key in this map, so the playlist-style "tvg-logo" is used.
    EXPECT_EQ(ch.icon(), u"http://l/1.png");
    // The word "on" is not taken as a yes, unlike "Yes" in the test above.
    EXPECT_FALSE(ch.tvArchive());
    EXPECT_FALSE(ch.isAdult());
    EXPECT_EQ(ch.num(), 1);
    // Headers are read only from a map. A single text, even one that looks like a header, gives
    // none.
    EXPECT_TRUE(ch.headers().isEmpty());
    EXPECT_EQ(ch.identity(), u"p1|");
    // A null playlist id clears the old one to empty text and leaves the other fields as they
    // were.
    const auto moved = ch.withPlaylist(QString());
    EXPECT_EQ(moved.playlistId(), u"");
    EXPECT_EQ(moved.identity(), u"|");
    EXPECT_EQ(moved.icon(), ch.icon());
}

// A parent id of 0 is a value and not a missing field, so it has to survive the trip as the text
// "0".
TEST(Category, RoundTripsThroughItsJson) {
    const JsonDoc doc(R"({"category_id": 5, "category_name": " Sport ", "parent_id": 0})");
    const auto cat = Category::fromJson(doc.root());
    EXPECT_EQ(cat.categoryId(), u"5");
    EXPECT_EQ(cat.categoryName(), u"Sport");
    EXPECT_EQ(cat.parentId(), u"0");
    const QByteArray written = QJsonDocument(cat.toJson()).toJson(QJsonDocument::Compact);
    // The temporary string lasts until the end of this statement, which is enough because JsonDoc
    // parses it in its constructor.
    const JsonDoc back(written.toStdString());
    const auto again = Category::fromJson(back.root());
    EXPECT_EQ(again.categoryId(), cat.categoryId());
    EXPECT_EQ(again.categoryName(), cat.categoryName());
    EXPECT_EQ(again.parentId(), cat.parentId());

    // Without a parent the key is left out of the JSON altogether, not written as null.
    const auto orphan = Category(QStringLiteral("1"), QStringLiteral("News"));
    EXPECT_FALSE(orphan.toJson().contains(QStringLiteral("parent_id")));
    const JsonDoc empty("{}");
    EXPECT_EQ(Category::fromJson(empty.root()).categoryName(), u"Unknown");
}

// Builds the expected times in UTC, so the comparisons do not depend on the time zone of the
// machine running them.
QDateTime utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// A start stamp of "0" counts as missing, and the start text, which names no zone, is read as UTC.
TEST(EpgProgramme, StartFallsBackToTheProviderText) {
    const JsonDoc doc(R"({"title": "News", "start_timestamp": "0", "start": "2024-05-01 20:30:00",
                          "stop_timestamp": 100})");
    const auto p = EpgProgramme::fromShortEpgJson(doc.root());
    EXPECT_EQ(p.start(), utc(2024, 5, 1, 20, 30));
    // The stop lies before the start, so it is moved up to the start.
    EXPECT_EQ(p.end(), p.start());
    // Start and end are equal here, yet the archive length is one minute: it never comes out as
    // zero for such a programme.
    EXPECT_EQ(p.archiveDurationMinutes(), 1);
    EXPECT_EQ(p.title(), u"News");
    // The parameter is cut from the provider's start text, with a colon between date and time and
    // a dash between hour and minute.
    EXPECT_EQ(p.archiveStartParam(), u"2024-05-01:20-30");
    EXPECT_EQ(p.startText(), u"2024-05-01 20:30:00");
}

TEST(EpgProgramme, TimesAndDurations) {
    const JsonDoc none(R"({"title": "x"})");
    const auto p0 = EpgProgramme::fromShortEpgJson(none.root());
    // With neither stamp nor text the start is the epoch, and the end follows it.
    EXPECT_EQ(p0.start().toSecsSinceEpoch(), 0);
    EXPECT_EQ(p0.end(), p0.start());
    // The epoch start is not turned into a parameter. Without start text there is none.
    EXPECT_EQ(p0.archiveStartParam(), std::nullopt);

    const JsonDoc stamped(R"({"start_timestamp": 1714595400, "stop_timestamp": "1714599030",
                              "start": "2024-05-01 20:30:00 +0000", "has_archive": "1"})");
    const auto p1 = EpgProgramme::fromShortEpgJson(stamped.root());
    EXPECT_EQ(p1.start(), utc(2024, 5, 1, 20, 30));
    // The stamps are 3,630 seconds apart.
    EXPECT_EQ(p1.archiveDurationMinutes(), 60); // 60.5 minutes, cut to whole minutes
    EXPECT_TRUE(p1.hasArchive());

    // A stamp no time can hold falls back to the start text.
    const JsonDoc huge(R"({"start_timestamp": 1000000000000000000, "start": "2024-05-01 20:30:00"})");
    EXPECT_EQ(EpgProgramme::fromShortEpgJson(huge.root()).start(), utc(2024, 5, 1, 20, 30));

    // The start carries its own offset, so 22:30 at +02:00 is 20:30 UTC, while the end has none
    // and is read as UTC directly.
    const JsonDoc offset(R"({"start": "2024-05-01T22:30:00+02:00", "end": "2024-05-01 21:00:00"})");
    const auto p2 = EpgProgramme::fromShortEpgJson(offset.root());
    EXPECT_EQ(p2.start(), utc(2024, 5, 1, 20, 30));
    EXPECT_EQ(p2.end(), utc(2024, 5, 1, 21, 0));
}

// The first 16 characters must hold digits and dashes, a separator and a colon in fixed places.
// "2024-05-01T20:30" is just long enough, and either "T" or a space may separate date and time.
TEST(EpgProgramme, ArchiveStartParamUsesPositionsOnly) {
    const struct {
        const char* start;
        std::optional<QString> expected;
    } cases[] = {
        {"2024-05-01T20:30", QStringLiteral("2024-05-01:20-30")},
        {"2024-05-01 20:30:00", QStringLiteral("2024-05-01:20-30")},
        {"2024-05-01 20:3", std::nullopt}, // 15 characters
        {"2024/05/01 20:30", std::nullopt},
        {"2024-05-01 2x:30", std::nullopt},
    };
    for (const auto& c : cases) {
        // The start given here is 1 January, far from the text, so a parameter built from the
        // parsed time instead of the text would fail.
        const EpgProgramme p(QStringLiteral("t"), std::nullopt, utc(2024, 1, 1, 0, 0), utc(2024, 1, 1, 1, 0),
                             std::nullopt, true, QString::fromLatin1(c.start));
        EXPECT_EQ(p.archiveStartParam(), c.expected) << c.start;
    }
}

// Plain titles can look like Base64, as "News" does with its four valid characters. A decoded text
// is therefore used only if the length, padding, UTF-8 and absence of control characters all fit.
// Otherwise the input comes back unchanged.
TEST(ModelText, Base64TitlesDecodeOnlyToCleanText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SGVsbG8gV29ybGQ=", "Hello World"},
        {"TW9uZGF5IE5pZ2h0IEZvb3RiYWxs", "Monday Night Football"},
        {"News", "News"},         // decodes to bytes that are not UTF-8
        {"AAECAw==", "AAECAw=="}, // decodes to control characters
        {"Hello World", "Hello World"},
        {"abc", "abc"},   // length not a multiple of 4
        {"ab=c", "ab=c"}, // padding inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::maybeBase64(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(model::maybeBase64(std::nullopt), std::nullopt);
}

TEST(SubtitleSource, KeepsOnlyHttpAddresses) {
    const JsonDoc doc(R"({"s": [" https://subs/a.srt ", {"link": "  http://subs/b.vtt ", "lang": "de"},
                                {"url": "ftp://subs/c.srt"}, 42, {"file": "https://subs/d.srt", "name": "English"},
                                "file:///x.srt"]})");
    const auto list = SubtitleSource::parseList(doc["s"]);
    // Three of the six entries stay. The ftp address, the number and the file address are dropped,
    // while the address may be a bare text or sit under "link", "url" or "file".
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].url(), u"https://subs/a.srt");
    EXPECT_EQ(list[0].language(), std::nullopt);
    EXPECT_EQ(list[1].url(), u"http://subs/b.vtt");
    EXPECT_EQ(list[1].language(), u"de");
    // This entry has no "lang", so its "name" serves as the language.
    EXPECT_EQ(list[2].language(), u"English");
    // An absent language leaves its key out of the JSON.
    EXPECT_EQ(list[0].toJson().keys(), QStringList{QStringLiteral("url")});
    EXPECT_EQ(list[1].toJson().value(QStringLiteral("lang")).toString(), u"de");
    // A single map is not treated as a list of one, even though its address would be accepted
    // inside a list.
    const JsonDoc notList(R"({"s": {"url": "https://x"}})");
    EXPECT_TRUE(SubtitleSource::parseList(notList["s"]).isEmpty());
}

// A source that yields no four-digit year passes the question on. In the first row "19" is too
// short, so the release date gives 2001. A name counts only with the year in brackets, so "Heat
// (1995)" gives 1995 and "Heat 1995" gives nothing.
TEST(Movie, YearComesFromYearThenReleaseDateThenName) {
    const struct {
        // Rows whose name ends in a bracket use the raw string delimiter j, because the bracket
        // and quote together would otherwise end the literal early.
        const char* json;
        std::optional<QString> year;
    } cases[] = {
        {R"({"year": "19", "releaseDate": "2001-09-14"})", QStringLiteral("2001")},
        {R"({"year": "2019-05-03"})", QStringLiteral("2019")},
        {R"({"year": 2020})", QStringLiteral("2020")},
        {R"j({"name": "Heat (1995)"})j", QStringLiteral("1995")},
        {R"({"name": "Heat 1995"})", std::nullopt},
        {R"j({"release_date": "no date", "name": "Up (2009)"})j", QStringLiteral("2009")},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonDoc doc(c.json);
        EXPECT_EQ(Movie::fromStream(doc.root()).year(), c.year) << c.json;
    }
}

TEST(Movie, FromStreamReadsListEntry) {
    const JsonDoc doc(R"({"stream_id": 9, "name": "Dune", "cover": "c.jpg", "movie_image": "m.jpg",
                          "rating": "7.5", "category_id": 3, "container_extension": "mkv", "tmdb": "438631",
                          "youtube_trailer": "abc", "added": "1700000000"})");
    const auto m = Movie::fromStream(doc.root());
    EXPECT_EQ(m.streamId(), u"9");
    // "movie_image" is preferred when the entry has a "cover" as well.
    EXPECT_EQ(m.poster(), u"m.jpg");
    EXPECT_EQ(m.rating(), 7.5);
    EXPECT_EQ(m.categoryId(), u"3");
    EXPECT_EQ(m.containerExtension(), u"mkv");
    // The id arrives as text under "tmdb" and is read as a number. The detail answer in the next
    // test uses "tmdb_id".
    EXPECT_EQ(m.tmdbId(), 438631);
    EXPECT_EQ(m.trailer(), u"abc");
    EXPECT_EQ(m.added(), 1'700'000'000);
    EXPECT_TRUE(m.subtitles().isEmpty());
    EXPECT_EQ(m.plot(), std::nullopt);
}

// Three levels can name the same field. Here "movie_data" wins over "info" for the name and over
// the outermost level for the id, so the result is stream 2 and not stream 1.
TEST(Movie, FromInfoPrefersMovieData) {
    const JsonDoc doc(R"({"stream_id": 1, "movie_data": {"stream_id": 2, "name": "Data name", "added": 5},
                          "info": {"name": "Info name", "duration": "01:30:00", "duration_secs": 100,
                                   "backdrop_path": ["", "https://b/1.jpg"], "actors": "A, B",
                                   "description": "Plot", "tmdb_id": 77, "subtitles": ["https://s/1.srt"]},
                          "subtitles": ["https://s/outer.srt"]})");
    const auto m = Movie::fromInfo(doc.root());
    EXPECT_EQ(m.streamId(), u"2");
    EXPECT_EQ(m.name(), u"Data name");
    // The clock text wins over "duration_secs": 01:30:00 is 5,400 seconds, and the 100 is ignored.
    EXPECT_EQ(m.durationSecs(), 5'400);
    // The empty first item of the backdrop list is passed over.
    EXPECT_EQ(m.backdrop(), u"https://b/1.jpg");
    EXPECT_EQ(m.cast(), u"A, B");
    EXPECT_EQ(m.plot(), u"Plot");
    EXPECT_EQ(m.tmdbId(), 77);
    EXPECT_EQ(m.added(), 5);
    // The lists are not merged: subtitles inside "info" hide the outer ones.
    ASSERT_EQ(m.subtitles().size(), 1);
    EXPECT_EQ(m.subtitles()[0].url(), u"https://s/1.srt");

    // An array or a text where a map belongs is treated as absent, so the outer subtitles are used
    // this time.
    const JsonDoc bare(R"({"info": [], "movie_data": "x", "subtitles": ["https://s/outer.srt"]})");
    const auto b = Movie::fromInfo(bare.root());
    EXPECT_EQ(b.streamId(), u"");
    EXPECT_EQ(b.name(), u"Unknown");
    ASSERT_EQ(b.subtitles().size(), 1);
    EXPECT_EQ(b.subtitles()[0].url(), u"https://s/outer.srt");
}

// A blank id counts as none, but any other id is stored exactly as given, with its spaces, so " p2
// " and "p2" remain different playlists.
TEST(Movie, WithPlaylistIgnoresBlankIds) {
    const Movie m(QStringLiteral("1"), QStringLiteral("Up"));
    EXPECT_EQ(m.withPlaylist(QStringLiteral("  ")).playlistId(), std::nullopt);
    EXPECT_EQ(m.withPlaylist(QStringLiteral(" p2 ")).playlistId(), u" p2 ");
    EXPECT_EQ(m.withPlaylist(QStringLiteral("p2")).name(), u"Up");
}

// When the episodes come as a map, its keys are the season numbers, and an entry without a season
// of its own takes the one from its key.
TEST(Series, EpisodesAsMapFileUnderTheirKeys) {
    const JsonDoc doc(R"({"info": {"name": "Dark", "cover_big": "c.jpg", "releaseDate": "2017-12-01"},
                          "episodes": {"3": [{"id": 31, "episode_num": "1", "info": {"duration_secs": 3000}}],
                                       "1": [{"id": 11}], "01": [{"id": 12}, {"id": 13}],
                                       "x": [{"id": 99, "season": 7}], "2": "garbage"}})");
    const auto s = Series::fromInfo(doc.root(), QStringLiteral("req-1"));
    // The answer has no "series_id", so the id that was asked for stands in.
    EXPECT_EQ(s.seriesId(), u"req-1");
    EXPECT_EQ(s.name(), u"Dark");
    EXPECT_EQ(s.cover(), u"c.jpg");
    EXPECT_EQ(s.year(), u"2017");
    // Seasons come out in ascending order, whatever the order of the keys. Season 0 comes from the
    // unreadable key "x".
    EXPECT_EQ(s.seasons(), (QList<qint64>{0, 1, 2, 3}));
    ASSERT_EQ(s.episodes()[3].size(), 1);
    EXPECT_EQ(s.episodes()[3][0].season(), 3);
    EXPECT_EQ(s.episodes()[3][0].episodeNum(), 1);
    EXPECT_EQ(s.episodes()[3][0].durationSecs(), 3'000);
    // "1" and "01" are both season 1: the later key replaces the earlier list.
    ASSERT_EQ(s.episodes()[1].size(), 2);
    EXPECT_EQ(s.episodes()[1][0].id(), u"12");
    // An unreadable key files under 0 while the entry keeps its own season.
    EXPECT_EQ(s.episodes()[0][0].season(), 7);
    // A value that is not a list still leaves its season in seasons(), only without episodes.
    EXPECT_TRUE(s.episodes()[2].isEmpty());
}

// When the episodes come as a list of lists, a list's position counted from 1 gives the season,
// unless its first episode names one.
TEST(Series, EpisodesAsListsFileUnderTheirFirstEpisode) {
    const JsonDoc doc(R"({"series_id": 5, "episodes": [[{"id": "a"}], [], [{"id": "c1"}, {"id": "c2"}],
                                                       [{"id": "d", "season": 1}], "junk"]})");
    const auto s = Series::fromInfo(doc.root(), QStringLiteral("ignored"));
    EXPECT_EQ(s.seriesId(), u"5");
    // The empty second list and the text at the end add no season, but they still hold their
    // positions, so the list after the empty one is season 3 and not 2.
    EXPECT_EQ(s.seasons(), (QList<qint64>{1, 3}));
    ASSERT_EQ(s.episodes()[3].size(), 2);
    EXPECT_EQ(s.episodes()[3][1].season(), 3);
    // The fourth list names season 1 itself, so it joins the first season's list.
    ASSERT_EQ(s.episodes()[1].size(), 2);
    EXPECT_EQ(s.episodes()[1][1].id(), u"d");

    // Episodes that are neither a map nor a list give an empty result instead of an error.
    const JsonDoc wrong(R"({"episodes": 5})");
    EXPECT_TRUE(Series::fromInfo(wrong.root(), QStringLiteral("1")).episodes().isEmpty());
}

TEST(Series, ListEntryAndCopies) {
    const JsonDoc doc(R"({"series_id": "8", "name": "Up", "rating": 6, "backdrop_path": ["https://b"],
                          "last_modified": "1700000000", "category_id": "4", "youtube_trailer": "yt"})");
    const auto s = Series::fromJson(doc.root());
    EXPECT_EQ(s.rating(), 6.0);
    EXPECT_EQ(s.backdrop(), u"https://b");
    EXPECT_EQ(s.lastModified(), 1'700'000'000);
    EXPECT_EQ(s.trailer(), u"yt");
    // No category means "keep the current one" here, so this call cannot be used to clear it.
    EXPECT_EQ(s.copyWithCategory(std::nullopt).categoryId(), u"4");
    EXPECT_EQ(s.copyWithCategory(QStringLiteral("9")).categoryId(), u"9");
    // An empty playlist id leaves the series without one, whereas the same call on a LiveChannel
    // gives an empty text.
    EXPECT_EQ(s.withPlaylist(QString()).playlistId(), std::nullopt);
    EXPECT_EQ(s.withPlaylist(QStringLiteral("p")).playlistId(), u"p");
}

// A list entry and a detail answer's "info" map describe a series with the same names: read from
// either, the same description gives the same fields, fallbacks included.
TEST(Series, ListEntryAndDetailInfoReadTheDescriptionAlike) {
    // The first description gives preferred and fallback keys together, the second mostly fallback
    // keys and a null rating, and the third nothing at all.
    const char* descriptions[] = {
        R"({"name": "Dark", "cover": "c.jpg", "cover_big": "big.jpg", "plot": "p", "description": "d",
            "rating": "8.5", "genre": "Drama", "releaseDate": "2017-12-01", "category_id": 4,
            "backdrop_path": ["https://b1", "https://b2"], "youtube_trailer": "yt", "director": "B. O.",
            "cast": "L. A.", "last_modified": "1700000000"})",
        R"({"cover_big": "big.jpg", "description": "d", "release_date": "2001", "backdrop_path": "https://b",
            "rating": null})",
        R"({})",
    };
    // Packs the descriptive fields into one tuple for a single comparison. The series id is left
    // out, because the detail reader is handed one and these list entries have none.
    auto fields = [](const Series& s) {
        return std::make_tuple(s.name(), s.cover(), s.plot(), s.rating(), s.genre(), s.year(), s.categoryId(),
                               s.backdrop(), s.trailer(), s.director(), s.cast(), s.lastModified());
    };
    for (const char* description : descriptions) {
        SCOPED_TRACE(description);
        const JsonDoc entry(description);
        // The same text is wrapped in an "info" map, so any difference in the result comes from
        // the reader and not from the data.
        const JsonDoc detail(std::string(R"({"info": )") + description + '}');
        const Series fromList = Series::fromJson(entry.root());
        EXPECT_EQ(fields(fromList), fields(Series::fromInfo(detail.root(), QStringLiteral("1"))));
        // Without this, two equally empty names would pass. Even the description {} has to yield a
        // name.
        EXPECT_FALSE(fromList.name().isEmpty());
    }
}

// Fields are looked for in "info" and in the outer map. The unreadable "bad" duration gives way to
// the outer seconds, the plot is found only outside, and the outer null for "added" gives way to
// the 9 inside.
TEST(Episode, DurationAndPlotFallbacks) {
    const JsonDoc doc(R"({"id": 1, "plot": "outer plot", "duration_secs": "1200", "added": null,
                          "info": {"duration": "bad", "bitrate": "4500", "still": "s.jpg", "added": 9}})");
    const auto e = Episode::fromJson(doc.root(), 2);
    EXPECT_EQ(e.durationSecs(), 1'200);
    EXPECT_EQ(e.plot(), u"outer plot");
    EXPECT_EQ(e.bitrate(), 4'500);
    EXPECT_EQ(e.stillImage(), u"s.jpg");
    EXPECT_EQ(e.added(), 9);
    // The entry names no season, so the one passed by the caller is used.
    EXPECT_EQ(e.season(), 2);
}

} // namespace
