// The hub's guide planner against a fake catalogue that counts requests: the visit budget, one
// line after the other with the pooled guide asked once per line for its misses, the staleness
// rules, trimming and eviction; and the notifier's 60 ms gathering and a replaced planner's
// publish that is dropped.
#include "state/favourites/HubGuide.h"

#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kGuideMin = 60'000;
constexpr qint64 kGuideT0 = 1'760'000'000'000;

LiveChannel guideChannel(const QString& playlist, const QString& id) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = u"Channel "_s + id;
    if (!playlist.isEmpty()) d.playlistId = playlist;
    return LiveChannel(d);
}

EpgProgramme guideProgramme(const QString& title, qint64 startMs, qint64 endMs) {
    return EpgProgramme(title, std::nullopt, QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC),
                        QDateTime::fromMSecsSinceEpoch(endMs, Qt::UTC));
}

// A catalogue per line: full and short guides by key, and the pooled guide's count by line.
// Every call is counted and logged in order.
struct FakeGuideCatalogue {
    qint64 now{kGuideT0};
    QHash<QString, QList<EpgProgramme>> full, shortGuide, afterPool;
    QHash<QString, int> poolFills;
    int fullOrShortCalls{0}, poolCalls{0}, fullOnlyCalls{0};
    QStringList log;
    bool pooled{false};
    std::function<void()> duringFetch;

    HubEpgPlanner::Fetchers fetchers(std::function<void(const HubEpgTable&)> publish = {}) {
        HubEpgPlanner::Fetchers f;
        f.fullOrShort = [this](std::optional<QString> playlist, LiveChannel c) -> QCoro::Task<QList<EpgProgramme>> {
            ++fullOrShortCalls;
            const QString key = hubGuideKey(c);
            log << u"get "_s + key + u" from "_s + playlist.value_or(u"(active)"_s);
            if (duringFetch) duringFetch();
            co_return full.value(key).isEmpty() ? shortGuide.value(key) : full.value(key);
        };
        f.pool = [this](std::optional<QString> playlist, QList<LiveChannel> cs) -> QCoro::Task<int> {
            ++poolCalls;
            QStringList keys;
            for (const auto& c : cs) keys << hubGuideKey(c);
            log << u"pool "_s + keys.join(u',');
            pooled = true;
            co_return poolFills.value(playlist.value_or(QString()));
        };
        f.fullOnly = [this](std::optional<QString>, LiveChannel c) -> QCoro::Task<QList<EpgProgramme>> {
            ++fullOnlyCalls;
            co_return afterPool.value(hubGuideKey(c));
        };
        f.nowMs = [this] { return now; };
        f.publish = std::move(publish);
        return f;
    }
};

QList<EpgProgramme> onNowList(qint64 now, const QString& title = u"News"_s) {
    return {guideProgramme(title, now - 10 * kGuideMin, now + 50 * kGuideMin)};
}

void runPlanner(const std::shared_ptr<HubEpgPlanner>& p) { test::await(p->run(p)); }

TEST(HubGuidePlanner, HundredFavouritesOnThreeLinesCostTheVisitsFortyAndOnePoolRequestPerLineWithMisses) {
    FakeGuideCatalogue cat;
    QList<LiveChannel> favourites;
    const QStringList lines{u"A"_s, u"B"_s, u"C"_s};
    for (int i = 0; i < 100; ++i) {
        const LiveChannel c = guideChannel(lines.at(i % 3), QString::number(i));
        favourites << c;
        // Every tenth has no guide; the others one programme on now.
        if (i % 10 != 0) cat.full.insert(hubGuideKey(c), onNowList(kGuideT0));
    }
    cat.poolFills.insert(u"A"_s, 2); // the pooled guide fills line A's misses only
    cat.afterPool.insert(u"A|0"_s, onNowList(kGuideT0, u"Pooled"_s));
    cat.afterPool.insert(u"A|30"_s, onNowList(kGuideT0, u"Pooled"_s));
    int publishes = 0;
    auto planner = std::make_shared<HubEpgPlanner>(cat.fetchers([&](const HubEpgTable&) { ++publishes; }));

    EXPECT_EQ(planner->want(favourites), 40);
    runPlanner(planner);
    // 40 guide requests, one pool request for each of the three lines with misses (0 and 30 on A,
    // 10 on B, 20 on C), and the full guide again for A's two filled misses: 45 in all.
    EXPECT_EQ(cat.fullOrShortCalls, 40);
    EXPECT_EQ(cat.poolCalls, 3);
    EXPECT_EQ(cat.fullOnlyCalls, 2);
    EXPECT_EQ(publishes, 3); // one per line
    // Line A first (its 14 channels in queue order), then B, then C.
    EXPECT_EQ(cat.log.at(0), u"get A|0 from A"_s);
    EXPECT_EQ(cat.log.at(1), u"get A|3 from A"_s);
    EXPECT_EQ(cat.log.at(14), u"pool A|0,A|30"_s);
    EXPECT_EQ(cat.log.at(15), u"get B|1 from B"_s);
    EXPECT_EQ(cat.log.last(), u"pool C|20"_s);
    EXPECT_EQ(planner->entries().size(), 40);
    EXPECT_EQ(planner->entries().value(u"A|0"_s).programmes.at(0).title(), u"Pooled"_s);
    EXPECT_TRUE(planner->entries().value(u"B|10"_s).programmes.isEmpty());

    // The 41st waits: fresh entries cost nothing and the budget is spent until the next visit.
    EXPECT_EQ(planner->want(favourites), 0);
    planner->beginSession();
    EXPECT_EQ(planner->want(favourites), 40);
    runPlanner(planner);
    EXPECT_EQ(cat.fullOrShortCalls, 80);
    EXPECT_TRUE(planner->entries().contains(u"B|79"_s));  // the 80th channel: this visit's last
    EXPECT_FALSE(planner->entries().contains(u"C|80"_s)); // the 81st waits for the third visit
}

TEST(HubGuidePlanner, ChannelsWithoutPlaylistUseTheActiveOneAndLinesGoInOrderOfTheirFirstChannel) {
    FakeGuideCatalogue cat;
    auto planner = std::make_shared<HubEpgPlanner>(cat.fetchers());
    planner->want({guideChannel(u"A"_s, u"1"_s), guideChannel(u"A"_s, u"2"_s), guideChannel(u"B"_s, u"3"_s),
                   guideChannel(u"A"_s, u"4"_s), guideChannel(QString(), u"5"_s)});
    runPlanner(planner);
    EXPECT_EQ(cat.log,
              (QStringList{u"get A|1 from A"_s, u"get A|2 from A"_s, u"get A|4 from A"_s, u"pool A|1,A|2,A|4"_s,
                           u"get B|3 from B"_s, u"pool B|3"_s, u"get |5 from (active)"_s, u"pool |5"_s}));
    EXPECT_TRUE(planner->entries().contains(u"|5"_s));
}

TEST(HubGuidePlanner, FillerOnNowIsAMissThatKeepsTheShortGuideWhenThePoolFillsNothing) {
    FakeGuideCatalogue cat;
    cat.shortGuide.insert(u"A|1"_s, onNowList(kGuideT0, u"No information"_s));
    auto planner = std::make_shared<HubEpgPlanner>(cat.fetchers());
    planner->want({guideChannel(u"A"_s, u"1"_s)});
    runPlanner(planner);
    EXPECT_EQ(cat.poolCalls, 1);
    EXPECT_EQ(cat.fullOnlyCalls, 0);
    EXPECT_EQ(planner->entries().value(u"A|1"_s).programmes.size(), 1);
}

TEST(HubGuidePlanner, StalenessRules) {
    struct StaleCase {
        const char* what;
        bool withProgrammes;
        qint64 lastEndsAt; // relative to the later moment
        qint64 ageMin;
        bool newVisit;
        bool refetched;
    };
    const StaleCase cases[] = {
        {"5 minutes old: free", true, 30 * kGuideMin, 5, false, false},
        {"11 minutes, the last programme ended a minute ago", true, -kGuideMin, 11, false, true},
        {"11 minutes, one programme still running", true, 5 * kGuideMin, 11, false, false},
        {"empty, same visit, hours later", false, 0, 240, false, false},
        {"empty, next visit, 29 minutes", false, 0, 29, true, false},
        {"empty, next visit, 31 minutes", false, 0, 31, true, true},
        {"running, next visit, 31 minutes", true, 5 * kGuideMin, 31, true, true},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGuideCatalogue cat;
        const qint64 later = kGuideT0 + c.ageMin * kGuideMin;
        if (c.withProgrammes)
            cat.full.insert(u"A|1"_s, {guideProgramme(u"P"_s, kGuideT0 - 30 * kGuideMin, later + c.lastEndsAt)});
        auto planner = std::make_shared<HubEpgPlanner>(cat.fetchers());
        planner->want({guideChannel(u"A"_s, u"1"_s)});
        runPlanner(planner);
        const int taken = planner->takenThisSession();
        cat.now = later;
        if (c.newVisit) planner->beginSession();
        const int before = c.newVisit ? 0 : taken;
        EXPECT_EQ(planner->want({guideChannel(u"A"_s, u"1"_s)}), c.refetched ? 1 : 0);
        // A fresh entry does not count against the budget.
        EXPECT_EQ(planner->takenThisSession(), before + (c.refetched ? 1 : 0));
    }
}

TEST(HubGuidePlanner, AChannelQueuedOrInFlightIsNotAskedTwice) {
    FakeGuideCatalogue cat;
    auto planner = std::make_shared<HubEpgPlanner>(cat.fetchers());
    int wantedDuring = -1;
    cat.duringFetch = [&] { wantedDuring = planner->want({guideChannel(u"A"_s, u"1"_s)}); };
    EXPECT_EQ(planner->want({guideChannel(u"A"_s, u"1"_s), guideChannel(u"A"_s, u"1"_s)}), 1);
    runPlanner(planner);
    EXPECT_EQ(wantedDuring, 0);
    EXPECT_EQ(cat.fullOrShortCalls, 1);
    EXPECT_FALSE(planner->running());
}

TEST(HubGuidePlanner, TrimKeepsTheWindowAndTheTwelveEarliest) {
    const qint64 now = kGuideT0;
    QList<EpgProgramme> list;
    list << guideProgramme(u"ended 61 min ago"_s, now - 120 * kGuideMin, now - 61 * kGuideMin)
         << guideProgramme(u"ended 59 min ago"_s, now - 120 * kGuideMin, now - 59 * kGuideMin)
         << guideProgramme(u"ends at the lower bound"_s, now - 90 * kGuideMin, now - 60 * kGuideMin)
         << guideProgramme(u"starts at the upper bound"_s, now + 480 * kGuideMin, now + 500 * kGuideMin);
    // Thirteen in the window, given latest first.
    for (int i = 12; i >= 0; --i)
        list << guideProgramme(u"p"_s + QString::number(i), now + i * 30 * kGuideMin, now + (i + 1) * 30 * kGuideMin);
    const QList<EpgProgramme> kept = hubTrim(list, now);
    ASSERT_EQ(kept.size(), 12);
    EXPECT_EQ(kept.first().title(), u"ended 59 min ago"_s);
    EXPECT_EQ(kept.at(1).title(), u"p0"_s);
    EXPECT_EQ(kept.last().title(), u"p10"_s); // p11 and p12 start latest: dropped
}

TEST(HubGuidePlanner, OverThreeHundredEntriesTheOldestGoesWithItsVisitMark) {
    FakeGuideCatalogue cat;
    auto planner = std::make_shared<HubEpgPlanner>(cat.fetchers());
    for (int i = 0; i < 301; ++i) {
        if (i % 40 == 0) planner->beginSession();
        cat.now = kGuideT0 + i * 1000;
        planner->want({guideChannel(u"A"_s, QString::number(i))});
        runPlanner(planner);
        if (i == 299) EXPECT_EQ(planner->entries().size(), 300);
    }
    EXPECT_EQ(planner->entries().size(), 300);
    EXPECT_FALSE(planner->entries().contains(u"A|0"_s));
    EXPECT_FALSE(planner->sessionOf(u"A|0"_s).has_value());
    EXPECT_TRUE(planner->entries().contains(u"A|1"_s));
    EXPECT_TRUE(planner->entries().contains(u"A|300"_s));
}

TEST(HubGuideNotifier, WantsWithinSixtyMillisecondsShareOneRunAndAReplacedPlannerPublishesNothing) {
    test::ScopedFakeClock clock(kGuideT0);
    FakeGuideCatalogue cat;
    cat.now = kGuideT0;
    HubEpgNotifier notifier(nullptr, cat.fetchers());
    int changes = 0;
    QObject::connect(&notifier, &Notifier::stateChanged, [&] { ++changes; });
    notifier.want({guideChannel(u"A"_s, u"1"_s)});
    clock->advance(30);
    notifier.want({guideChannel(u"A"_s, u"2"_s)});
    notifier.want({guideChannel(u"B"_s, u"3"_s)});
    EXPECT_EQ(cat.fullOrShortCalls, 0);
    clock->advance(30);
    ASSERT_TRUE(test::waitUntil([&] { return notifier.table().size() == 3; }));
    EXPECT_EQ(cat.fullOrShortCalls, 3);
    EXPECT_EQ(changes, 2); // one publish per line
    EXPECT_EQ(clock->pendingTimers(), 0);

    // A want that queues nothing sets no timer.
    notifier.want({guideChannel(u"A"_s, u"1"_s)});
    EXPECT_EQ(clock->pendingTimers(), 0);

    // The planner is replaced while its run waits on a fetch: what it finds is not published.
    bool rebuilt = false;
    cat.pooled = false;
    cat.duringFetch = [&] {
        if (rebuilt) return;
        rebuilt = true;
        notifier.rebuild();
    };
    notifier.want({guideChannel(u"A"_s, u"9"_s)});
    clock->advance(60);
    ASSERT_TRUE(test::waitUntil([&] { return cat.fullOrShortCalls == 4 && cat.pooled; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(notifier.table().isEmpty());
    EXPECT_TRUE(notifier.planner().entries().isEmpty());
}

TEST(HubGuideTick, TicksEveryThirtySecondsWhileListenedTo) {
    test::ScopedFakeClock clock(kGuideT0);
    HubTickNotifier tick;
    int ticks = 0;
    QObject::connect(&tick, &Notifier::stateChanged, [&] { ++ticks; });
    tick.listen();
    tick.listen();
    clock->advance(HubTickNotifier::kTickMs * 2);
    EXPECT_EQ(ticks, 2);
    tick.unlisten();
    clock->advance(HubTickNotifier::kTickMs);
    EXPECT_EQ(ticks, 3);
    tick.unlisten();
    clock->advance(HubTickNotifier::kTickMs * 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

} // namespace
