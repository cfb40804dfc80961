// The M3U playlist catalogue: one download shared by concurrent reads, categories from group
// titles, stream ids from addresses, charset handling and reported download failures.
#include "data/repositories/M3uContentRepository.h"

#include "../sources/ProviderDriver.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QTimeZone>

#include <memory>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Four entries but three addresses, since the first and last are both one.ts. "News" and "NEWS"
// must fold into one category, the third entry has no group, and the guide id carries spaces and
// capitals on purpose. The counts in the tests below (4 channels, 3 categories) come from this
// text.
const std::string kPlaylist =
    "#EXTM3U\n"
    "#EXTINF:-1 tvg-id=\" BBC.One \" tvg-logo=\"http://127.0.0.1/a.png\" group-title=\"News\",BBC One\n"
    "http://127.0.0.1/one.ts\n"
    "#EXTINF:-1 group-title=\"NEWS\",Other News\n"
    "http://127.0.0.1/two.ts\n"
    "#EXTINF:-1,No Group\n"
    "http://127.0.0.1/three.ts\n"
    "#EXTINF:-1 group-title=\"Sport\",Again One\n"
    "http://127.0.0.1/one.ts\n";

// Each test gets a fresh in-memory database and server, so a stored list or a hit count never
// carries over from another test.
class M3uRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
    }
    // The address is padded with spaces, so each test that downloads through this helper also
    // needs the repository to trim it. The repository gets a bare pointer to m_db, and all of them
    // share the scope "m3u:p1".
    std::unique_ptr<M3uContentRepository> repo(const std::string& path) {
        return std::make_unique<M3uContentRepository>(
            m_db.get(), u"  "_s + m_server.url(QString::fromStdString(path)).toString() + u" "_s, u"m3u:p1"_s);
    }
    // Runs a task to its end while the event loop keeps turning, and hands back its value or its
    // error. A timeout fails the expectation but still returns the outcome, then with done unset.
    template <typename T>
    std::shared_ptr<Outcome<T>> finish(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        EXPECT_TRUE(waitUntil([&] { return out->done; }, 10'000));
        return out;
    }

    // Members are destroyed in reverse order: the database goes first, then the server, and the
    // fake clock stays in place until both are gone.
    ScopedFakeClock m_clock;
    FakeHttpServer m_server;
    std::unique_ptr<db::AppDatabase> m_db;
};

TEST_F(M3uRepositoryTest, EntriesBecomeChannelsAndGroupTitlesCategories) {
    m_server.route("/list.m3u", FakeResponse::text(kPlaylist));
    auto r = repo("/list.m3u");
    // Both reads are started before either is waited for, so they overlap while the list is still
    // on its way. One hit then shows that the second read joined the first one's download.
    auto cats = start(r->liveCategories());
    auto all = start(r->liveStreams());
    ASSERT_TRUE(waitUntil([&] { return cats->done && all->done; }));
    EXPECT_EQ(m_server.hits("/list.m3u"), 1);

    // Categories stand in the order their group first appears: entry 1 gives news, entry 3
    // ungrouped, entry 4 sport. Entry 2 ("NEWS") adds none, and the name shown is the first
    // spelling.
    ASSERT_EQ(cats->value->size(), 3);
    EXPECT_EQ(cats->value->at(0).categoryId(), u"news"_s);
    EXPECT_EQ(cats->value->at(0).categoryName(), u"News"_s);
    EXPECT_EQ(cats->value->at(1).categoryId(), u"ungrouped"_s);
    EXPECT_EQ(cats->value->at(1).categoryName(), u"Ungrouped"_s);
    EXPECT_EQ(cats->value->at(2).categoryId(), u"sport"_s);

    const auto& channels = *all->value;
    // A repeated address is not dropped: all four entries become channels numbered from 1, and the
    // first and last share one stream id because the id comes from the address.
    ASSERT_EQ(channels.size(), 4);
    EXPECT_EQ(channels.at(0).num(), std::optional<qint64>(1));
    EXPECT_EQ(channels.at(3).num(), std::optional<qint64>(4));
    EXPECT_EQ(channels.at(0).streamId(), channels.at(3).streamId());
    EXPECT_TRUE(channels.at(0).streamId().startsWith(u"m3u:"_s));
    // The prefix "m3u:" is 4 characters, followed by 16 of the id itself.
    EXPECT_EQ(channels.at(0).streamId().size(), 4 + 16);
    EXPECT_EQ(channels.at(0).streamUrl(), std::optional<QString>(u"http://127.0.0.1/one.ts"_s));

    struct Case {
        std::optional<QString> category;
        int count;
    };
    // A category that is set but holds a null string filters nothing and gives all 4 channels,
    // while an unknown id gives an empty list and no error.
    for (const Case& c : {Case{u"news"_s, 2}, Case{QString(), 4}, Case{u"missing"_s, 0}}) {
        ListOptions options;
        options.categoryId = c.category;
        EXPECT_EQ(finish(r->liveStreams(options))->value->size(), c.count)
            << c.category.value_or(u"(none)"_s).toStdString();
    }
    // Filtered reads are answered from the list already loaded, so the count has not moved.
    EXPECT_EQ(m_server.hits("/list.m3u"), 1);
}

TEST_F(M3uRepositoryTest, NoFilmsOrSeriesAndDetailsAreRefused) {
    m_server.route("/list.m3u", FakeResponse::text(kPlaylist));
    auto r = repo("/list.m3u");
    // Asking for the lists of films and series succeeds with nothing in them; only asking for the
    // details of one item is an error.
    EXPECT_TRUE(finish(r->vodStreams())->value->isEmpty());
    EXPECT_TRUE(finish(r->series())->value->isEmpty());
    const auto film = finish(r->vodInfo(u"1"_s));
    EXPECT_EQ(thrown(film->error).kind, XtreamErrorKind::refused);
    EXPECT_EQ(thrown(film->error).message, u"this playlist is a plain m3u file \u2014 it has no VOD endpoint"_s);
    EXPECT_EQ(thrown(finish(r->seriesInfo(u"1"_s))->error).message,
              u"this playlist is a plain m3u file \u2014 it has no series endpoint"_s);
}

TEST_F(M3uRepositoryTest, FailedDownloadIsReportedWithItsReasonAndTriedAgainLater) {
    struct Case {
        const char* path;
        FakeResponse response;
        XtreamErrorKind kind;
        const char* reason;
    };
    // The first two fail by status. The third is delivered like a good download but its body is no
    // playlist, so its kind is parse and its message has to mention M3U.
    const Case cases[] = {
        {"/missing.m3u", FakeResponse::text("gone", 404), XtreamErrorKind::refused, "HTTP 404"},
        {"/broken.m3u", FakeResponse::text("oops", 500), XtreamErrorKind::refused, "HTTP 500"},
        {"/page.html", FakeResponse::text("<html>login</html>"), XtreamErrorKind::parse, "M3U"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_server.route(c.path, c.response);
        // The cases share one database and one scope, and each ends with a good list. The next
        // case must still fail, so a list loaded from one address must not answer for another.
        auto r = repo(c.path);
        const auto out = finish(r->liveStreams());
        EXPECT_EQ(thrown(out->error).kind, c.kind);
        EXPECT_TRUE(thrown(out->error).message.contains(QString::fromLatin1(c.reason)))
            << thrown(out->error).message.toStdString();
        // Guides stay quiet about it.
        EXPECT_TRUE(finish(r->fullEpg(u"m3u:x"_s))->value->isEmpty());
        // The failure is not kept as an empty playlist: the next read asks again and succeeds.
        m_server.route(c.path, FakeResponse::text(kPlaylist));
        // This is the same repository object that just failed, so the failure must not be
        // remembered in memory either.
        EXPECT_EQ(finish(r->liveStreams())->value->size(), 4);
    }
}

TEST_F(M3uRepositoryTest, DownloadGivesUpAfter30Seconds) {
    FakeResponse slow = FakeResponse::text(kPlaylist);
    // This delay runs in real time, while the download's limit runs on the fake clock. It keeps
    // the answer away long enough for the limit to be what ends the read.
    slow.delayBeforeHeadersMs = 3'000;
    m_server.route("/slow.m3u", slow);
    auto r = repo("/slow.m3u");
    auto out = start(r->liveCategories());
    // Lets the request get under way first, so that its limit counts from before the clock is
    // moved.
    settle(50);
    // One millisecond short of 30,000: the read must still be waiting. The single millisecond
    // added afterwards reaches the limit.
    m_clock->advance(29'999);
    settle(20);
    EXPECT_FALSE(out->done);
    m_clock->advance(1);
    // The wait of 2,000 is shorter than the server's delay of 3,000, so a read that ends here was
    // ended by the limit and not by the answer.
    ASSERT_TRUE(waitUntil([&] { return out->done; }, 2'000));
    EXPECT_EQ(thrown(out->error).kind, XtreamErrorKind::network);
    EXPECT_TRUE(thrown(out->error).message.contains(u"timed out"_s));
}

TEST_F(M3uRepositoryTest, NamesAreReadByTheBodysCharset) {
    const QString cafe = u"Caf\u00e9 \u041f\u0435\u0440\u0432\u044b\u0439"_s;
    // Puts the same raw bytes into the group title and the channel name, so one body checks the
    // decoding of both.
    const auto listOf = [](const QByteArray& name) {
        return "#EXTM3U\n#EXTINF:-1 group-title=\"" + name.toStdString() + "\"," + name.toStdString() +
               "\nhttp://127.0.0.1/x.ts\n";
    };
    struct Case {
        const char* path;
        std::string body;
        std::string contentType;
        QString name;
    };
    // The Latin-1 body names no charset and is not valid UTF-8, which is what makes it read as
    // Latin-1. The Cyrillic bytes are not valid UTF-8 either and would turn into accented Latin
    // letters if the charset in the header were ignored.
    const Case cases[] = {
        {"/utf8.m3u", listOf(cafe.toUtf8()), "audio/x-mpegurl", cafe},
        {"/latin1.m3u", listOf(u"Caf\u00e9"_s.toLatin1()), "audio/x-mpegurl", u"Caf\u00e9"_s},
        {"/cp1251.m3u", listOf(QByteArray("\xcf\xe5\xf0\xe2\xfb\xe9")), "audio/x-mpegurl; charset=windows-1251",
         u"\u041f\u0435\u0440\u0432\u044b\u0439"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FakeResponse response = FakeResponse::text(c.body);
        response.contentType = c.contentType;
        m_server.route(c.path, response);
        auto r = repo(c.path);
        const auto channels = finish(r->liveStreams());
        ASSERT_TRUE(channels->value);
        ASSERT_EQ(channels->value->size(), 1);
        EXPECT_EQ(channels->value->at(0).name(), c.name);
        const auto categories = finish(r->liveCategories());
        ASSERT_EQ(categories->value->size(), 1);
        EXPECT_EQ(categories->value->at(0).categoryName(), c.name);
        EXPECT_EQ(categories->value->at(0).categoryId(), M3uContentRepository::categoryIdFor(c.name));
    }
}

TEST_F(M3uRepositoryTest, GuidesFollowTheFirstEntryOfAStreamId) {
    m_server.route("/list.m3u", FakeResponse::text(kPlaylist));
    auto r = repo("/list.m3u");
    // Guide times are in seconds, the clock in milliseconds.
    const qint64 now = m_clock->nowMs() / 1000;
    std::vector<db::EpgEntriesCompanion> rows;
    // Eight half-hour shows, the first from 10 minutes ago until 20 minutes from now, so "Show 0"
    // is on at the moment. They are stored under "bbc.one", so the list's " BBC.One " matches only
    // once trimmed and lowercased.
    for (int i = 0; i < 8; ++i)
        rows.push_back(db::EpgEntriesCompanion::insert(u"bbc.one"_s, now - 600 + i * 1800, now - 600 + (i + 1) * 1800,
                                                       u"Show %1"_s.arg(i)));
    ASSERT_FALSE(finish(m_db->upsertEpg(std::move(rows)))->error);
    const QString one = M3uContentRepository::streamIdFor(u"http://127.0.0.1/one.ts"_s);
    const QString three = M3uContentRepository::streamIdFor(u"http://127.0.0.1/three.ts"_s);
    const QJsonArray pooled{forms::programmeJson(
        EpgProgramme(u"Pooled"_s, std::nullopt, QDateTime::fromSecsSinceEpoch(now, QTimeZone::utc()),
                     QDateTime::fromSecsSinceEpoch(now + 3600, QTimeZone::utc()), std::nullopt, false, std::nullopt))};
    const QString pooledText = QString::fromUtf8(QJsonDocument(pooled).toJson(QJsonDocument::Compact));
    // The key goes through the repository's own scopedKey, as the guide would not be found under
    // an unscoped key.
    ASSERT_FALSE(finish(m_db->putCache(r->scopedKey(u"full_epg:"_s + three), pooledText))->error);

    // "one.ts" comes twice; its first entry has the guide id " BBC.One ", so both channels share it.
    const auto shortOne = finish(r->shortEpg(one));
    // The short guide stops at 6 of the 8 stored shows and begins with the one now on; the full
    // guide returns all 8.
    ASSERT_EQ(shortOne->value->size(), 6);
    EXPECT_EQ(shortOne->value->at(0).title(), u"Show 0"_s);
    EXPECT_EQ(finish(r->fullEpg(one))->value->size(), 8);
    // Without a guide id: no short guide, and the full guide is the pooled one.
    EXPECT_TRUE(finish(r->shortEpg(three))->value->isEmpty());
    // Catch-up falls back to the pooled guide in the same way as the full guide.
    const auto fullThree = finish(r->catchupEpg(three));
    ASSERT_EQ(fullThree->value->size(), 1);
    EXPECT_EQ(fullThree->value->at(0).title(), u"Pooled"_s);
    // An id of the right form that is not in the list, one with a malformed tail and one without
    // the prefix all give an empty guide, not an error.
    for (const QString& unknown : {u"m3u:0000000000000000"_s, u"m3u:xyz"_s, u"42"_s})
        EXPECT_TRUE(finish(r->shortEpg(unknown))->value->isEmpty()) << unknown.toStdString();
    EXPECT_EQ(m_server.hits("/list.m3u"), 1);
}

TEST(M3uIndexTest, BodiesThatAreNoPlaylistGiveNoIndex) {
    struct Case {
        QByteArray body;
        bool playlist;
        qsizetype channels;
    };
    // A bare header is a valid playlist with no channels, which is different from no index at all.
    // A byte-order mark and spaces before the header are accepted.
    const Case cases[] = {
        {"#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n", true, 1},
        {"\xEF\xBB\xBF  #EXTM3U\n", true, 0},
        {"<html>login</html>", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        const auto index = M3uContentRepository::indexBody(c.body, "text/plain");
        ASSERT_EQ(index.has_value(), c.playlist) << c.body.toStdString();
        if (index) {
            EXPECT_EQ(index->channels.size(), c.channels);
        }
    }
}

TEST(M3uDecodeTest, BodyBecomesUtf8BytesAndValidUtf8IsNotCopied) {
    const QByteArray utf8 = QStringLiteral("Caf\u00e9").toUtf8();
    // isSharedWith compares the buffers and not the text, so an equal but copied body would fail
    // here.
    EXPECT_TRUE(M3uContentRepository::utf8Body(utf8, "audio/x-mpegurl").isSharedWith(utf8));
    EXPECT_TRUE(M3uContentRepository::utf8Body(utf8, "text/plain; charset=UTF-8").isSharedWith(utf8));
    struct Case {
        QByteArray body;
        QByteArray contentType;
        QByteArray expected;
    };
    // Without a charset, the invalid UTF-8 is read as Latin-1: byte E9 is U+00E9, written as C3
    // A9. In windows-1251, CF is U+041F, written as D0 9F. Under a declared UTF-8, the lone FF
    // becomes U+FFFD, written as EF BF BD.
    const Case cases[] = {
        {"Caf\xe9 \xff", "audio/x-mpegurl", "Caf\xc3\xa9 \xc3\xbf"},
        {"plain", "audio/x-mpegurl", "plain"},
        {"\xcf\xe5", "text/plain; charset=windows-1251", "\xd0\x9f\xd0\xb5"},
        // A body that claims UTF-8 but is not has its broken bytes replaced.
        {"a\xff", "text/plain; charset=utf-8", "a\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M3uContentRepository::utf8Body(c.body, c.contentType), c.expected) << c.contentType.toStdString();
}

// Lists saved with a byte-order mark and served without a charset are read by the mark.
TEST(M3uDecodeTest, ListsWithAByteOrderMarkAreReadByIt) {
    const QString text =
        u"#EXTM3U\n#EXTINF:-1 group-title=\"Caf\u00e9\",Caf\u00e9 \u041f\u044f\u0442\u044b\u0439\nhttp://h/1.ts\n"
        u"#EXTINF:-1,Two\nhttp://h/2.ts\n"_s;
    auto encoded = [&text](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        // encode() returns a lazy object; building the QByteArray does the encoding while the
        // encoder still exists.
        return QByteArray(encoder.encode(text));
    };
    QByteArray utf8WithStrayByte = encoded(QStringConverter::Utf8);
    // This byte makes the whole body invalid UTF-8. Without regard to the mark it would fall back
    // to Latin-1 and garble the Cyrillic name; with it, only this one character is replaced.
    utf8WithStrayByte.replace("Two", "Tw\xf6");
    struct Case {
        const char* what;
        QByteArray body;
        QString second;
    };
    const Case cases[] = {
        {"UTF-16 LE", encoded(QStringConverter::Utf16LE), u"Two"_s},
        {"UTF-16 BE", encoded(QStringConverter::Utf16BE), u"Two"_s},
        {"UTF-8", encoded(QStringConverter::Utf8), u"Two"_s},
        {"UTF-8 with a stray byte", utf8WithStrayByte, u"Tw\ufffd"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto index = M3uContentRepository::indexBody(c.body, "audio/x-mpegurl");
        ASSERT_TRUE(index);
        const QList<LiveChannel> all = index->channels;
        ASSERT_EQ(all.size(), 2);
        EXPECT_EQ(all[0].name(), u"Caf\u00e9 \u041f\u044f\u0442\u044b\u0439"_s);
        ASSERT_FALSE(index->categories.isEmpty());
        EXPECT_EQ(index->categories.front().categoryName(), u"Caf\u00e9"_s);
        EXPECT_EQ(all[1].name(), c.second);
    }
    // A charset the answer names still wins over the mark.
    const QByteArray latin1 = "\xFF\xFE#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n";
    EXPECT_EQ(M3uContentRepository::decodeBody(latin1, "text/plain; charset=ISO-8859-1").left(3), u"\u00ff\u00fe#"_s);
}

TEST(M3uDecodeTest, TextIsReadByItsDeclaredCharsetElseUtf8WhenValidElseLatin1) {
    const QByteArray utf8 = QStringLiteral("Caf\u00e9").toUtf8();
    const QByteArray latin1 = QStringLiteral("Caf\u00e9").toLatin1();
    struct Case {
        QByteArray body;
        QByteArray contentType;
        QString expected;
    };
    // The fourth case is valid UTF-8 declared as ISO-8859-1: the declaration wins, so C3 A9 reads
    // as two characters. A charset name nobody knows counts as none, and the body falls back to
    // Latin-1.
    const Case cases[] = {
        {utf8, "audio/x-mpegurl", u"Caf\u00e9"_s},
        {latin1, "audio/x-mpegurl", u"Caf\u00e9"_s},
        {latin1, "text/plain; charset=\"ISO-8859-1\"", u"Caf\u00e9"_s},
        {utf8, "text/plain; charset=iso-8859-1", u"Caf\u00c3\u00a9"_s},
        {latin1, "text/plain; charset=no-such-set", u"Caf\u00e9"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M3uContentRepository::decodeBody(c.body, c.contentType), c.expected) << c.contentType.toStdString();
}

TEST(M3uIdsTest, CategoryIdsFoldCaseAndPunctuation) {
    struct Case {
        std::optional<QString> title;
        const char* id;
    };
    // Outer spaces are trimmed, then each run of spaces and punctuation becomes one underscore,
    // also at the end: "Sport & Live!" gives "sport_live_". Letters outside ASCII are kept, and a
    // blank or absent title is ungrouped.
    for (const Case& c :
         {Case{u"  News  "_s, "news"}, Case{u"Sport & Live!"_s, "sport_live_"}, Case{u"  "_s, "ungrouped"},
          Case{std::nullopt, "ungrouped"}, Case{u"Caf\u00e9 TV"_s, "caf\u00e9_tv"}})
        EXPECT_EQ(M3uContentRepository::categoryIdFor(c.title), QString::fromUtf8(c.id));
    // The same address must give the same id each time, because stored rows such as favourites and
    // channel orders refer to a channel by it.
    EXPECT_EQ(M3uContentRepository::streamIdFor(u"http://x/1"_s), M3uContentRepository::streamIdFor(u"http://x/1"_s));
    EXPECT_NE(M3uContentRepository::streamIdFor(u"http://x/1"_s), M3uContentRepository::streamIdFor(u"http://x/2"_s));
}

} // namespace
