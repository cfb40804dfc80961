/*
 * Pins down how a second of playback becomes numbers and text. PbSecond yields a verdict, a score
 * and a line, PbAgg sums seconds and merges groups, and PbTrace leads from property batches to
 * printed lines and a final report. In PbTrace, closePeriod() turns the running period and an
 * optional batch into a pending second, attribute() puts findings on pending seconds, and
 * finishLines() prints what still waits; the total and the report are built after that. Many
 * expected strings are compared whole, so field order, number formats and the dash for an unknown
 * value are part of what is checked.
 */
#include "player/diag/PbSecond.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tarvo::player;

namespace {

// Starts from a second with 25 position reports and a known position, which gives "OK". A bare
// PbSecond would give "NOPOS" and hide what a case is about. The case's changes come last, so they
// can take these values away again.
PbSecond withCounts(std::function<void(PbSecond&)> setUp) {
    PbSecond s;
    s.counts.posEvents = 25;
    s.pos = 10.0;
    setUp(s);
    return s;
}

TEST(PbSecond, VerdictHeadsAndSuffixes) {
    struct Case {
        const char* name;
        std::function<void(PbSecond&)> setUp;
        const char* verdict;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"plain", [](PbSecond&) {}, "OK"},
        {"no position at all",
         [](PbSecond& s) {
             // Both the position and the reports are removed, which undoes the base that
             // withCounts sets.
             s.pos.reset();
             s.counts.posEvents = 0;
         },
         "NOPOS"},
        {"stop with underrun and a reconnect warning",
         [](PbSecond& s) {
             // Three causes show in one verdict: the stop is the head, the underrun adds STARVE
             // and the "willrc" message adds NET.
             s.counts.stops = 1;
             s.counts.stopMs = 400;
             s.underrun = true;
             s.mpvTypes[QStringLiteral("willrc")] = 1;
         },
         "STOP+STARVE+NET"},
        {"long open stall while audio crawls",
         [](PbSecond& s) {
             // A stall of 600 ms that is still open counts as a stop because the audio rate of 0.3
             // shows that sound stands as well. The next case has the same stall without an audio
             // rate and gives "GAP".
             s.openMs = 600;
             s.audioRate = 0.3;
         },
         "STOP"},
        {"long open stall, audio unknown", [](PbSecond& s) { s.openMs = 600; }, "GAP"},
        {"paused 900 ms while the position moves",
         [](PbSecond& s) {
             // At 900 ms the paused time decides alone, even with the video rate at 1.0.
             s.pausedMs = 900;
             s.pauses = 1;
             s.videoRate = 1.0;
         },
         "PAUSED"},
        {"paused 899 ms, pause on, video crawls",
         [](PbSecond& s) {
             // One millisecond below that bound, the second is still "PAUSED", here with the pause
             // flag on and a video rate of 0.1.
             s.pausedMs = 899;
             s.pause = true;
             s.videoRate = 0.1;
         },
         "PAUSED"},
        {"pause on, video rate NaN",
         [nan](PbSecond& s) {
             // A rate that is not a number does not pass for crawling video, so the pause flag
             // alone leaves the second "OK".
             s.pause = true;
             s.videoRate = nan;
         },
         "OK"},
        {"libmpv seek only", [](PbSecond& s) { s.marks = QStringLiteral("M"); }, "OK"},
        {"asked seek while holding",
         [](PbSecond& s) {
             // The mark "A" makes the second a seek and outranks the held picture, whereas the
             // mark "M" in the case above changes nothing.
             s.marks = QStringLiteral("A");
             s.counts.holds = 1;
         },
         "SEEK"},
        {"back with an open mark",
         [](PbSecond& s) {
             // The jump back takes the head, and the mark "O" is then added as a suffix.
             s.counts.backs = 1;
             s.marks = QStringLiteral("O");
         },
         "BACK+SEEK"},
        {"audio loss as head beats a skip",
         [](PbSecond& s) {
             // A deficit of 200 ms at half the audio rate takes the head, and the skip leaves no
             // word in the verdict.
             s.audioDeficitMs = 200;
             s.audioRate = 0.5;
             s.counts.skips = 1;
         },
         "ALOSS"},
        {"audio loss as suffix of a back",
         [](PbSecond& s) {
             // The same loss next to a jump back moves to the suffix, so a back ranks above audio
             // loss and a skip below it.
             s.audioDeficitMs = 200;
             s.audioRate = 0.5;
             s.counts.backs = 1;
         },
         "BACK+ALOSS"},
        {"slow input, not full",
         [](PbSecond& s) {
             // Input at 2.0 against a bit rate of 4.0 is slow. This matters while the cache still
             // has room; with full set, as in the next case, the same numbers give a plain "OK".
             s.inMbps = 2.0;
             s.bitrateMbps = 4.0;
             s.full = false;
         },
         "OK+SLOWIN"},
        {"slow input while the cache is full",
         [](PbSecond& s) {
             s.inMbps = 2.0;
             s.bitrateMbps = 4.0;
             s.full = true;
         },
         "OK"},
        {"thin cache at the end of the file",
         [](PbSecond& s) {
             // With 0.2 s left in the cache the second stays "OK", since at the end of the file
             // nothing more is due to arrive.
             s.cacheSecs = 0.2;
             s.eof = true;
         },
         "OK"},
        {"unasked pause wins over +PAUSE, buffering, lag, drops, jank",
         [](PbSecond& s) {
             // Fixes the order of the suffixes. The pause was not asked for, so UNASKED replaces
             // PAUSE; buffering gives IDLE, a lag of 100 gives MAIN, and the message types give
             // UNDERRUN and STUCK.
             s.pauses = 1;
             s.unaskedPauses = 1;
             s.bufferingCount = 1;
             s.lagMax = 100;
             s.drops = 2;
             s.jankFrames = 1;
             s.mpvTypes[QStringLiteral("underrun")] = 1;
             s.mpvTypes[QStringLiteral("stuck")] = 1;
         },
         "OK+UNDERRUN+STUCK+IDLE+UNASKED+MAIN+DROP+JANK"},
        {"asked pause", [](PbSecond& s) { s.pauses = 1; }, "OK+PAUSE"},
        {"negative drop difference", [](PbSecond& s) { s.drops = -3; }, "OK"},
    };
    for (const auto& c : cases) EXPECT_EQ(pbVerdict(withCounts(c.setUp)), QString::fromLatin1(c.verdict)) << c.name;
}

TEST(PbSecond, Score) {
    struct Case {
        const char* name;
        std::function<void(PbSecond&)> setUp;
        qint64 score;
    };
    const Case cases[] = {
        {"stop 400 and a back",
         [](PbSecond& s) {
             // The stop adds its 400 ms and the jump back a flat 300, which makes 700.
             s.counts.stopMs = 400;
             s.counts.backs = 1;
         },
         700},
        {"only a pause", [](PbSecond& s) { s.pauses = 1; }, 200},
        {"hold, skip and an open stall",
         [](PbSecond& s) {
             // Held time, a skip and the open stall add up: 250 + 300 + 160 = 710.
             s.counts.holdMs = 250;
             s.counts.skips = 1;
             s.openMs = 160;
         },
         710},
        {"audio deficit while audio crawls",
         [](PbSecond& s) {
             // The deficit adds its own 150 because the audio rate of 0.8 is known to be low.
             // Without a rate, as in the next case, it adds nothing.
             s.audioDeficitMs = 150;
             s.audioRate = 0.8;
         },
         150},
        {"audio deficit, audio rate unknown", [](PbSecond& s) { s.audioDeficitMs = 150; }, 0},
        {"deficit under 100",
         [](PbSecond& s) {
             // One millisecond under the 100 ms bound the deficit is ignored, however slow the
             // audio is.
             s.audioDeficitMs = 99;
             s.audioRate = 0.1;
         },
         0},
        {"nothing", [](PbSecond&) {}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(withCounts(c.setUp).score(), c.score) << c.name;
}

TEST(PbSecond, LineHasEveryFieldInOrder) {
    PbSecond s;
    s.tSec = 12;
    s.clock = QStringLiteral("20:15:07");
    s.pos = 12.5;
    // Fields not named here keep their defaults, which is why the vhold, back and fwd parts of the
    // line read zero.
    s.counts = {.posEvents = 24, .maxPosGapMs = 460, .stops = 1, .stopMs = 420, .maxStopMs = 420, .stopsNoAudio = 1};
    s.videoRate = 0.58;
    s.audioRate = 1.0;
    s.cacheSecs = 0.4;
    // The x field is input over bit rate: 2.4 / 4.0 = 0.60, low enough here for SLOWIN.
    s.inMbps = 2.4;
    s.bitrateMbps = 4.0;
    s.full = false;
    s.underrun = true;
    s.pausedForCache = false;
    s.pause = false;
    s.seeking = false;
    // The plus sign of the drop field is fixed text, so a difference of -2 prints as "+-2/5". It
    // also keeps DROP out of the verdict.
    s.drops = -2;
    s.dropTotal = 5;
    s.decoderDrops = 0;
    s.avsync = -0.012;
    s.lagMax = 130;
    s.lagSum = 150;
    s.readMs = 1.5;
    // Decides the letter behind the read time: "1.5h" here, "0.5m" for the bare second below.
    s.readByHelper = true;
    s.frames = 60;
    s.slowFrames = 3;
    s.jankFrames = 1;
    s.mpvLines = 4;
    // The line lists the types by name and not in the order given here, so "dunderrun" comes
    // before "willrc".
    s.mpvTypes = {{QStringLiteral("willrc"), 1}, {QStringLiteral("dunderrun"), 2}};
    s.otherStreams = 1;
    EXPECT_EQ(s.line(QStringLiteral("#1.2")),
              QStringLiteral("PBDIAG #1.2 s t=12 @20:15:07 pos=12.50 stops=1 stopMs=420 maxStop=420 noA=1 "
                             "vhold=0/0/0 back=0/0 fwd=0 open=0 pt=0/0 pz=0 bf=0/0 sk=- pev=24 pgap=460 v=0.58 "
                             "a=1.00 aDef=- cache=0.4 cmin=- in=2.4 br=4.0 x=0.60 full=0 ur=1 pfc=0 idle=- pause=0 "
                             "seek=0 drop=+-2/5 ddrop=+0 avs=-0.012 lag=130/150 rd=1.5h ff=60/3/1 ml=4 "
                             "w=dunderrun:2,willrc:1 oth=1 => STOP+STARVE+SLOWIN+NET+MAIN+JANK"));

    // A second with hardly anything set: unknown values print a dash while counters print 0, and
    // an avsync of zero still carries its sign.
    PbSecond bare;
    bare.avsync = 0.0;
    bare.readMs = 0.5;
    EXPECT_EQ(bare.line(QStringLiteral("#3.1")),
              QStringLiteral("PBDIAG #3.1 s t=0 @ pos=- stops=0 stopMs=0 maxStop=0 noA=0 vhold=0/0/0 back=0/0 fwd=0 "
                             "open=0 pt=0/0 pz=0 bf=0/0 sk=- pev=0 pgap=0 v=- a=- aDef=- cache=- cmin=- in=- br=- "
                             "x=- full=- ur=- pfc=- idle=- pause=- seek=- drop=-/- ddrop=- avs=+0.000 lag=0/0 "
                             "rd=0.5m ff=0/0/0 ml=0 w=- oth=0 => NOPOS"));
}

TEST(PbCacheState, JsonAndPatterns) {
    struct Case {
        const char* text;
        PbCacheState expected;
    };
    // A fractional byte count is cut down, 12.7 to 12, and a count given as text, "9", is left
    // out. Text that is not an object gives an empty state rather than an error.
    const Case cases[] = {
        {R"({"underrun":true,"fw-bytes":12.7})", {.fwBytes = 12, .underrun = true}},
        {R"({"eof":false,"idle":true,"raw-input-rate":250000,"fw-bytes":"9"})",
         {.eof = false, .idle = true, .rawInputRate = 250000}},
        // Cut off mid-way: the patterns still find what is there.
        {R"({"underrun":false,"raw-input-rate":125000,"fw-bytes":40,"eo)",
         {.fwBytes = 40, .rawInputRate = 125000, .underrun = false}},
        {"[1,2]", {}},
        {"nonsense", {}},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        const PbCacheState st = pbParseCacheState(QString::fromLatin1(c.text));
        EXPECT_EQ(st.eof, c.expected.eof) << c.text;
        EXPECT_EQ(st.fwBytes, c.expected.fwBytes) << c.text;
        EXPECT_EQ(st.idle, c.expected.idle) << c.text;
        EXPECT_EQ(st.rawInputRate, c.expected.rawInputRate) << c.text;
        EXPECT_EQ(st.underrun, c.expected.underrun) << c.text;
    }
    // No text at all is accepted as well and leaves the fields unset.
    EXPECT_FALSE(pbParseCacheState(std::nullopt).underrun.has_value());
}

TEST(PbValueReaders, ReadTextsOrGiveNone) {
    EXPECT_EQ(pbD(QStringLiteral("1.25")), 1.25);
    EXPECT_EQ(pbD(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(pbD(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(pbI(QStringLiteral("42")), 42);
    // Fractions are rounded here, 41.6 to 42, unlike the byte count in the cache state, which is
    // cut.
    EXPECT_EQ(pbI(QStringLiteral("41.6")), 42);
    EXPECT_EQ(pbI(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(pbYn(QStringLiteral("yes")), true);
    EXPECT_EQ(pbYn(QStringLiteral("no")), false);
    EXPECT_EQ(pbYn(QStringLiteral("maybe")), std::nullopt);
}

// Unlike withCounts, this starts from a bare second, so the sums contain just what the test sets.
PbSecond aggSecond(std::function<void(PbSecond&)> setUp) {
    PbSecond s;
    setUp(s);
    return s;
}

TEST(PbAgg, AddsSecondsAndMergesGroups) {
    // Three seconds cover the different ways of combining: counts and times add up, maxima keep
    // the largest, and rates are averaged over the seconds that have one, so in is (3.0 + 1.0) / 2
    // = 2.0.
    PbAgg a;
    a.add(aggSecond([](PbSecond& s) {
        s.counts.stops = 1;
        s.counts.stopMs = 400;
        s.counts.maxStopMs = 400;
        s.counts.stopsNoAudio = 1;
        s.drops = 3;
        s.cacheSecs = 4.0;
        // The lowest fill within the second goes into cmin, not the 4.0 s it ended with.
        s.cacheMinSecs = 2.5;
        s.inMbps = 3.0;
        s.bitrateMbps = 2.0;
        s.lagMax = 40;
        s.lagSum = 60;
        s.mpvTypes[QStringLiteral("http")] = 2;
    }));
    a.add(aggSecond([](PbSecond& s) {
        s.counts.holds = 1;
        s.counts.holdMs = 300;
        s.counts.maxHoldMs = 300;
        s.drops = -5; // the count went back: not a drop
        s.audioDeficitMs = 150;
        s.audioRate = 0.5;
        s.pauses = 1;
        s.unaskedPauses = 1;
        s.pausedMs = 250;
        s.inMbps = 1.0;
        s.lagMax = 120;
        s.lagSum = 120;
        s.jankFrames = 2;
        s.mpvTypes[QStringLiteral("http")] = 1;
        s.mpvTypes[QStringLiteral("decode")] = 1;
    }));
    a.add(aggSecond([](PbSecond& s) {
        // This deficit of 80 ms joins the sum, 150 + 80 = 230, but does not count as an audio
        // loss, so aloss stays at 1.
        s.counts.backs = 1;
        s.counts.maxBackMs = 540;
        s.audioDeficitMs = 80;
        s.bufferingCount = 1;
        s.bufferingMs = 700;
    }));
    EXPECT_EQ(a.body(), QStringLiteral("secs=3 stops=1/400ms/max400 noA=1 vhold=1/300ms/max300 back=1/max540 fwd=0 "
                                       "pt=1/1 pz=250 bf=1/700 lag=120/180 aDef=230 aloss=1 cmin=2.5 in=2.0 br=2.0 "
                                       "drop=3 ff50=2 w=decode:1,http:3"));

    PbAgg b{.minute = 1};
    b.add(aggSecond([](PbSecond& s) {
        s.counts.stops = 2;
        s.counts.stopMs = 900;
        s.counts.maxStopMs = 700;
        // No minimum is set for this second, so its plain cache value of 1.2 s serves as one and
        // becomes the merged cmin.
        s.cacheSecs = 1.2;
        s.inMbps = 6.0;
        s.lagMax = 10;
    }));
    // Merging has to carry sums and sample counts, not finished averages: the input is (3.0 + 1.0
    // + 6.0) / 3 = 3.3, while the mean of the two group averages would be 4.0.
    PbAgg merged{.minute = 0};
    merged.merge(a);
    merged.merge(b);
    EXPECT_EQ(merged.body(), QStringLiteral("secs=4 stops=3/1300ms/max700 noA=1 vhold=1/300ms/max300 back=1/max540 "
                                            "fwd=0 pt=1/1 pz=250 bf=1/700 lag=120/180 aDef=230 aloss=1 cmin=1.2 "
                                            "in=3.3 br=2.0 drop=3 ff50=2 w=decode:1,http:3"));
    // With no seconds, sums print 0, while values that need a sample print a dash.
    EXPECT_EQ(PbAgg{}.body(), QStringLiteral("secs=0 stops=0/0ms/max0 noA=0 vhold=0/0ms/max0 back=0/max0 fwd=0 pt=0/0 "
                                             "pz=0 bf=0/0 lag=0/0 aDef=0 aloss=0 cmin=- in=- br=- drop=0 ff50=0 w=-"));
}

// A trace whose lines are collected.
struct Lines {
    PbTrace trace;
    QStringList out;
    Lines() {
        trace.label = QStringLiteral("#1.1");
        // The sink points back at this object, so a Lines has to stay where it was built; a copy
        // would still write into the original's out.
        trace.sink = [this](const QString& l) { out << l; };
    }
};

// Builds what one read of the properties delivers; a name that maps to nullopt was read but had no
// value.
PbBatch batch(qint64 atMs, QHash<QString, std::optional<QString>> values) {
    PbBatch b;
    b.atMs = atMs;
    b.values = std::move(values);
    b.readMs = 0.5;
    return b;
}

// Between the two batches the position advances at half speed and the audio at 0.7. Over 1000 ms
// the audio therefore falls 1000 - 700 = 300 ms behind, which is the expected deficit.
TEST(PbTrace, BatchesGiveRatesDeficitsAndDrops) {
    struct Case {
        const char* name;
        qint64 dt;
        QString prevPause;
        QString marks;
        std::optional<double> videoRate;
        std::optional<double> audioRate;
        std::optional<qint64> deficit;
    };
    // At 250 ms no rates are given. A mark "M" or a pause in the earlier batch leaves the rates
    // alone but removes the deficit, since the audio then had a reason to fall behind.
    const Case cases[] = {
        {"a second apart", 1000, QStringLiteral("no"), {}, 0.5, 0.7, 300},
        // Too close together for rates, but drops still count.
        {"250 ms apart", 250, QStringLiteral("no"), {}, std::nullopt, std::nullopt, std::nullopt},
        {"after a libmpv seek", 1000, QStringLiteral("no"), QStringLiteral("M"), 0.5, 0.7, std::nullopt},
        {"previous batch paused", 1000, QStringLiteral("yes"), {}, 0.5, 0.7, std::nullopt},
    };
    for (const auto& c : cases) {
        Lines l;
        const PbBatch first = batch(1000, {{QStringLiteral("time-pos"), QStringLiteral("10.0")},
                                           {QStringLiteral("audio-pts"), QStringLiteral("9.9")},
                                           {QStringLiteral("pause"), c.prevPause},
                                           {QStringLiteral("frame-drop-count"), QStringLiteral("4")},
                                           {QStringLiteral("decoder-frame-drop-count"), QStringLiteral("1")}});
        const double span = c.dt / 1000.0;
        const PbBatch second = batch(1000 + c.dt, {{QStringLiteral("time-pos"), QString::number(10.0 + 0.5 * span)},
                                                   {QStringLiteral("audio-pts"), QString::number(9.9 + 0.7 * span)},
                                                   {QStringLiteral("pause"), QStringLiteral("no")},
                                                   {QStringLiteral("frame-drop-count"), QStringLiteral("7")},
                                                   {QStringLiteral("decoder-frame-drop-count"), std::nullopt}});
        // The first close sets the baseline that the second one is compared with.
        l.trace.closePeriod(first.atMs, &first);
        // Closing starts a new period, so the marks have to be set after the first close to belong
        // to the second one.
        l.trace.period.marks = c.marks;
        l.trace.closePeriod(second.atMs, &second);
        ASSERT_EQ(l.trace.pending.size(), 2u);
        const PbSecond& s = l.trace.pending.back();
        // An unknown rate becomes -1 on both sides, so a missing value matches just a missing
        // value.
        EXPECT_NEAR(s.videoRate.value_or(-1), c.videoRate.value_or(-1), 1e-9) << c.name;
        EXPECT_NEAR(s.audioRate.value_or(-1), c.audioRate.value_or(-1), 1e-9) << c.name;
        EXPECT_EQ(s.audioDeficitMs, c.deficit) << c.name;
        // The counters are running totals: 7 - 4 = 3 drops in this period, even when the batches
        // are too close for rates.
        EXPECT_EQ(s.drops, 3) << c.name;
        EXPECT_EQ(s.dropTotal, 7) << c.name;
        // The decoder counter has no value in the second batch, so the difference stays unknown
        // instead of becoming -1.
        EXPECT_EQ(s.decoderDrops, std::nullopt) << c.name;
        EXPECT_EQ(l.trace.firstDrops, 4);
        EXPECT_EQ(l.trace.lastDrops, 7);
    }
}

TEST(PbTrace, BatchesGiveCacheInputAndBitRate) {
    struct Case {
        const char* name;
        QHash<QString, std::optional<QString>> values;
        std::optional<double> readahead;
        std::optional<qint64> maxBytes;
        std::optional<bool> full;
        std::optional<double> inMbps;
        std::optional<double> bitrateMbps;
    };
    const QString state = QStringLiteral("demuxer-cache-state");
    // The cache is full when the demuxer idles, when 9 of 10 s of readahead are there or when 850
    // of 1000 bytes are. With neither a limit nor a state known, full stays unset instead of
    // false. Rates come in bytes: 250000 a second are 2.0 Mbit/s, and this raw rate is preferred
    // to cache-speed.
    const Case cases[] = {
        {"nothing known", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 8.0},
        {"limits known, not full", {}, 10.0, std::nullopt, false, std::nullopt, 8.0},
        {"idle demuxer",
         {{state, QStringLiteral(R"({"idle":true})")}},
         std::nullopt,
         std::nullopt,
         true,
         std::nullopt,
         8.0},
        {"cache near readahead",
         {{QStringLiteral("demuxer-cache-duration"), QStringLiteral("9.0")}},
         10.0,
         std::nullopt,
         true,
         std::nullopt,
         8.0},
        {"bytes near the limit, raw rate",
         {{state, QStringLiteral(R"({"idle":false,"fw-bytes":850,"raw-input-rate":250000})")},
          {QStringLiteral("cache-speed"), QStringLiteral("1")}},
         std::nullopt,
         1000,
         true,
         2.0,
         8.0},
        {"cache speed and stream bit rates",
         {{QStringLiteral("cache-speed"), QStringLiteral("500000")},
          {QStringLiteral("video-bitrate"), QStringLiteral("3000000")},
          {QStringLiteral("audio-bitrate"), std::nullopt}},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         4.0,
         3.0},
    };
    for (const auto& c : cases) {
        Lines l;
        // The file's bit rate is the fallback. It gives way once a stream reports its own, as in
        // the last case, where 3000000 gives 3.0 and the missing audio rate adds nothing.
        l.trace.fileBitrate = 8.0;
        l.trace.readaheadSecs = c.readahead;
        l.trace.maxBytes = c.maxBytes;
        const PbBatch b = batch(1000, c.values);
        l.trace.closePeriod(1000, &b);
        const PbSecond& s = l.trace.pending.back();
        EXPECT_EQ(s.full, c.full) << c.name;
        EXPECT_EQ(s.inMbps, c.inMbps) << c.name;
        EXPECT_EQ(s.bitrateMbps, c.bitrateMbps) << c.name;
    }
}

TEST(PbTrace, FindingsLandOnTheSecondsTheySpan) {
    Lines l;
    // Builds three pending seconds by hand that end at 2000, 3000 and 4000 ms.
    for (qint64 end : {2000, 3000, 4000}) {
        PbSecond s;
        s.fromMs = end - 1000;
        s.toMs = end;
        l.trace.pending.push_back(s);
    }
    // The stop from 500 to 3500 is shared out by overlap as 1500, 1000 and 500 ms. Its count, its
    // full length and the missing audio go to the second in which it ends.
    l.trace.attribute({{PbFind::stop, 500, 3500, 3000, true},
                       {PbFind::vhold, 3500, 4500, 1000, false},
                       {PbFind::back, 2100, 2100, 540, false},
                       {PbFind::skip, 9000, 9000, 2900, false}});
    const auto& p = l.trace.pending;
    EXPECT_EQ(p[0].counts.stopMs, 1500) << "the first second takes what lies before it";
    EXPECT_EQ(p[1].counts.stopMs, 1000);
    EXPECT_EQ(p[2].counts.stopMs, 500);
    EXPECT_EQ(p[2].counts.stops, 1);
    EXPECT_EQ(p[2].counts.stopsNoAudio, 1);
    EXPECT_EQ(p[2].counts.maxStopMs, 3000);
    EXPECT_EQ(p[2].counts.holdMs, 1000) << "the last second takes what lies after it";
    EXPECT_EQ(p[2].counts.holds, 1);
    // A jump has no length, so it lands whole in the second that contains 2100 ms.
    EXPECT_EQ(p[1].counts.backs, 1);
    EXPECT_EQ(p[1].counts.maxBackMs, 540);
    EXPECT_EQ(p[2].counts.skips, 1) << "a finding after every second goes to the last";
    // The earlier seconds received stopped time but no stop, so adding up the seconds counts the
    // stop once.
    EXPECT_EQ(p[0].counts.stops + p[1].counts.stops, 0);
}

TEST(PbTrace, WorstSecondsKeepTheTwentyHighest) {
    Lines l;
    // Twenty seconds scoring 400..4200, then one scoring 200 and one tying the lowest at 400.
    std::vector<int> pauses;
    // A pause scores 200, so p pauses give 200 * p: 400 for 2 and 4200 for 21.
    for (int p = 2; p <= 21; ++p) pauses.push_back(p);
    pauses.push_back(1);
    pauses.push_back(2);
    qint64 end = 0;
    for (int p : pauses) {
        l.trace.period.pauses = p;
        end += 1000;
        l.trace.closePeriod(end, nullptr);
    }
    // Ten milliseconds after the last close is too short for another second, so the number of
    // lines stays at 22.
    l.trace.finishLines(end + 10);
    ASSERT_EQ(l.trace.worstSeconds.size(), 20u);
    // The two late seconds end at 21000 and 22000 ms. The first scores too low, and the second
    // ties with the lowest but does not push out the earlier one.
    for (const PbScoredLine& w : l.trace.worstSeconds) EXPECT_LE(w.toMs, 20'000) << w.line.toStdString();
    EXPECT_EQ(l.out.size(), 22);
}

TEST(PbTrace, FinishRightAfterACloseOnlyPrintsWhatIsPending) {
    Lines l;
    l.trace.closePeriod(1000, nullptr);
    l.trace.closePeriod(2000, nullptr);
    EXPECT_TRUE(l.out.isEmpty()) << "two seconds wait for late findings";
    // The 50 ms since the last close are not made into a second; the two that wait are printed and
    // the list is left empty.
    l.trace.finishLines(2050);
    EXPECT_EQ(l.out.size(), 2);
    EXPECT_EQ(l.trace.secondIndex, 2);
    EXPECT_TRUE(l.trace.pending.empty());

    Lines later;
    later.trace.closePeriod(1000, nullptr);
    later.trace.finishLines(1100);
    EXPECT_EQ(later.out.size(), 2) << "100 ms after a close a last period is closed";
}

// A 10 s synthetic playback: positions every 40 ms, an audio sample per second, a 600 ms freeze
// at 5 s during which audio also stood.
TEST(PbTrace, SyntheticPlaybackGivesSecondsTotalAndReport) {
    Lines l;
    PbTrace& tr = l.trace;
    // Stands in for what opening a stream would have filled in, since this test drives the trace
    // directly.
    tr.firstFrameSeen = true;
    // The mark belongs to the first period and makes its verdict "SEEK". The total takes its
    // "sk=O1" from markCounts, which is why the mark is entered in both places.
    tr.period.marks = QStringLiteral("O");
    tr.markCounts.add(QStringLiteral("O"));
    tr.eventCount = 3;
    tr.headerLine = QStringLiteral("PBDIAG #1.1 h app=1.0.0");
    tr.headEvents << QStringLiteral("#1.1 e t=0.000 @20:00:00.000 open kind=live");

    qint64 pos = 0;
    double audioPts = 0;
    for (qint64 t = 0; t < 10'000; t += 40) {
        // Leaves out the reports from 5040 to 5600, so those at 5000 and 5640 are 640 ms apart
        // while the position moves on by one 40 ms step. That makes a stop of 640 - 40 = 600 ms
        // and a pgap of 640.
        if (t > 5000 && t < 5640) continue; // the picture froze
        tr.tracker.pos(t, pos);
        tr.lastPosMs = pos;
        pos += 40;
        if ((t + 40) % 1000 == 0) {
            const qint64 end = t + 40;
            // The audio sample goes from 5.0 at 5000 ms to 5.4 at 6000 ms, so the audio stood for
            // 600 ms as well and confirms the stop, which is why noA is 0. Later samples keep the
            // 0.6 s lag and otherwise run at full speed.
            audioPts = end == 6000 ? 5.4 : end / 1000.0 - (end > 6000 ? 0.6 : 0.0);
            tr.tracker.audio(end, audioPts, true, true);
            // No batch is passed, so values that come from properties stay unknown and show as
            // dashes in the total.
            tr.closePeriod(end, nullptr);
        }
    }
    tr.finishLines(10'000);

    ASSERT_EQ(l.out.size(), 10);
    QStringList verdicts;
    // Takes what follows the last "=> "; the 3 is the length of that marker.
    for (const QString& line : l.out) verdicts << line.mid(line.lastIndexOf(QStringLiteral("=> ")) + 3);
    EXPECT_EQ(verdicts, QStringList({"SEEK", "OK", "OK", "OK", "OK", "STOP", "OK", "OK", "OK", "OK"}));
    EXPECT_TRUE(l.out[5].contains(QStringLiteral(" stops=1 stopMs=600 maxStop=600 noA=0 "))) << l.out[5].toStdString();
    EXPECT_TRUE(l.out[5].contains(QStringLiteral(" pgap=640 "))) << l.out[5].toStdString();

    const QString total = tr.totalLine(10'000);
    EXPECT_EQ(total, QStringLiteral("PBDIAG #1.1 total played=10s secs=10 stops=1/600ms/max600 noA=0 "
                                    "vhold=0/0ms/max0 back=0/max0 fwd=0 pt=0/0 pz=0 bf=0/0 lag=0/0 aDef=0 aloss=0 "
                                    "cmin=- in=- br=- drop=0 ff50=0 w=- drops=- ddrops=- vdel=- mist=- sk=O1 rd=- "
                                    "stopped=0s verdicts=SEEK:1,OK:8,STOP:1 events=3"));

    const QStringList report = tr.reportLines(total);
    // Seven lines come first: header, total, one minute, one event, the heading and entry for the
    // worst second, and the heading for the first seconds. The other nine of the ten seconds
    // follow, which makes 16.
    ASSERT_EQ(report.size(), 16);
    EXPECT_EQ(report[0], QStringLiteral("#1.1 h app=1.0.0"));
    // mid(7) cuts off "PBDIAG ", which printed lines carry and report lines do not.
    EXPECT_EQ(report[1], total.mid(7));
    EXPECT_TRUE(report[2].startsWith(QStringLiteral("#1.1 m 0 secs=10 "))) << report[2].toStdString();
    EXPECT_EQ(report[3], tr.headEvents[0]);
    EXPECT_EQ(report[4], QStringLiteral("#1.1 worst seconds:"));
    EXPECT_EQ(report[5], l.out[5].mid(7));
    EXPECT_EQ(report[6], QStringLiteral("#1.1 first seconds:"));
    EXPECT_FALSE(report.mid(7).contains(l.out[5].mid(7))) << "a worst second is not repeated";
}

TEST(PbTrace, ReportMergesMinutesIntoAtMostNinetyLines) {
    Lines l;
    // Fills the minutes directly, as 200 minutes of seconds would be slow to build and add nothing
    // to the check.
    for (int m = 0; m < 200; ++m) {
        PbAgg a{.minute = m};
        a.secs = 60;
        l.trace.minutes.push_back(a);
    }
    l.trace.eventsDropped = 7;
    l.trace.lastInfoLine = QStringLiteral("PBDIAG #1.1 i t=300 hwdec=no");
    const QStringList report = l.trace.reportLines(QStringLiteral("PBDIAG #1.1 total played=12000s"));
    QStringList minuteLines;
    for (const QString& line : report)
        if (line.startsWith(QStringLiteral("#1.1 m "))) minuteLines << line;
    // Pairs would still give 100 lines, more than 90, so minutes are merged in threes: 66 full
    // groups and a last one with minutes 198 and 199, which holds 120 s instead of 180.
    ASSERT_EQ(minuteLines.size(), 67);
    EXPECT_TRUE(minuteLines.first().startsWith(QStringLiteral("#1.1 m 0-2 secs=180 ")));
    EXPECT_TRUE(minuteLines.last().startsWith(QStringLiteral("#1.1 m 198-199 secs=120 ")));
    EXPECT_TRUE(report.contains(QStringLiteral("#1.1 e \u2026 7 more events on stdout \u2026")));
    // The latest info line closes the report, without its "PBDIAG " prefix.
    EXPECT_EQ(report.last(), QStringLiteral("#1.1 i t=300 hwdec=no"));
}

} // namespace
