/*
 * Checks how show details are read from JSON and how the lookup client asks for them. The
 * TvmazeShow tests feed JSON straight to the parser, while the TvmazeLookup tests go through a
 * local fake service and see both the request and the parsed show. An empty show is the one answer
 * for not found, failed and timed out alike, so callers test isEmpty() rather than an error.
 */
#include "data/sources/TvmazeService.h"

#include "fakes/FakeShowInfoService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Text that is not a JSON object gives an empty object here, not an error, so a typo in a case
// would look like a show without fields.
QJsonValue object(const char* json) { return QJsonDocument::fromJson(json).object(); }

// The outer braces are left out so that the same fields can be wrapped by hand for the parser or
// given to the fake's addShow. Bad items are mixed in on purpose: an empty and a numeric genre, a
// nameless and a plain-text cast entry, an episode that is a string, and a fractional runtime.
constexpr const char* kBreakingFields =
    R"("name":"Breaking Bad","plot":"A teacher turns.","genres":["Drama","",3,"Crime"],"rating":9,)"
    R"("premiered":"2008-01-20","network":"AMC","credit":"Data from TVmaze",)"
    R"("cast":[{"name":"Bryan"},{"name":""},"Aaron",{"name":"Anna"}],)"
    R"("episodes":{"S1E1":{"title":"Pilot","runtime":58,"aired":"2008-01-20"},"S1E2":"bad","S1E3":{"runtime":42.5}})";

} // namespace

TEST(TvmazeShow, ReadsFieldsStrictlyAndDropsBadEntriesAlone) {
    const TvmazeShow show = TvmazeShow::parse(
        QJsonDocument::fromJson(QByteArray("{") + kBreakingFields + "}").object());
    EXPECT_EQ(show.name, u"Breaking Bad"_s);
    EXPECT_EQ(show.genres, (QStringList{u"Drama"_s, u"Crime"_s}));
    EXPECT_DOUBLE_EQ(show.rating, 9.0);
    EXPECT_EQ(show.premieredYear(), u"2008"_s);
    EXPECT_EQ(show.network, u"AMC"_s);
    EXPECT_EQ(show.credit, u"Data from TVmaze"_s);
    // Four cast entries shrink to Bryan and Anna, so Anna moves up from index 3 to 1.
    ASSERT_EQ(show.cast.size(), 2);
    EXPECT_EQ(show.cast[1].name, u"Anna"_s);
    EXPECT_EQ(show.episodes.size(), 2) << "an episode that is not an object is left out";
    ASSERT_TRUE(show.episodeFor(1, 1));
    EXPECT_EQ(show.episodeFor(1, 1)->title, u"Pilot"_s);
    EXPECT_EQ(show.episodeFor(1, 1)->runtime, 58);
    EXPECT_EQ(show.episodeFor(1, 1)->airedYear(), u"2008"_s);
    ASSERT_TRUE(show.episodeFor(1, 3));
    EXPECT_EQ(show.episodeFor(1, 3)->runtime, 0) << "a real runtime is not a whole number";
    // S1E2 was dropped while parsing. Season 0, episode 0 and an absent episode number find
    // nothing either.
    EXPECT_FALSE(show.episodeFor(1, 2));
    EXPECT_FALSE(show.episodeFor(0, 1));
    EXPECT_FALSE(show.episodeFor(1, 0));
    EXPECT_FALSE(show.episodeFor(1, std::nullopt));
}

TEST(TvmazeShow, ScalarReadings) {
    // Values of the wrong type are not converted: the text "8.5" gives rating 0 and the number
    // 2011 gives no year. A date too short to hold four digits, such as "201", gives no year
    // either.
    const struct {
        const char* json;
        double rating;
        QString premieredYear;
        QString name;
    } cases[] = {
        {R"({"rating":8})", 8.0, {}, {}},
        {R"({"rating":8.5})", 8.5, {}, {}},
        {R"({"rating":"8.5"})", 0.0, {}, {}},
        {R"({"premiered":"2011-04-17"})", 0.0, u"2011"_s, {}},
        {R"({"premiered":"201"})", 0.0, {}, {}},
        {R"({"name":42,"premiered":2011})", 0.0, {}, {}},
        {R"({})", 0.0, {}, {}},
    };
    for (const auto& c : cases) {
        const TvmazeShow show = TvmazeShow::parse(object(c.json));
        EXPECT_DOUBLE_EQ(show.rating, c.rating) << c.json;
        EXPECT_EQ(show.premieredYear(), c.premieredYear) << c.json;
        EXPECT_EQ(show.name, c.name) << c.json;
    }
    EXPECT_TRUE(TvmazeShow::parse(object("{}")).isEmpty());
    EXPECT_FALSE(TvmazeCastMember::tryParse(QJsonValue(u"Bryan"_s)));
    EXPECT_FALSE(TvmazeEpisode::tryParse(QJsonValue(3)));
}

class TvmazeLookup : public ::testing::Test {
protected:
    // Declared first so it outlives the client's open connections.
    FakeShowInfoService fake;
    QNetworkAccessManager network;
    // Builds a new service for each call, so no state held in a service object carries over
    // between lookups.
    TvmazeShow lookup(const QString& name, std::optional<QString> year = std::nullopt, qint64 limitMs = 5000) {
        const TvmazeService service(network, fake.baseUrl(), limitMs);
        return await(service.lookup(name, std::move(year)));
    }
};

TEST_F(TvmazeLookup, FoundAndNotFound) {
    fake.addShow("Breaking Bad", kBreakingFields, "2008");
    fake.addShow("Bare", "");
    const TvmazeShow found = lookup(u"Breaking Bad"_s, u"2008"_s);
    EXPECT_EQ(found.name, u"Breaking Bad"_s);
    EXPECT_EQ(found.episodes.size(), 2);
    ASSERT_EQ(fake.requests().size(), 1u);
    const RecordedRequest req = fake.requests().front();
    EXPECT_EQ(req.param("q"), "Breaking Bad");
    EXPECT_EQ(req.param("year"), "2008");
    EXPECT_EQ(req.header("user-agent"), "TarvoTVPro/1.0");

    EXPECT_TRUE(lookup(u"Breaking Bad"_s, u"1999"_s).isEmpty()) << "found false";
    EXPECT_TRUE(lookup(u"Unknown"_s).isEmpty());
    const TvmazeShow bare = lookup(u"Bare"_s);
    EXPECT_TRUE(bare.isEmpty()) << "found with no other keys: every field empty";
    // All four calls reached the server, the two without a match included.
    EXPECT_EQ(fake.lookups(), 4);
}

TEST_F(TvmazeLookup, QueryCarriesTheNameAsGivenAndAYearOnlyWhenSet) {
    fake.addShow(" Law & Order + SVU ", R"("name":"SVU")");
    // The blanks, & and + must arrive unchanged, or the fake would not find the show. An empty
    // year is treated like an absent one, leaving q as the only parameter.
    EXPECT_EQ(lookup(u" Law & Order + SVU "_s, u""_s).name, u"SVU"_s);
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests().front().params.count("year"), 0u);
    EXPECT_EQ(fake.requests().front().params.size(), 1u);

    EXPECT_TRUE(lookup(u"   "_s, u"2008"_s).isEmpty());
    EXPECT_EQ(fake.lookups(), 1) << "a blank name sends nothing";
}

TEST_F(TvmazeLookup, FailuresGiveTheEmptyShow) {
    // Three of the bodies hold a name that must not get through. In the last one, found is the
    // text "true", which does not count as the boolean.
    const struct {
        const char* what;
        FakeResponse response;
    } cases[] = {
        {"status 500", FakeResponse::json(R"({"found":true,"name":"X"})", 500)},
        {"a list", FakeResponse::json(R"([{"found":true,"name":"X"}])")},
        {"not JSON", FakeResponse::text("<html>")},
        {"found as text", FakeResponse::json(R"({"found":"true","name":"X"})")},
    };
    for (const auto& c : cases) {
        fake.answerAll(c.response);
        EXPECT_TRUE(lookup(u"X"_s).isEmpty()) << c.what;
    }
}

TEST_F(TvmazeLookup, ASlowAnswerTimesOutAtTwelveSeconds) {
    FakeResponse slow = FakeResponse::json(R"({"found":true,"name":"Late"})");
    slow.delayBeforeHeadersMs = 60'000;
    fake.answerAll(slow);
    ScopedFakeClock clock;
    const TvmazeService service(network, fake.baseUrl());
    std::optional<TvmazeShow> result;
    // The lambda needs a name that outlives the task: the coroutine reaches its captures through
    // the lambda object, which a temporary would take away at the first suspension.
    auto run = [&]() -> QCoro::Task<> { result = co_await service.lookup(u"Late"_s, std::nullopt); };
    QCoro::Task<> running = run();
    // The clock may move only once the request is under way, or the time limit would not be
    // measured from a running lookup.
    ASSERT_TRUE(waitUntil([&] { return fake.lookups() == 1; }));
    clock->advance(TvmazeService::kTimeLimitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->isEmpty());
    fake.stop();
}
