#include "player/diag/PbPosTracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

using namespace tarvo::player;

namespace tarvo::player {
void PrintTo(const PbPosFinding& f, std::ostream* os) {
    static const char* names[] = {"stop", "vhold", "back", "skip"};
    *os << names[static_cast<int>(f.kind)] << '(' << f.startMs << ".." << f.endMs << ", " << f.findMs
        << (f.noAudio ? ", no audio" : "") << ')';
}
} // namespace tarvo::player

namespace {

// Plays a synthetic stream: position reports every `step` ms, the position keeping pace with the
// wall clock unless the test makes it stand or jump.
struct Feed {
    PbPosTracker t;
    qint64 now{0};
    qint64 pos{0};

    explicit Feed(std::optional<double> fps = std::nullopt) {
        t.setFps(fps);
        t.pos(now, pos);
        report(40, 40); // the first plain step ends the initial settling
    }
    void report(qint64 dw, qint64 dp) {
        now += dw;
        pos += dp;
        t.pos(now, pos);
    }
    void playUntil(qint64 until, qint64 step = 40) {
        while (now + step <= until) report(step, step);
    }
};

std::vector<PbFind> kinds(const std::vector<PbPosFinding>& fs) {
    std::vector<PbFind> out;
    for (const auto& f : fs) out.push_back(f.kind);
    return out;
}

TEST(PbPosTracker, StallWithoutAudioIsAStopOnceAudioStopsBeingAwaited) {
    Feed f;
    f.playUntil(1000);
    f.report(640, 40); // the position stood for 600 ms
    const qint64 gapEnd = f.now;
    f.playUntil(gapEnd + 2999);
    f.t.settle(gapEnd + 2999, false);
    EXPECT_TRUE(f.t.takeFindings().empty()) << "still waiting for an audio sample";
    EXPECT_TRUE(f.t.hasOpenWork());

    f.t.settle(gapEnd + 3000, false);
    const auto found = f.t.takeFindings();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (PbPosFinding{PbFind::stop, gapEnd - 600, gapEnd, 600, true}));
    EXPECT_FALSE(f.t.hasOpenWork());
}

TEST(PbPosTracker, FinalSettleDecidesAtOnceAndCatchUpMakesAHeldPicture) {
    struct Case {
        const char* name;
        qint64 wallMs; // the report after 1000 ms comes this much later, 40 ms of position on
        qint64 catchUpMs;
        std::vector<PbPosFinding> expected;
    };
    const Case cases[] = {
        {"no catch-up", 640, 0, {{PbFind::stop, 1040, 1640, 600, true}}},
        // netMs 200: the position made up two thirds of the stall, so the picture only stood.
        {"400 ms catch-up", 640, 400, {{PbFind::vhold, 1000, 1640, 640, false}}},
        // A held picture over less than 150 ms is not worth a finding.
        {"short held picture", 140, 60, {}},
    };
    for (const auto& c : cases) {
        Feed f;
        f.playUntil(1000);
        f.report(c.wallMs, 40);
        f.report(40, 40 + c.catchUpMs);
        f.playUntil(1800);
        f.t.settle(1800, true);
        EXPECT_EQ(f.t.takeFindings(), c.expected) << c.name;
        EXPECT_FALSE(f.t.hasOpenWork()) << c.name;
    }
}

TEST(PbPosTracker, AudioBudgetDecidesGapsInItsWindow) {
    struct Case {
        const char* name;
        double afterPts; // the sample before the gaps is at 900 ms with pts 0.9 s
        bool afterOk;
        std::vector<PbPosFinding> expected;
    };
    const PbPosFinding firstStop{PbFind::stop, 1000, 1600, 600, false};
    const PbPosFinding firstHeld{PbFind::vhold, 1000, 1600, 600, false};
    const PbPosFinding secondHeld{PbFind::vhold, 2200, 2800, 600, false};
    const Case cases[] = {
        {"audio ran on (budget 0)", 3.1, true, {firstHeld, secondHeld}},
        // 500 ms of audio standing pays for one 600 ms stop; the second gap then meets -100.
        {"audio stood 500 ms", 2.6, true, {firstStop, secondHeld}},
        {"sample taken while not plainly running",
         2.6,
         false,
         {{PbFind::stop, 1000, 1600, 600, true}, {PbFind::stop, 2200, 2800, 600, true}}},
    };
    for (const auto& c : cases) {
        Feed f;
        f.playUntil(900);
        f.t.audio(900, 0.9, true, true);
        f.playUntil(1000);
        f.report(600, 0);
        f.playUntil(2200);
        f.report(600, 0);
        f.playUntil(3100);
        f.t.audio(3100, c.afterPts, true, c.afterOk);
        f.playUntil(3300);
        f.t.settle(3300, false);
        EXPECT_EQ(f.t.takeFindings(), c.expected) << c.name;
        EXPECT_FALSE(f.t.hasOpenWork()) << c.name;
    }
}

TEST(PbPosTracker, StopFloorFollowsTheFrameRate) {
    struct Case {
        std::optional<double> fps;
        qint64 floor;
    };
    const Case cases[] = {{25.0, 80}, {23.976, 83}, {10.0, 200},       {125.0, 80},
                          {5.0, 80},  {144.0, 80},  {std::nullopt, 80}};
    for (const auto& c : cases) {
        PbPosTracker t;
        t.setFps(c.fps);
        EXPECT_EQ(t.stopFloor(), c.floor) << c.fps.value_or(-1);
    }

    // An 82 ms stall in a short interval is a stop at 25 fps and nothing at 23.976 fps.
    for (const double fps : {25.0, 23.976}) {
        Feed f(fps);
        f.playUntil(1000);
        const qint64 frame = fps == 25.0 ? 40 : 42;
        f.report(82 + frame, frame);
        f.playUntil(1500);
        f.t.settle(1500, true);
        const auto found = f.t.takeFindings();
        if (fps == 25.0) {
            EXPECT_EQ(found, (std::vector<PbPosFinding>{{PbFind::stop, 1040, 1122, 82, true}}));
        } else {
            EXPECT_TRUE(found.empty());
        }
    }
}

TEST(PbPosTracker, ReportsGiveHeldPicturesJumpsAndSkips) {
    struct Case {
        const char* name;
        qint64 dw;
        qint64 dp;
        std::vector<PbFind> expected;
        bool openGap;
    };
    const Case cases[] = {
        {"steady", 40, 40, {}, false},
        {"300 ms apart, position kept pace", 300, 300, {PbFind::vhold}, false},
        {"149 ms apart, kept pace", 149, 149, {}, false},
        {"500 ms apart, 40 ms gained", 500, 40, {}, true},
        {"+3000 in 100 ms", 100, 3000, {PbFind::skip}, false},
        {"-500 in 100 ms", 100, -500, {PbFind::back}, false},
        {"-500 in 400 ms", 400, -500, {PbFind::back}, true},
    };
    for (const auto& c : cases) {
        Feed f;
        f.playUntil(1000);
        f.report(c.dw, c.dp);
        auto found = f.t.takeFindings();
        EXPECT_EQ(kinds(found), c.expected) << c.name;
        EXPECT_EQ(f.t.hasOpenWork(), c.openGap) << c.name;
        if (c.dp == 3000) {
            EXPECT_EQ(found[0].findMs, 2900);
        }
        if (c.dp == -500) {
            EXPECT_EQ(found[0].findMs, 540) << "one frame plus the 500 ms jump";
        }
    }
}

TEST(PbPosTracker, SeeksSettleBeforeReportsAreJudged) {
    // A jump soon after a seek is its landing: gaps since the seek go, nothing is found.
    Feed f;
    f.playUntil(1000);
    f.t.resetForSeek(f.now, std::nullopt);
    f.t.pos(f.now + 40, f.pos + 40);
    f.t.pos(f.now + 80, f.pos + 80); // a plain step before any jump does not end a plain settle
    EXPECT_TRUE(f.t.settling());
    f.t.pos(f.now + 120, 90'000); // the landing jump arms it
    f.t.pos(f.now + 160, 90'040); // and the next plain step ends it
    EXPECT_FALSE(f.t.settling());
    f.t.pos(f.now + 900, 90'080); // a 700 ms stall is judged again
    EXPECT_TRUE(f.t.hasOpenWork());

    // With a target: only steps near the target end settling, until 10 s have passed.
    PbPosTracker t;
    t.resetForSeek(0, 60'000);
    t.pos(100, 10'000);
    t.pos(200, 10'100);
    EXPECT_TRUE(t.settling());
    t.pos(300, 59'500);
    t.pos(400, 59'600);
    EXPECT_FALSE(t.settling());
    PbPosTracker late;
    late.resetForSeek(0, 60'000);
    late.pos(10'000, 10'000);
    late.pos(10'100, 10'100);
    EXPECT_FALSE(late.settling());

    // A skip within 2.5 s of a seek drops the gap that followed the seek and settles again.
    Feed g;
    g.t.resetForSeek(g.now, std::nullopt);
    g.report(40, 40);
    g.report(40, 3000);
    g.report(40, 40);  // settled
    g.report(700, 40); // open gap after the seek
    EXPECT_TRUE(g.t.hasOpenWork());
    g.report(40, 5000); // still inside the seek window
    EXPECT_FALSE(g.t.hasOpenWork());
    EXPECT_TRUE(g.t.settling());
}

TEST(PbPosTracker, PauseLeavesNoGapAndOpenSettlesAfterPlaying) {
    Feed f;
    f.playUntil(1000);
    f.t.setRunning(false, f.now);
    f.report(5000, 0);
    f.t.setRunning(true, f.now);
    f.report(40, 40);
    f.t.settle(f.now, true);
    EXPECT_TRUE(f.t.takeFindings().empty());
    EXPECT_EQ(f.t.takeUpdates().maxPosGapMs, 40) << "the pause is not a gap between reports";

    PbPosTracker t;
    t.resetForOpen(0);
    t.pos(100, 100);
    t.pos(140, 140);
    EXPECT_TRUE(t.settling()) << "open not done yet";
    t.opened();
    t.pos(180, 180);
    EXPECT_FALSE(t.settling());
}

} // namespace
