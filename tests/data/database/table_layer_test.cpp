// The typed table layer: write checks before SQL, companions (absent vs NULL), row mapping,
// value semantics of rows and the table descriptions.
#include "data/database/Connection.h"
#include "data/database/Schema.h"
#include "data/database/Tables.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Exception.h>

using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// A bare in-memory connection with no tables at all: a write that reached SQL would fail with an
// SQLite error ("no such table"), so InvalidDataError proves the check ran before any statement.
struct EmptyStore : ::testing::Test {
    // SQLite gives each ":memory:" connection its own private database, so nothing carries over
    // from one test to the next.
    Connection c{QStringLiteral(":memory:")};
};

// The same with the full current schema.
struct Store : ::testing::Test {
    Connection c{QStringLiteral(":memory:")};
    // Opening the schema also seeds rows that tests below read without inserting them: the profile
    // "default", named Default, and the app_settings row with id 1.
    void SetUp() override { schema::open(c); }
};

QString repeat(int n) { return QString(n, QLatin1Char('x')); }

} // namespace

TEST_F(EmptyStore, NameLengthsAreCheckedBeforeAnySql) {
    struct Case {
        const char* what;
        // The connection is passed in rather than captured, which lets the whole case list be
        // built before any write runs.
        std::function<void(Connection&)> write;
        bool refused;
    };
    // The cases sit on both sides of each limit: profile names may have 1 to 20 characters, group
    // names 1 to 30. Renames go through update, so the limits are shown to hold there too.
    const std::vector<Case> cases{
        {"profile name of 20",
         [](Connection& c) {
             c.insert<ProfilesTable>(ProfilesCompanion::insert(u"p"_s, repeat(20), u"letter:A:0"_s, 1));
         },
         false},
        {"profile name of 21",
         [](Connection& c) {
             c.insert<ProfilesTable>(ProfilesCompanion::insert(u"p"_s, repeat(21), u"letter:A:0"_s, 1));
         },
         true},
        {"empty profile name",
         [](Connection& c) {
             // A null QString counts as empty text, not as SQL NULL: the failure expected below is
             // Length. A NULL is written with std::nullopt and reported as Null.
             c.insert<ProfilesTable>(ProfilesCompanion::insert(u"p"_s, QString(), u"letter:A:0"_s, 1));
         },
         true},
        {"profile rename to 21",
         [](Connection& c) {
             ProfilesCompanion patch;
             // Only the name is present in this patch, so the length check has to work without the
             // other required columns.
             patch.name = repeat(21);
             c.update<ProfilesTable>(patch, {{u"id"_s, u"p"_s}});
         },
         true},
        {"group name of 30",
         [](Connection& c) {
             c.insert<MediaGroupsTable>(MediaGroupsCompanion::insert(u"g"_s, u"p"_s, u"movie"_s, repeat(30), 1));
         },
         false},
        {"group name of 31",
         [](Connection& c) {
             c.insert<MediaGroupsTable>(MediaGroupsCompanion::insert(u"g"_s, u"p"_s, u"movie"_s, repeat(31), 1));
         },
         true},
        {"group rename to empty",
         [](Connection& c) {
             MediaGroupsCompanion patch;
             patch.name = QString();
             c.update<MediaGroupsTable>(patch, {{u"id"_s, u"g"_s}});
         },
         true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Each case must throw one way or the other. A refused write ends in InvalidDataError, an
        // accepted one gets as far as SQLite and fails on the absent table.
        try {
            tc.write(c);
            // FAIL returns from the test body, so the remaining cases do not run after this.
            FAIL() << "the write reached SQL without a table";
        } catch (const InvalidDataError& e) {
            EXPECT_TRUE(tc.refused) << e.what();
            EXPECT_TRUE(e.hasField(u"name"_s));
            EXPECT_EQ(e.failures().front().failure, CheckFailure::Length);
        } catch (const SQLite::Exception&) {
            // Getting here means the length check let the write through, which is right only for
            // the names of exactly 20 and 30 characters.
            EXPECT_FALSE(tc.refused) << "passed the check and failed only in SQL, as a valid write should here";
        }
    }
}

TEST_F(EmptyStore, InsertLackingARequiredColumnNamesItButTheSameCompanionUpdates) {
    // The companion leaves out createdAt, the one missing column that is NOT NULL and has no
    // default. is_active and position are absent too but have defaults, so exactly one failure is
    // expected.
    PlaylistsCompanion c1;
    c1.id = u"p1"_s;
    c1.name = u"Mine"_s;
    c1.type = u"m3u"_s;
    try {
        c.insert<PlaylistsTable>(c1);
        FAIL();
    } catch (const InvalidDataError& e) {
        ASSERT_EQ(e.failures().size(), 1u);
        // Failures name the field as the row type spells it, createdAt, not the SQL column
        // created_at.
        EXPECT_EQ(e.failures()[0].field, u"createdAt"_s);
        EXPECT_EQ(e.failures()[0].failure, CheckFailure::Missing);
    }
    // The second argument says whether the values are for an insert. With false, absent columns
    // are fine, because an update leaves them alone.
    EXPECT_TRUE(PlaylistsTable::info().validate(c1.toColumns(), false).empty());
    // A NULL for a NOT NULL column is refused on update too, naming the field.
    PlaylistsCompanion nulled;
    // Assigning std::nullopt makes the field present with a NULL, which is not the same as leaving
    // it absent.
    nulled.name = std::nullopt;
    const auto failures = PlaylistsTable::info().validate(nulled.toColumns(), false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].field, u"name"_s);
    EXPECT_EQ(failures[0].failure, CheckFailure::Null);
    // app_settings' key is the row id, so nothing at all is required.
    EXPECT_TRUE(AppSettingsTable::info().validate(AppSettingsCompanion::insert().toColumns(), true).empty());
}

TEST(TableInfo, RequiredColumnsFollowNullabilityDefaultsAndRowId) {
    // Collects the required fields in column order, so the lists below check the order as well as
    // the set.
    auto required = [](const TableInfo& t) {
        QStringList out;
        for (const auto& col : t.columns())
            if (t.requiredOnInsert(col)) out << col.field;
        return out;
    };
    EXPECT_EQ(required(ProfilesTable::info()), (QStringList{u"id"_s, u"name"_s, u"avatar"_s, u"createdAt"_s}));
    EXPECT_EQ(required(FavouritesTable::info()),
              (QStringList{u"profileId"_s, u"contentType"_s, u"contentId"_s, u"playlistId"_s, u"addedAt"_s}));
    EXPECT_EQ(required(WatchHistoryTable::info()),
              (QStringList{u"profileId"_s, u"contentType"_s, u"contentId"_s, u"playlistId"_s, u"positionSeconds"_s,
                           u"watchedAt"_s}));
    // position is required here, while in favourites and playlists it defaults to 0: a saved order
    // has to state its place.
    EXPECT_EQ(required(ChannelOrderTable::info()),
              (QStringList{u"playlistId"_s, u"kind"_s, u"categoryId"_s, u"itemId"_s, u"position"_s}));
    EXPECT_TRUE(required(AppSettingsTable::info()).isEmpty());
    // enabled is not listed because it has a default, which is true.
    EXPECT_EQ(required(EpgSourcesTable::info()), (QStringList{u"id"_s, u"playlistId"_s, u"url"_s, u"label"_s}));
}

TEST_F(Store, AbsentFieldKeepsTheStoredValueWhilePresentNullClearsIt) {
    // insert() takes the required values as arguments and leaves the other fields absent until
    // they are assigned.
    auto fav = FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"42"_s, u"pl"_s, 100);
    fav.title = u"Heat"_s;
    fav.year = u"1995"_s;
    c.insert<FavouritesTable>(fav);

    // These four columns together identify a favourite. Keys use the SQL column names, not the
    // field names of the companion.
    const ColumnValues key{{u"profile_id"_s, u"default"_s},
                           {u"content_type"_s, u"movie"_s},
                           {u"content_id"_s, u"42"_s},
                           {u"playlist_id"_s, u"pl"_s}};
    FavouritesCompanion patch;
    patch.year = std::nullopt; // present NULL; title stays absent
    patch.position = qint64{3};
    // update() returns the number of rows it changed; the full key matches just one.
    EXPECT_EQ(c.update<FavouritesTable>(patch, key), 1);

    // The filter is part of the check: had the absent title been written as NULL, no row would
    // match.
    const auto rows = c.select<FavouritesTable>(u"SELECT * FROM favourites WHERE title = 'Heat'"_s);
    ASSERT_EQ(rows.size(), 1u);
    // Joins "text" and "integer" into one value. It shows that the id "42" stays text although it
    // looks like a number, and that the time is stored as an integer.
    EXPECT_EQ(std::get<QString>(c.scalar(u"SELECT typeof(content_id) || typeof(added_at) FROM favourites"_s)),
              u"textinteger"_s);
    EXPECT_EQ(rows[0].title, std::optional<QString>(u"Heat"_s));
    EXPECT_EQ(rows[0].year, std::nullopt);
    EXPECT_EQ(rows[0].position, 3);
    EXPECT_EQ(rows[0].addedAt, 100);
}

TEST_F(Store, InsertWithOnlyRequiredColumnsTakesTheDefaults) {
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"1"_s, u"pl"_s, 5));
    // No group "g" or playlist "pl" exists at this point, and the insert still succeeds: a member
    // row does not need its parents to be there first.
    c.insert<MediaGroupMembersTable>(MediaGroupMembersCompanion::insert(u"g"_s, u"1"_s, u"pl"_s, 5));
    c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"m3u"_s, 5));
    c.insert<EpgSourcesTable>(EpgSourcesCompanion::insert(u"epg:p:1"_s, u"p"_s, u"http://127.0.0.1/x"_s, u"X"_s));

    const auto f = c.select<FavouritesTable>(u"SELECT * FROM favourites"_s).at(0);
    EXPECT_FALSE(f.isAdult);
    EXPECT_EQ(f.position, 0);
    // Each optional tests true when it holds a value, so one filled column would fail the whole
    // expression.
    EXPECT_FALSE(f.title || f.imageUrl || f.year || f.containerExt || f.categoryId);
    const auto m = c.select<MediaGroupMembersTable>(u"SELECT * FROM media_group_members"_s).at(0);
    EXPECT_FALSE(m.isAdult);
    EXPECT_EQ(m.position, 0);
    EXPECT_FALSE(m.title || m.imageUrl || m.year || m.containerExt || m.categoryId);
    const auto p = c.select<PlaylistsTable>(u"SELECT * FROM playlists"_s).at(0);
    EXPECT_FALSE(p.isActive);
    EXPECT_EQ(p.position, 0);
    const auto s = c.select<EpgSourcesTable>(u"SELECT * FROM epg_sources"_s).at(0);
    // The default here is true, while the other boolean defaults checked in this test are false.
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.lastFetchedAt || s.lastCount || s.lastError);
}

TEST_F(Store, KeysSeparateRowsAndAFullKeyConflicts) {
    // Content id 7 stays fixed, so the rows differ only in content type and playlist.
    auto add = [&](const char* type, const char* playlist) {
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, QString::fromLatin1(type), u"7"_s,
                                                              QString::fromLatin1(playlist), 1));
    };
    add("movie", "a");
    add("watchlist_movie", "a");
    add("movie", "b");
    EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM favourites"_s), 3);
    // All four key values repeat those of the first row, and a plain insert does not replace.
    EXPECT_THROW(add("movie", "a"), SQLite::Exception);

    // Saved orders: one item id in several lists, but once per list.
    auto order = [&](const char* playlist, const char* kind, const char* category, qint64 pos) {
        c.insert<ChannelOrderTable>(ChannelOrderCompanion::insert(
            QString::fromLatin1(playlist), QString::fromLatin1(kind), QString::fromLatin1(category), u"ch1"_s, pos));
    };
    order("a", "live", "1", 0);
    order("b", "live", "1", 0);
    order("a", "movie", "1", 0);
    order("a", "live", "2", 0);
    // Position 5 differs from the stored 0, but position is not part of the key, so this is still
    // a duplicate.
    EXPECT_THROW(order("a", "live", "1", 5), SQLite::Exception);
}

TEST_F(Store, UpsertsReplaceByKeyAndKeepAbsentColumns) {
    // A cache key written twice: one row, the second payload and time.
    c.upsert<ContentCacheTable>(ContentCacheCompanion::insert(u"pl::v4::live"_s, u"[1]"_s, 10));
    c.upsert<ContentCacheTable>(ContentCacheCompanion::insert(u"pl::v4::live"_s, u"[2]"_s, 20));
    const auto cache = c.select<ContentCacheTable>(u"SELECT * FROM content_cache"_s);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0], (ContentCacheData{u"pl::v4::live"_s, u"[2]"_s, 20}));

    // Two guides with the same channel and start: the one written last stays.
    c.upsert<EpgEntriesTable>(EpgEntriesCompanion::insert(u"bbc1"_s, 1000, 2000, u"News"_s, u"first"_s));
    // The end time changes from 2000 to 1900 and the row is still replaced, so the key is channel
    // and start alone. The NULL description is present, so it overwrites "first".
    c.upsert<EpgEntriesTable>(EpgEntriesCompanion::insert(u"bbc1"_s, 1000, 1900, u"Film"_s, std::nullopt));
    const auto epg = c.select<EpgEntriesTable>(u"SELECT * FROM epg_entries"_s);
    ASSERT_EQ(epg.size(), 1u);
    EXPECT_EQ(epg[0], (EpgEntry{u"bbc1"_s, 1000, 1900, u"Film"_s, std::nullopt}));
    // insert() needs some title, so an empty one is passed and then replaced by a present NULL,
    // which the NOT NULL check must refuse.
    auto nullTitle = EpgEntriesCompanion::insert(u"x"_s, 1, 2, QString());
    nullTitle.title = std::nullopt;
    try {
        c.insert<EpgEntriesTable>(nullTitle);
        FAIL();
    } catch (const InvalidDataError& e) {
        EXPECT_TRUE(e.hasField(u"title"_s));
    }

    // A failed fetch after a good one: last_count absent keeps the good count.
    auto source = EpgSourcesCompanion::insert(u"epg:pl:1"_s, u"pl"_s, u"http://127.0.0.1/g.xml"_s, u"G"_s);
    source.enabled = true;
    source.lastFetchedAt = qint64{100};
    source.lastCount = qint64{350};
    source.lastError = std::nullopt;
    c.upsert<EpgSourcesTable>(source);
    source.lastFetchedAt = qint64{200};
    // Resets the field to absent, so the column drops out of the write. std::nullopt here would
    // store NULL and lose the 350.
    source.lastCount = Field<qint64>::absent();
    source.lastError = u"HTTP 500"_s;
    c.upsert<EpgSourcesTable>(source);
    const auto s = c.select<EpgSourcesTable>(u"SELECT * FROM epg_sources"_s).at(0);
    EXPECT_EQ(s.lastCount, std::optional<qint64>(350));
    EXPECT_EQ(s.lastFetchedAt, std::optional<qint64>(200));
    EXPECT_EQ(s.lastError, std::optional<QString>(u"HTTP 500"_s));

    // One settings field written alone leaves the rest of the row as it was.
    c.exec(u"UPDATE app_settings SET current_profile_id = 'kid'"_s);
    AppSettingsCompanion stats;
    stats.showStreamStats = true;
    c.update<AppSettingsTable>(stats, {{u"id"_s, qint64{1}}});
    // "kid" comes from the raw update, "dark" is the column default and the first true is the
    // field just written.
    EXPECT_EQ(c.select<AppSettingsTable>(u"SELECT * FROM app_settings"_s).at(0),
              (AppSetting{1, u"kid"_s, std::nullopt, u"dark"_s, std::nullopt, true, false}));
}

TEST_F(Store, BatchesAreCheckedWholeAndWrittenTogether) {
    std::vector<EpgEntriesCompanion> entries;
    // Start times run from 0 to 400 in steps of 100, so the five entries have distinct keys and
    // none replaces another.
    for (int i = 0; i < 5; ++i)
        entries.push_back(EpgEntriesCompanion::insert(u"ch"_s, i * 100, i * 100 + 100, u"P%1"_s.arg(i)));
    entries[2].description = u"with a description"_s; // another column set in the middle
    auto bad = EpgEntriesCompanion::insert(u"ch"_s, 999, 1000, u"x"_s);
    bad.title = std::nullopt;
    auto withBad = entries;
    // The bad entry goes last, so five valid ones stand before it. The count of 0 below shows that
    // none of them was kept.
    withBad.push_back(bad);
    EXPECT_THROW(c.upsertAll<EpgEntriesTable>(withBad), InvalidDataError);
    EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM epg_entries"_s), 0);

    c.upsertAll<EpgEntriesTable>(entries);
    entries[4].title = u"replaced"_s;
    // Entry 4 has the same channel and start time 400 as before, so only its title changes and the
    // table still has five rows.
    c.upsertAll<EpgEntriesTable>(std::vector<EpgEntriesCompanion>{entries[4]});
    const auto rows = c.select<EpgEntriesTable>(u"SELECT * FROM epg_entries ORDER BY start_time"_s);
    ASSERT_EQ(rows.size(), 5u);
    // The other entries have no description, so a batch must handle rows with different sets of
    // present columns without mixing up their values.
    EXPECT_EQ(rows[2].description, std::optional<QString>(u"with a description"_s));
    EXPECT_EQ(rows[4].title, u"replaced"_s);

    // A failing row inside the transaction leaves none of the batch.
    std::vector<ChannelOrderCompanion> order{ChannelOrderCompanion::insert(u"p"_s, u"live"_s, u"1"_s, u"a"_s, 0),
                                             ChannelOrderCompanion::insert(u"p"_s, u"live"_s, u"1"_s, u"a"_s, 1)};
    // Both rows pass the checks and differ only in position, so the second breaks the key inside
    // SQLite. The first was valid, and the rollback must remove it too.
    EXPECT_THROW(c.insertAll<ChannelOrderTable>(order), SQLite::Exception);
    EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM channel_order"_s), 0);
    // The result is used without a check because the schema seeds this profile. A query without a
    // match gives an empty result, as the next line shows.
    EXPECT_EQ(c.selectOne<ProfilesTable>(u"SELECT * FROM profiles WHERE id = ?"_s, {u"default"_s})->name, u"Default"_s);
    EXPECT_FALSE(c.selectOne<ProfilesTable>(u"SELECT * FROM profiles WHERE id = ?"_s, {u"nobody"_s}));
}

TEST_F(Store, BooleanColumnsRefuseOtherValuesInTheEngine) {
    for (const char* sql : {"UPDATE playlists SET is_active = 2", "UPDATE app_settings SET show_stream_stats = 2",
                            "UPDATE app_settings SET subtitles_enabled = -1"}) {
        SCOPED_TRACE(sql);
        // The playlists statement needs a row, since an UPDATE that touches none would break no
        // constraint. Ignore is needed because the loop inserts the same playlist on each of its
        // three rounds.
        c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"m3u"_s, 1), OnConflict::Ignore);
        // exec() runs the SQL text directly, so the refusal comes from the CHECK constraint in the
        // table.
        EXPECT_THROW(c.exec(QString::fromLatin1(sql)), SQLite::Exception);
    }
    // The layer's own check refuses them before SQL as well.
    const auto failures = PlaylistsTable::info().validate({{u"is_active"_s, qint64{2}}}, false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].field, u"isActive"_s);
}

TEST_F(Store, HistoryRowWritesOnlyItsNonNullNullableColumns) {
    // The values follow the field order of the row type. The first write stores a duration of 5400
    // and a title, which the second write lacks.
    WatchHistoryData first{u"default"_s, u"movie"_s,   u"9"_s,       std::nullopt,
                           u"pl"_s,      100,          qint64{5400}, 1000,
                           false,        false,        u"Film"_s,    u"http://127.0.0.1/i.png"_s,
                           u"mkv"_s,     std::nullopt, std::nullopt, std::nullopt};
    c.upsertRow<WatchHistoryTable>(first);
    WatchHistoryData again = first;
    again.positionSeconds = 5390;
    // In a row, std::nullopt means "leave out", so the stored 5400 must survive. Clearing a column
    // takes a companion with a present NULL.
    again.durationSeconds = std::nullopt;
    again.title = std::nullopt;
    again.watchedAt = 2000;
    again.completed = true;
    const auto cols = again.toColumns();
    for (const auto& [name, value] : cols) EXPECT_FALSE(isNull(value)) << name.toStdString();
    // The two nullable columns that still hold values are the image address and "mkv"; with the
    // eight NOT NULL columns that makes 10.
    EXPECT_EQ(cols.size(), 16u - 6u); // six of the eight nullable columns are NULL in this row
    c.upsertRow<WatchHistoryTable>(again);

    const auto rows = c.select<WatchHistoryTable>(u"SELECT * FROM watch_history"_s);
    ASSERT_EQ(rows.size(), 1u);
    // Kept from the first write, while the position, time and completed flag below come from the
    // second.
    EXPECT_EQ(rows[0].durationSeconds, std::optional<qint64>(5400));
    EXPECT_EQ(rows[0].title, std::optional<QString>(u"Film"_s));
    EXPECT_EQ(rows[0].positionSeconds, 5390);
    EXPECT_EQ(rows[0].watchedAt, 2000);
    EXPECT_TRUE(rows[0].completed);
}

TEST(RowMapping, PrefixSelectsKeysAndNullInNotNullFails) {
    // Looks like one row of a joined query: the plain "id" belongs to something else and must not
    // be picked up when the prefix is given.
    RowData data{{u"p.id"_s, u"prefixed"_s},
                 {u"id"_s, u"plain"_s},
                 {u"p.name"_s, u"N"_s},
                 {u"p.avatar"_s, u"icon:star:2"_s},
                 {u"p.is_kid"_s, qint64{1}},
                 {u"p.parental_pin"_s, SqlValue{}},
                 {u"p.adult_content_visible"_s, qint64{0}},
                 {u"p.created_at"_s, qint64{77}}};
    // The prefix is passed without the dot; the mapping looks up "p.id", "p.name" and so on.
    const Profile p = Profile::fromRow(data, u"p"_s);
    EXPECT_EQ(p.id, u"prefixed"_s);
    EXPECT_TRUE(p.isKid);
    EXPECT_EQ(p.parentalPin, std::nullopt);
    EXPECT_EQ(p.createdAt, 77);
    // Without the prefix only "id" exists, so the NOT NULL name is missing: the mapping fails.
    EXPECT_THROW((void)Profile::fromRow(data), RowReadError);
}

TEST_F(Store, ReadingNullFromANotNullColumnFailsTheQuery) {
    // A table of the same name without the NOT NULL constraint lets a NULL name in.
    c.exec(u"DROP TABLE playlists"_s);
    // The six columns are the ones the real table declares NOT NULL. The NULL name is the only
    // NULL among them, and reading it must throw rather than give an empty string.
    c.exec(u"CREATE TABLE playlists (id TEXT, name TEXT, type TEXT, is_active INTEGER, created_at INTEGER, "
           "position INTEGER)"_s);
    c.exec(u"INSERT INTO playlists VALUES ('p', NULL, 'm3u', 0, 1, 0)"_s);
    EXPECT_THROW((void)c.select<PlaylistsTable>(u"SELECT * FROM playlists"_s), RowReadError);
}

TEST(RowValues, EqualityHashTextAndJson) {
    const Favourite a{u"default"_s, u"movie"_s,   u"1"_s,    u"pl"_s,      10,           false,
                      u"T"_s,       std::nullopt, u"2001"_s, std::nullopt, std::nullopt, 0};
    Favourite b = a;
    EXPECT_EQ(a, b);
    // Equal rows must have equal hashes, or hash containers would treat them as different.
    EXPECT_EQ(qHash(a), qHash(b));
    b.imageUrl = u"http://127.0.0.1/x.png"_s; // a snapshot column alone
    EXPECT_NE(a, b);
    // Hashing does not in general promise different values for unequal rows; here the difference
    // shows that imageUrl takes part in the hash.
    EXPECT_NE(qHash(a), qHash(b));

    EXPECT_EQ(a.toString(), u"Favourite(profileId: default, contentType: movie, contentId: 1, playlistId: pl, "
                            "addedAt: 10, isAdult: false, title: T, imageUrl: null, year: 2001, containerExt: null, "
                            "categoryId: null, position: 0)"_s);
    const QJsonObject j = a.toJson();
    // All 12 fields get a key, including the three that are NULL in this row.
    EXPECT_EQ(j.keys().size(), 12);
    // QJsonObject gives Undefined, not Null, for a key that is not there, so this also proves that
    // the key was written.
    EXPECT_TRUE(j.value(u"imageUrl"_s).isNull());
    EXPECT_EQ(j.value(u"addedAt"_s).toInteger(), 10);

    FavouritesCompanion partial;
    partial.position = qint64{2};
    partial.title = std::nullopt;
    // The text keeps three states apart: absent, null and a value.
    EXPECT_TRUE(partial.toString().startsWith(u"FavouritesCompanion(profileId: absent"_s));
    EXPECT_TRUE(partial.toString().contains(u"title: null"_s));
    // Favourites have a text key, so their companion carries a separate rowid. In app_settings the
    // id is itself the row id, so that companion has none.
    EXPECT_TRUE(partial.toString().endsWith(u"position: 2, rowid: absent)"_s));
    EXPECT_FALSE(AppSettingsCompanion::insert().toString().contains(u"rowid"_s));
    const ColumnValues cols = partial.toColumns();
    // Only title and position are present. Absent fields are left out, while a present NULL stays
    // in as a column to write.
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].first, u"title"_s);
    EXPECT_TRUE(isNull(cols[0].second));
}

TEST(TableInfo, DescriptionsAreSharedAndAliasCopiesDiffer) {
    // Compares addresses, not contents: info() hands out one shared object, so pointers to a table
    // or its columns stay the same between calls.
    EXPECT_EQ(&ProfilesTable::info(), &ProfilesTable::info());
    EXPECT_EQ(&ProfilesTable::info().columns()[0], &ProfilesTable::info().columns()[0]);
    const auto excluded = ProfilesTable::info().aliased(u"excluded"_s);
    EXPECT_FALSE(*excluded == ProfilesTable::info());
    EXPECT_EQ(excluded->columns()[0].tableAlias, u"excluded"_s);
    // aliased() works on a copy and leaves the shared description with its own name.
    EXPECT_EQ(ProfilesTable::info().columns()[0].tableAlias, u"profiles"_s);
    // The twin has no columns and still equals the real table with the same hash, so the columns
    // take no part in equality. The alias does, as shown above.
    const TableInfo twin(u"profiles"_s, {}, {u"id"_s});
    EXPECT_TRUE(twin == ProfilesTable::info());
    EXPECT_EQ(qHash(twin), qHash(ProfilesTable::info()));

    QStringList names;
    for (const TableInfo* t : allSchemaEntities()) names << t->sqlName();
    // The comparison is of ordered lists, so a new or moved table has to be changed here as well.
    EXPECT_EQ(names, (QStringList{u"profiles"_s, u"playlists"_s, u"favourites"_s, u"media_groups"_s,
                                  u"media_group_members"_s, u"watch_history"_s, u"epg_entries"_s, u"epg_sources"_s,
                                  u"reminders"_s, u"content_cache"_s, u"app_settings"_s, u"channel_order"_s}));
}

TEST(TableInfo, CreateStatementCarriesTypesDefaultsChecksAndKeys) {
    // The whole statement is compared, so column order, quoting, defaults and the boolean CHECK
    // are all fixed by this text.
    EXPECT_EQ(PlaylistsTable::info().createSql(),
              u"CREATE TABLE IF NOT EXISTS \"playlists\" (\"id\" TEXT NOT NULL, \"name\" TEXT NOT NULL, "
              "\"type\" TEXT NOT NULL, \"server_url\" TEXT, \"username\" TEXT, \"password\" TEXT, \"m3u_url\" TEXT, "
              "\"epg_url\" TEXT, \"is_active\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_active\" IN (0, 1)), "
              "\"last_synced\" INTEGER, \"created_at\" INTEGER NOT NULL, \"position\" INTEGER NOT NULL DEFAULT 0, "
              "PRIMARY KEY (\"id\"))"_s);
    // A key declared inline as INTEGER PRIMARY KEY becomes SQLite's row id, unlike the text key of
    // playlists, which is declared in a clause at the end.
    EXPECT_TRUE(AppSettingsTable::info().createSql().contains(u"\"id\" INTEGER NOT NULL PRIMARY KEY,"_s));
    EXPECT_TRUE(AppSettingsTable::info().createSql().contains(u"\"theme\" TEXT NOT NULL DEFAULT 'dark'"_s));
}
