/*
 * Checks how the continue-watching and recently-watched lists are put together from this device's
 * history rows and the rows of other devices. cwLocal and cwRemote build both kinds of row with
 * the same playlist and the same title rule, and cwMerge runs the merge on them with nothing
 * pooled in the catalogue. The tests are largely tables of such rows with the entry expected for
 * each; one test goes through the state container, with history written under a fake clock. Local
 * times are in milliseconds and remote times in seconds, so expected times are worked out from
 * kTen with a factor of 1,000.
 */
#include "state/home/ContinueWatching.h"

#include "data/database/Queries.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

// 10:00 on the test's day, in epoch seconds.
constexpr qint64 kTen = 1'760'000'000;

// The time is in milliseconds, while position and duration are in seconds. A row with a series id
// is titled after the series, so two episodes of s both read "Title s" and lists can be compared
// by title.
db::WatchHistoryData cwLocal(const QString& type, const QString& id, qint64 atMs, qint64 position,
                             std::optional<qint64> duration = std::nullopt, const QString& seriesId = {},
                             bool completed = false) {
    db::WatchHistoryData row;
    row.contentType = type;
    row.contentId = id;
    // A film's series id stays unset and does not become an empty string.
    if (!seriesId.isEmpty()) row.seriesId = seriesId;
    row.playlistId = u"p1"_s;
    row.positionSeconds = position;
    row.durationSeconds = duration;
    row.watchedAt = atMs;
    row.completed = completed;
    row.title = u"Title "_s + (seriesId.isEmpty() ? id : seriesId);
    return row;
}

// The time is in seconds here: kTen in this call and kTen * 1000 in cwLocal are the same instant.
// The series id is a plain string in this row type, so a film carries an empty one.
RemoteHistoryRow cwRemote(const QString& type, const QString& id, qint64 atSecs, qint64 position,
                          std::optional<qint64> duration = std::nullopt, const QString& seriesId = {},
                          const QString& device = u"Den TV"_s) {
    RemoteHistoryRow row;
    row.contentType = type;
    row.contentId = id;
    row.seriesId = seriesId;
    row.playlistId = u"p1"_s;
    row.positionSecs = position;
    row.durationSecs = duration;
    row.watchedAtSecs = atSecs;
    row.deviceName = device;
    row.title = u"Title "_s + (seriesId.isEmpty() ? id : seriesId);
    return row;
}

const QString kMovie = u"movie"_s;
// An episode's row has the content type "series"; its contentId names the episode and its seriesId
// the show.
const QString kEpisode = u"series"_s;

// With nothing pooled, the titles come from the rows themselves. The empty default for held stands
// for a device with no playlist loaded, which lets remote rows of any playlist through.
QList<ContinueItem> cwMerge(const std::vector<db::WatchHistoryData>& local, const QList<RemoteHistoryRow>& remote,
                            const HistoryFilters& filters = {}, const QSet<QString>& held = {}) {
    return continueWatchingFrom(local, remote, HistoryCatalogue{u"p1"_s, {}, {}}, filters, held);
}

// Keeps the list's order, so one comparison checks both which entries came through and how they
// are sorted.
QStringList cwTitles(const QList<ContinueItem>& items) {
    QStringList out;
    for (const ContinueItem& i : items) out << i.title();
    return out;
}

} // namespace

// When another device's position replaces this device's, and the row that speaks for a key when
// the service has several.
TEST(ContinueWatching, AdoptsAnotherDevicesFurtherProgress) {
    // In these cases a position of 20 s or less is unplaced and one of 45 s or more is placed. A
    // placed local position gives way only to a row that is both placed and newer; an unplaced one
    // gives way even to an older, unplaced row.
    const struct {
        const char* name;
        db::WatchHistoryData mine;
        QList<RemoteHistoryRow> theirs;
        // Unset when the entry keeps this device's own state, otherwise the name of the device
        // whose row was adopted.
        std::optional<QString> fromDevice;
        // Unset when the local episode is finished and no newer row replaces it: 2,000 of 2,000 s
        // is not a place to resume from.
        std::optional<qint64> position;
        // The later of the two times, in milliseconds. A row 100 s older that is adopted gives its
        // position of 5, but the entry stays at kTen * 1000 and so does not sink in the list.
        qint64 watchedAt;
        // Set where the other device's episode takes over, as e7 does from the finished e1. Films
        // have none.
        std::optional<QString> episodeId;
    } cases[] = {
        {"mine placed, theirs unplaced",
         cwLocal(kMovie, u"m"_s, kTen * 1000, 45),
         {cwRemote(kMovie, u"m"_s, kTen + 1, 20)},
         std::nullopt,
         45,
         kTen * 1000,
         std::nullopt},
        {"mine placed, theirs placed and newer",
         cwLocal(kMovie, u"m"_s, kTen * 1000, 45),
         {cwRemote(kMovie, u"m"_s, kTen + 1, 600)},
         u"Den TV"_s,
         600,
         (kTen + 1) * 1000,
         std::nullopt},
        {"mine placed, theirs placed but older",
         cwLocal(kMovie, u"m"_s, kTen * 1000, 45),
         {cwRemote(kMovie, u"m"_s, kTen - 1, 600)},
         std::nullopt,
         45,
         kTen * 1000,
         std::nullopt},
        {"mine unplaced takes even an older unplaced row",
         cwLocal(kMovie, u"m"_s, kTen * 1000, 12),
         {cwRemote(kMovie, u"m"_s, kTen - 100, 5)},
         u"Den TV"_s,
         5,
         kTen * 1000,
         std::nullopt},
        {"finished series, theirs placed and newer",
         cwLocal(kEpisode, u"e1"_s, kTen * 1000, 2'000, 2'000, u"s"_s, true),
         {cwRemote(kEpisode, u"e7"_s, kTen + 10, 300, 2'000, u"s"_s)},
         u"Den TV"_s,
         300,
         (kTen + 10) * 1000,
         u"e7"_s},
        {"finished series, theirs placed but older",
         cwLocal(kEpisode, u"e1"_s, kTen * 1000, 2'000, 2'000, u"s"_s, true),
         {cwRemote(kEpisode, u"e7"_s, kTen - 10, 300, 2'000, u"s"_s)},
         std::nullopt,
         std::nullopt,
         kTen * 1000,
         std::nullopt},
        {"a placed row outranks a newer unplaced one",
         cwLocal(kMovie, u"m"_s, kTen * 1000, 12),
         {cwRemote(kMovie, u"m"_s, kTen + 50, 10, std::nullopt, {}, u"Newer"_s),
          cwRemote(kMovie, u"m"_s, kTen + 5, 300, std::nullopt, {}, u"Placed"_s)},
         u"Placed"_s,
         300,
         (kTen + 5) * 1000,
         std::nullopt},
        {"equal time and placement: the first returned",
         cwLocal(kMovie, u"m"_s, kTen * 1000, 12),
         {cwRemote(kMovie, u"m"_s, kTen + 5, 100, std::nullopt, {}, u"First"_s),
          cwRemote(kMovie, u"m"_s, kTen + 5, 200, std::nullopt, {}, u"Second"_s)},
         u"First"_s,
         100,
         (kTen + 5) * 1000,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ContinueItem> items = cwMerge({c.mine}, c.theirs);
        ASSERT_EQ(items.size(), 1); // the other device's row never adds a second entry
        EXPECT_EQ(items[0].fromDevice, c.fromDevice);
        EXPECT_EQ(items[0].positionSeconds, c.position);
        EXPECT_EQ(items[0].watchedAt, c.watchedAt);
        EXPECT_EQ(items[0].episodeId, c.episodeId);
        // Adopting a position does not make the entry a remote one. This field is set on an entry
        // that has no local row behind it, as r1 in the next test.
        EXPECT_EQ(items[0].remotePlaylistId, std::nullopt);
    }
}

// Local and remote rows merged newest first, remote seconds counted as milliseconds times 1,000;
// a series appears once, from its newest local row; pooled films replace the row's own.
TEST(ContinueWatching, MergesLocalAndRemoteNewestFirstWithSeriesOnce) {
    HistoryCatalogue catalogue{u"p1"_s, {}, {}};
    // The name differs from the row's "Title m1", so the title shows which source was used. No
    // playlist id is set on this film, yet the last check reads p1 from it: the merge has to fill
    // it in.
    Movie::Data pooled;
    pooled.streamId = u"m1"_s;
    pooled.name = u"Pooled m1"_s;
    catalogue.movies.insert(u"m1"_s, Movie(pooled));
    // Two episodes of s: e2 at +300 s is newer than e1 at +50 s, so the series stands in the list
    // with e2's 120 s, and e1 gives no entry.
    const std::vector<db::WatchHistoryData> local{
        cwLocal(kEpisode, u"e2"_s, (kTen + 300) * 1000, 120, 1'200, u"s"_s),
        cwLocal(kMovie, u"m1"_s, (kTen + 100) * 1000, 60, 600),
        cwLocal(kEpisode, u"e1"_s, (kTen + 50) * 1000, 900, 1'200, u"s"_s),
    };
    // r1 at +200 s falls between the local entries at +300 s and +100 s. Appending remote rows at
    // the end, or comparing seconds with milliseconds, would put it last and break the order
    // check.
    const QList<RemoteHistoryRow> remote{
        cwRemote(kMovie, u"r1"_s, kTen + 200, 50, 100),
        cwRemote(kEpisode, u"e1"_s, kTen + 10, 40, 1'200, u"s"_s), // older: mine stays, no second entry
    };
    const QList<ContinueItem> items = continueWatchingFrom(local, remote, catalogue, {}, {});
    EXPECT_EQ(cwTitles(items), (QStringList{u"Title s"_s, u"Title r1"_s, u"Pooled m1"_s}));
    EXPECT_EQ(items[0].positionSeconds, 120);
    // An exact comparison works here: 120 / 1,200 rounds to the same double as the literal 0.1.
    EXPECT_EQ(items[0].progress, 0.1);
    // The key holds the playlist, a letter for the kind and the series id, but no episode, so e1
    // and e2 share it.
    EXPECT_EQ(items[0].itemKey(), u"p1|s|s"_s);
    EXPECT_EQ(items[1].remotePlaylistId, u"p1"_s);
    EXPECT_EQ(items[1].progress, 0.5);
    EXPECT_EQ(items[2].movie->playlistId(), u"p1"_s);
}

// A film finished here stays away unless the other device watched it after that.
TEST(ContinueWatching, FilmFinishedHereComesBackOnlyWhenWatchedLaterElsewhere) {
    // Finished by its flag, at 590 of 600 s.
    const db::WatchHistoryData done = cwLocal(kMovie, u"m"_s, kTen * 1000, 590, 600, {}, true);
    EXPECT_TRUE(cwMerge({done}, {cwRemote(kMovie, u"m"_s, kTen - 1, 300, 600)}).isEmpty());
    // The comparison is strict: a row from the very second of the local finish does not bring the
    // film back.
    EXPECT_TRUE(cwMerge({done}, {cwRemote(kMovie, u"m"_s, kTen, 300, 600)}).isEmpty());
    // One second later is enough, and the entry then resumes at the other device's 300 s, not at
    // the local 590 s.
    const QList<ContinueItem> again = cwMerge({done}, {cwRemote(kMovie, u"m"_s, kTen + 1, 300, 600)});
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].fromDevice, u"Den TV"_s);
    EXPECT_EQ(again[0].positionSeconds, 300);
}

// Each rule is tried on a remote row and, where the held set is empty, on a local row with the
// same fields, so both paths have to agree.
TEST(ContinueWatching, LeavesOutAdultHiddenHighResAndForeignRows) {
    HistoryFilters filters;
    filters.adultCategoryIds = {u"adult"_s};
    // Hides c9 among the film categories of p1. The series row with the same category id must
    // stay, because films and series have separate hidden sets.
    filters.hiddenVod.byPlaylist[u"p1"_s] = {u"c9"_s};
    // Gives a category to a film whose row has none. The lookup goes by item key, so the row
    // "indexed" gets c9 from here and is hidden through it.
    filters.unfiledCategories.insert(u"p1|m|indexed"_s, u"c9"_s);
    // Takes the row by value, so each case changes its own copy and film stays as it was for the
    // next.
    const auto with = [](RemoteHistoryRow row, auto change) {
        change(row);
        return row;
    };
    const RemoteHistoryRow film = cwRemote(kMovie, u"f"_s, kTen, 100);
    const struct {
        const char* name;
        RemoteHistoryRow row;
        // The playlists on this device. A row from p9 is dropped when the set is {p1}, but kept
        // when it is empty, since nothing can be ruled out before the playlists are loaded.
        QSet<QString> held;
        bool kept;
    } cases[] = {
        {"plain", film, {}, true},
        {"flagged adult", with(film, [](auto& r) { r.isAdult = true; }), {}, false},
        {"adult title", with(film, [](auto& r) { r.title = u"  (X) Night"_s; }), {}, false},
        {"adult category", with(film, [](auto& r) { r.categoryId = u"adult"_s; }), {}, false},
        {"hidden film category", with(film, [](auto& r) { r.categoryId = u"c9"_s; }), {}, false},
        {"hidden by the index's category", cwRemote(kMovie, u"indexed"_s, kTen, 100), {}, false},
        {"series judged by the series set",
         with(cwRemote(kEpisode, u"e"_s, kTen, 100, std::nullopt, u"s"_s), [](auto& r) { r.categoryId = u"c9"_s; }),
         {},
         true},
        {"high resolution", with(film, [](auto& r) { r.title = u"Dune 4K"_s; }), {}, false},
        {"no title", with(film, [](auto& r) { r.title.clear(); }), {}, false},
        {"a channel", with(film, [](auto& r) { r.contentType = u"channel"_s; }), {}, false},
        {"playlist not on this device", with(film, [](auto& r) { r.playlistId = u"p9"_s; }), {u"p1"_s}, false},
        {"any playlist while none is loaded", with(film, [](auto& r) { r.playlistId = u"p9"_s; }), {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cwMerge({}, {c.row}, filters, c.held).size(), c.kept ? 1 : 0) << c.name;
        // Rebuilds the case as a local row. cwLocal is given kMovie and p1 for each of them, so
        // the type and series id have to be copied over below, while the playlist id is not.
        db::WatchHistoryData local = cwLocal(kMovie, c.row.contentId, kTen * 1000, 100);
        local.title = c.row.title;
        local.isAdult = c.row.isAdult;
        local.categoryId = c.row.categoryId;
        local.contentType = c.row.contentType;
        local.seriesId = c.row.seriesId.isEmpty() ? std::nullopt : std::optional<QString>(c.row.seriesId);
        // The held set speaks only for other devices' rows.
        if (c.held.isEmpty()) {
            EXPECT_EQ(cwMerge({local}, {}, filters).size(), c.kept ? 1 : 0) << c.name << " (local)";
        }
    }
}

TEST(ContinueWatching, ProgressOfRemoteAndAdoptedEntries) {
    // Progress is capped, so 700 of 600 s gives 1.0. A row at 0 s gives a new entry no progress,
    // but sets an adopting entry to 0.0. Without a duration a new entry has no progress, and an
    // adopting one keeps its own 12 / 1,000 = 0.012; the row's 300 s is not divided by the local
    // duration.
    const struct {
        qint64 position;
        std::optional<qint64> duration;
        std::optional<double> remote;  // an entry made from the row
        std::optional<double> adopted; // the row adopted by a local entry at 12 s of 1,000
    } cases[] = {
        {700, 600, 1.0, 1.0},
        {300, 600, 0.5, 0.5},
        {0, 600, std::nullopt, 0.0},
        {300, std::nullopt, std::nullopt, 0.012},
    };
    for (const auto& c : cases) {
        const RemoteHistoryRow row = cwRemote(kMovie, u"m"_s, kTen, c.position, c.duration);
        EXPECT_EQ(cwMerge({}, {row}).at(0).progress, c.remote) << c.position;
        // The local 12 s counts as unplaced, so the entry adopts the row although both have the
        // same time, and even when the row is at 0 s.
        const QList<ContinueItem> adopted = cwMerge({cwLocal(kMovie, u"m"_s, kTen * 1000, 12, 1'000)}, {row});
        EXPECT_EQ(adopted.at(0).progress, c.adopted) << c.position;
    }
}

// Continue watching never holds more than 25 entries; the recently-watched list takes 40 local
// and 40 remote entries, finished films included, and is not cut.
TEST(ContinueWatching, ListSizes) {
    std::vector<db::WatchHistoryData> local;
    QList<RemoteHistoryRow> remote;
    // A larger n is older. Local rows run from kTen down to kTen - 59 and remote ones from kTen -
    // 100 down, so the 80 entries are l0 to l39 followed by r0 to r39.
    for (int n = 0; n < 60; ++n) {
        local.push_back(cwLocal(kMovie, u"l"_s + QString::number(n), (kTen - n) * 1000, 600, 600, {}, true));
        remote.append(cwRemote(kMovie, u"r"_s + QString::number(n), kTen - 100 - n, 100));
    }
    EXPECT_EQ(cwMerge({}, remote).size(), 25);
    const QList<ContinueItem> recent = recentlyWatchedFrom(local, remote, HistoryCatalogue{u"p1"_s, {}, {}}, {}, {});
    ASSERT_EQ(recent.size(), 80);
    // The first entry is l0, finished at 600 of 600 s. It is listed, but with no position or
    // progress to resume from.
    EXPECT_EQ(recent.first().positionSeconds, std::nullopt);
    EXPECT_EQ(recent.first().progress, std::nullopt);
    EXPECT_EQ(recent.last().title(), u"Title r39"_s);
}

// The id may be a JSON string or a number, so 7 comes out as "7". An empty id, a missing field, an
// array at the top and text that is not JSON all give no category.
TEST(ContinueWatching, CategoryFromIndexSummary) {
    const struct {
        QString summary;
        std::optional<QString> category;
    } cases[] = {
        {uR"({"category_id":"12","name":"A"})"_s, u"12"_s}, {uR"({"category_id":7})"_s, u"7"_s},
        {uR"({"category_id":""})"_s, std::nullopt},         {uR"({"name":"A"})"_s, std::nullopt},
        {uR"([{"category_id":"12"}])"_s, std::nullopt},     {u"not json"_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(categoryIdFromIndexSummary(c.summary), c.category) << c.summary.toStdString();
}

// Through the cells: history written on the fake clock, another device's row, and a film filed
// without a category whose index entry puts it in a hidden category.
TEST(ContinueWatching, CellMergesHistoryWithTheHousehold) {
    // recordProgress is given no time, so the watchedAt checks at the end depend on this clock.
    test::ScopedFakeClock clock(kTen * 1000);
    test::CatalogueFixture f;
    f.repo = std::make_shared<test::FakeCatalogueRepository>();
    f.setProfile(false);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.fx.container.overrideWith(adultCategoryIdsProvider,
                                [](Ref&, StreamSink<QSet<QString>> sink) { sink.push(QSet<QString>{}); });
    // No local row exists for series cs, so this row becomes an entry of its own. Its time lies
    // between the two films recorded below.
    f.fx.container.overrideValue(crossDeviceHistoryProvider,
                                 QList<RemoteHistoryRow>{cwRemote(kEpisode, u"e4"_s, kTen + 30, 200, 1'000, u"cs"_s)});
    auto& c = f.fx.container;
    c.cell(hiddenVodCategoriesProvider).get().hide(u"c-hidden"_s);
    auto database = c.read(appDatabaseProvider);
    // The recorded film carries no category, so this index entry is the one link to c-hidden. The
    // insert is awaited because the entry has to be stored before the list is read.
    test::await(database->searchIndexInsert(
        {db::SearchIndexRow{u"p1"_s, 1, u"cw-hidden"_s, u"hidden film"_s, uR"({"category_id":"c-hidden"})"_s}}));
    auto history = c.read(historyRepositoryProvider);
    ProgressDetails details;
    details.durationSeconds = 1'000;
    details.title = u"Hidden film"_s;
    test::await(history->recordProgress(u"cw-hidden"_s, kMovie, u"p1"_s, 100, details));
    // Moves on by 60 s, past the remote row at +30 s. The shown film is therefore first and the
    // series second.
    clock->advance(60'000);
    details.title = u"Shown film"_s;
    test::await(history->recordProgress(u"cw-shown"_s, kMovie, u"p1"_s, 250, details));

    const QList<ContinueItem> items = f.settled(continueWatchingProvider);
    EXPECT_EQ(cwTitles(items), (QStringList{u"Shown film"_s, u"Title cs"_s}));
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].watchedAt, (kTen + 60) * 1000);
    EXPECT_EQ(items[1].watchedAt, (kTen + 30) * 1000);
    EXPECT_EQ(items[1].episodeId, u"e4"_s);
}

// The three spaces and the tab in the first label each turn into " - ". A label of blanks counts
// as missing and, like an unset one, falls back to the show's year.
TEST(ContinueWatching, SubtitleUnderTheTile) {
    Series::Data show;
    show.seriesId = u"s"_s;
    show.name = u"Show"_s;
    show.year = u"2011"_s;
    Movie::Data film;
    film.streamId = u"m"_s;
    film.name = u"Film"_s;
    film.year = u"1999"_s;
    const auto seriesItem = [&](std::optional<QString> label) {
        ContinueItem item;
        item.series = Series(show);
        item.episodeLabel = std::move(label);
        return item;
    };
    ContinueItem filmItem;
    filmItem.movie = Movie(film);
    const struct {
        ContinueItem item;
        QString subtitle;
    } cases[] = {
        {seriesItem(u"S01   E02\tPilot"_s), u"S01 - E02 - Pilot"_s},
        {seriesItem(u"  "_s), u"2011"_s},
        {seriesItem(std::nullopt), u"2011"_s},
        {filmItem, u"1999"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(c.item.subtitle(), c.subtitle);
}
