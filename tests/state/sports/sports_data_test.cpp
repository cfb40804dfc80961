// The sports data against the local feeds: the archive's tolerant clip reader and its fallback
// clips, the grouping by category, TheSportsDB's events, and the 25 league requests that must
// not time out while they wait for a connection.
#include "state/sports/SportsData.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::await;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Wrapped in a list because a JSON document takes only an object or a list at the top, and the
// tests need bare numbers, texts and null too.
QJsonValue value(const char* json) { return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0); }

QStringList idsOf(const QList<ArchiveClip>& clips) {
    QStringList ids;
    for (const auto& c : clips) ids << c.id;
    return ids;
}

// The clips that stand in for a failed archive, in their order. The tests compare the whole list,
// so a change to the built-in clips has to be made here as well.
const QStringList kFallbackIds{u"i7t-Gegx2iQ"_s, u"_Vffvbn6MhU"_s, u"eSHS9mpWsGI"_s, u"ahEjU-BFS8c"_s};

class SportsFeeds : public ::testing::Test {
protected:
    // Both overrides hold for the whole process, which is why TearDown clears them: a later test
    // would otherwise ask a service that is gone. The "3" becomes a part of the request path and
    // must agree with leaguePath.
    void SetUp() override {
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
        setSportsDbOverride(feeds.baseUrl(), u"3"_s);
    }
    void TearDown() override {
        feeds::setFeedBaseUrlOverride(QString());
        setSportsDbOverride(QString());
    }
    // Waits until the archive has data, which a failed request reaches too, through the fallback
    // clips. EXPECT is used because ASSERT cannot leave a function that returns a value; after a
    // timeout the empty list makes the caller's comparison fail.
    QList<ArchiveClip> archive(Container& c) {
        auto& cell = c.cell(sportsArchiveProvider);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        return cell.get().value() ? *cell.get().value() : QList<ArchiveClip>{};
    }
    static std::string leaguePath(int id) { return "/api/v1/json/3/eventspastleague.php?id=" + std::to_string(id); }

    FakeFeedService feeds;
};

} // namespace

TEST(SportsClips, TheReaderKeepsWhatItCanAndDefaultsTheRest) {
    // Only the id is required. A missing title or category gets its default, while a missing group
    // or duration stays unset, and the thumbnail address is made from the id.
    const auto bare = ArchiveClip::tryParse(value(R"({"id":"abcdefghijk"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->title, u"Classic"_s);
    EXPECT_EQ(bare->category, u"Classics"_s);
    EXPECT_EQ(bare->subtitle, QString());
    EXPECT_EQ(bare->group, std::nullopt);
    EXPECT_EQ(bare->durationSeconds, std::nullopt);
    EXPECT_EQ(bare->thumb(), u"https://i.ytimg.com/vi/abcdefghijk/mqdefault.jpg"_s);

    const auto full = ArchiveClip::tryParse(
        value(R"({"id":"x","title":"","subtitle":"  Sky Sports  ","group":"   ","durationSeconds":300})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->title, QString()) << "an empty title text stays empty";
    EXPECT_EQ(full->subtitle, u"Sky Sports"_s);
    EXPECT_EQ(full->group, std::nullopt) << "a blank group is no group";
    EXPECT_EQ(full->durationSeconds, 300) << "durationSeconds stands in for a missing duration";

    // The id must be a text that is not empty: the number 7 is not turned into one, and a value
    // that is no object gives no clip.
    for (const char* unreadable : {R"({"id":7})", R"({"id":""})", R"({"title":"no id"})", R"("abc")", "null"})
        EXPECT_FALSE(ArchiveClip::tryParse(value(unreadable))) << unreadable;
}

TEST(SportsClips, DurationsReadNumbersTextsAndIso8601) {
    // The parts of an ISO text add up: PT1H2M3S is 3600 + 120 + 3 = 3723. Plain numbers are
    // rounded, so 12.6 gives 13, and 0.4 gives 0, which counts as no duration just as a negative
    // one does. Lower-case "pt1m" and the clock form "1:30" are not read.
    const std::vector<std::pair<const char*, std::optional<qint64>>> cases{{R"("PT1H2M3S")", 3723},
                                                                           {R"("P1D")", 86400},
                                                                           {R"("PT0S")", std::nullopt},
                                                                           {R"("P")", std::nullopt},
                                                                           {R"("PT4M")", 240},
                                                                           {R"("P1DT1S")", 86401},
                                                                           {R"("90")", 90},
                                                                           {R"("0")", std::nullopt},
                                                                           {R"("-5")", std::nullopt},
                                                                           {"12.6", 13},
                                                                           {"0.4", std::nullopt},
                                                                           {R"("pt1m")", std::nullopt},
                                                                           {R"("1:30")", std::nullopt},
                                                                           {"true", std::nullopt},
                                                                           {"null", std::nullopt}};
    for (const auto& [json, seconds] : cases) EXPECT_EQ(parseClipDuration(value(json)), seconds) << json;
    // "duration" wins over "durationSeconds" unless it is missing or null.
    EXPECT_EQ(ArchiveClip::tryParse(value(R"({"id":"x","duration":"PT1M","durationSeconds":5})"))->durationSeconds, 60);
    EXPECT_EQ(ArchiveClip::tryParse(value(R"({"id":"x","duration":null,"durationSeconds":5})"))->durationSeconds, 5);
}

TEST_F(SportsFeeds, EveryArchiveFailureGivesExactlyTheFallbackClips) {
    struct Case {
        const char* name;
        FeedAnswer answer;
    };
    // The first four answers yield no clips at all. The last one is read without trouble, but its
    // clips are both dropped by the channel filter, and an archive emptied that way must fall back
    // too.
    const std::vector<Case> cases{
        {"empty list", FeedAnswer::json(R"({"clips":[]})")},
        {"status 500", FeedAnswer::failing(500)},
        {"not JSON", FeedAnswer{.garbage = true}},
        {"clips not a list", FeedAnswer::json(R"({"clips":{"id":"x"}})")},
        {"every clip excluded", FeedAnswer::json(R"({"clips":[{"id":"aaaaaaaaaaa","subtitle":"FIFA"},)"
                                                 R"({"id":"bbbbbbbbbbb","subtitle":"espn MMA"}]})")}};
    for (const Case& c : cases) {
        feeds.serve("/api/sportsvod.php", c.answer);
        // A new container for each case, as the provider would otherwise still hold the clips of
        // the case before.
        Container container;
        const QList<ArchiveClip> clips = archive(container);
        EXPECT_EQ(idsOf(clips), kFallbackIds) << c.name;
        // Read after archive() has waited, because the grouping is made from the clips that are
        // loaded by then.
        const ArchiveByCategory grouped = container.read(sportsArchiveByCategoryProvider);
        ASSERT_EQ(grouped.categories.size(), 1u) << c.name;
        EXPECT_EQ(grouped.categories.front().first, u"Great fights"_s);
    }
}

TEST_F(SportsFeeds, AnArchiveThatNeverAnswersGivesTheFallbackAfterTwelveSeconds) {
    // Set before the container, so that the twelve-second limit is counted on the fake clock.
    test::ScopedFakeClock clock;
    feeds.serve("/api/sportsvod.php", FeedAnswer{.hang = true});
    Container container;
    auto& cell = container.cell(sportsArchiveProvider);
    (void)cell.get();
    // The clock may move only once the request has reached the service; the limit is then surely
    // running.
    ASSERT_TRUE(waitUntil([&] { return feeds.requests("/api/sportsvod.php") == 1; }));
    // 11.9 s, just inside the limit; the next 200 ms bring it to 12.1 s. Events are handled in
    // between so that a timeout that came too early would be seen.
    clock->advance(11'900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cell.get().hasData()) << "still waiting before the limit";
    clock->advance(200);
    ASSERT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
    EXPECT_EQ(idsOf(*cell.get().value()), kFallbackIds);
    feeds.stop();
}

TEST_F(SportsFeeds, TheArchiveDropsExcludedChannelsAndGroupsByFirstAppearance) {
    // The first clip's subtitle is exactly "FIFA" once trimmed, so it is dropped, while "FIFA
    // World Cup" is another channel and stays. The clip without an id and the bare 12 are skipped
    // without harm to the others.
    feeds.serve("/api/sportsvod.php", FeedAnswer::json(R"({"clips":[
        {"id":"aaaaaaaaaa1","title":"A","category":"Boxing","subtitle":"  FIFA  "},
        {"id":"aaaaaaaaaa2","title":"B","category":"Football","subtitle":"FIFA World Cup"},
        {"id":"aaaaaaaaaa3","title":"C"},
        {"id":"aaaaaaaaaa4","title":"D","category":"Football"},
        {"title":"no id"}, 12]})"));
    Container container;
    const QList<ArchiveClip> clips = archive(container);
    EXPECT_EQ(idsOf(clips), (QStringList{u"aaaaaaaaaa2"_s, u"aaaaaaaaaa3"_s, u"aaaaaaaaaa4"_s}));
    const ArchiveByCategory grouped = container.read(sportsArchiveByCategoryProvider);
    // Football comes first because clip 2 does; clip 4 joins that group later without moving it.
    // Boxing has no group, as its only clip was dropped, and asking for it gives an empty list.
    ASSERT_EQ(grouped.categories.size(), 2u);
    EXPECT_EQ(grouped.categories[0].first, u"Football"_s);
    EXPECT_EQ(idsOf(grouped.of(u"Football"_s)), (QStringList{u"aaaaaaaaaa2"_s, u"aaaaaaaaaa4"_s}));
    EXPECT_EQ(idsOf(grouped.of(u"Classics"_s)), (QStringList{u"aaaaaaaaaa3"_s})) << "no category: Classics";
    EXPECT_TRUE(grouped.of(u"Boxing"_s).isEmpty());
}

TEST_F(SportsFeeds, EventsAreReadAsTextAndUnnamedOnesDropped) {
    // The name decides whether an event is kept: 102 has an id but an empty name and is dropped,
    // while the last one has no id and stays. Numbers become text, and a null time reads as an
    // empty text.
    feeds.serve(leaguePath(4328), FeedAnswer::json(R"({"events":[
        {"idEvent":101,"strEvent":" Arsenal vs Chelsea ","intHomeScore":2,"intAwayScore":"1","dateEvent":"2025-04-05"},
        {"idEvent":"102","strEvent":""},
        "not an event",
        {"strEvent":"Spurs vs Fulham","strTime":null}]})"));
    feeds.serve(leaguePath(4335), FeedAnswer::json(R"({"events":null})"));
    feeds.serve(leaguePath(4332), FeedAnswer::failing(500));
    SportsService service;
    const QList<SportsEvent> epl = await(service.events(4328));
    ASSERT_EQ(epl.size(), 2);
    EXPECT_EQ(epl[0].id, u"101"_s);
    EXPECT_EQ(epl[0].name, u"Arsenal vs Chelsea"_s);
    EXPECT_EQ(epl[0].homeScore, u"2"_s) << "a numeric score reads as its text";
    EXPECT_EQ(epl[1].time, QString());
    // A null list and a failing status both end as an empty list; the task throws in neither case.
    EXPECT_TRUE(await(service.events(4335)).isEmpty());
    EXPECT_TRUE(await(service.events(4332)).isEmpty());
}

// Qt sends at most six requests to one host at a time and holds the rest; with a limit counted
// from the call, the held ones ran out before they were sent. The latency and limit keep the
// product's ratio (3 s answers, 10 s limit) at a sixth of the wait.
TEST_F(SportsFeeds, TwentyFiveSlowLeaguesAllAnswerWithoutSpuriousTimeouts) {
    // Sent six at a time, 25 requests need five rounds, ending at about 500, 1000, 1500, 2000 and
    // 2500 ms. With a limit of 1700 ms counted from the call, only the first three rounds, 18
    // requests, come in time. Counted from the sending, each needs 500 ms and has room to spare.
    constexpr int kLatencyMs = 500;
    constexpr qint64 kLimitMs = 1'700;
    // Holds one event on purpose: a timeout shows as an empty list, so only a list with something
    // in it proves an answer.
    const std::string ok = R"({"events":[{"strEvent":"Home vs Away","intHomeScore":"1","intAwayScore":"0"}]})";
    for (const ResultLeague& league : resultLeagues())
        feeds.serve(leaguePath(league.id), FeedAnswer{.body = ok, .delayMs = kLatencyMs});

    const auto answered = [](SportsService& service) {
        // All requests are started before the first is awaited. Awaiting each one as it is made
        // would send them one by one, and none would have to wait for a connection.
        std::vector<QCoro::Task<QList<SportsEvent>>> asking;
        for (const ResultLeague& league : resultLeagues()) asking.push_back(service.events(league.id));
        int withEvents = 0;
        for (auto& task : asking) withEvents += await(std::move(task)).isEmpty() ? 0 : 1;
        return withEvents;
    };
    SportsService queued(SportsService::kInFlight, kLimitMs);
    EXPECT_EQ(answered(queued), 25);
    // The same requests all handed to Qt at once: the fault the queue mends, shown on this fake.
    SportsService unqueued(25, kLimitMs);
    // Less than 25 and no exact number, because the requests run in real time and the count can
    // shift with the machine's load.
    EXPECT_LT(answered(unqueued), 25);
}

TEST(SportsVod, SportCategoryNames) {
    // Case does not matter, and the sport may stand beside other words or numbers. The cut-off
    // "Spor" below is not enough, and an empty name is no sport.
    for (const char* name : {"Sports HD", "BOXING", "Wrestling Classics", "UFC 300", "Formula 1", "Olympics 2024"})
        EXPECT_TRUE(isSportCategoryName(QString::fromUtf8(name))) << name;
    for (const char* name : {"Spor", "Drama", "Kids", ""})
        EXPECT_FALSE(isSportCategoryName(QString::fromUtf8(name))) << name;
}
