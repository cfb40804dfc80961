// The index builder against the loopback panel: whole lists in batches, the category walk with
// its done sets and hidden categories, the end records, pruning of items the provider dropped,
// and the stored summaries.
#include "data/search/SearchIndexBuilder.h"
#include "data/search/SearchSummary.h"

#include "../sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::search;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPl = u"pl1"_s;
// Far beyond what the pump below moves the fake clock on by in a test's real time, for tests
// that are not about the whole-list time limit (a loaded machine answers slowly).
constexpr qint64 kNoLimitMs = 24LL * 3600 * 1000;

// Moves the fake clock on in small steps while no request is on the wire, so
// the whole-list time limit only strikes when an answer really is that late.
bool pump(FakeClock& clock, const std::function<bool()>& done, int realTimeoutMs = 60'000) {
    QDeadlineTimer deadline(realTimeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (XtreamApi::requestsOnWire() == 0 && clock.pendingTimers() > 0)
            clock.advance(std::clamp<qint64>(clock.nextDueInMs(), 0, 20));
    }
    return true;
}

int filmsIn(const FakeXtreamPanel& panel, const QString& categoryId) {
    return int(QByteArray::fromStdString(panel.vodStreamsJson(categoryId.toStdString())).count("\"stream_id\""));
}

PanelCatalogue filmCatalogue() {
    PanelCatalogue c;
    c.vodCategories = 40;
    c.films = 4'500;
    return c;
}

class SearchBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProviderGuard::reset();
        ProviderHealth::reset();
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
        m_api = std::make_unique<XtreamApi>(m_panel.base(), m_panel.username(), m_panel.password());
        m_repo = std::make_unique<ContentRepository>(m_api.get(), m_db.get(), kPl);
    }
    void TearDown() override {
        m_repo.reset();
        m_api.reset();
        ProviderGuard::reset();
        ProviderHealth::reset();
    }
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        EXPECT_TRUE(pump(*m_clock, [&] { return out->done; })) << "task did not finish";
        if (out->error) std::rethrow_exception(out->error);
        if constexpr (!std::is_void_v<T>) return *out->value;
    }
    void build(HiddenFolders hidden = {}, BuildEnv env = {}) {
        run(buildSearchIndex(*m_db, *m_repo, kPl, std::move(hidden), std::move(env)));
    }
    std::optional<QString> record(const QString& key) { return run(readRecord(*m_db, key, kAnyAgeSecs)); }
    qint64 rowsOf(int kind) {
        return run(m_db->run([kind](db::Connection& c) {
            return c.scalarInt(u"SELECT COUNT(*) AS c FROM search_index WHERE playlist_id = ? AND kind = ?"_s,
                               {kPl, qint64(kind)});
        }));
    }
    bool hasRow(int kind, const QString& id) { return run(m_db->searchIndexSummary(kPl, kind, id)).has_value(); }
    void plant(int kind, const QString& id, const QString& categoryId) {
        run(m_db->searchIndexInsert(
            {{kPl, kind, id, u"gone"_s,
              u"{\"stream_id\":\"%1\",\"name\":\"Gone\",\"category_id\":\"%2\"}"_s.arg(id, categoryId)}}));
    }
    int categoryRequests(const std::string& action) {
        int n = 0;
        for (const PanelHit& h : m_panel.hitLog())
            if (h.route == action && h.params.count("category_id")) ++n;
        return n;
    }
    static BuildEnv lowRam() {
        BuildEnv env;
        env.lowRam = true;
        return env;
    }

    ScopedFakeClock m_clock;
    FakeXtreamPanel m_panel{filmCatalogue()};
    std::unique_ptr<db::AppDatabase> m_db;
    std::unique_ptr<XtreamApi> m_api;
    std::unique_ptr<ContentRepository> m_repo;
};

TEST_F(SearchBuildTest, WholeListsIndexEveryItemInBatchesAndWriteTheEndRecords) {
    BuildEnv env;
    env.lowRam = false;
    env.wholeListLimitMs = kNoLimitMs;
    env.roomCheckEveryMs = 0;
    int roomChecks = 0;
    env.freeBytes = [&roomChecks]() -> QCoro::Task<qint64> {
        ++roomChecks;
        co_return qint64(-1);
    };
    build({}, env);

    const PanelCatalogue& c = m_panel.catalogue();
    EXPECT_EQ(rowsOf(kLiveKind), c.channels);
    EXPECT_EQ(rowsOf(kFilmKind), 4'500);
    EXPECT_EQ(rowsOf(kSeriesKind), c.series);
    // 4,500 films go in as 2,000 + 2,000 + 500: the room is checked before the first two only.
    EXPECT_EQ(roomChecks, 2);
    EXPECT_EQ(categoryRequests("get_vod_streams"), 0);
    EXPECT_EQ(record(fullKey(kPl)), u"1"_s);
    EXPECT_EQ(record(verKey(kPl)), u"2"_s);
    EXPECT_TRUE(record(builtKey(kPl)).has_value());
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ(record(leftOutKey(kind, kPl)), u"[]"_s) << kind;
        EXPECT_FALSE(record(doneKey(kPl, kind)).has_value()) << kind;
    }
}

TEST_F(SearchBuildTest, LowMemoryWalksCategoriesAndLeavesHiddenFilmCategoriesOut) {
    const QString hiddenFilms = QString::fromStdString(FakeXtreamPanel::vodCategoryId(3));
    const QString hiddenLive = QString::fromStdString(FakeXtreamPanel::liveCategoryId(0));
    HiddenFolders hidden;
    hidden.movie = {hiddenFilms};
    hidden.live = {hiddenLive};
    build(hidden, lowRam());

    const int perCategory = filmsIn(m_panel, hiddenFilms);
    ASSERT_GT(perCategory, 0);
    EXPECT_EQ(rowsOf(kFilmKind), 4'500 - perCategory);
    // A hidden live category is still indexed (nothing was saved, so it is fetched).
    EXPECT_EQ(rowsOf(kLiveKind), m_panel.catalogue().channels);
    EXPECT_EQ(categoryRequests("get_vod_streams"), 39);
    EXPECT_EQ(record(leftOutKey(kFilmKind, kPl)), u"[\"%1\"]"_s.arg(hiddenFilms));
    EXPECT_EQ(record(leftOutKey(kLiveKind, kPl)), u"[]"_s);
    EXPECT_EQ(textSetOf(*record(doneKey(kPl, kFilmKind))).size(), 39);
    EXPECT_EQ(record(fullKey(kPl)), u"1"_s);

    // A second build skips the done categories and adds no row twice.
    m_panel.resetCounts();
    build(hidden, lowRam());
    EXPECT_EQ(categoryRequests("get_vod_streams"), 0);
    EXPECT_EQ(rowsOf(kFilmKind), 4'500 - perCategory);
}

TEST_F(SearchBuildTest, APauseInTheFilmWalkKeepsTheDoneCategoriesAndTheNextBuildGoesOnFromThere) {
    PanelFault passThrough;
    passThrough.times = 7;
    m_panel.addFault("get_vod_streams", passThrough);
    m_panel.addFault("get_vod_streams", PanelFault::tooManyRequests("600", 1));
    EXPECT_THROW(build({}, lowRam()), ProviderPausedException);
    EXPECT_FALSE(record(builtKey(kPl)).has_value()) << "a paused build stamps nothing";
    EXPECT_FALSE(record(verKey(kPl)).has_value());
    const QSet<QString> done = textSetOf(record(doneKey(kPl, kFilmKind)).value_or(QString()));
    EXPECT_EQ(done.size(), 7);
    EXPECT_GT(rowsOf(kFilmKind), 0);

    // Once the provider takes requests again the walk asks only for the categories not done.
    m_repo.reset();
    ProviderGuard::reset();
    m_repo = std::make_unique<ContentRepository>(m_api.get(), m_db.get(), kPl);
    m_panel.clearFaults();
    m_panel.resetCounts();
    build({}, lowRam());
    EXPECT_EQ(categoryRequests("get_vod_streams"), 40 - 7);
    EXPECT_EQ(rowsOf(kFilmKind), 4'500);
    EXPECT_EQ(record(fullKey(kPl)), u"1"_s);
}

TEST_F(SearchBuildTest, AFailedCategoryMarksTheIndexIncompleteAndIsAskedAgainNextTime) {
    m_panel.addFault("get_vod_streams", PanelFault::httpStatus(500, 4));
    build({}, lowRam());
    EXPECT_EQ(record(fullKey(kPl)), u"0"_s);
    EXPECT_EQ(record(verKey(kPl)), u"2"_s);
    const qint64 indexed = rowsOf(kFilmKind);
    EXPECT_LT(indexed, 4'500);
    EXPECT_GE(indexed, 4'500 - 4'500 / 40 - 1);

    m_panel.resetCounts();
    build({}, lowRam());
    EXPECT_EQ(categoryRequests("get_vod_streams"), 1);
    EXPECT_EQ(rowsOf(kFilmKind), 4'500);
    EXPECT_EQ(record(fullKey(kPl)), u"1"_s);
}

TEST_F(SearchBuildTest, TooLittleRoomStopsTheBuildWithRowsKeptAndTheIndexHoled) {
    BuildEnv env = lowRam();
    env.roomCheckEveryMs = 0;
    env.freeBytes = []() -> QCoro::Task<qint64> { co_return qint64(100) * 1'048'576; };
    build({}, env);
    EXPECT_EQ(record(fullKey(kPl)), u"0"_s);
    EXPECT_EQ(record(verKey(kPl)), u"2"_s);
    EXPECT_EQ(rowsOf(kFilmKind), 0);
}

// Items the provider stopped listing leave the index on the next build, by either road.
TEST_F(SearchBuildTest, ARebuildDropsItemsTheProviderNoLongerLists) {
    const QString listedCategory = QString::fromStdString(FakeXtreamPanel::vodCategoryId(0));
    struct Road {
        const char* name;
        bool lowRam;
    };
    for (const Road road : {Road{"whole list", false}, Road{"category walk", true}}) {
        SCOPED_TRACE(road.name);
        run(m_db->searchIndexClear(kPl));
        run(m_db->clearCacheForPlaylist(kPl));
        for (int kind : {0, 1, 2}) run(m_db->putCache(doneKey(kPl, kind), u"[]"_s));
        plant(kFilmKind, u"990001"_s, listedCategory);
        plant(kFilmKind, u"990002"_s, u"no-such-category"_s);
        BuildEnv env;
        env.lowRam = road.lowRam;
        env.wholeListLimitMs = kNoLimitMs;
        build({}, env);
        EXPECT_FALSE(hasRow(kFilmKind, u"990001"_s));
        EXPECT_FALSE(hasRow(kFilmKind, u"990002"_s));
        EXPECT_EQ(rowsOf(kFilmKind), 4'500);
    }
}

// ---- summaries ------------------------------------------------------------------------------

template <typename T>
T fromJsonText(const char* text) {
    const JsonDocument doc = JsonDocument::parse(QByteArray(text));
    if constexpr (std::is_same_v<T, Movie>) return Movie::fromStream(json::JsonValue(doc.root()));
    else return T::fromJson(json::JsonValue(doc.root()));
}

TEST(SearchSummary, KeysComeInTheListCacheOrderWithNullsForMissingValues) {
    const auto film = fromJsonText<Movie>(
        R"({"stream_id":7,"name":"Alpha \"One\"","rating":"7.5","category_id":"101","added":"1700000000"})");
    EXPECT_EQ(filmSummaryJson(film),
              R"({"stream_id":"7","name":"Alpha \"One\"","stream_icon":null,"rating":7.5,"year":null,)"
              R"("duration_secs":null,"category_id":"101","container_extension":null,"added":1700000000,)"
              R"("tmdb":null,"youtube_trailer":null})");
    const auto series = fromJsonText<Series>(R"({"series_id":"9","name":"Show","backdrop_path":["http://i/b.jpg"]})");
    EXPECT_EQ(seriesSummaryJson(series),
              R"({"series_id":"9","name":"Show","cover":null,"plot":null,"rating":null,"genre":null,"year":null,)"
              R"("category_id":null,"tmdb":null,"backdrop_path":["http://i/b.jpg"],"youtube_trailer":null,)"
              R"("director":null,"cast":null})");
    EXPECT_FALSE(indexRowOf(kPl, Movie(u"3"_s, QString())).has_value());
    EXPECT_FALSE(indexRowOf(kPl, Movie(QString(), u"No id"_s)).has_value());
    const auto row = indexRowOf(kPl, fromJsonText<Series>(R"({"series_id":"4","name":"Big SHOW"})"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, u"big show"_s);
    EXPECT_EQ(row->kind, kSeriesKind);
}

TEST(SearchSummary, StoredAddressesAndHeadersCarryNoLogin) {
    struct Case {
        const char* address;
        const char* stored;
    };
    const Case cases[] = {
        {"http://h.tv:8080/live/alice/s3cret/12.ts", "http://h.tv:8080/live/{username}/{password}/12.ts"},
        {"http://h.tv/movie/alice/s3cret/5.mkv", "http://h.tv/movie/{username}/{password}/5.mkv"},
        {"http://alice:s3cret@h.tv/x/12.ts", "http://{username}:{password}@h.tv/x/12.ts"},
        {"http://h.tv/play?username=alice&password=s3cret&id=3",
         "http://h.tv/play?username={username}&password={password}&id=3"},
        {"http://h.tv/hls/news/index.m3u8", "http://h.tv/hls/news/index.m3u8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(withoutLogin(QString::fromUtf8(c.address)), QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(streamUrlWithLogin(u"http://h.tv/live/{username}/{password}/12.ts"_s, u"al ice"_s, u"p/w"_s),
              u"http://h.tv/live/al%20ice/p%2Fw/12.ts"_s);

    const auto channel = fromJsonText<LiveChannel>(
        R"({"stream_id":"12","name":"News","stream_url":"http://h.tv/live/alice/s3cret/12.ts",)"
        R"("stream_headers":{"Authorization":"Basic YWxpY2U6czNjcmV0","User-Agent":"Box/1"}})");
    const QByteArray summary = liveSummaryJson(channel);
    EXPECT_FALSE(summary.contains("alice")) << summary.constData();
    EXPECT_FALSE(summary.contains("s3cret")) << summary.constData();
    EXPECT_FALSE(summary.contains("YWxpY2U6czNjcmV0")) << summary.constData();
    EXPECT_TRUE(summary.endsWith(R"("stream_url":"http://h.tv/live/{username}/{password}/12.ts",)"
                                 R"("stream_headers":{"User-Agent":"Box/1"}})"))
        << summary.constData();
    // What a reader turns back still plays once the playlist's login goes back in.
    const JsonDocument doc = JsonDocument::parse(summary);
    const LiveChannel back = LiveChannel::fromJson(json::JsonValue(doc.root()));
    EXPECT_EQ(streamUrlWithLogin(*back.streamUrl(), u"alice"_s, u"s3cret"_s), *channel.streamUrl());
    EXPECT_EQ(back.headers().value(u"User-Agent"_s), u"Box/1"_s);
}

TEST(SearchSummary, APlaylistsLoginComesFromItsFieldsElseFromItsM3uAddress) {
    struct Case {
        const char* name;
        std::optional<QString> username, password, m3uUrl;
        std::optional<std::pair<QString, QString>> login;
    };
    const Case cases[] = {
        {"xtream fields", u"alice"_s, u"s3cret"_s, std::nullopt, std::pair{u"alice"_s, u"s3cret"_s}},
        {"m3u query", std::nullopt, std::nullopt, u"http://h.tv/get.php?username=bob&password=p%26w&type=m3u"_s,
         std::pair{u"bob"_s, u"p&w"_s}},
        {"m3u user part", std::nullopt, std::nullopt, u"http://carol:pw@h.tv/list.m3u"_s,
         std::pair{u"carol"_s, u"pw"_s}},
        {"no login", std::nullopt, std::nullopt, u"http://h.tv/list.m3u"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Playlist p;
        p.username = c.username;
        p.password = c.password;
        p.m3uUrl = c.m3uUrl;
        const auto login = playlistLogin(p);
        ASSERT_EQ(login.has_value(), c.login.has_value());
        if (login) {
            EXPECT_EQ(login->username, c.login->first);
            EXPECT_EQ(login->password, c.login->second);
        }
    }
}

} // namespace
