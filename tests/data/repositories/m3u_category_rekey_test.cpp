// The one-time re-key of an M3U playlist's stored category ids: a file from before the rule
// change, whose playlist stored rows under the ids of the old rule (two groups in other scripts
// that both folded into "_", one ASCII group), is carried over to the new ids the first time the
// list is loaded, once, and a failure changes nothing and is tried again at the next load.
#include "core/Preferences.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/M3uCategoryRekey.h"
#include "data/repositories/M3uContentRepository.h"

#include "../sources/ProviderDriver.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <memory>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kRekeyNow = 1'760'000'000'000;

const QByteArray kRekeyList = QByteArrayLiteral("#EXTM3U\n"
                                                "#EXTINF:-1 group-title=\"日本\",NHK\n"
                                                "http://127.0.0.1/nhk.ts\n"
                                                "#EXTINF:-1 group-title=\"Новости\",Russia 24\n"
                                                "http://127.0.0.1/r24.ts\n"
                                                "#EXTINF:-1 group-title=\"Новости\",Pervyi\n"
                                                "http://127.0.0.1/pervyi.ts\n"
                                                "#EXTINF:-1 group-title=\"Sport HD\",Sport One\n"
                                                "http://127.0.0.1/sport1.ts\n");

QString rekeyChannelId(const char* name) {
    return M3uContentRepository::streamIdFor(u"http://127.0.0.1/"_s + QString::fromLatin1(name) + u".ts"_s);
}

// A channel the list no longer holds.
const QString kRekeyGone = u"m3u:00000000000000ff"_s;
const QString kRekeyHiddenKey = u"hidden_live_categories::p1"_s;

// Everything the re-key may touch, one line per row, for comparing before and after.
QStringList rekeyStoredRows(db::AppDatabase& database) {
    return await(database.run([](db::Connection& c) {
        QStringList out;
        const auto add = [&](const char* table, const char* sql) {
            c.query(QString::fromLatin1(sql), {}, [&](SQLite::Statement& st) {
                QStringList cells{QString::fromLatin1(table)};
                for (int i = 0; i < st.getColumnCount(); ++i) cells << QString::fromUtf8(st.getColumn(i).getText());
                out << cells.join(u'|');
            });
        };
        add("fav", "SELECT playlist_id, content_id, category_id FROM favourites");
        add("history", "SELECT playlist_id, content_id, category_id FROM watch_history");
        add("member", "SELECT playlist_id, content_id, category_id FROM media_group_members");
        add("order", "SELECT playlist_id, kind, category_id, item_id, position FROM channel_order");
        add("search", "SELECT playlist_id, item_id, summary_json FROM search_index");
        out.sort();
        return out;
    }));
}

class M3uCategoryRekeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::setInstance(m_prefs.get());
        m_server.route("/list.m3u", FakeResponse::text(kRekeyList.toStdString()));
        m_url = m_server.url(u"/list.m3u"_s).toString();
        makeOldFile();
    }
    void TearDown() override {
        m_db.reset();
        Preferences::setInstance(nullptr);
        log::setSink(nullptr);
    }

    [[nodiscard]] QString path() const { return m_dir.filePath(u"tarvotv.sqlite"_s); }

    void open() {
        db::AppDatabase::Options o;
        o.path = path();
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
    }

    // A file of schema 14 (before the rule changed) holding a stored M3U playlist with rows under
    // the old ids, an Xtream playlist and the playlist's hidden set.
    void makeOldFile() {
        open();
        const QString url = m_url;
        await(m_db->run([url](db::Connection& c) {
            using namespace tarvo::db;
            c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"p1"_s, u"Home"_s, u"m3u"_s, kRekeyNow, {}, url));
            c.insert<PlaylistsTable>(
                PlaylistsCompanion::insert(u"x1"_s, u"Panel"_s, u"xtream"_s, kRekeyNow, u"http://127.0.0.1:1"_s));
            q::putCacheUtf8(c, u"m3u:p1::v4::"_s + M3uContentRepository::fileKeyFor(url), kRekeyList, kRekeyNow);
            const auto favourite = [&](const QString& playlist, const QString& item, const QString& category) {
                c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"channel"_s, item, playlist,
                                                                      kRekeyNow, {}, u"t"_s, {}, {}, {}, category));
            };
            favourite(u"p1"_s, rekeyChannelId("nhk"), u"_"_s);
            favourite(u"p1"_s, rekeyChannelId("sport1"), u"sport_hd"_s);
            favourite(u"p1"_s, kRekeyGone, u"_"_s);
            favourite(u"x1"_s, u"77"_s, u"_"_s);
            WatchHistoryData seen;
            seen.profileId = u"default"_s;
            seen.contentType = u"channel"_s;
            seen.contentId = rekeyChannelId("r24");
            seen.playlistId = u"p1"_s;
            seen.watchedAt = kRekeyNow;
            seen.categoryId = u"_"_s;
            c.insertRow<WatchHistoryTable>(seen);
            seen.contentId = rekeyChannelId("sport1");
            seen.categoryId = u"sport_hd"_s;
            c.insertRow<WatchHistoryTable>(seen);
            c.insert<MediaGroupsTable>(
                MediaGroupsCompanion::insert(u"g1"_s, u"default"_s, u"channel"_s, u"Mine"_s, kRekeyNow));
            c.insert<MediaGroupMembersTable>(MediaGroupMembersCompanion::insert(
                u"g1"_s, rekeyChannelId("pervyi"), u"p1"_s, kRekeyNow, {}, {}, u"t"_s, {}, {}, {}, u"_"_s));
            // One order for what was one group: Russia 24, NHK, Pervyi, and a channel since gone.
            q::writeChannelOrder(c, u"p1"_s, u"live"_s, u"_"_s,
                                 {rekeyChannelId("r24"), rekeyChannelId("nhk"), rekeyChannelId("pervyi"), kRekeyGone});
            q::writeChannelOrder(c, u"p1"_s, u"live"_s, u"sport_hd"_s, {rekeyChannelId("sport1")});
            q::writeChannelOrder(c, u"x1"_s, u"live"_s, u"_"_s, {u"77"_s});
            const QJsonObject summary{
                {u"stream_id"_s, rekeyChannelId("nhk")}, {u"name"_s, u"NHK"_s}, {u"category_id"_s, u"_"_s}};
            q::searchIndexInsert(c, {{u"p1"_s, 0, rekeyChannelId("nhk"), u"nhk"_s,
                                      QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))}});
        }));
        m_db.reset();
        // The same file as schema 14 had it: nothing of the later step.
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE IF EXISTS m3u_category_rekey; PRAGMA user_version = 14;");
        m_prefs->setValue(kRekeyHiddenKey, QJsonArray{u"_"_s, u"sport_hd"_s});
    }

    // A repository of the playlist, its categories read (the first load of its list).
    QStringList loadCategories() {
        M3uContentRepository repository(m_db.get(), m_url, u"m3u:p1"_s);
        const QList<Category> categories = await(repository.liveCategories());
        QStringList ids;
        for (const Category& c : categories) ids << c.categoryId();
        return ids;
    }

    [[nodiscard]] QHash<QString, qint64> order(const QString& playlist, const QString& category) {
        return await(m_db->channelOrderFor(playlist, category));
    }
    [[nodiscard]] std::optional<QString> favouriteCategory(const QString& playlist, const QString& item) {
        for (const auto& f : await(m_db->favouritesFor(u"default"_s, u"channel"_s)))
            if (f.playlistId == playlist && f.contentId == item) return f.categoryId;
        return std::nullopt;
    }
    [[nodiscard]] std::optional<QString> historyCategory(const QString& item) {
        const auto row = await(m_db->historyFor(u"default"_s, u"channel"_s, item, u"p1"_s));
        return row ? row->categoryId : std::nullopt;
    }
    [[nodiscard]] std::optional<QString> memberCategory(const QString& item) {
        for (const auto& m : await(m_db->groupMembersFor(u"g1"_s)))
            if (m.contentId == item) return m.categoryId;
        return std::nullopt;
    }
    [[nodiscard]] QString searchCategory(const QString& item) {
        const auto summary = await(m_db->searchIndexSummary(u"p1"_s, 0, item));
        return summary ? QJsonDocument::fromJson(summary->toUtf8()).object().value(u"category_id"_s).toString()
                       : QString();
    }
    [[nodiscard]] QStringList hidden() const {
        return m_prefs->value(kRekeyHiddenKey).value_or(QJsonValue()).toVariant().toStringList();
    }

    ScopedFakeClock m_clock{kRekeyNow};
    FakeHttpServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs = Preferences::inMemory();
    std::unique_ptr<db::AppDatabase> m_db;
    QString m_url;
};

} // namespace

TEST_F(M3uCategoryRekeyTest, TheFirstLoadCarriesEverythingOverToTheNewIdsOnce) {
    open();
    EXPECT_EQ(loadCategories(), (QStringList{u"日本"_s, u"новости"_s, u"sport_hd"_s}));
    EXPECT_EQ(m_server.hits("/list.m3u"), 0) << "the stored list is the one loaded";

    // A row of a channel the list holds takes that channel's group.
    EXPECT_EQ(favouriteCategory(u"p1"_s, rekeyChannelId("nhk")), u"日本"_s);
    EXPECT_EQ(historyCategory(rekeyChannelId("r24")), u"новости"_s);
    EXPECT_EQ(memberCategory(rekeyChannelId("pervyi")), u"новости"_s);
    EXPECT_EQ(searchCategory(rekeyChannelId("nhk")), u"日本"_s);
    // What the list no longer says (a channel gone from a group that was several) stays.
    EXPECT_EQ(favouriteCategory(u"p1"_s, kRekeyGone), u"_"_s);
    // ASCII ids were never different; an Xtream playlist's ids are the panel's.
    EXPECT_EQ(favouriteCategory(u"p1"_s, rekeyChannelId("sport1")), u"sport_hd"_s);
    EXPECT_EQ(historyCategory(rekeyChannelId("sport1")), u"sport_hd"_s);
    EXPECT_EQ(favouriteCategory(u"x1"_s, u"77"_s), u"_"_s);
    EXPECT_EQ(order(u"x1"_s, u"_"_s), (QHash<QString, qint64>{{u"77"_s, 0}}));

    // The order of what was one group is each group's order, with its positions.
    EXPECT_TRUE(order(u"p1"_s, u"_"_s).isEmpty());
    EXPECT_EQ(order(u"p1"_s, u"日本"_s), (QHash<QString, qint64>{{rekeyChannelId("nhk"), 1}, {kRekeyGone, 3}}));
    EXPECT_EQ(order(u"p1"_s, u"новости"_s),
              (QHash<QString, qint64>{{rekeyChannelId("r24"), 0}, {rekeyChannelId("pervyi"), 2}, {kRekeyGone, 3}}));
    EXPECT_EQ(order(u"p1"_s, u"sport_hd"_s), (QHash<QString, qint64>{{rekeyChannelId("sport1"), 0}}));
    // What was hidden as one group is hidden as each of them.
    EXPECT_EQ(hidden(), (QStringList{u"日本"_s, u"новости"_s, u"sport_hd"_s}));

    // Never again: not by another repository, not after the next start, even with rows that a
    // second run would take for old ones.
    await(m_db->addFavourite(db::FavouritesCompanion::insert(u"default"_s, u"channel"_s, rekeyChannelId("r24"), u"p1"_s,
                                                             kRekeyNow, {}, u"t"_s, {}, {}, {}, u"_"_s)));
    m_prefs->setValue(kRekeyHiddenKey, QJsonArray{u"_"_s});
    EXPECT_EQ(loadCategories().size(), 3);
    m_db.reset();
    open();
    const QStringList before = rekeyStoredRows(*m_db);
    const int prefsWrites = m_prefs->writeRequests();
    EXPECT_EQ(loadCategories().size(), 3);
    EXPECT_EQ(rekeyStoredRows(*m_db), before);
    EXPECT_EQ(m_prefs->writeRequests(), prefsWrites);
    EXPECT_EQ(hidden(), (QStringList{u"_"_s}));
    EXPECT_EQ(favouriteCategory(u"p1"_s, rekeyChannelId("r24")), u"_"_s);
}

TEST_F(M3uCategoryRekeyTest, AFailureChangesNothingAndTheNextLoadTriesAgain) {
    {
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("CREATE TRIGGER rekey_fails BEFORE UPDATE OF category_id ON watch_history "
                 "BEGIN SELECT RAISE(ABORT, 'simulated failure'); END;");
    }
    QStringList logged;
    log::setSink([&](const QString& line) { logged << line; });
    open();
    const QStringList before = rekeyStoredRows(*m_db);
    EXPECT_EQ(loadCategories().size(), 3) << "the list is shown all the same";
    EXPECT_EQ(rekeyStoredRows(*m_db), before);
    EXPECT_EQ(hidden(), (QStringList{u"_"_s, u"sport_hd"_s}));
    EXPECT_TRUE(logged.filter(u"M3uCategoryRekey"_s).size() == 1) << logged.join(u'\n').toStdString();

    await(m_db->run([](db::Connection& c) { c.exec(u"DROP TRIGGER rekey_fails"_s); }));
    EXPECT_EQ(loadCategories().size(), 3);
    EXPECT_EQ(historyCategory(rekeyChannelId("r24")), u"новости"_s);
    EXPECT_EQ(favouriteCategory(u"p1"_s, rekeyChannelId("nhk")), u"日本"_s);
    EXPECT_EQ(hidden(), (QStringList{u"日本"_s, u"новости"_s, u"sport_hd"_s}));
}

TEST_F(M3uCategoryRekeyTest, AnEmptyListReKeysNothingAndTheNextListDoes) {
    open();
    const QString key = u"m3u:p1::v4::"_s + M3uContentRepository::fileKeyFor(m_url);
    await(m_db->putCacheUtf8(key, QByteArrayLiteral("#EXTM3U\n")));
    const QStringList before = rekeyStoredRows(*m_db);
    EXPECT_TRUE(loadCategories().isEmpty());
    EXPECT_EQ(rekeyStoredRows(*m_db), before);
    EXPECT_EQ(hidden(), (QStringList{u"_"_s, u"sport_hd"_s}));

    await(m_db->putCacheUtf8(key, kRekeyList));
    EXPECT_EQ(loadCategories().size(), 3);
    EXPECT_EQ(favouriteCategory(u"p1"_s, rekeyChannelId("nhk")), u"日本"_s);
    EXPECT_EQ(hidden(), (QStringList{u"日本"_s, u"новости"_s, u"sport_hd"_s}));
}

TEST_F(M3uCategoryRekeyTest, RepositoriesLoadingTogetherReKeyOnce) {
    open();
    auto first = std::make_unique<M3uContentRepository>(m_db.get(), m_url, u"m3u:p1"_s);
    auto second = std::make_unique<M3uContentRepository>(m_db.get(), m_url, u"m3u:p1"_s);
    auto a = start(first->liveCategories());
    auto b = start(second->liveStreams());
    auto c = start(first->liveStreams());
    ASSERT_TRUE(waitUntil([&] { return a->done && b->done && c->done; }));
    EXPECT_EQ(hidden(), (QStringList{u"日本"_s, u"новости"_s, u"sport_hd"_s}));
    EXPECT_EQ(order(u"p1"_s, u"日本"_s), (QHash<QString, qint64>{{rekeyChannelId("nhk"), 1}, {kRekeyGone, 3}}));
    EXPECT_EQ(favouriteCategory(u"p1"_s, rekeyChannelId("nhk")), u"日本"_s);
}

TEST(M3uCategoryRekeyMap, OldIdsOfTheTitlesAndTheIdsTheyStandForNow) {
    struct Case {
        QStringList titles;
        QHash<QString, QStringList> map;
    };
    const Case cases[] = {
        // Groups in other scripts folded into one id.
        {{u"日本"_s, u"Новости"_s, u"Sport HD"_s, u"日本"_s}, {{u"_"_s, {u"日本"_s, u"новости"_s}}}},
        {{u"Первый канал"_s, u"قنوات عربية"_s, u"ΕΛΛΗΝΙΚΑ"_s},
         {{u"_"_s, {u"первый_канал"_s, u"قنوات_عربية"_s, u"ελληνικα"_s}}}},
        // An old id some titles still make unchanged, and another title now apart from them.
        {{u"Sport!"_s, u"Sport ТВ"_s}, {{u"sport_"_s, {u"sport_"_s, u"sport_тв"_s}}}},
        {{u"Ça va"_s, u"UK | Русский"_s}, {{u"_a_va"_s, {u"ça_va"_s}}, {u"uk_"_s, {u"uk_русский"_s}}}},
        // Two spellings of one title: two old ids, one new.
        {{u"Caf\u00e9"_s, u"Cafe\u0301"_s}, {{u"caf_"_s, {u"café"_s}}, {u"cafe_"_s, {u"café"_s}}}},
        // ASCII titles (and none) keep their ids: nothing to re-key.
        {{u"News"_s, u" NEWS "_s, u"UK | Sports"_s, u"   "_s, u"Sport & Live!"_s}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(m3uCategoryRekeyMap(c.titles), c.map) << c.titles.join(u',').toStdString();
}

TEST(M3uCategoryRekeyMap, StoredIdListsTakeTheNewIdsWhereTheOldOneStood) {
    const QHash<QString, QStringList> map{{u"_"_s, {u"日本"_s, u"новости"_s}},
                                          {u"sport_"_s, {u"sport_"_s, u"sport_тв"_s}}};
    struct Case {
        QStringList ids;
        QStringList after;
    };
    const Case cases[] = {
        {{u"kids"_s, u"_"_s, u"sport_hd"_s}, {u"kids"_s, u"日本"_s, u"новости"_s, u"sport_hd"_s}},
        {{u"новости"_s, u"_"_s}, {u"новости"_s, u"日本"_s}},
        {{u"sport_"_s}, {u"sport_"_s, u"sport_тв"_s}},
        {{u"日本"_s, u"kids"_s}, {u"日本"_s, u"kids"_s}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rekeyedCategoryIds(c.ids, map), c.after) << c.ids.join(u',').toStdString();
}

TEST(M3uCategoryRekeyMap, TheHiddenSetOfThePlaylistOrTheLegacyOneItShows) {
    const QHash<QString, QStringList> map{{u"_"_s, {u"日本"_s, u"новости"_s}}};
    auto prefs = Preferences::inMemory();
    // Nothing stored, or nothing old in it: nothing to write.
    EXPECT_TRUE(hiddenCategoryRekeys(*prefs, u"p1"_s, map).empty());
    prefs->setValue(u"hidden_live_categories::p1"_s, QJsonArray{u"sport_hd"_s});
    EXPECT_TRUE(hiddenCategoryRekeys(*prefs, u"p1"_s, map).empty());

    prefs->setValue(u"hidden_live_categories::p1"_s, QJsonArray{u"_"_s});
    auto own = hiddenCategoryRekeys(*prefs, u"p1"_s, map);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].key, u"hidden_live_categories::p1"_s);
    EXPECT_EQ(own[0].before, std::optional<QJsonValue>(QJsonArray{u"_"_s}));
    EXPECT_EQ(own[0].after, QJsonValue(QJsonArray{u"日本"_s, u"новости"_s}));

    // Without a set of its own the playlist shows the legacy set: it gets its own, re-keyed; the
    // legacy set stays for the other playlists.
    prefs->setValue(u"hidden_live_categories"_s, QJsonArray{u"_"_s, u"kids"_s});
    auto legacy = hiddenCategoryRekeys(*prefs, u"p2"_s, map);
    ASSERT_EQ(legacy.size(), 1u);
    EXPECT_EQ(legacy[0].key, u"hidden_live_categories::p2"_s);
    EXPECT_EQ(legacy[0].before, std::nullopt);
    EXPECT_EQ(legacy[0].after, QJsonValue(QJsonArray{u"日本"_s, u"новости"_s, u"kids"_s}));
    EXPECT_TRUE(hiddenCategoryRekeys(*prefs, u"p2"_s, {}).empty());
}
