// Opening the file: a new file, every upgrade path from the older schemas (fixture files written
// from the history of upgrade steps), the steps of every opening, the order adoption and an
// interrupted upgrade.
#include "data/database/AppDatabase.h"
#include "data/database/Connection.h"
#include "data/database/Schema.h"
#include "data/database/Tables.h"

#include "data/database/DbTestUtil.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include "core/utils/Log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every SchemaTest sets its fake clock to this value, so rows stamped during an opening, such as
// the seeded profile or the playlists carried over from schema 1, can be compared whole,
// created_at included.
constexpr qint64 kNow = 1'760'000'000'000;

// The schema of an older file, reconstructed from the upgrade steps: a column or table that a
// step adds "when from < N" is absent from files of version N-1 and below.
QString fixtureSql(int v) {
    // Schema 1 shares nothing with the layouts below: integer ids, and title and source_type where
    // later files have name and type. It returns before the common rows are added, so a test that
    // wants data in such a file passes its own INSERTs to makeFixture.
    if (v == 1) {
        return uR"(
            CREATE TABLE channels (id INTEGER PRIMARY KEY, playlist_id INTEGER, name TEXT, url TEXT);
            CREATE TABLE playlists (id INTEGER PRIMARY KEY, title TEXT, source_type TEXT, url TEXT);
            PRAGMA user_version = 1;)"_s;
    }
    // Gives the column text when the file's version is at least `since`, otherwise an empty string
    // that leaves the CREATE TABLE valid. With v = 10, opt(8, ...) adds its column and opt(13,
    // ...) adds nothing, so the upgrade has to add that one.
    auto opt = [v](int since, const char* def) { return v >= since ? QString::fromLatin1(def) : QString(); };
    QString sql;
    sql += uR"(CREATE TABLE profiles ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "avatar" TEXT NOT NULL,
        "is_kid" INTEGER NOT NULL DEFAULT 0 CHECK ("is_kid" IN (0, 1)), "parental_pin" TEXT,
        "adult_content_visible" INTEGER NOT NULL DEFAULT 0 CHECK ("adult_content_visible" IN (0, 1)),
        "created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"_s;
    sql += u"CREATE TABLE playlists (\"id\" TEXT NOT NULL, \"name\" TEXT NOT NULL, \"type\" TEXT NOT NULL, "
           "\"server_url\" TEXT, \"username\" TEXT, \"password\" TEXT, \"m3u_url\" TEXT, \"epg_url\" TEXT, "
           "\"is_active\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_active\" IN (0, 1)), \"last_synced\" INTEGER, "
           "\"created_at\" INTEGER NOT NULL"_s +
           opt(13, ", \"position\" INTEGER NOT NULL DEFAULT 0") + u", PRIMARY KEY (\"id\"));"_s;
    // Three generations of columns meet here. A file of version 3 has is_adult but no title or
    // position, one of version 7 has the title group but still no position, and from version 8 on
    // the table is complete.
    sql += u"CREATE TABLE favourites (\"profile_id\" TEXT NOT NULL, \"content_type\" TEXT NOT NULL, "
           "\"content_id\" TEXT NOT NULL, \"playlist_id\" TEXT NOT NULL, \"added_at\" INTEGER NOT NULL"_s +
           opt(3, ", \"is_adult\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_adult\" IN (0, 1))") +
           opt(5, ", \"title\" TEXT, \"image_url\" TEXT, \"year\" TEXT, \"container_ext\" TEXT, \"category_id\" TEXT") +
           opt(8, ", \"position\" INTEGER NOT NULL DEFAULT 0") +
           u", PRIMARY KEY (\"profile_id\", \"content_type\", \"content_id\", \"playlist_id\"));"_s;
    // Files below 7 hold channel_groups and channel_group_members instead of the media group
    // tables. UpgradePath relies on this branch to show that the old pair is gone after an upgrade
    // from 3.
    if (v >= 7) {
        sql += u"CREATE TABLE media_groups (\"id\" TEXT NOT NULL, \"profile_id\" TEXT NOT NULL, "
               "\"content_type\" TEXT NOT NULL, \"name\" TEXT NOT NULL, \"position\" INTEGER NOT NULL DEFAULT 0, "
               "\"created_at\" INTEGER NOT NULL, PRIMARY KEY (\"id\"));"_s;
        // The table exists from 7 but its position column from 9, so versions 7 and 8 yield a
        // group table without an order of its members.
        sql += u"CREATE TABLE media_group_members (\"group_id\" TEXT NOT NULL, \"content_id\" TEXT NOT NULL, "
               "\"playlist_id\" TEXT NOT NULL, \"added_at\" INTEGER NOT NULL, "
               "\"is_adult\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_adult\" IN (0, 1))"_s +
               opt(9, ", \"position\" INTEGER NOT NULL DEFAULT 0") +
               u", \"title\" TEXT, \"image_url\" TEXT, \"year\" TEXT, \"container_ext\" TEXT, \"category_id\" TEXT, "
               "PRIMARY KEY (\"group_id\", \"content_id\", \"playlist_id\"));"_s;
    } else {
        sql += u"CREATE TABLE channel_groups (id TEXT NOT NULL PRIMARY KEY, profile_id TEXT NOT NULL, "
               "name TEXT NOT NULL, created_at INTEGER NOT NULL);"
               "CREATE TABLE channel_group_members (group_id TEXT NOT NULL, channel_id TEXT NOT NULL, "
               "playlist_id TEXT NOT NULL, PRIMARY KEY (group_id, channel_id, playlist_id));"_s;
    }
    sql += u"CREATE TABLE watch_history (\"profile_id\" TEXT NOT NULL, \"content_type\" TEXT NOT NULL, "
           "\"content_id\" TEXT NOT NULL, \"series_id\" TEXT, \"playlist_id\" TEXT NOT NULL, "
           "\"position_seconds\" INTEGER NOT NULL, \"duration_seconds\" INTEGER, \"watched_at\" INTEGER NOT NULL, "
           "\"completed\" INTEGER NOT NULL DEFAULT 0 CHECK (\"completed\" IN (0, 1))"_s +
           opt(3, ", \"is_adult\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_adult\" IN (0, 1))") +
           opt(4, ", \"title\" TEXT, \"image_url\" TEXT, \"container_ext\" TEXT, \"year\" TEXT, \"category_id\" TEXT") +
           opt(11, ", \"episode_label\" TEXT") +
           u", PRIMARY KEY (\"profile_id\", \"content_type\", \"content_id\", \"playlist_id\"));"_s;
    sql += uR"(CREATE TABLE epg_entries ("channel_id" TEXT NOT NULL, "start_time" INTEGER NOT NULL,
        "end_time" INTEGER NOT NULL, "title" TEXT NOT NULL, "description" TEXT, PRIMARY KEY ("channel_id", "start_time"));
        CREATE TABLE reminders ("id" TEXT NOT NULL, "profile_id" TEXT NOT NULL, "channel_id" TEXT NOT NULL,
        "start_time" INTEGER NOT NULL, "title" TEXT NOT NULL, PRIMARY KEY ("id"));
        CREATE TABLE content_cache ("cache_key" TEXT NOT NULL, "payload" TEXT NOT NULL, "cached_at" INTEGER NOT NULL,
        PRIMARY KEY ("cache_key"));
        CREATE TABLE app_settings ("id" INTEGER NOT NULL PRIMARY KEY, "current_profile_id" TEXT,
        "current_playlist_id" TEXT, "theme" TEXT NOT NULL DEFAULT 'dark', "external_player" TEXT,
        "show_stream_stats" INTEGER NOT NULL DEFAULT 0 CHECK ("show_stream_stats" IN (0, 1)),
        "subtitles_enabled" INTEGER NOT NULL DEFAULT 0 CHECK ("subtitles_enabled" IN (0, 1)));)"_s;
    // With 13 the table is absent and with 14 it is present.
    // Version13GetsOnlyTheChannelOrderAndCategoryReKeyTables depends on that boundary.
    if (v >= 14) {
        sql +=
            u"CREATE TABLE channel_order (playlist_id TEXT NOT NULL, kind TEXT NOT NULL, category_id TEXT NOT NULL, "
            "item_id TEXT NOT NULL, position INTEGER NOT NULL, PRIMARY KEY (playlist_id, kind, category_id, item_id));"_s;
    }
    if (v >= 10) {
        sql += uR"(CREATE TABLE epg_sources ("id" TEXT NOT NULL, "playlist_id" TEXT NOT NULL, "url" TEXT NOT NULL,
            "label" TEXT NOT NULL, "enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("enabled" IN (0, 1)),
            "last_fetched_at" INTEGER, "last_count" INTEGER, "last_error" TEXT, PRIMARY KEY ("id"));)"_s;
    }
    // Every opening since the search index existed made these; a real older file has them.
    sql += uR"(CREATE INDEX idx_history_profile_watched ON watch_history (profile_id, watched_at);
        CREATE INDEX idx_history_profile_type ON watch_history (profile_id, content_type);
        CREATE INDEX idx_fav_profile_type ON favourites (profile_id, content_type);
        CREATE TABLE search_index (playlist_id TEXT NOT NULL, kind INTEGER NOT NULL, item_id TEXT NOT NULL,
        name_lower TEXT NOT NULL, summary_json TEXT NOT NULL, PRIMARY KEY (playlist_id, kind, item_id));
        CREATE INDEX idx_search_name ON search_index (playlist_id, kind, name_lower);)"_s;
    // Rows every such file holds: the seeds, one playlist, a favourite, a history row.
    sql += u"INSERT INTO profiles (id, name, avatar, created_at) VALUES ('default', 'Default', 'letter:D:0', 5);"
           "INSERT INTO app_settings (id, current_profile_id, subtitles_enabled) VALUES (1, 'kid', 1);"_s;
    // The type is xtream on purpose: the upgrade to 15 marks M3U playlists for the re-key, and
    // this one must stay unmarked. Position is not given, so it takes the column default where the
    // column exists and must come out as 0 where the upgrade adds it.
    sql += u"INSERT INTO playlists (id, name, type, created_at) VALUES ('pl', 'Old', 'xtream', 7);"_s;
    // The key columns and added_at are the ones present at every version from 2 on, so one INSERT
    // fits all these fixtures. The same holds for the history row below.
    sql += u"INSERT INTO favourites (profile_id, content_type, content_id, playlist_id, added_at) "
           "VALUES ('default', 'channel', 'c1', 'pl', 1);"_s;
    sql += u"INSERT INTO watch_history (profile_id, content_type, content_id, playlist_id, position_seconds, "
           "watched_at) VALUES ('default', 'movie', 'm1', 'pl', 600, 9);"_s;
    // The stored version decides which steps an opening runs, so it must match the tables built
    // above. SQL that a test adds through makeFixture runs after this line and can change the rows
    // already inserted.
    sql += u"PRAGMA user_version = %1;"_s.arg(v);
    return sql;
}

// The temporary directory goes away with this object, together with any journal files SQLite left
// beside the database. Tests declare it before the objects that open the file, so those are
// destroyed first.
struct TempFile {
    QTemporaryDir dir;
    [[nodiscard]] QString path() const { return dir.filePath(u"tarvotv.sqlite"_s); }
};

void makeFixture(const QString& path, int version, const QString& extraSql = {}) {
    // Writes through a plain SQLite handle instead of Connection or AppDatabase, so no upgrade or
    // seeding touches the fixture. The handle closes on return, and the file is complete before a
    // test opens it.
    SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    raw.exec(fixtureSql(version).toStdString());
    if (!extraSql.isEmpty()) raw.exec(extraSql.toStdString());
}

// Opens with the step hook recording every step, as the app does (through the worker).
struct Opened {
    // Declared before db so that it is destroyed after it: the step hook held by the database
    // writes into this list through a pointer. Tests read it once a run has finished or failed,
    // when the opening is over.
    QStringList steps;
    std::unique_ptr<AppDatabase> db;
};

// The result lives on the heap because the hook keeps the address of its steps list, which must
// not move when the object is returned. A non-empty failAt names the step whose hook call throws.
std::unique_ptr<Opened> openRecording(const QString& path, const QString& failAt = {}) {
    auto o = std::make_unique<Opened>();
    auto* steps = &o->steps;
    AppDatabase::Options opts;
    opts.path = path;
    opts.stepHook = [steps, failAt](const QString& step) {
        // The throw comes before the append, so the failing step does not appear in the recorded
        // list. FailedUpgradeLeavesTheOldFileAndTheNextOpeningUpgrades expects exactly this text
        // back from run.
        if (step == failAt) throw std::runtime_error("simulated crash in " + step.toStdString());
        steps->append(step);
    };
    o->db = std::make_unique<AppDatabase>(std::move(opts));
    return o;
}

// Returns names without their order, because a column added by an upgrade may stand elsewhere than
// in a newly created table. Types and defaults are not compared here. A table that does not exist
// gives an empty set.
std::set<QString> columnNames(Connection& c, const QString& table) {
    std::set<QString> out;
    for (const auto& r : c.rows(u"SELECT name FROM pragma_table_info(?)"_s, {table}))
        out.insert(std::get<QString>(r.value(u"name"_s)));
    return out;
}

// Maps each table, index and trigger to its stored CREATE text, so comparing two maps finds
// changed definitions as well as added or lost objects. SQLite's own objects are left out; its
// automatic key indexes have no SQL text to read.
std::map<QString, QString> schemaObjects(Connection& c) {
    std::map<QString, QString> out;
    for (const auto& r : c.rows(u"SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"_s))
        out[std::get<QString>(r.value(u"name"_s))] = std::get<QString>(r.value(u"sql"_s));
    return out;
}

// Gives each test a stopped clock and an empty directory. No database file exists until the test
// makes a fixture or opens the path, which is how the new-file test gets its new file.
struct SchemaTest : ::testing::Test {
    tarvo::test::ScopedFakeClock clock{kNow};
    TempFile file;
};

// Every open adds the names' trigram index beside search_index; the steps' own objects are the rest.
void eraseSearchNames(std::map<QString, QString>& objects) {
    // The prefix takes the table, its shadow tables, the terms table and the triggers in one go.
    // The older search_index and idx_search_name do not begin with it and stay in the comparison.
    std::erase_if(objects, [](const auto& entry) { return entry.first.startsWith(u"search_names"_s); });
}

} // namespace

TEST_F(SchemaTest, NewFileEndsAtVersion17WithEverythingAndTheSeeds) {
    auto o = openRecording(file.path());
    // An empty task is enough to get the file opened: once it has been served the opening is over,
    // and an opening that failed would show here as the task's failure.
    tarvo::test::await(o->db->run([](Connection&) {}));
    EXPECT_EQ(o->steps, (QStringList{u"create"_s, u"before-open"_s}));
    // Closes the app's database before the file is inspected through a separate Connection, so
    // what follows is what really reached the disk.
    o->db.reset();

    Connection c(file.path());
    EXPECT_EQ(c.userVersion(), 17);
    const auto objects = schemaObjects(c);
    for (const TableInfo* t : allSchemaEntities())
        EXPECT_TRUE(objects.count(t->sqlName())) << t->sqlName().toStdString();
    for (const char* name : {"search_index", "idx_history_profile_watched", "idx_history_profile_type",
                             "idx_fav_profile_type", "idx_search_name", "m3u_category_rekey", "pin_lockouts"})
        EXPECT_TRUE(objects.count(QString::fromLatin1(name))) << name;
    // The names' trigram index: the table, its three shadow tables (it keeps no copy of the names
    // and no sizes), the table of its trigrams and four triggers.
    for (const char* name : {"search_names", "search_names_terms", "search_names_replace", "search_names_insert",
                             "search_names_delete", "search_names_update"})
        EXPECT_TRUE(objects.count(QString::fromLatin1(name))) << name;
    // The total of 28 catches objects that no list above names. Seven come from the first list of
    // names and nine from the trigram index (its table, three shadow tables, the terms table and
    // four triggers), which leaves twelve for the described tables.
    EXPECT_EQ(objects.size(), 12u + 6u + 10u);
    // WAL mode is stored in the database file itself, so it outlasts the connection that switched
    // it on.
    EXPECT_EQ(std::get<QString>(c.scalar(u"PRAGMA journal_mode"_s)), u"wal"_s);

    const auto profiles = c.select<ProfilesTable>(u"SELECT * FROM profiles"_s);
    ASSERT_EQ(profiles.size(), 1u);
    // The values follow the column order of profiles. The true is adult_content_visible, whose
    // column default in the fixtures is 0, so the seed has to set it explicitly; the last value is
    // the stopped clock's time.
    EXPECT_EQ(profiles[0], (Profile{u"default"_s, u"Default"_s, u"letter:D:0"_s, false, std::nullopt, true, kNow}));
    const auto settings = c.select<AppSettingsTable>(u"SELECT * FROM app_settings"_s);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0], (AppSetting{1, u"default"_s, std::nullopt, u"dark"_s, std::nullopt, false, false}));
}

TEST_F(SchemaTest, ReopeningSeedsNothing) {
    {
        auto o = openRecording(file.path());
        tarvo::test::await(o->db->run([](Connection& c) {
            // Any profile (not only "default") blocks the seed; the settings row keeps its values.
            c.exec(u"DELETE FROM profiles"_s);
            c.exec(u"INSERT INTO profiles (id, name, avatar, created_at) VALUES ('p2', 'Two', 'icon:star:1', 3)"_s);
            // Both values differ from what seeding writes ('default' and 0), so a settings row
            // that was inserted again or reset at the next opening would be noticed.
            c.exec(u"UPDATE app_settings SET current_profile_id = 'p2', show_stream_stats = 1"_s);
        }));
    }
    auto o = openRecording(file.path());
    tarvo::test::await(o->db->run([](Connection&) {}));
    // A file already at the current version runs neither create nor a numbered step; before-open
    // is the one step that every successful opening repeats.
    EXPECT_EQ(o->steps, (QStringList{u"before-open"_s}));
    o->db.reset();
    Connection c(file.path());
    EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM profiles"_s), 1);
    EXPECT_EQ(std::get<QString>(c.scalar(u"SELECT id FROM profiles"_s)), u"p2"_s);
    EXPECT_EQ(std::get<QString>(c.scalar(u"SELECT current_profile_id FROM app_settings"_s)), u"p2"_s);
    EXPECT_EQ(c.scalarInt(u"SELECT show_stream_stats FROM app_settings"_s), 1);
}

// The category id rule of M3U group titles changed with schema 15: the M3U playlists of an older
// file wait for the one-time re-key of what they stored; playlists of a new file never do.
TEST_F(SchemaTest, TheUpgradeTo15LeavesTheFilesM3uPlaylistsWaitingForTheirReKey) {
    // Together with the fixture's own 'pl' the file holds two M3U playlists and one Xtream
    // playlist, so the test can tell marking by type from marking everything.
    makeFixture(file.path(), 14,
                u"INSERT INTO playlists (id, name, type, created_at) VALUES ('m1', 'List', 'm3u', 8);"
                "INSERT INTO playlists (id, name, type, created_at) VALUES ('m2', 'Other', 'm3u', 9);"_s);
    auto o = openRecording(file.path());
    // Captures o by reference, so the same lambda asks the second database after o is replaced
    // further down.
    const auto waiting = [&] {
        return tarvo::test::await(o->db->run([](Connection& c) {
            QStringList ids;
            c.query(u"SELECT playlist_id FROM m3u_category_rekey ORDER BY playlist_id"_s, {},
                    [&](SQLite::Statement& st) { ids << QString::fromUtf8(st.getColumn(0).getText()); });
            return ids;
        }));
    };
    EXPECT_EQ(waiting(), (QStringList{u"m1"_s, u"m2"_s}));
    EXPECT_TRUE(tarvo::test::await(o->db->categoryRekeyPending(u"m1"_s)));
    EXPECT_FALSE(tarvo::test::await(o->db->categoryRekeyPending(u"pl"_s))) << "an Xtream playlist";
    // Deleting a playlist must take its waiting row along, while adding an M3U playlist after the
    // upgrade must not create one. From {m1, m2} that leaves {m1}, with m3 absent.
    tarvo::test::await(o->db->deletePlaylist(u"m2"_s));
    tarvo::test::await(o->db->upsertPlaylist(PlaylistsCompanion::insert(u"m3"_s, u"New"_s, u"m3u"_s, kNow)));
    EXPECT_EQ(waiting(), (QStringList{u"m1"_s}));
    // Needed before the assignment below: openRecording builds the new database before the
    // assignment would destroy the old one, and both would hold the same file for a while.
    o->db.reset();

    // Reopening adds nothing.
    o = openRecording(file.path());
    EXPECT_EQ(waiting(), (QStringList{u"m1"_s}));
    EXPECT_EQ(o->steps, (QStringList{u"before-open"_s}));
}

// A file of schema 15 kept a trigram index of film and series names only, with its own copy of
// the names and its own triggers. The upgrade keeps every search index row and indexes all of
// them, channels too, so the look-ups find what they found before and what only a scan found;
// no old trigger is left to write into the index twice.
TEST_F(SchemaTest, TheUpgradeTo16KeepsTheSearchIndexAndIndexesEveryKindsNames) {
    // Rebuilds the older index by hand. Its insert trigger skips kind 0, so the channel 'c1'
    // reaches search_index but not search_names. Two of the trigger names are also used by the
    // current schema, so the upgrade has to replace these triggers rather than find them present
    // and keep them.
    makeFixture(file.path(), 15,
                u"CREATE VIRTUAL TABLE search_names USING fts5(name_lower, tokenize = 'trigram', detail = 'none');"
                "CREATE TRIGGER search_names_insert AFTER INSERT ON search_index WHEN NEW.kind <> 0 BEGIN "
                "INSERT INTO search_names (rowid, name_lower) VALUES (NEW.rowid, NEW.name_lower); END;"
                "CREATE TRIGGER search_names_delete AFTER DELETE ON search_index BEGIN "
                "DELETE FROM search_names WHERE rowid = OLD.rowid; END;"
                "INSERT INTO search_index VALUES ('pl', 0, 'c1', 'uk: matrix news hd', '{\"id\":\"c1\"}');"
                "INSERT INTO search_index VALUES ('pl', 1, 'f1', 'en - the matrix (1999)', '{\"id\":\"f1\"}');"
                "INSERT INTO search_index VALUES ('pl', 2, 's1', 'matrix: the series', '{\"id\":\"s1\"}');"
                "INSERT INTO search_index VALUES ('pl', 1, 'f2', '日本 drama', '{\"id\":\"f2\"}');"_s);
    auto o = openRecording(file.path());
    const auto found = [&](qint64 kind, const QString& text) {
        return tarvo::test::await(o->db->searchIndexQuery(u"pl"_s, kind, text));
    };
    // The old index had no entry for this channel, so the match shows that existing rows of kind 0
    // were indexed by the upgrade and not just rows written later.
    EXPECT_EQ(found(0, u"matrix"_s), QStringList{u"{\"id\":\"c1\"}"_s});
    EXPECT_EQ(found(1, u"matrix"_s), QStringList{u"{\"id\":\"f1\"}"_s});
    EXPECT_EQ(found(2, u"matrix"_s), QStringList{u"{\"id\":\"s1\"}"_s});
    // Two characters are shorter than a trigram, so the index alone cannot answer this text; the
    // row must be found all the same.
    EXPECT_EQ(found(1, u"日本"_s), QStringList{u"{\"id\":\"f2\"}"_s});
    EXPECT_EQ(o->steps, (QStringList{u"v16"_s, u"v17"_s, u"before-open"_s}));
    // Checks that the new triggers follow later writes: 'matrix reloaded' joins 'en - the matrix
    // (1999)' under kind 1, which makes two matches.
    tarvo::test::await(o->db->searchIndexInsert({{u"pl"_s, 1, u"f3"_s, u"matrix reloaded"_s, u"f3"_s}}));
    EXPECT_EQ(found(1, u"matrix"_s).size(), 2);
    tarvo::test::await(o->db->searchIndexClear(u"pl"_s));
    const auto left = tarvo::test::await(o->db->run([](Connection& c) {
        // Every trigram of every name went with its row: nothing is left to match.
        return c.scalarInt(u"SELECT COUNT(*) FROM search_names_terms"_s);
    }));
    EXPECT_EQ(left, 0);
    o->db.reset();

    Connection c(file.path());
    EXPECT_EQ(c.userVersion(), 17);
    EXPECT_EQ(std::get<QString>(c.scalar(u"PRAGMA integrity_check"_s)), u"ok"_s);
    // Counts every trigger in the file, so an old one surviving under another name would raise the
    // number above the four of the current schema.
    EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"_s), 4);
}

// Every upgrade path ends with the same tables and columns as a new file, keeps the rows that
// survive it, and runs exactly the steps its version needs.
struct UpgradeCase {
    int from;
    QStringList steps;
};

// Joins the clock and file of SchemaTest with a version parameter, so every upgrade path starts
// from its own new directory.
class UpgradePath : public SchemaTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradePath, EndsWithTheCurrentSchema) {
    const UpgradeCase& tc = GetParam();
    makeFixture(file.path(), tc.from);
    auto o = openRecording(file.path());
    tarvo::test::await(o->db->run([](Connection&) {}));
    EXPECT_EQ(o->steps, tc.steps);
    o->db.reset();

    // The yardstick is a database made by the current code in memory, not a written-out list, so
    // this test follows the live schema. The fixed texts of older steps are checked by FrozenSteps
    // instead.
    Connection fresh(u":memory:"_s);
    schema::open(fresh);
    Connection c(file.path());
    EXPECT_EQ(c.userVersion(), 17);
    for (const TableInfo* t : allSchemaEntities())
        EXPECT_EQ(columnNames(c, t->sqlName()), columnNames(fresh, t->sqlName())) << t->sqlName().toStdString();
    auto objects = schemaObjects(c);
    // The channels table comes from the schema 1 fixture and the two group tables from fixtures
    // below 7. For the other starting versions these checks hold from the outset.
    EXPECT_FALSE(objects.count(u"channels"_s));
    EXPECT_FALSE(objects.count(u"channel_groups"_s));
    EXPECT_FALSE(objects.count(u"channel_group_members"_s));
    // No fixture contains m3u_category_rekey, pin_lockouts or search_names, not even those of 15
    // and 16, so equal counts show that they are made whatever version the file started from, and
    // that nothing obsolete remains.
    EXPECT_EQ(objects.size(), schemaObjects(fresh).size());

    if (tc.from > 1) {
        // Rows written before the upgrade are still there, new columns at their defaults.
        EXPECT_EQ(std::get<QString>(c.scalar(u"SELECT name FROM playlists WHERE id = 'pl'"_s)), u"Old"_s);
        // The -1 keeps a value that could not be read from passing as the expected 0. The column
        // is new for files below 13 and must hold its default in rows that were there before.
        EXPECT_EQ(c.scalarInt(u"SELECT position FROM playlists WHERE id = 'pl'"_s, {}, -1), 0);
        EXPECT_EQ(c.scalarInt(u"SELECT is_adult FROM favourites WHERE content_id = 'c1'"_s, {}, -1), 0);
        EXPECT_EQ(c.scalarInt(u"SELECT position_seconds FROM watch_history WHERE content_id = 'm1'"_s), 600);
        // The fixture's settings name a profile 'kid' that has no row in profiles. The upgrade
        // must keep the stored id as it is and not put the seed's 'default' in its place.
        EXPECT_EQ(std::get<QString>(c.scalar(u"SELECT current_profile_id FROM app_settings"_s)), u"kid"_s);
        // The fixture stores 1. Starting from 3, 7 or 10 the file passes the v12 step and ends
        // with 0; starting from 13 or later it does not, and the user's 1 stays.
        const bool resetsSubtitles = tc.from < 12;
        EXPECT_EQ(c.scalarInt(u"SELECT subtitles_enabled FROM app_settings"_s), resetsSubtitles ? 0 : 1);
        EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM profiles"_s), 1);
    }
}

// The lists are exact, order included. There is no v6 step, and version 1 is rebuilt in one go
// instead of passing the numbered steps. The order adoption runs after the last numbered step, for
// files from 3, 7 and 10 but not from 13 on. A new schema version adds its step to every list
// except the first.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpgradePath,
    ::testing::Values(UpgradeCase{1, {u"rebuild-v1"_s, u"before-open"_s}},
                      UpgradeCase{3,
                                  {u"v4"_s, u"v5"_s, u"v7"_s, u"v8"_s, u"v9"_s, u"v10"_s, u"v11"_s, u"v12"_s, u"v13"_s,
                                   u"v14"_s, u"v15"_s, u"v16"_s, u"v17"_s, u"adopt-order"_s, u"before-open"_s}},
                      UpgradeCase{7,
                                  {u"v8"_s, u"v9"_s, u"v10"_s, u"v11"_s, u"v12"_s, u"v13"_s, u"v14"_s, u"v15"_s,
                                   u"v16"_s, u"v17"_s, u"adopt-order"_s, u"before-open"_s}},
                      UpgradeCase{10,
                                  {u"v11"_s, u"v12"_s, u"v13"_s, u"v14"_s, u"v15"_s, u"v16"_s, u"v17"_s,
                                   u"adopt-order"_s, u"before-open"_s}},
                      UpgradeCase{13, {u"v14"_s, u"v15"_s, u"v16"_s, u"v17"_s, u"before-open"_s}},
                      UpgradeCase{14, {u"v15"_s, u"v16"_s, u"v17"_s, u"before-open"_s}},
                      UpgradeCase{15, {u"v16"_s, u"v17"_s, u"before-open"_s}},
                      UpgradeCase{16, {u"v17"_s, u"before-open"_s}}),
    [](const auto& info) { return "from" + std::to_string(info.param.from); });

// What the old steps made, as an upgraded file holds it: written out here so that a change to
// a live table description (which a new file follows) cannot slip into an old step.
struct FrozenCase {
    int from;
    const char* table;
    // The full CREATE text as sqlite_master stores it, compared character by character, so
    // quoting, spacing and column order count too.
    const char* sql;
};

// Lets googletest name the case in its output. Without it the struct would be shown as raw bytes,
// pointers included. It must stay in the namespace of FrozenCase to be found.
void PrintTo(const FrozenCase& c, std::ostream* os) { *os << "from" << c.from << "_" << c.table; }

// Position stands last among the columns, although the fixtures from version 9 place it after
// is_adult: the file gets the table in one step and this column in a later one, and SQLite puts an
// added column behind the existing ones, ahead of the table's key.
const char* const kMembersFromV7AndV9 =
    R"(CREATE TABLE "media_group_members" ("group_id" TEXT NOT NULL, "content_id" TEXT NOT NULL, )"
    R"("playlist_id" TEXT NOT NULL, "added_at" INTEGER NOT NULL, )"
    R"("is_adult" INTEGER NOT NULL DEFAULT 0 CHECK ("is_adult" IN (0, 1)), "title" TEXT, "image_url" TEXT, )"
    R"("year" TEXT, "container_ext" TEXT, "category_id" TEXT, "position" INTEGER NOT NULL DEFAULT 0, )"
    R"(PRIMARY KEY ("group_id", "content_id", "playlist_id")))";
const char* const kGroupsFromV7 =
    R"(CREATE TABLE "media_groups" ("id" TEXT NOT NULL, "profile_id" TEXT NOT NULL, )"
    R"("content_type" TEXT NOT NULL, "name" TEXT NOT NULL, "position" INTEGER NOT NULL DEFAULT 0, )"
    R"("created_at" INTEGER NOT NULL, PRIMARY KEY ("id")))";
const char* const kEpgSourcesFromV10 =
    R"(CREATE TABLE "epg_sources" ("id" TEXT NOT NULL, "playlist_id" TEXT NOT NULL, )"
    R"("url" TEXT NOT NULL, "label" TEXT NOT NULL, "enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("enabled" IN (0, 1)), )"
    R"("last_fetched_at" INTEGER, "last_count" INTEGER, "last_error" TEXT, PRIMARY KEY ("id")))";

class FrozenSteps : public SchemaTest, public ::testing::WithParamInterface<FrozenCase> {};

TEST_P(FrozenSteps, OldStepsMakeTheirTablesAsTheyWereWritten) {
    const FrozenCase& c = GetParam();
    makeFixture(file.path(), c.from);
    auto o = openRecording(file.path());
    tarvo::test::await(o->db->run([](Connection&) {}));
    o->db.reset();
    Connection opened(file.path());
    // Looking up a missing table with [] yields an empty string, so a step that made no table
    // fails the comparison with the expected text shown.
    EXPECT_EQ(schemaObjects(opened)[QString::fromLatin1(c.table)], QString::fromLatin1(c.sql));
}

// Each starting version is below the step that makes the table, so the step really runs. The
// epg_sources text is expected from both 3 and 7, since both pass the v10 step and must end with
// the same table.
INSTANTIATE_TEST_SUITE_P(Steps, FrozenSteps,
                         ::testing::Values(FrozenCase{3, "media_group_members", kMembersFromV7AndV9},
                                           FrozenCase{3, "media_groups", kGroupsFromV7},
                                           FrozenCase{3, "epg_sources", kEpgSourcesFromV10},
                                           FrozenCase{7, "epg_sources", kEpgSourcesFromV10}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.from) + "_" + info.param.table;
                         });

TEST_F(SchemaTest, Version10TouchesOnlyWhatItsStepsName) {
    makeFixture(file.path(), 10);
    std::map<QString, QString> before;
    {
        // The block closes this connection before the app opens the file, so the snapshot is of
        // the old schema and nothing else holds the file during the upgrade.
        Connection c(file.path());
        before = schemaObjects(c);
    }
    auto o = openRecording(file.path());
    tarvo::test::await(o->db->run([](Connection&) {}));
    o->db.reset();
    Connection c(file.path());
    auto after = schemaObjects(c);
    for (const auto& [name, sql] : before) {
        // Coming from 10, watch_history gains episode_label and playlists gains position, so their
        // stored SQL has to differ. All other objects must keep their text unchanged.
        if (name == u"watch_history"_s || name == u"playlists"_s) continue; // the two ALTERed tables
        EXPECT_EQ(after[name], sql) << name.toStdString();
    }
    after.erase(u"channel_order"_s);
    after.erase(u"m3u_category_rekey"_s);
    after.erase(u"pin_lockouts"_s);
    eraseSearchNames(after);
    // After the tables and search objects known to be new are taken out, the counts must agree, so
    // an unexpected additional object fails here even though the loop above looks just at the old
    // names.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(columnNames(c, u"watch_history"_s).count(u"episode_label"_s));
}

TEST_F(SchemaTest, Version13GetsOnlyTheChannelOrderAndCategoryReKeyTables) {
    makeFixture(file.path(), 13);
    std::map<QString, QString> before;
    {
        Connection c(file.path());
        before = schemaObjects(c);
    }
    auto o = openRecording(file.path());
    tarvo::test::await(o->db->run([](Connection&) {}));
    o->db.reset();
    Connection c(file.path());
    auto after = schemaObjects(c);
    ASSERT_TRUE(after.count(u"channel_order"_s));
    ASSERT_TRUE(after.count(u"m3u_category_rekey"_s));
    after.erase(u"channel_order"_s);
    after.erase(u"m3u_category_rekey"_s);
    after.erase(u"pin_lockouts"_s);
    eraseSearchNames(after);
    // Compares names and definitions in full. No table needs an exception as in the test from 10,
    // because a file of 13 already has episode_label and position. The lockout table and the
    // trigram index arrive as well and are taken out beforehand.
    EXPECT_EQ(after, before);
}

TEST_F(SchemaTest, FirstSchemaPlaylistsAreCarriedOver) {
    struct Case {
        const char* what;
        // Run as extra SQL on the empty schema 1 tables, so a case can change the table itself
        // before filling it, as the last one does by dropping a column.
        const char* rows;
        int expected;
    };
    const std::vector<Case> cases{
        {"two rows", "INSERT INTO playlists (title, source_type, url) VALUES ('A', 'url', 'a'), ('B', 'url', 'b');", 2},
        {"a NULL stops the reading",
         "INSERT INTO playlists (title, source_type, url) VALUES ('A', 'url', 'a'), "
         "('B', NULL, 'b'), ('C', 'url', 'c');",
         1},
        {"no source_type column",
         "ALTER TABLE playlists DROP COLUMN source_type; "
         "INSERT INTO playlists (title, url) VALUES ('A', 'a');",
         0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A file for each case; the one in SchemaTest is shared by the whole test, and the second
        // case would find it already upgraded.
        TempFile f;
        makeFixture(f.path(), 1, QString::fromLatin1(tc.rows));
        auto o = openRecording(f.path());
        const auto playlists = tarvo::test::await(o->db->run(
            [](Connection& c) { return c.select<PlaylistsTable>(u"SELECT * FROM playlists ORDER BY id"_s); }));
        const auto profiles = tarvo::test::await(
            o->db->run([](Connection& c) { return c.select<ProfilesTable>(u"SELECT * FROM profiles"_s); }));
        ASSERT_EQ(static_cast<int>(playlists.size()), tc.expected);
        // Holds for all cases, also when no playlist could be read: an unusable old table must not
        // stop the file from opening with its default profile.
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0].id, u"default"_s);
        if (tc.expected >= 1) {
            // The old integer id is dropped for 'm1-' and the row's index from 0, the old url
            // becomes the M3U address, and created_at is the time of the upgrade. The first
            // playlist becomes the active one; the second, 'm1-1', does not.
            EXPECT_EQ(playlists[0], (Playlist{u"m1-0"_s, u"A"_s, u"m3u"_s, std::nullopt, std::nullopt, std::nullopt,
                                              u"a"_s, std::nullopt, true, std::nullopt, kNow, 0}));
        }
        if (tc.expected == 2) {
            EXPECT_EQ(playlists[1], (Playlist{u"m1-1"_s, u"B"_s, u"m3u"_s, std::nullopt, std::nullopt, std::nullopt,
                                              u"b"_s, std::nullopt, false, std::nullopt, kNow, 0}));
        }
    }
}

TEST_F(SchemaTest, AddingAColumnThatExistsChangesNothing) {
    Connection c(u":memory:"_s);
    schema::open(c);
    const auto before = schemaObjects(c);
    // SQLite rejects adding a column whose name is taken, so the call has to look before it
    // alters. This is what lets a step run on a table that already has the column.
    schema::addColumnIfMissing(c, u"favourites"_s, u"position"_s, u"INTEGER NOT NULL DEFAULT 0"_s);
    schema::addColumnIfMissing(c, u"watch_history"_s, u"episode_label"_s, u"TEXT"_s);
    EXPECT_EQ(schemaObjects(c), before);
    // The counterpart to the calls above: a name that is missing must really be added, otherwise a
    // function that does nothing would pass.
    schema::addColumnIfMissing(c, u"favourites"_s, u"extra"_s, u"TEXT"_s);
    EXPECT_TRUE(columnNames(c, u"favourites"_s).count(u"extra"_s));
}

// Favourites and group members before the upgrade: (list, content id, position, added time).
TEST_F(SchemaTest, LegacyOrderIsAdoptedSoAddedTimesAgreeWithPositions) {
    // Version 10 has position columns but has not yet run the adoption. The films have added times
    // 30, 10, 20 against positions 0, 1, 2, so the two orders disagree. The group members are
    // inserted without a position and all sit at 0, with times 100, 200, 300.
    makeFixture(file.path(), 10, uR"(
        DELETE FROM favourites;
        INSERT INTO favourites (profile_id, content_type, content_id, playlist_id, added_at, position) VALUES
          ('default', 'movie', 'x', 'pl', 30, 0), ('default', 'movie', 'y', 'pl', 10, 1),
          ('default', 'movie', 'z', 'pl', 20, 2),
          ('default', 'series', 'only', 'pl', 50, 4),
          ('default', 'channel', 'a', 'pl', 1, 0), ('default', 'channel', 'b', 'pl', 2, 0),
          ('default', 'channel', 'c', 'pl', 3, 0);
        INSERT INTO media_groups (id, profile_id, content_type, name, created_at) VALUES ('g', 'default', 'movie', 'G', 1);
        INSERT INTO media_group_members (group_id, content_id, playlist_id, added_at) VALUES
          ('g', 'old', 'pl', 100), ('g', 'mid', 'pl', 200), ('g', 'new', 'pl', 300);)"_s);
    QStringList logged;
    // The sink refers to the local list, so it is removed as soon as the runs to be observed are
    // done. Checks that can leave the test early come after that removal, not before it.
    tarvo::log::setSink([&](const QString& line) { logged << line; });
    auto o = openRecording(file.path());
    auto favs = [&](const char* type) {
        return tarvo::test::await(o->db->run([t = QString::fromLatin1(type)](Connection& c) {
            return c.select<FavouritesTable>(
                u"SELECT * FROM favourites WHERE content_type = ? ORDER BY position, added_at"_s, {t});
        }));
    };
    const auto movies = favs("movie");
    // Three films, one series and three channels: rewriting the times must neither drop nor double
    // a row.
    EXPECT_EQ(
        tarvo::test::await(o->db->run([](Connection& c) { return c.scalarInt(u"SELECT COUNT(*) FROM favourites"_s); })),
        7);
    const auto members = tarvo::test::await(o->db->run([](Connection& c) {
        return c.select<MediaGroupMembersTable>(
            u"SELECT * FROM media_group_members ORDER BY position ASC, added_at DESC"_s);
    }));
    tarvo::log::setSink(nullptr);

    ASSERT_EQ(movies.size(), 3u);
    std::vector<std::tuple<QString, qint64, qint64>> got;
    for (const auto& f : movies) got.emplace_back(f.contentId, f.position, f.addedAt);
    // The listed order wins and the times are rewritten to fit: they start at the list's smallest
    // time, 10, and rise by one for each position, giving 10, 11, 12 in place of 30, 10, 20.
    EXPECT_EQ(got,
              (std::vector<std::tuple<QString, qint64, qint64>>{{u"x"_s, 0, 10}, {u"y"_s, 1, 11}, {u"z"_s, 2, 12}}));
    // A one-row list and a list already in added-time order are left alone.
    EXPECT_EQ(favs("series").at(0).position, 4);
    EXPECT_EQ(favs("series").at(0).addedAt, 50);
    // These share position 0 with times 1, 2, 3. Sorted by position and then by added time they
    // already agree, so they are not numbered.
    for (const auto& f : favs("channel")) EXPECT_EQ(f.position, 0);
    // Members of position 0 listed newest first keep that order, with rising added times.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].contentId, u"new"_s);
    EXPECT_EQ(members[1].contentId, u"mid"_s);
    EXPECT_EQ(members[2].contentId, u"old"_s);
    // The smallest old time is 100, so 'new', 'mid' and 'old' get positions 0, 1, 2 and times 100,
    // 101, 102. 'new' had 300 before and is now the earliest.
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].position, static_cast<qint64>(i));
        EXPECT_EQ(members[i].addedAt, 100 + static_cast<qint64>(i));
    }
    // The films and the group are the two lists that changed; the single series and the channels
    // must not be counted.
    EXPECT_TRUE(logged.filter(u"order adopted"_s).join(u"\n"_s).contains(u"2 list(s)"_s))
        << logged.join(u"\n"_s).toStdString();
    for (const auto& line : logged) EXPECT_TRUE(line.startsWith(u"DB"_s)) << line.toStdString();
}

// A file of a later schema, in either journal mode, is refused before anything is written: the
// file stays byte for byte what the newer version left, however often it is asked.
TEST_F(SchemaTest, AFileOfANewerVersionIsRefusedAndLeftUntouched) {
    for (const bool wal : {false, true}) {
        TempFile newer;
        // Version 18 is one above the current 17 and gets the same tables as 17 would, so the
        // refusal can rest on nothing but the stored version number.
        makeFixture(newer.path(), 18, wal ? u"PRAGMA journal_mode = WAL;"_s : QString());
        QFile f(newer.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        // Closed before SQLite opens the file: on POSIX systems, closing any descriptor of a file
        // releases the locks the process holds on it, SQLite's included.
        f.close();
        {
            auto o = openRecording(newer.path());
            // The second attempt shows that a refusal is not forgotten, and that a later query
            // does not get through to a database that was never opened properly.
            for (int i = 0; i < 2; ++i) {
                const std::string error = tarvo::test::failureOf(o->db->run([](Connection&) {}));
                EXPECT_NE(error.find("newer version of TarvoTV (data version 18"), std::string::npos) << error;
            }
            // Not even before-open may run, since it could already write to the file.
            EXPECT_TRUE(o->steps.isEmpty()) << o->steps.join(u","_s).toStdString();
        }
        // Read again after the database object is gone, so that anything written while closing,
        // such as a WAL checkpoint, would show up as a difference too.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "wal " << wal;
        f.close();
        Connection c(newer.path());
        EXPECT_EQ(c.userVersion(), 18);
    }
}

TEST_F(SchemaTest, FailedUpgradeLeavesTheOldFileAndTheNextOpeningUpgrades) {
    // The time 42 marks the row so that it can be recognised after the failed and the successful
    // upgrade. As the sole row of its list it is not touched by the order adoption either.
    makeFixture(file.path(), 7, u"UPDATE favourites SET added_at = 42;"_s);
    {
        auto o = openRecording(file.path(), u"v12"_s);
        EXPECT_EQ(tarvo::test::failureOf(o->db->run([](Connection&) {})), "simulated crash in v12");
        // Every later query meets the same failure; the file stays as it was.
        EXPECT_EQ(tarvo::test::failureOf(o->db->run([](Connection&) {})), "simulated crash in v12");
    }
    {
        Connection c(file.path());
        // The steps before v12 had their turn, yet the file is back at 7: the whole upgrade is
        // undone together, not step by step. Hence neither the column of v8 nor the table of v10
        // is found.
        EXPECT_EQ(c.userVersion(), 7);
        EXPECT_FALSE(columnNames(c, u"favourites"_s).count(u"position"_s)); // the v8 step was rolled back
        EXPECT_FALSE(schemaObjects(c).count(u"epg_sources"_s));
    }
    auto o = openRecording(file.path());
    const auto favs = tarvo::test::await(
        o->db->run([](Connection& c) { return c.select<FavouritesTable>(u"SELECT * FROM favourites"_s); }));
    ASSERT_EQ(favs.size(), 1u);
    EXPECT_EQ(favs[0].addedAt, 42);
    // The repeated upgrade starts at the first step after 7 and not at v12 where the other one
    // broke off, which fits a file that kept nothing of the failed attempt.
    EXPECT_EQ(o->steps.first(), u"v8"_s);
    EXPECT_EQ(o->steps.last(), u"before-open"_s);
}

TEST_F(SchemaTest, ProcessKilledMidUpgradeLeavesAFileTheNextOpeningUpgrades) {
    makeFixture(file.path(), 3);
    const std::string path = file.path().toStdString();
    // Forked before this test creates an AppDatabase, so none of its worker threads is lost in the
    // child, where just the calling thread lives on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the file directly (no Qt threads) and dies without unwinding once
        // several upgrade steps have written.
        try {
            Connection c(QString::fromStdString(path));
            schema::open(c, [](const QString& step) {
                // Ends the process at once: no destructor runs, so there is no rollback and no
                // orderly close, and SQLite has to recover from what lies on disk. The 7 is merely
                // a code that the parent can tell from the 0 below.
                if (step == u"v11"_s) _exit(7);
            });
        } catch (...) {
        }
        // Reached if the opening finished or threw. Leaving with _exit keeps the child from
        // returning into googletest and running the remaining tests a second time; the 0 makes the
        // parent's check fail.
        _exit(0);
    }
    int status = 0;
    // Waits for the child to end before the file is opened again, so its locks on the file are
    // gone by then.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7) << "the child did not reach the v11 step";

    auto o = openRecording(file.path());
    tarvo::test::await(o->db->run([](Connection&) {}));
    // Version 3 is still in the file, so the upgrade begins again at its first step even though
    // the child had got as far as v11.
    EXPECT_EQ(o->steps.first(), u"v4"_s);
    o->db.reset();
    Connection c(file.path());
    EXPECT_EQ(c.userVersion(), 17);
    // Looks for damage to the file's structure from the abrupt end; the checks after it cover the
    // column that v11 adds and the favourite written before the upgrade.
    EXPECT_EQ(std::get<QString>(c.scalar(u"PRAGMA integrity_check"_s)), u"ok"_s);
    EXPECT_TRUE(columnNames(c, u"watch_history"_s).count(u"episode_label"_s));
    EXPECT_EQ(c.scalarInt(u"SELECT COUNT(*) FROM favourites"_s), 1);
}
