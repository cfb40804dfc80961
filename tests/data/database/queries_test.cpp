// The query rules at connection level: freshness, key clearing, search pages and patterns,
// transactional list writes, history slices and limits, guide and reminder bounds, reseeding,
// orphan pruning, compaction and the per-playlist counts.
#include "data/database/Queries.h"

#include "data/database/ListOrder.h"
#include "data/database/Schema.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// Googletest builds a new fixture for each test, so each one starts from its own empty in-memory
// database with the schema opened, and no rows pass from one test to the next.
class QueriesTest : public ::testing::Test {
protected:
    void SetUp() override { schema::open(c); }

    // The position is set on the companion after insert() has filled in the required columns. The
    // defaults suit tests that need the playlist to exist but do not look at its order.
    void addPlaylist(const QString& id, qint64 position = 0, qint64 created = 1) {
        auto p = PlaylistsCompanion::insert(id, u"P "_s + id, u"xtream"_s, created);
        p.position = position;
        c.insert<PlaylistsTable>(p);
    }
    // Rows go in through q::upsertHistory rather than a plain insert, so tests fill the table the
    // way the query layer does. A series id is given only where episodes have to be grouped.
    void addHistory(const QString& profile, const QString& type, const QString& id, const QString& playlist,
                    qint64 watchedAt, std::optional<QString> series = std::nullopt) {
        WatchHistoryData row;
        row.profileId = profile;
        row.contentType = type;
        row.contentId = id;
        row.playlistId = playlist;
        row.watchedAt = watchedAt;
        row.seriesId = std::move(series);
        q::upsertHistory(c, row);
    }
    qint64 count(const QString& sql, const std::vector<SqlValue>& binds = {}) { return c.scalarInt(sql, binds); }

    Connection c{u":memory:"_s};
};

// An hour in milliseconds, 3,600,000. The LL suffix keeps the product in 64 bits.
constexpr qint64 kHour = 3600LL * 1000;

} // namespace

TEST_F(QueriesTest, CacheFreshnessIncludesTheExactMaximumAge) {
    const qint64 written = 1'000'000'000;
    q::putCache(c, u"k"_s, u"[1]"_s, written);
    struct Case {
        qint64 now;
        bool fresh;
        qint64 age;
    };
    // The age is now minus the time of writing, and the limit is six hours, 21,600,000 ms. Exactly
    // that age is still a hit; one millisecond more is a miss, and the age of 0 in that row is
    // never compared.
    const Case cases[] = {
        {written + 6 * kHour, true, 6 * kHour},
        {written + 6 * kHour + 1, false, 0},
        {written + 90'000, true, 90'000},
        {written - 5, true, -5}, // written "in the future": negative age, fresh
    };
    for (const auto& tc : cases) {
        const auto hit = q::getCacheWithAge(c, u"k"_s, 6 * kHour, tc.now);
        // An ASSERT, since the checks after it rely on hit and expectation agreeing. The printed
        // number is the age that was tried.
        ASSERT_EQ(hit.has_value(), tc.fresh) << tc.now - written;
        if (hit) {
            EXPECT_EQ(hit->ageMs, tc.age);
            EXPECT_EQ(hit->payload, u"[1]"_s);
        }
    }
    EXPECT_FALSE(q::getCacheWithAge(c, u"missing"_s, 6 * kHour, written).has_value());
    // A stale row stays until the next write replaces it.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM content_cache"_s), 1);
    // Writing the same key again replaces payload and time together, so a read at seven hours sees
    // an age of 0 and the new payload.
    q::putCache(c, u"k"_s, u"[2]"_s, written + 7 * kHour);
    EXPECT_EQ(q::getCacheWithAge(c, u"k"_s, 6 * kHour, written + 7 * kHour)->payload, u"[2]"_s);
}

TEST_F(QueriesTest, ClearingAPlaylistsCacheKeepsKeysOfLookalikeIds) {
    struct Key {
        const char* key;
        bool removed;
    };
    // A key belongs to "p1" here when it starts with "p1::" or is the statistics key ending in
    // ":p1". "p10" and "xp1" check both sides of the id. The "search_index_done" and "m3u:" keys
    // do name p1, but this call leaves them; deletePlaylist removes such keys as well.
    const Key keys[] = {
        {"p1::v4::live_streams", true},   {"catalogue_stats:live:p1", true},
        {"p10::v4::live_streams", false}, {"catalogue_stats:live:p10", false},
        {"xp1::v4::live_streams", false}, {"search_index_done::p1::0", false},
        {"m3u:p1::v4::x", false},
    };
    for (const auto& k : keys) q::putCache(c, QString::fromLatin1(k.key), u"{}"_s, 1);
    q::clearCacheForPlaylist(c, u""_s); // an empty id clears nothing
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM content_cache"_s), std::size(keys));
    q::clearCacheForPlaylist(c, u"p1"_s);
    for (const auto& k : keys) {
        // Asking key by key shows which one was wrongly kept or removed, which a total would hide.
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM content_cache WHERE cache_key = ?"_s, {QString::fromLatin1(k.key)}),
                  k.removed ? 0 : 1)
            << k.key;
    }
}

TEST_F(QueriesTest, DeletingAPlaylistLeavesNoRowOrKeyOfItBehind) {
    addPlaylist(u"p1"_s);
    addPlaylist(u"p10"_s);
    // Both playlists get the same set of rows. "p10" starts with "p1", so a delete that matched
    // ids by a bare prefix would also take the rows of the second playlist and fail the checks
    // below.
    for (const QString& id : {u"p1"_s, u"p10"_s}) {
        q::putCache(c, id + u"::v4::live"_s, u"{}"_s, 1);
        q::putCache(c, u"m3u:"_s + id + u"::v4::live"_s, u"{}"_s, 1);
        q::putCache(c, u"catalogue_stats:live:"_s + id, u"{}"_s, 1);
        // The fourth cache key for this id. Together the four cover the id at the start, in the
        // middle and at the end of a key.
        q::putCache(c, u"search_index_done::"_s + id + u"::1"_s, u"[]"_s, 1);
        q::searchIndexInsert(c, {{id, 1, u"9"_s, u"film"_s, u"{}"_s}});
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"9"_s, id, 1));
        addHistory(u"default"_s, u"movie"_s, u"9"_s, id, 1);
        c.insert<MediaGroupsTable>(MediaGroupsCompanion::insert(u"g-"_s + id, u"default"_s, u"movie"_s, u"G"_s, 1));
        c.insert<MediaGroupMembersTable>(MediaGroupMembersCompanion::insert(u"g-"_s + id, u"9"_s, id, 1));
        // The playlist of this reminder is written in its id, between "remp:" and the next colon,
        // and that is where the check below looks for it.
        c.insert<RemindersTable>(
            RemindersCompanion::insert(u"remp:"_s + id + u":ch:1000"_s, u"default"_s, u"ch"_s, 1, u"T"_s));
        q::writeChannelOrder(c, id, u"live"_s, u"cat"_s, {u"a"_s, u"b"_s});
        q::upsertEpgSource(c, EpgSourcesCompanion::insert(u"src-"_s + id, id, u"http://127.0.0.1/x.xml"_s, u"L"_s));
    }

    q::deletePlaylist(c, u"p1"_s);

    // Each query takes one bound id. In the last one "?" is parameter 1 and "?1" names it again,
    // so a single value fills both places. The separators keep the ids apart: "p1::" does not
    // occur in "p10::v4::live", and a key ending in ":p10" does not end in ":p1".
    const QString perPlaylist[] = {
        u"SELECT COUNT(*) FROM playlists WHERE id = ?"_s,
        u"SELECT COUNT(*) FROM search_index WHERE playlist_id = ?"_s,
        u"SELECT COUNT(*) FROM favourites WHERE playlist_id = ?"_s,
        u"SELECT COUNT(*) FROM watch_history WHERE playlist_id = ?"_s,
        u"SELECT COUNT(*) FROM media_group_members WHERE playlist_id = ?"_s,
        u"SELECT COUNT(*) FROM channel_order WHERE playlist_id = ?"_s,
        u"SELECT COUNT(*) FROM epg_sources WHERE playlist_id = ?"_s,
        u"SELECT COUNT(*) FROM reminders WHERE id LIKE 'remp:' || ? || ':%'"_s,
        u"SELECT COUNT(*) FROM content_cache WHERE instr(cache_key, ? || '::') > 0 OR cache_key LIKE '%:' || ?1"_s,
    };
    for (const QString& sql : perPlaylist) {
        EXPECT_EQ(count(sql, {u"p1"_s}), 0) << sql.toStdString();
        // At least one, not exactly one: the surviving playlist has two channel order rows and
        // four cache keys.
        EXPECT_GE(count(sql, {u"p10"_s}), 1) << sql.toStdString();
    }
    // The groups stay, the emptied one included.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM media_groups"_s), 2);
    // The four keys left are those written for "p10".
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM content_cache"_s), 4);
}

TEST_F(QueriesTest, PlaylistsListByPositionThenCreationAndOneIsActive) {
    addPlaylist(u"b"_s, 1, 10);
    addPlaylist(u"c"_s, 0, 30);
    addPlaylist(u"a"_s, 0, 20);
    QStringList order;
    for (const auto& p : q::allPlaylists(c)) order << p.id;
    // "a" and "c" share position 0, so creation time decides between them, 20 before 30. "b" was
    // created first of all, at 10, but position 1 puts it last.
    EXPECT_EQ(order, (QStringList{u"a"_s, u"c"_s, u"b"_s}));

    q::setActivePlaylist(c, u"c"_s);
    q::setActivePlaylist(c, u"b"_s);
    // Making "b" active has to take the mark off "c" in the same call.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM playlists WHERE is_active = 1"_s), 1);
    EXPECT_TRUE(q::playlistById(c, u"b"_s)->isActive);
    // An unknown id still takes the mark off the old playlist and gives it to none, so zero active
    // playlists is a state that callers can meet.
    q::setActivePlaylist(c, u"nope"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM playlists WHERE is_active = 1"_s), 0);

    // The patch carries a name and nothing else. The return value is the number of rows changed,
    // which is how a caller learns that the id does not exist.
    PlaylistsCompanion rename;
    rename.name = u"Renamed"_s;
    EXPECT_EQ(q::patchPlaylist(c, u"nope"_s, rename), 0);
    EXPECT_EQ(q::patchPlaylist(c, u"a"_s, rename), 1);
    EXPECT_EQ(q::playlistById(c, u"a"_s)->name, u"Renamed"_s);
}

TEST_F(QueriesTest, SearchMatchesTextLiterallyAndExtraPatternsAsGiven) {
    const std::pair<const char*, const char*> rows[] = {
        {"1", "100% pure"}, {"2", "1000 pure"}, {"3", "a_b"}, {"4", "axb"},
        {"5", "xxabyy"},    {"6", "cdrom"},     {"7", "zcd"},
    };
    std::vector<SearchIndexRow> batch;
    // The last field is the summary, and searches return summaries. Setting it to the item id
    // makes each result below readable as a list of ids.
    for (const auto& [id, name] : rows)
        batch.push_back({u"p"_s, 1, QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(id)});
    q::searchIndexInsert(c, batch);

    // Sorting takes the order out of these comparisons; this test is about which rows match.
    const auto ids = [](QStringList l) {
        l.sort();
        return l;
    };
    // As a wildcard "%" would return all seven rows. Taken literally it is found in "100% pure"
    // alone.
    EXPECT_EQ(ids(q::searchIndexQuery(c, u"p"_s, 1, u"%"_s)), QStringList{u"1"_s});
    // An unescaped "_" would match any one character and bring in "axb" too.
    EXPECT_EQ(ids(q::searchIndexQuery(c, u"p"_s, 1, u"a_b"_s)), QStringList{u"3"_s});
    EXPECT_EQ(ids(q::searchIndexQuery(c, u"p"_s, 1, u"\\"_s)), QStringList{});
    // The extra patterns are joined to the text with "or" and keep their wildcards. "pure" gives 1
    // and 2, "%ab%" gives 5, and "cd%" gives 6 but not "zcd", where the letters are not at the
    // beginning.
    EXPECT_EQ(ids(q::searchIndexQuery(c, u"p"_s, 1, u"pure"_s, {u"%ab%"_s, u"cd%"_s})),
              (QStringList{u"1"_s, u"2"_s, u"5"_s, u"6"_s}));
    EXPECT_TRUE(q::searchIndexQuery(c, u"p"_s, 2, u"pure"_s).isEmpty()); // other kind
    EXPECT_TRUE(q::searchIndexQuery(c, u"other"_s, 1, u"pure"_s).isEmpty());
    // Parts in order, each literal, anything between them.
    const auto inOrder = [&](const QStringList& parts, int limit = 10) {
        return ids(q::searchIndexQueryInOrder(c, u"p"_s, 1, parts, limit));
    };
    EXPECT_EQ(inOrder({u"1"_s, u"pure"_s}), (QStringList{u"1"_s, u"2"_s}));
    // Both parts occur in rows 1 and 2, but no "1" follows "pure", so reversing the parts finds
    // nothing.
    EXPECT_EQ(inOrder({u"pure"_s, u"1"_s}), QStringList{});
    // "1000 pure" would match if the percent sign inside a part were left as a wildcard.
    EXPECT_EQ(inOrder({u"0%"_s, u"e"_s}), QStringList{u"1"_s});
    EXPECT_EQ(inOrder({u"a_"_s, u"b"_s}), QStringList{u"3"_s});
    EXPECT_EQ(inOrder({u"pure"_s}, 1).size(), 1);

    // Typed text is cleaned before it reaches LIKE: a NUL ended the pattern there (so "pu\0re"
    // matched every "pu…"), and a pattern of 50,000 bytes made SQLite throw instead of answering.
    const QString nul(QChar(u'\0'));
    EXPECT_EQ(ids(q::searchIndexQuery(c, u"p"_s, 1, u"pu"_s + nul + u"re"_s)), (QStringList{u"1"_s, u"2"_s}));
    // The bell and escape characters are dropped, which leaves "cdr" to find "cdrom".
    EXPECT_EQ(ids(q::searchIndexQuery(c, u"p"_s, 1, u"\u0007cdr\u001b"_s)), QStringList{u"6"_s});
    EXPECT_EQ(ids(q::searchIndexProbe(c, u"p"_s, 1, nul + u"cdrom"_s, 10)), QStringList{u"6"_s});
    // No name holds such a text, so the answer has to be an empty list and not an exception. The
    // next check does the same with the long text as one part of an ordered search.
    EXPECT_NO_THROW(EXPECT_TRUE(q::searchIndexQuery(c, u"p"_s, 1, QString(60'000, u'x')).isEmpty()));
    EXPECT_NO_THROW(EXPECT_TRUE(inOrder({QString(60'000, u'x'), u"pure"_s}).isEmpty()));

    // A repeated key replaces the row.
    q::searchIndexInsert(c, {{u"p"_s, 1, u"6"_s, u"cdrom"_s, u"new"_s}});
    // Playlist, kind and item id together identify a row, so the second insert changes the summary
    // of item 6 and the count below stays at seven.
    EXPECT_EQ(q::searchIndexSummary(c, u"p"_s, 1, u"6"_s), std::optional<QString>(u"new"_s));
    EXPECT_EQ(q::searchIndexCount(c, u"p"_s), 7);
    EXPECT_TRUE(q::searchIndexHasRows(c, u"p"_s));
    q::searchIndexClear(c, u"p"_s);
    EXPECT_FALSE(q::searchIndexHasRows(c, u"p"_s));
}

TEST_F(QueriesTest, TheWordProbeFindsWhatTheScanFindsAndFollowsEveryWrite) {
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    const auto probe = [&](const QString& word, int limit = 300) {
        return sorted(q::searchIndexProbe(c, u"p"_s, 1, word, limit));
    };
    // The scan is the yardstick for the probe: same playlist and kind, no extra patterns, and a
    // limit far above the number of rows.
    const auto scan = [&](const QString& word) { return sorted(q::searchIndexScan(c, u"p"_s, 1, word, {}, 300)); };
    // Items 1 to 3 hold "dune" at different places in the name. Items 4, 5 and 7 hold it too but
    // differ in kind or playlist, so they must stay out of the answers for "p" and kind 1.
    q::searchIndexInsert(c, {{u"p"_s, 1, u"1"_s, u"en - dune (2021)"_s, u"1"_s},
                             {u"p"_s, 1, u"2"_s, u"dunes of arrakis"_s, u"2"_s},
                             {u"p"_s, 1, u"3"_s, u"sandune"_s, u"3"_s},
                             {u"p"_s, 2, u"4"_s, u"dune"_s, u"4"_s},
                             {u"q"_s, 1, u"5"_s, u"dune"_s, u"5"_s},
                             {u"p"_s, 1, u"6"_s, u"heat"_s, u"6"_s},
                             {u"p"_s, 0, u"7"_s, u"dune tv"_s, u"7"_s}});
    // The words cover a whole word, the inside of one, a text found nowhere, one shorter than
    // three letters, and one with a LIKE wildcard.
    for (const QString& word : {u"dune"_s, u"une"_s, u"heat"_s, u"zzz"_s, u"du"_s, u"a_b"_s})
        EXPECT_EQ(probe(word), scan(word)) << word.toStdString();
    EXPECT_EQ(probe(u"dune"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(probe(u"dune"_s, 2).size(), 2);
    EXPECT_EQ(q::searchIndexProbe(c, u"p"_s, 0, u"dune"_s, 300), QStringList{u"7"_s});
    // How many names the trigram index holds with "une" in them, over every playlist and kind.
    const auto indexedWithUne = [&] {
        // SUM over no rows is NULL; COALESCE makes that 0, so a term that has gone from the index
        // reads as a number.
        return c.scalarInt(u"SELECT COALESCE(SUM(doc), 0) FROM search_names_terms WHERE term = 'une'"_s);
    };
    // Of the seven names inserted only "heat" lacks "une".
    EXPECT_EQ(indexedWithUne(), 6);

    // A replaced row is found under its new name only; cleared rows are gone.
    q::searchIndexInsert(c, {{u"p"_s, 1, u"3"_s, u"heat 2"_s, u"3b"_s}});
    // Item 3 was "sandune" and is now "heat 2". If the old trigrams stayed behind, it would still
    // be found here and the count below would remain 6.
    EXPECT_EQ(probe(u"dune"_s), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(probe(u"heat"_s), (QStringList{u"3b"_s, u"6"_s}));
    EXPECT_EQ(indexedWithUne(), 5);
    q::searchIndexClear(c, u"p"_s);
    EXPECT_TRUE(probe(u"heat"_s).isEmpty());
    // The one left is item 5, which belongs to playlist "q": clearing one playlist must not empty
    // the index of another.
    EXPECT_EQ(indexedWithUne(), 1);
}

// The trigram look-up answers what the ordered scan answers, in its order and up to its limit,
// for few and for many matches, and leaves texts it cannot look up to the scan.
TEST_F(QueriesTest, SearchThroughTheTrigramsKeepsTheScansRowsAndOrder) {
    std::vector<SearchIndexRow> batch;
    // 5,000 films whose names all hold "film": more than the look-up sorts, so the scan answers.
    for (int i = 0; i < 5000; ++i) {
        // The number in the name falls while the item id rises, so item 0 is "film 4999 night".
        // Name order is thus not insertion order, and a result sorted the wrong way shows.
        QString name = u"film %1 night"_s.arg(4999 - i);
        if (i % 100 == 3) name += u" matrix"_s;    // 50 rare names, inserted out of name order
        if (i % 1000 == 5) name = u"zed matrix"_s; // equal names: the row order decides
        batch.push_back({u"p"_s, 1, QString::number(i), name, QString::number(i)});
    }
    // Three rows outside the pattern of the loop: another kind, another playlist, and a name with
    // both LIKE wildcards in it.
    batch.push_back({u"p"_s, 2, u"s1"_s, u"matrix series"_s, u"s1"_s});
    batch.push_back({u"q"_s, 1, u"q1"_s, u"matrix elsewhere"_s, u"q1"_s});
    batch.push_back({u"p"_s, 1, u"w"_s, u"100% matrix_x"_s, u"w"_s});
    q::searchIndexInsert(c, batch);
    // The texts vary in how many rows they hit, from none to thousands, and in form: shorter than
    // a trigram, with a blank inside, and with "%" or "_" to be taken literally. The limits 7 and
    // 30 cut a longer result short, so the right rows have to come first.
    const struct {
        const char* text;
        int limit;
    } cases[] = {{"matrix", 200}, {"matrix", 7}, {"atr", 200}, {"film", 200}, {"film 49", 30},
                 {"ma", 200},     {"x m", 200},  {"ix_", 200}, {"0% m", 200}, {"zzz", 200}};
    for (const auto& t : cases) {
        const QString text = QString::fromLatin1(t.text);
        for (qint64 kind : {1, 2}) {
            const QStringList scanned = q::searchIndexScan(c, u"p"_s, kind, text, {}, t.limit);
            EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, kind, text, {}, t.limit), scanned) << t.text << " kind " << kind;
        }
    }
    // Fifty rare names, five "zed matrix" and "100% matrix_x" make 56. The two loop conditions
    // never meet, as an index ending in 03 cannot end in 005.
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 1, u"matrix"_s).size(), 56);
    // "100% matrix_x" comes first, since digits sort before letters. The rare names carry numbers
    // ending in 96, and as text the lowest is 1096, which belongs to item 4999 - 1096 = 3903.
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 1, u"matrix"_s).value(1), u"3903"_s) << "in name order";
    // All five names are equal, so they come in the order they were inserted. Sorted by item id as
    // text, "1005" would stand before "5".
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 1, u"zed"_s),
              (QStringList{u"5"_s, u"1005"_s, u"2005"_s, u"3005"_s, u"4005"_s}));
}

// Whatever the user types, the trigram index finds the rows the name scan finds, in the scan's
// order: texts with LIKE wildcards, full-text syntax (quotes, stars, NEAR, "-", parentheses),
// non-Latin letters, letters outside the first plane, capitals, one and two letters, texts at the
// end of a name, and brand patterns next to the text.
TEST_F(QueriesTest, EveryTextFindsThroughTheTrigramsWhatTheScanFinds) {
    const char* const names[] = {
        "100% pure",
        "1000 pure",
        "a_b",
        "axb",
        "x\\y",
        "\"quoted\" title",
        "star* wars",
        "near war",
        "near-war",
        "-minus-",
        "(paren) film (2020)",
        "news (2020)",
        "(2020)",
        "日本 ドラマ",
        "新しい日本",
        "новости 24",
        "Новости",
        "the matrix",
        "matrix",
        "ab",
        "zab",
        "abz",
        "école",
        "Upper ABC",
        "nf - dune",
        "NF - dune 2",
        "4k-nf - heat",
        "nf-do - x",
        "emoji 😀x fun",
        "😀",
    };
    std::vector<SearchIndexRow> batch;
    int id = 0;
    for (const qint64 kind : {0, 1, 2})
        for (const char* name : names) {
            // The names have to be read as UTF-8; as Latin-1, each Japanese or Cyrillic letter
            // would turn into several wrong characters.
            const QString n = QString::fromUtf8(name);
            // Each name is stored once per kind under a running item id. The summary holds kind
            // and name, so a row from the wrong kind is visible in a failed comparison.
            batch.push_back({u"p"_s, kind, QString::number(++id), n, u"%1:%2"_s.arg(kind).arg(n)});
        }
    batch.push_back({u"q"_s, 1, u"q1"_s, u"pure matrix elsewhere"_s, u"q1"_s}); // another playlist
    batch.push_back({u"p"_s, 1, u"dup"_s, u"matrix"_s, u"1:matrix again"_s});   // an equal name
    q::searchIndexInsert(c, batch);

    const char* const texts[] = {
        "pure",   "100%",   "%",          "_",         "a_b",      "\\",         "x\\y",    "\"",
        "\"quo",  "star*",  "\"a\" OR b", "NEAR",      "near war", "NEAR(a b)",  "-minus",  "- mi",
        "(2020)", "(paren", ") f",        "日本",      "本 ド",    "新しい",     "новости", "Новости",
        "ab",     "AB",     "b",          "abc",       "the",      "THE MATRIX", "😀x",      "x😀",
        "😀",      "école",  "ÉCOLE",      "upper abc", "nf - ",    "0",          "zzz",     "",
    };
    // No pattern, one fixed beginning, two of them, and a pattern that starts with "%" and so has
    // no fixed beginning to look up.
    const std::vector<QStringList> patterns{{}, {u"nf - %"_s}, {u"nf - %"_s, u"4k-nf - %"_s}, {u"%ab%"_s}};
    for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        for (const qint64 kind : {0, 1, 2})
            for (const QStringList& also : patterns)
                for (const int limit : {200, 2}) {
                    // Whole lists are compared, so order counts as well as content. With a limit
                    // of 2 both ways must also agree on which rows come first.
                    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, kind, text, also, limit),
                              q::searchIndexScan(c, u"p"_s, kind, text, also, limit))
                        << raw << " kind " << kind << " patterns " << also.join(u' ').toStdString() << " limit "
                        << limit;
                    const QStringList probed = q::searchIndexProbe(c, u"p"_s, kind, text, 200);
                    const QStringList scanned = q::searchIndexScan(c, u"p"_s, kind, text, {}, 200);
                    // The probe is compared as a set: this check asks for the same rows and says
                    // nothing about their order.
                    EXPECT_EQ(QSet<QString>(probed.begin(), probed.end()),
                              QSet<QString>(scanned.begin(), scanned.end()))
                        << raw << " kind " << kind;
                }
    }
    // Two names are equal, and the one inserted later comes second. "the matrix" follows because
    // the whole name is sorted, not the place of the match.
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 1, u"matrix"_s),
              (QStringList{u"1:matrix"_s, u"1:matrix again"_s, u"1:the matrix"_s}));
    // Names compare bytewise: capitals first.
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 2, u"AB"_s),
              (QStringList{u"2:Upper ABC"_s, u"2:ab"_s, u"2:abz"_s, u"2:zab"_s}));
    // The text finds the two "dune" names and the pattern adds "4k-nf - heat". They are merged
    // into one name order: "4" before "N" before "n".
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 0, u"dune"_s, {u"4k-nf - %"_s}),
              (QStringList{u"0:4k-nf - heat"_s, u"0:NF - dune 2"_s, u"0:nf - dune"_s}));

    // These texts are answered by the trigram index, not by the scan: a row written past it is
    // found by the scan alone.
    c.exec(u"DROP TRIGGER search_names_insert"_s);
    // With the trigger gone the row reaches search_index but not the trigram index. Its name holds
    // all four texts tried next, so missing it shows that the index gave the answer.
    q::searchIndexInsert(c, {{u"p"_s, 1, u"hidden"_s, u"nf - pure 日本 ab (2020)"_s, u"hidden"_s}});
    for (const char* raw : {"pure", "日本", "ab", "(2020)"}) {
        const QString text = QString::fromUtf8(raw);
        // "日本" and "ab" are shorter than three letters and are still answered by the index.
        EXPECT_FALSE(q::searchIndexQuery(c, u"p"_s, 1, text).contains(u"hidden"_s)) << raw;
        EXPECT_TRUE(q::searchIndexScan(c, u"p"_s, 1, text).contains(u"hidden"_s)) << raw;
    }
    EXPECT_TRUE(q::searchIndexQuery(c, u"p"_s, 1, u"p"_s).contains(u"hidden"_s)) << "one letter is scanned";
    // "zzz" is in no name, so the row can have come in through the pattern only.
    EXPECT_TRUE(q::searchIndexQuery(c, u"p"_s, 1, u"zzz"_s, {u"nf - %"_s}).contains(u"hidden"_s))
        << "a beginning is read from the name index";
}

TEST_F(QueriesTest, SearchIsLimitedAndFilmNamesPageBy500) {
    std::vector<SearchIndexRow> batch;
    for (int i = 0; i < 1200; ++i)
        batch.push_back({u"p"_s, 1, QString::number(i), u"film "_s + QString::number(i), u"{}"_s});
    batch.push_back({u"p"_s, 2, u"s1"_s, u"film series"_s, u"{}"_s}); // not a film: never paged
    q::searchIndexInsert(c, batch);

    // Without a limit argument a search stops at 200 rows, though 1,200 films match.
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 1, u"film"_s).size(), 200);
    EXPECT_EQ(q::searchIndexQuery(c, u"p"_s, 1, u"film"_s, {}, 7).size(), 7);

    std::vector<qsizetype> sizes;
    QStringList all;
    QString after;
    // Each page starts after the last item id of the page before, and the null string asks for the
    // first page. A page under 500 ends the loop, so back() is reached only with a full page and
    // never on an empty one.
    for (;;) {
        const auto page = q::searchIndexNamesAfter(c, u"p"_s, after);
        sizes.push_back(static_cast<qsizetype>(page.size()));
        for (const auto& n : page) all << n.itemId;
        if (page.size() < 500) break;
        after = page.back().itemId;
    }
    // Three pages for 1,200 films. Counting the series row would make the last one 201.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{500, 500, 200}));
    QStringList sorted = all;
    sorted.sort(); // item ids compare as text: "10" before "2"
    EXPECT_EQ(all, sorted);
    EXPECT_EQ(all.size(), 1200);
}

TEST_F(QueriesTest, ResetContentKeepsUserData) {
    addPlaylist(u"p"_s);
    q::putCache(c, u"k"_s, u"{}"_s, 1);
    q::searchIndexInsert(c, {{u"p"_s, 0, u"1"_s, u"n"_s, u"{}"_s}});
    q::upsertEpg(c, {EpgEntriesCompanion::insert(u"ch"_s, 1, 2, u"T"_s)});
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"9"_s, u"p"_s, 1));
    q::resetContent(c);
    EXPECT_EQ(count(u"SELECT (SELECT COUNT(*) FROM content_cache) + (SELECT COUNT(*) FROM search_index) + "
                    "(SELECT COUNT(*) FROM epg_entries)"_s),
              0);
    // One playlist, one favourite and one profile. The test adds no profile itself: that row comes
    // from opening the schema.
    EXPECT_EQ(count(u"SELECT (SELECT COUNT(*) FROM playlists) + (SELECT COUNT(*) FROM favourites) + "
                    "(SELECT COUNT(*) FROM profiles)"_s),
              3);

    // Stopped part-way (here the last table cannot be emptied), nothing is emptied: the guide
    // and the lists never outlive or miss each other.
    q::putCache(c, u"k"_s, u"{}"_s, 1);
    q::upsertEpg(c, {EpgEntriesCompanion::insert(u"ch"_s, 1, 2, u"T"_s)});
    // The trigger makes the delete on search_index fail, which stands for any error in the middle
    // of a reset.
    c.execute(u"CREATE TRIGGER keep_index BEFORE DELETE ON search_index BEGIN SELECT RAISE(ABORT, 'held'); END"_s);
    // A SQLite trigger runs once per deleted row, so the table needs a row for the abort to happen
    // at all.
    q::searchIndexInsert(c, {{u"p"_s, 0, u"1"_s, u"n"_s, u"{}"_s}});
    EXPECT_ANY_THROW(q::resetContent(c));
    // One cache row and one guide row are still there, so whatever the reset had already deleted
    // was rolled back with the failed step.
    EXPECT_EQ(count(u"SELECT (SELECT COUNT(*) FROM content_cache) + (SELECT COUNT(*) FROM epg_entries)"_s), 2);
}

TEST_F(QueriesTest, ChannelOrderIsReplacedWholeOrNotAtAll) {
    q::writeChannelOrder(c, u"p"_s, u"live"_s, u"cat"_s, {u"a"_s, u"b"_s, u"c"_s});
    // Same playlist and category as the saved order but another content type. It would show up as
    // "m" if the read did not filter by type.
    c.insert<ChannelOrderTable>(ChannelOrderCompanion::insert(u"p"_s, u"movie"_s, u"cat"_s, u"m"_s, 0));
    const QHash<QString, qint64> saved{{u"a"_s, 0}, {u"b"_s, 1}, {u"c"_s, 2}};
    EXPECT_EQ(q::channelOrderFor(c, u"p"_s, u"cat"_s), saved); // the "movie" row is not a live order

    // The second "x" breaks the uniqueness of an item within its order. The write must fail as a
    // whole: had the old rows been removed outside the transaction, the next check would find them
    // gone.
    EXPECT_ANY_THROW(q::writeChannelOrder(c, u"p"_s, u"live"_s, u"cat"_s, {u"x"_s, u"y"_s, u"x"_s}));
    EXPECT_EQ(q::channelOrderFor(c, u"p"_s, u"cat"_s), saved);

    // An empty list is a valid order and removes the saved one, leaving no rows for the category.
    q::writeChannelOrder(c, u"p"_s, u"live"_s, u"cat"_s, {});
    EXPECT_TRUE(q::channelOrderFor(c, u"p"_s, u"cat"_s).isEmpty());
}

TEST_F(QueriesTest, RestampingKeepsTheEarliestTimeAndRisesByOne) {
    // The content id repeats the time, so after the reordering each row still tells when it was
    // first added.
    for (const qint64 at : {100, 200, 300})
        c.insert<FavouritesTable>(
            FavouritesCompanion::insert(u"default"_s, u"movie"_s, QString::number(at), u"p"_s, at));
    auto list = q::favouritesFor(c, u"default"_s, u"movie"_s);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].addedAt, 100);
    std::vector<Favourite> wanted{list[2], list[0], list[1]};
    // With true the times are rewritten along with the positions. The earliest time in the list,
    // 100, goes to the first entry and each next one gets one more: "300" takes 100, "100" takes
    // 101 and "200" takes 102. Sorting by time then gives the same order as sorting by position.
    order::writeFavouritePositions(c, wanted, true);
    const auto after = q::favouritesFor(c, u"default"_s, u"movie"_s);
    std::vector<std::tuple<QString, qint64, qint64>> got;
    for (const auto& f : after) got.emplace_back(f.contentId, f.position, f.addedAt);
    EXPECT_EQ(got, (std::vector<std::tuple<QString, qint64, qint64>>{
                       {u"300"_s, 0, 100}, {u"100"_s, 1, 101}, {u"200"_s, 2, 102}}));
}

TEST_F(QueriesTest, HistoryListsKeepTheirLimits) {
    // Odd numbers are films and even ones episodes, at times 1000 to 1049, so both types are mixed
    // through the whole range.
    for (int i = 0; i < 50; ++i)
        addHistory(u"default"_s, i % 2 ? u"movie"_s : u"episode"_s, QString::number(i), u"p"_s, 1000 + i);
    // Ten channels are newer than all films and episodes of this profile. The forty added next are
    // older than all of them.
    for (int i = 0; i < 10; ++i) addHistory(u"default"_s, u"channel"_s, u"c"_s + QString::number(i), u"p"_s, 5000 + i);
    for (int i = 0; i < 40; ++i) addHistory(u"default"_s, u"channel"_s, u"d"_s + QString::number(i), u"p"_s, 10 + i);
    // The newest row of all belongs to another profile and must not appear at the front of either
    // list.
    addHistory(u"other"_s, u"movie"_s, u"x"_s, u"p"_s, 99999);

    const auto cw = q::continueWatchingVod(c, u"default"_s);
    // The list stops at 40 of the 50 films and episodes, so it runs from 1049 down to 1010. The
    // newer channels neither appear nor use up places.
    ASSERT_EQ(cw.size(), 40u);
    EXPECT_EQ(cw.front().watchedAt, 1049);
    EXPECT_EQ(cw.back().watchedAt, 1010);
    for (const auto& r : cw) EXPECT_NE(r.contentType, u"channel"_s);

    // Sixty places hold the ten new channels and all fifty films and episodes, which ends at time
    // 1000. The forty old channels no longer fit.
    const auto recent = q::recentHistory(c, u"default"_s, 60);
    ASSERT_EQ(recent.size(), 60u);
    EXPECT_EQ(recent.front().watchedAt, 5009); // channels included, newest first
    EXPECT_EQ(recent.back().watchedAt, 1000);
}

TEST_F(QueriesTest, ManyEpisodeIdsAreReadInSlicesOf400) {
    QStringList ids;
    for (int i = 0; i < 1000; ++i) ids << u"e"_s + QString::number(i);
    // The ids sit at the edges of the slices: the first and last of the first slice, the first of
    // the second, and the last of the third. An error of one at a boundary would lose one of them.
    for (const int i : {0, 399, 400, 999}) addHistory(u"default"_s, u"episode"_s, ids[i], u"p"_s, i);
    addHistory(u"default"_s, u"movie"_s, ids[1], u"p"_s, 1);   // not an episode
    addHistory(u"default"_s, u"episode"_s, ids[2], u"q"_s, 1); // other playlist

    int selects = 0;
    // SQLite calls the function as each statement starts to run and hands it the address of the
    // counter. A lambda without captures is needed to pass as a C function pointer, which is why
    // the counter travels as the context.
    sqlite3_trace_v2(
        c.raw().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql && QByteArray(sql).contains("FROM watch_history")) ++*static_cast<int*>(ctx);
            return 0;
        },
        &selects);
    const auto map = q::historyForMany(c, u"default"_s, ids, u"p"_s);
    // Tracing has to end before the test returns: the connection belongs to the fixture and
    // outlives the local counter it points to.
    sqlite3_trace_v2(c.raw().getHandle(), 0, nullptr, nullptr);

    // A thousand ids in slices of 400 are 400, 400 and 200, so three statements.
    EXPECT_EQ(selects, 3);
    EXPECT_EQ(map.size(), 4);
    for (const int i : {0, 399, 400, 999}) EXPECT_TRUE(map.contains(ids[i])) << i;
    EXPECT_TRUE(q::historyForMany(c, u"default"_s, {}, u"p"_s).isEmpty());
}

TEST_F(QueriesTest, RemovingASeriesTakesEveryEpisodeOfThatProfileAndPlaylistOnly) {
    // Three episodes of series "12" in one profile and playlist. The next rows repeat the series
    // in another playlist and in another profile, to show that both narrow the delete.
    for (int i = 0; i < 3; ++i) addHistory(u"default"_s, u"episode"_s, u"e"_s + QString::number(i), u"p"_s, i, u"12"_s);
    addHistory(u"default"_s, u"episode"_s, u"e9"_s, u"q"_s, 1, u"12"_s);
    addHistory(u"kid"_s, u"episode"_s, u"e0"_s, u"p"_s, 1, u"12"_s);
    addHistory(u"default"_s, u"movie"_s, u"m"_s, u"p"_s, 1);

    // When a series id is given, it decides what goes: the one episode named here stands for all
    // three of its series.
    EXPECT_EQ(q::removeFromHistory(c, u"e0"_s, u"episode"_s, u"p"_s, u"default"_s, u"12"_s), 3);
    EXPECT_EQ(q::removeFromHistory(c, u"m"_s, u"movie"_s, u"p"_s, u"default"_s, std::nullopt), 1);
    // What remains is "e9" in playlist "q" and the row of the profile "kid".
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM watch_history"_s), 2);

    // With both flags false nothing is removed, so the profile keeps its row.
    EXPECT_EQ(q::clearHistory(c, u"kid"_s, false, false), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM watch_history"_s), 2);
}

TEST_F(QueriesTest, GuideRangeAndReminderBounds) {
    q::upsertEpg(c, {EpgEntriesCompanion::insert(u"ch"_s, 500, 1000, u"ends at from"_s),
                     EpgEntriesCompanion::insert(u"ch"_s, 2000, 2500, u"starts at to"_s),
                     EpgEntriesCompanion::insert(u"ch"_s, 1500, 1800, u"inside"_s),
                     EpgEntriesCompanion::insert(u"ch"_s, 100, 999, u"before"_s),
                     EpgEntriesCompanion::insert(u"other"_s, 1500, 1800, u"other"_s)});
    QStringList titles;
    // The range takes programmes that end at or after "from" and start before "to". One ending at
    // 1000 is in, one ending at 999 is out, and so is one starting at 2000. The rows went in
    // unsorted and come back by start time.
    for (const auto& e : q::epgRange(c, u"ch"_s, 1000, 2000)) titles << e.title;
    EXPECT_EQ(titles, (QStringList{u"ends at from"_s, u"inside"_s}));
    // A second batch with the same channel and start updates in place.
    q::upsertEpg(c, {EpgEntriesCompanion::insert(u"ch"_s, 1500, 1900, u"inside v2"_s)});
    EXPECT_EQ(q::epgRange(c, u"ch"_s, 1000, 2000).back().title, u"inside v2"_s);
    // Pruning at 1000 removes the programme that ended at 999 and keeps the one that ended exactly
    // at 1000, in line with the lower bound of the range.
    EXPECT_EQ(q::pruneEpgBefore(c, 1000), 1);

    const qint64 t = 5000;
    // One reminder just before, one at and one just after the moment asked about.
    for (const qint64 start : {t - 1, t, t + 1})
        q::addReminder(
            c, RemindersCompanion::insert(u"rem:ch:"_s + QString::number(start), u"default"_s, u"ch"_s, start, u"T"_s));
    QList<qint64> due, upcoming;
    for (const auto& r : q::dueReminders(c, u"default"_s, t)) due << r.startTime;
    for (const auto& r : q::upcomingReminders(c, u"default"_s, t)) upcoming << r.startTime;
    // A reminder that starts exactly now is due and no longer upcoming, so the two lists never
    // share an entry and none falls between them.
    EXPECT_EQ(due, (QList<qint64>{t - 1, t}));
    EXPECT_EQ(upcoming, (QList<qint64>{t + 1}));
    EXPECT_TRUE(q::hasReminder(c, u"rem:ch:5000"_s));
    EXPECT_EQ(q::removeReminder(c, u"rem:ch:5000"_s), 1);
    EXPECT_FALSE(q::hasReminder(c, u"rem:ch:5000"_s));
}

TEST_F(QueriesTest, SettingsRowIsReseededWithItsProfile) {
    c.exec(u"DELETE FROM app_settings"_s);
    c.exec(u"DELETE FROM profiles"_s);
    ASSERT_FALSE(q::settingsRow(c).has_value());
    // settingsRow only reads and reports the missing row; getSettings writes it again. It must
    // bring back the profile too, or the new row would name a current profile that does not exist.
    const AppSetting s = q::getSettings(c);
    EXPECT_EQ(s.id, 1);
    EXPECT_EQ(s.currentProfileId, std::optional<QString>(u"default"_s));
    EXPECT_TRUE(q::profileById(c, u"default"_s).has_value());
}

TEST_F(QueriesTest, OrphansOfVanishedPlaylistsArePruned) {
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"1"_s, u"gone"_s, 1));
    EXPECT_EQ(q::pruneOrphanedRows(c), 0); // no playlist at all: nothing is touched
    addPlaylist(u"p"_s);
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"2"_s, u"p"_s, 1));
    // A favourite with an empty playlist id names no playlist that could have vanished, so it is
    // kept.
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"3"_s, u""_s, 1));
    c.insert<MediaGroupsTable>(MediaGroupsCompanion::insert(u"g"_s, u"default"_s, u"movie"_s, u"G"_s, 1));
    c.insert<MediaGroupMembersTable>(MediaGroupMembersCompanion::insert(u"g"_s, u"1"_s, u"gone"_s, 1));
    c.insert<MediaGroupMembersTable>(MediaGroupMembersCompanion::insert(u"g"_s, u"2"_s, u"p"_s, 1));
    addHistory(u"default"_s, u"movie"_s, u"1"_s, u"gone"_s, 1);
    // The two rows are the favourite and the group member of "gone". The history row of the same
    // playlist is not counted and is still there at the end.
    EXPECT_EQ(q::pruneOrphanedRows(c), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM favourites"_s), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM media_group_members"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM watch_history"_s), 1);
}

TEST(Compaction, RunsFromSixtyFourMebibytesOfFreePagesAndWithRoomForTheCopy) {
    constexpr qint64 MiB = 1024 * 1024;
    struct Case {
        qint64 file, reusable, free;
        bool run;
    };
    // A free space of -1 means unknown and skips the check for room. Otherwise a 200 MiB file
    // needs 264 MiB free, 64 MiB more than its own size, and one byte less is refused. The first
    // two rows set the lower bound of reusable space: 63 MiB is too little and 64 MiB is enough.
    const Case cases[] = {
        {200 * MiB, 63 * MiB, -1, false},
        {200 * MiB, 64 * MiB, -1, true},
        {200 * MiB, 64 * MiB, 264 * MiB, true},
        {200 * MiB, 64 * MiB, 264 * MiB - 1, false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(q::worthCompacting(tc.file, tc.reusable, tc.free), tc.run) << tc.reusable / MiB << " " << tc.free;
}

TEST(Compaction, VacuumsABloatedFileAndReturnsTheReclaimedBytes) {
    QTemporaryDir dir;
    // This test needs a real file, so it opens its own connection in a temporary directory instead
    // of using the in-memory fixture.
    Connection c(dir.filePath(u"t.sqlite"_s));
    schema::open(c);
    EXPECT_EQ(q::compactIfBloated(c, -1), 0); // a fresh file has nothing to reclaim
    c.exec(u"CREATE TABLE bloat (b BLOB)"_s);
    // Sixty-six blobs of 1 MiB give a little more than the 64 MiB threshold. After the delete
    // their pages go on SQLite's free list, where they can be reused but still take up room in the
    // file.
    for (int i = 0; i < 66; ++i) c.exec(u"INSERT INTO bloat VALUES (zeroblob(1048576))"_s);
    c.exec(u"DELETE FROM bloat"_s);
    // Free pages times page size is the space a compaction can win back. It is read beforehand
    // because the vacuum sets the free list to zero.
    const qint64 reusable = c.scalarInt(u"PRAGMA freelist_count"_s) * c.scalarInt(u"PRAGMA page_size"_s);
    ASSERT_GE(reusable, q::kCompactThresholdBytes);
    // A refused run must leave the free pages as they were; the next call relies on them to return
    // the full amount.
    EXPECT_EQ(q::compactIfBloated(c, 1), 0); // known free space too small for the copy
    EXPECT_EQ(q::compactIfBloated(c, -1), reusable);
    EXPECT_EQ(c.scalarInt(u"PRAGMA freelist_count"_s), 0);
}

TEST_F(QueriesTest, PlaylistCountsCountASeriesOnce) {
    // Five episodes of one series count as one history entry. With the film below that makes 2.
    for (int i = 0; i < 5; ++i) addHistory(u"default"_s, u"episode"_s, u"e"_s + QString::number(i), u"p"_s, i, u"s1"_s);
    addHistory(u"default"_s, u"movie"_s, u"m1"_s, u"p"_s, 1);
    addHistory(u"default"_s, u"channel"_s, u"c1"_s, u"p"_s, 1);
    // The same channel in a second profile is not counted again, so channels stays at 1.
    addHistory(u"kid"_s, u"channel"_s, u"c1"_s, u"p"_s, 1);
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"m1"_s, u"p"_s, 1));
    // The two watchlist types are counted apart from favourites, and over both profiles, which
    // gives a watchlist of 2 beside a single favourite.
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"watchlist_movie"_s, u"m1"_s, u"p"_s, 1));
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"kid"_s, u"watchlist_series"_s, u"s1"_s, u"p"_s, 1));
    c.insert<MediaGroupsTable>(MediaGroupsCompanion::insert(u"g1"_s, u"default"_s, u"movie"_s, u"A"_s, 1));
    c.insert<MediaGroupsTable>(MediaGroupsCompanion::insert(u"g2"_s, u"default"_s, u"movie"_s, u"B"_s, 1));
    // Item "1" is in both groups and counts once per membership: three members in two groups.
    for (const auto& [g, id] : {std::pair{u"g1"_s, u"1"_s}, {u"g1"_s, u"2"_s}, {u"g2"_s, u"1"_s}})
        c.insert<MediaGroupMembersTable>(MediaGroupMembersCompanion::insert(g, id, u"p"_s, 1));

    PlaylistDataCounts want;
    want.history = 2;
    want.channels = 1;
    want.favourites = 1;
    want.watchlist = 2;
    want.groupMembers = 3;
    want.groups = 2;
    EXPECT_EQ(q::playlistDataCounts(c, u"p"_s), want);
    // An empty id matches no playlist and gives all zeros, the same as a default-made result.
    EXPECT_EQ(q::playlistDataCounts(c, u""_s), PlaylistDataCounts{});
}
