#include "data/database/Schema.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/ListOrder.h"
#include "data/database/Tables.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <string>

namespace tarvo::db::schema {

namespace {

struct OldPlaylist { // a playlist of the first schema, carried over by the rebuild
    QString title;
    QString url;
};

// The tables the upgrade steps create, frozen as each step wrote them. The live table
// descriptions are the current schema; an old step must keep doing exactly what it did, and
// the later steps change these tables themselves (v9 adds the members' position).
const QString kV7MediaGroupsSql = QStringLiteral(
    R"(CREATE TABLE IF NOT EXISTS "media_groups" ("id" TEXT NOT NULL, "profile_id" TEXT NOT NULL, )"
    R"("content_type" TEXT NOT NULL, "name" TEXT NOT NULL, "position" INTEGER NOT NULL DEFAULT 0, )"
    R"("created_at" INTEGER NOT NULL, PRIMARY KEY ("id")))");
const QString kV7MediaGroupMembersSql = QStringLiteral(
    R"(CREATE TABLE IF NOT EXISTS "media_group_members" ("group_id" TEXT NOT NULL, "content_id" TEXT NOT NULL, )"
    R"("playlist_id" TEXT NOT NULL, "added_at" INTEGER NOT NULL, )"
    R"("is_adult" INTEGER NOT NULL DEFAULT 0 CHECK ("is_adult" IN (0, 1)), "title" TEXT, "image_url" TEXT, )"
    R"("year" TEXT, "container_ext" TEXT, "category_id" TEXT, PRIMARY KEY ("group_id", "content_id", "playlist_id")))");
const QString kV10EpgSourcesSql = QStringLiteral(
    R"(CREATE TABLE IF NOT EXISTS "epg_sources" ("id" TEXT NOT NULL, "playlist_id" TEXT NOT NULL, )"
    R"("url" TEXT NOT NULL, "label" TEXT NOT NULL, "enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("enabled" IN (0, 1)), )"
    R"("last_fetched_at" INTEGER, "last_count" INTEGER, "last_error" TEXT, PRIMARY KEY ("id")))");
// The M3U playlists whose stored category ids still wait for their one-time re-key
// (CategoryRekey.h); every opening makes sure the table is there, so new files have it too.
const QString kV15CategoryRekeySql = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS m3u_category_rekey (playlist_id TEXT NOT NULL PRIMARY KEY)");

// Wrong PINs in a row per profile and the time until which PIN entry stays locked, kept so that a
// restart does not give a fresh set of attempts. Like the re-key table, every opening makes sure
// it is there.
const QString kV17PinLockoutsSql = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS pin_lockouts (profile_id TEXT NOT NULL PRIMARY KEY, "
    "failures INTEGER NOT NULL DEFAULT 0, locked_until INTEGER)");

void step(const StepHook& hook, const QString& name) {
    if (hook) hook(name);
}

std::vector<OldPlaylist> readFirstSchemaPlaylists(Connection& c) {
    std::vector<OldPlaylist> out;
    try {
        c.query(QStringLiteral("SELECT title, source_type, url FROM playlists"), {}, [&](SQLite::Statement& st) {
            const SqlValue title = readColumn(st.getColumn(0));
            const SqlValue sourceType = readColumn(st.getColumn(1));
            const SqlValue url = readColumn(st.getColumn(2));
            if (isNull(title) || isNull(sourceType) || isNull(url))
                throw RowReadError("NULL in a first-schema playlist");
            OldPlaylist p;
            p.title = std::holds_alternative<QString>(title) ? std::get<QString>(title)
                                                             : QString::number(std::get<qint64>(title));
            p.url = std::holds_alternative<QString>(url) ? std::get<QString>(url)
                                                         : QString::number(std::get<qint64>(url));
            out.push_back(std::move(p));
        });
    } catch (const std::exception& e) {
        // Keep whatever was read before the failure; the rebuild goes on.
        log::line(u"DB", {{u"first_schema_read_stopped", QString::fromUtf8(e.what())},
                          {u"kept", QString::number(out.size())}});
    }
    return out;
}

void rebuildFirstSchema(Connection& c) {
    const std::vector<OldPlaylist> old = readFirstSchemaPlaylists(c);
    c.exec(QStringLiteral("DROP TABLE IF EXISTS channels"));
    c.exec(QStringLiteral("DROP TABLE IF EXISTS playlists"));
    createAllTables(c);
    seedDefaults(c);
    const qint64 now = Clock::instance().nowMs();
    for (size_t i = 0; i < old.size(); ++i) {
        auto row = PlaylistsCompanion::insert(QStringLiteral("m1-%1").arg(i), old[i].title, QStringLiteral("m3u"), now);
        row.m3uUrl = old[i].url;
        row.isActive = (i == 0);
        c.insert<PlaylistsTable>(row);
    }
}

void upgrade(Connection& c, int from, const StepHook& hook) {
    const QString text = QStringLiteral("TEXT");
    const QString flag = QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    if (from < 3) {
        step(hook, QStringLiteral("v3"));
        addColumnIfMissing(c, QStringLiteral("watch_history"), QStringLiteral("is_adult"), flag);
        addColumnIfMissing(c, QStringLiteral("favourites"), QStringLiteral("is_adult"), flag);
    }
    if (from < 4) {
        step(hook, QStringLiteral("v4"));
        for (const char* col : {"title", "image_url", "container_ext", "year", "category_id"})
            addColumnIfMissing(c, QStringLiteral("watch_history"), QString::fromLatin1(col), text);
    }
    if (from < 5) {
        step(hook, QStringLiteral("v5"));
        for (const char* col : {"title", "image_url", "year", "container_ext", "category_id"})
            addColumnIfMissing(c, QStringLiteral("favourites"), QString::fromLatin1(col), text);
    }
    if (from < 7) {
        step(hook, QStringLiteral("v7"));
        c.exec(QStringLiteral("DROP TABLE IF EXISTS channel_group_members"));
        c.exec(QStringLiteral("DROP TABLE IF EXISTS channel_groups"));
        c.exec(kV7MediaGroupsSql);
        c.exec(kV7MediaGroupMembersSql);
    }
    if (from < 8) {
        step(hook, QStringLiteral("v8"));
        addColumnIfMissing(c, QStringLiteral("favourites"), QStringLiteral("position"), flag);
    }
    if (from < 9) {
        step(hook, QStringLiteral("v9"));
        addColumnIfMissing(c, QStringLiteral("media_group_members"), QStringLiteral("position"), flag);
    }
    if (from < 10) {
        step(hook, QStringLiteral("v10"));
        c.exec(kV10EpgSourcesSql);
    }
    if (from < 11) {
        step(hook, QStringLiteral("v11"));
        addColumnIfMissing(c, QStringLiteral("watch_history"), QStringLiteral("episode_label"), text);
    }
    if (from < 12) {
        step(hook, QStringLiteral("v12"));
        c.exec(QStringLiteral("UPDATE app_settings SET subtitles_enabled = 0"));
        c.noteWrite(QStringLiteral("app_settings"));
    }
    if (from < 13) {
        step(hook, QStringLiteral("v13"));
        addColumnIfMissing(c, QStringLiteral("playlists"), QStringLiteral("position"), flag);
    }
    if (from < 14) {
        step(hook, QStringLiteral("v14"));
        c.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS channel_order (playlist_id TEXT NOT NULL, kind TEXT NOT NULL, "
                           "category_id TEXT NOT NULL, item_id TEXT NOT NULL, position INTEGER NOT NULL, "
                           "PRIMARY KEY (playlist_id, kind, category_id, item_id))"));
    }
    if (from < 15) {
        // The category ids of M3U group titles changed rule: the playlists already here have rows
        // stored under ids of the old one, re-keyed once when their list is next loaded. Playlists
        // added from now on store the new ids from the start.
        step(hook, QStringLiteral("v15"));
        c.exec(kV15CategoryRekeySql);
        c.exec(QStringLiteral(
            "INSERT OR IGNORE INTO m3u_category_rekey (playlist_id) SELECT id FROM playlists WHERE type = 'm3u'"));
    }
    if (from < 16) {
        // The names' trigram index covered films and series only, kept its own copy of the names
        // and folded every letter's case. It goes, with its triggers; the opening steps build its
        // successor over every kind from the rows of search_index, which stay as they are.
        step(hook, QStringLiteral("v16"));
        for (const char* trigger :
             {"search_names_replace", "search_names_insert", "search_names_delete", "search_names_update"})
            c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QString::fromLatin1(trigger)));
        c.exec(QStringLiteral("DROP TABLE IF EXISTS search_names_terms"));
        c.exec(QStringLiteral("DROP TABLE IF EXISTS search_names"));
    }
    if (from < 17) {
        step(hook, QStringLiteral("v17"));
        c.exec(kV17PinLockoutsSql);
    }
    if (from < 11) {
        step(hook, QStringLiteral("adopt-order"));
        adoptLegacyOrder(c);
    }
}

// Does the list's stored order already agree with its added times?
template <typename Row>
bool agreesWithAddedTimes(const std::vector<Row>& list) {
    using Key = std::pair<qint64, QString>;
    std::vector<Key> keys;
    keys.reserve(list.size());
    for (const Row& r : list) keys.emplace_back(r.addedAt, r.contentId + QLatin1Char('|') + r.playlistId);
    std::vector<Key> sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].second != sorted[i].second) return false;
    return true;
}

} // namespace

void setup(Connection& c) {
    c.exec(QStringLiteral("PRAGMA busy_timeout = 8000;"));
    c.exec(QStringLiteral("PRAGMA journal_mode = WAL;"));
}

void createAllTables(Connection& c) {
    for (const TableInfo* t : allSchemaEntities()) c.exec(t->createSql());
}

void seedDefaults(Connection& c) {
    const qint64 now = Clock::instance().nowMs();
    const bool anyProfile = !c.rows(QStringLiteral("SELECT id FROM profiles LIMIT 1")).empty();
    if (!anyProfile) {
        auto seed = ProfilesCompanion::insert(QStringLiteral("default"), QStringLiteral("Default"),
                                              QStringLiteral("letter:D:0"), now);
        seed.adultContentVisible = true;
        c.insert<ProfilesTable>(seed, OnConflict::Ignore);
    }
    auto settings = AppSettingsCompanion::insert();
    settings.id = qint64{1};
    settings.currentProfileId = QStringLiteral("default");
    c.insert<AppSettingsTable>(settings, OnConflict::Ignore);
}

void beforeOpen(Connection& c) {
    // "PRAGMA foreign_keys" does nothing inside a transaction, so open() runs it before BEGIN.
    seedDefaults(c);
    c.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_history_profile_watched ON watch_history (profile_id, watched_at)"));
    c.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_history_profile_type ON watch_history (profile_id, content_type)"));
    c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_fav_profile_type ON favourites (profile_id, content_type)"));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS search_index (playlist_id TEXT NOT NULL, kind INTEGER NOT NULL, "
                          "item_id TEXT NOT NULL, name_lower TEXT NOT NULL, summary_json TEXT NOT NULL, "
                          "PRIMARY KEY (playlist_id, kind, item_id))"));
    c.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_search_name ON search_index (playlist_id, kind, name_lower)"));
    c.exec(kV15CategoryRekeySql);
    c.exec(kV17PinLockoutsSql);
    ensureSearchNames(c);
}

void ensureSearchNames(Connection& c) {
    // A trigram index of every name of the search index (kinds 0 to 2), so a text anywhere in a
    // name reads only the rows that hold its trigrams instead of every name of the kind. It holds
    // no copy of the names (contentless): what it indexes is the name with its ASCII letters
    // lower-cased, as LIKE compares them, and a closing U+0001 so that the last two letters of a
    // name begin a trigram too (two-letter texts are looked up through the trigrams they begin).
    // Its rowid is the kind times 2^48 plus the rowid of the search_index row, so one kind is one
    // rowid range. Triggers keep it in step with search_index in the same transactions; a
    // replaced row leaves before its successor comes in. Without FTS5 in the SQLite build the
    // look-ups scan.
    const bool existed = c.scalarInt(QStringLiteral("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                                    "AND name = 'search_names')")) != 0;
    if (!existed) {
        try {
            c.exec(QStringLiteral("CREATE VIRTUAL TABLE search_names USING fts5(name, content = '', columnsize = 0, "
                                  "detail = 'none', tokenize = 'trigram case_sensitive 1')"));
        } catch (const std::exception& e) {
            log::line(u"DB", {{u"search_names", QString::fromUtf8(e.what())}});
            return;
        }
        c.exec(QStringLiteral("INSERT INTO search_names (rowid, name) SELECT kind * 281474976710656 + rowid, "
                              "lower(name_lower) || char(1) FROM search_index WHERE kind BETWEEN 0 AND 2"));
    }
    // The trigrams themselves, which the two-letter look-up reads.
    c.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS search_names_terms USING fts5vocab(search_names, row)"));
    c.exec(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS search_names_replace BEFORE INSERT ON search_index BEGIN "
        "INSERT INTO search_names (search_names, rowid, name) SELECT 'delete', kind * 281474976710656 + rowid, "
        "lower(name_lower) || char(1) FROM search_index WHERE playlist_id = NEW.playlist_id AND kind = NEW.kind "
        "AND item_id = NEW.item_id AND kind BETWEEN 0 AND 2; END"));
    c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS search_names_insert AFTER INSERT ON search_index "
                          "WHEN NEW.kind BETWEEN 0 AND 2 BEGIN "
                          "INSERT INTO search_names (rowid, name) VALUES (NEW.kind * 281474976710656 + NEW.rowid, "
                          "lower(NEW.name_lower) || char(1)); END"));
    c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS search_names_delete AFTER DELETE ON search_index "
                          "WHEN OLD.kind BETWEEN 0 AND 2 BEGIN "
                          "INSERT INTO search_names (search_names, rowid, name) VALUES ('delete', "
                          "OLD.kind * 281474976710656 + OLD.rowid, lower(OLD.name_lower) || char(1)); END"));
    c.exec(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS search_names_update AFTER UPDATE OF name_lower, kind ON search_index BEGIN "
        "INSERT INTO search_names (search_names, rowid, name) SELECT 'delete', OLD.kind * 281474976710656 + OLD.rowid, "
        "lower(OLD.name_lower) || char(1) WHERE OLD.kind BETWEEN 0 AND 2; "
        "INSERT INTO search_names (rowid, name) SELECT NEW.kind * 281474976710656 + NEW.rowid, "
        "lower(NEW.name_lower) || char(1) WHERE NEW.kind BETWEEN 0 AND 2; END"));
}

void addColumnIfMissing(Connection& c, const QString& table, const QString& column, const QString& type) {
    // Table, column and type are names written in this file, never outside input.
    try {
        bool found = false;
        c.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), {}, [&](SQLite::Statement& st) {
            if (QString::fromUtf8(st.getColumn("name").getText()) == column) found = true;
        });
        if (found) return;
    } catch (const std::exception&) {
        // Fall through: the ALTER below either works or fails the upgrade.
    }
    c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(table), quoted(column), type));
}

int adoptLegacyOrder(Connection& c) {
    int count = 0;
    try {
        const auto lists = c.rows(QStringLiteral("SELECT DISTINCT profile_id, content_type FROM favourites"));
        for (const RowData& key : lists) {
            const QString profile = std::get<QString>(key.value(QStringLiteral("profile_id")));
            const QString type = std::get<QString>(key.value(QStringLiteral("content_type")));
            const auto list = order::favouritesFor(c, profile, type);
            if (list.size() < 2 || agreesWithAddedTimes(list)) continue;
            order::writeFavouritePositions(c, list, true);
            ++count;
        }
        const auto groups = c.rows(QStringLiteral("SELECT DISTINCT group_id FROM media_group_members"));
        for (const RowData& key : groups) {
            const auto list = order::groupMembersFor(c, std::get<QString>(key.value(QStringLiteral("group_id"))));
            if (list.size() < 2 || agreesWithAddedTimes(list)) continue;
            order::writeGroupMemberPositions(c, list, true);
            ++count;
        }
    } catch (const std::exception& e) {
        log::line(
            u"DB",
            QStringLiteral("order adoption stopped after %1 list(s): %2").arg(count).arg(QString::fromUtf8(e.what())));
        return count;
    }
    if (count > 0) log::line(u"DB", QStringLiteral("order adopted — %1 list(s)").arg(count));
    return count;
}

NewerSchemaError::NewerSchemaError(int storedVersion)
    : std::runtime_error("This data was made by a newer version of TarvoTV (data version " +
                         std::to_string(storedVersion) + "; this version reads up to " +
                         std::to_string(kSchemaVersion) + "). It was left untouched: update TarvoTV to open it."),
      m_stored(storedVersion) {}

void open(Connection& c, const StepHook& hook) {
    // Read before the set-up: switching the journal mode alone would already rewrite the file.
    const int stored = c.userVersion();
    if (stored > kSchemaVersion) throw NewerSchemaError(stored);
    setup(c);
    c.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    c.transaction([&] {
        if (stored == 0) {
            step(hook, QStringLiteral("create"));
            createAllTables(c);
            seedDefaults(c);
        } else if (stored == 1) {
            step(hook, QStringLiteral("rebuild-v1"));
            rebuildFirstSchema(c);
        } else if (stored != kSchemaVersion) {
            upgrade(c, stored, hook);
        }
        step(hook, QStringLiteral("before-open"));
        beforeOpen(c);
        if (stored != kSchemaVersion) c.setUserVersion(kSchemaVersion);
    });
    if (stored != 0 && stored != kSchemaVersion)
        log::line(u"DB", {{u"upgraded_from", QString::number(stored)}, {u"to", QString::number(kSchemaVersion)}});
}

} // namespace tarvo::db::schema
