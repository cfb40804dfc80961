// Recording an HLS stream: which variant is followed, what a media playlist says (sequences,
// byte ranges, refused segment forms), the reload pace, the limits of one run (a failed
// segment skipped, web addresses only, the playlist size cap, time-outs), and a live playlist
// made with ffmpeg recorded through the capture into a stream that decodes cleanly.

#include "features/recordings/pc/PcCapture.h"
#include "features/recordings/pc/PcFiles.h"
#include "features/recordings/pc/PcHls.h"

#include "CaptureDriver.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tests HLS recording at three levels. The parsing functions get playlist text plus this base
// address, against which relative addresses are resolved. HlsRunTest runs pcRecordHls against a
// loopback server with callbacks that neither pause nor stop it, and gathers the bytes in memory.
// HlsCaptureTest drives a whole PcCapture on a fake clock and inspects the part file it leaves. In
// both fixtures a coroutine puts its result into an optional, and the test keeps the returned task
// alive while it waits for that optional to fill.
const QUrl kBase(u"http://cdn.example/live/index.m3u8"_s);

TEST(PcHlsVariant, TheHighestVariantUnderTheCapElseTheLowest) {
    struct Case {
        const char* name;
        const char* master;
        qint64 bandwidth; // 0: none qualifies
        const char* uri;
    };
    // The cap given below is 4,000,000 and counts as allowed, so c.m3u8 wins over the 6,000,000
    // variant. With everything above the cap the lowest is taken, and on a tie the first listed.
    // In the average case the peak of 5,000,000 must count: reading the 3,900,000 of
    // AVERAGE-BANDWIDTH, whose name also ends in BANDWIDTH, would wrongly choose big.m3u8. A
    // variant without a bandwidth or with a file address is passed over.
    const std::vector<Case> cases{
        {"under the cap",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\na.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2500000\nb.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=4000000\nc.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=6000000\nd.m3u8\n",
         4'000'000, "http://cdn.example/live/c.m3u8"},
        {"all over the cap",
         "#EXT-X-STREAM-INF:BANDWIDTH=8000000\nhi.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=5000000\nlo.m3u8\n", 5'000'000,
         "http://cdn.example/live/lo.m3u8"},
        {"a tie", "#EXT-X-STREAM-INF:BANDWIDTH=3000000\nfirst.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=3000000\nsecond.m3u8\n",
         3'000'000, "http://cdn.example/live/first.m3u8"},
        {"average bandwidth first",
         "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=3900000,BANDWIDTH=5000000\nbig.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=2000000\nsmall.m3u8\n",
         2'000'000, "http://cdn.example/live/small.m3u8"},
        {"tags and blanks before the address",
         "#EXT-X-STREAM-INF:BANDWIDTH=1000\r\n#EXT-X-FOO:1\r\n\r\n/abs/v.m3u8\r\n", 1'000,
         "http://cdn.example/abs/v.m3u8"},
        {"no bandwidth", "#EXT-X-STREAM-INF:RESOLUTION=640x360\nonly.m3u8\n", 0, ""},
        {"a file variant is no candidate",
         "#EXT-X-STREAM-INF:BANDWIDTH=3000000\nfile:///etc/passwd\n#EXT-X-STREAM-INF:BANDWIDTH=1000000\nlow.m3u8\n",
         1'000'000, "http://cdn.example/live/low.m3u8"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto chosen = pcChooseHlsVariant(QString::fromUtf8(k.master), kBase, 4'000'000);
        if (k.bandwidth == 0) {
            EXPECT_FALSE(chosen.has_value());
            continue;
        }
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->bandwidth, k.bandwidth);
        EXPECT_EQ(chosen->uri.toString(), QString::fromUtf8(k.uri));
    }
}

TEST(PcHlsPlaylist, SequencesRangesAndTheRefusedForms) {
    // Sequences count up from the playlist's first number: a.ts is 100, b.ts 101, c.ts 102. A
    // segment counts even without an EXTINF line of its own, as c.ts shows.
    const PcHlsPlaylist numbered = pcParseHlsPlaylist(
        u"#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:100\n#EXTINF:4,\na.ts\n\n#EXTINF:4,\nb.ts?t=1\nc.ts\n"_s,
        kBase);
    ASSERT_EQ(numbered.segments.size(), 3U);
    EXPECT_EQ(numbered.segments[0].sequence, 100);
    EXPECT_EQ(numbered.segments[2].sequence, 102);
    EXPECT_EQ(numbered.segments[1].uri.toString(), u"http://cdn.example/live/b.ts?t=1"_s);
    EXPECT_EQ(numbered.targetDuration, 4);
    EXPECT_FALSE(numbered.ended);
    EXPECT_FALSE(numbered.unsupported.has_value());

    // A range without an offset starts where the previous one ended, and both ends are inclusive:
    // 1000@0 gives 0 to 999, then 500 gives 1000 to 1499. A tag applies to the next address only,
    // so plain.ts has no range.
    const PcHlsPlaylist ranges = pcParseHlsPlaylist(
        u"#EXT-X-BYTERANGE:1000@0\nall.ts\n#EXT-X-BYTERANGE:500\nall.ts\nplain.ts\n#EXT-X-ENDLIST"_s, kBase);
    ASSERT_EQ(ranges.segments.size(), 3U);
    EXPECT_EQ(ranges.segments[0].range, (PcByteRange{0, 999}));
    EXPECT_EQ(ranges.segments[1].range, (PcByteRange{1000, 1499}));
    EXPECT_FALSE(ranges.segments[2].range.has_value());
    EXPECT_TRUE(ranges.ended);
    EXPECT_EQ(ranges.targetDuration, 6); // none given

    struct Case {
        const char* line;
        const char* refusal; // none: accepted
    };
    // A key tag without a METHOD is taken like NONE, and quotes around the method are dropped. The
    // file ending is judged on the path alone and in any case: seg1.MP4 is refused despite its
    // query, while a query that ends in .mp4 does no harm.
    const std::vector<Case> cases{
        {"#EXT-X-KEY:METHOD=NONE", nullptr},
        {"#EXT-X-KEY:URI=\"k\"", nullptr},
        {"#EXT-X-KEY:METHOD=AES-128,URI=\"https://keys.example/k\"", "AES-128 encrypted segments"},
        {"#EXT-X-KEY:METHOD=\"SAMPLE-AES\",URI=\"k\"", "SAMPLE-AES encrypted segments"},
        {"#EXT-X-MAP:URI=\"init.mp4\"", "fragmented MP4 segments"},
        {"seg1.MP4?token=1", "fragmented MP4 segments"},
        {"seg1.m4s", "fragmented MP4 segments"},
        {"seg1.ts?next=.mp4", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        // An ordinary segment follows the line under test, so a refusal can only come from that
        // line.
        const PcHlsPlaylist p = pcParseHlsPlaylist(u"#EXTM3U\n"_s + QString::fromUtf8(k.line) + u"\nseg0.ts\n"_s,
                                                   kBase);
        EXPECT_EQ(p.unsupported.value_or(QString()), k.refusal ? QString::fromUtf8(k.refusal) : QString());
    }
}

TEST(PcHlsPlaylist, ReloadsComeEveryHalfTargetDurationWithinOneToSixSeconds) {
    const PcRecorderLimits limits;
    // Half of 10 s is 5,000 ms. A target of 1 s gives 500, raised to 1,000, and 20 s gives 10,000,
    // lowered to 6,000. An unreadable duration falls back to 6 s, hence 3,000. Fractions are
    // rounded: 3.0015 s is 1,500.75 ms, so 1,501.
    EXPECT_EQ(pcHlsReloadPauseMs(10, limits), 5'000);
    EXPECT_EQ(pcHlsReloadPauseMs(1, limits), 1'000);
    EXPECT_EQ(pcHlsReloadPauseMs(20, limits), 6'000);
    EXPECT_EQ(pcHlsReloadPauseMs(pcParseHlsPlaylist(u"#EXTM3U\n#EXT-X-TARGETDURATION:soon\n"_s, kBase).targetDuration,
                                 limits),
              3'000);
    EXPECT_EQ(pcHlsReloadPauseMs(3.0015, limits), 1'501);
}

// The callbacks below are plain lambdas that call these coroutine functions. Parameters are kept
// in the coroutine's frame, whereas a lambda that was itself a coroutine would reach its captures
// through the lambda object, which may be gone by the time it resumes.
QCoro::Task<> appendChunk(QByteArray* out, QByteArray bytes) {
    *out += bytes;
    co_return;
}

// Room is granted at every check, so disk space cannot end a run here.
QCoro::Task<bool> alwaysRoom() { co_return true; }

// Pauses finish at once and leave the fake clock alone, so a run needs no clock driving.
QCoro::Task<> noPause() { co_return; }

// The run is taken by value and lives in this frame until the recording ends. The result is stored
// last, so a filled optional also means that the recording is over.
QCoro::Task<> collectHls(PcHlsRun run, std::optional<PcHlsOutcome>* out) {
    auto recording = pcRecordHls(std::move(run));
    *out = co_await recording;
}

struct HlsRunTest : ::testing::Test {
    ScopedFakeClock clock;
    RecorderLog log;
    FakeHttpServer server;
    QByteArray got;
    std::optional<PcHlsOutcome> outcome;

    // A last sequence of -1 means that nothing has been handled yet. The end lies an hour ahead on
    // the fake clock, which stands still unless a test moves it, so the runs end for other
    // reasons. The caller has to hold on to the returned task.
    QCoro::Task<> start(const std::string& path, qint64 lastSequence = -1) {
        PcHlsRun run{.client = std::make_shared<PcHttpClient>(PcRequestHeaders{u"TarvoTV/test"_s, {}}),
                     .endAtMs = clock->nowMs() + 3'600'000,
                     .roomToContinue = [](qint64) { return alwaysRoom(); },
                     .lastSequence = lastSequence,
                     .isStopped = [] { return false; },
                     .sleep = [](qint64) { return noPause(); },
                     .url = server.url(QString::fromStdString(path)).toString(),
                     .onData = [this](QByteArray bytes) { return appendChunk(&got, std::move(bytes)); },
                     .limits = {}};
        return collectHls(std::move(run), &outcome);
    }
    // Clearing the bytes and the outcome first lets one test record several times. If the wait
    // gives up, a default outcome is returned, so the caller's checks can go on without reading an
    // empty optional.
    PcHlsOutcome record(const std::string& path, qint64 lastSequence = -1) {
        got.clear();
        outcome.reset();
        auto running = start(path, lastSequence);
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(PcHlsOutcome{});
    }
    void playlist(const std::string& path, const std::string& text) {
        server.route(path, FakeResponse{.body = text, .contentType = "application/vnd.apple.mpegurl"});
    }
};

TEST_F(HlsRunTest, EncryptedAndFragmentedPlaylistsAreRefusedBeforeAnySegmentIsFetched) {
    // The segment is really there to be fetched, so the zero hits at the end come from the refusal
    // and not from a missing file.
    server.route("/s0.ts", FakeResponse::text("segment"));
    struct Case {
        const char* tag;
        const char* detail;
    };
    for (const Case& k : {Case{"#EXT-X-KEY:METHOD=AES-128,URI=\"/key\"", "AES-128 encrypted segments"},
                          Case{"#EXT-X-MAP:URI=\"/init.mp4\"", "fragmented MP4 segments"}}) {
        SCOPED_TRACE(k.tag);
        playlist("/media.m3u8", std::string("#EXTM3U\n#EXT-X-TARGETDURATION:2\n") + k.tag + "\n#EXTINF:2,\n/s0.ts\n");
        const PcHlsOutcome out = record("/media.m3u8");
        EXPECT_EQ(out.end, PcHlsEnd::unsupported);
        EXPECT_EQ(out.detail.value_or(QString()), QString::fromUtf8(k.detail));
        EXPECT_EQ(out.bytes, 0);
    }
    EXPECT_EQ(server.hits("/s0.ts"), 0);
    EXPECT_EQ(server.hits("/key"), 0);
    EXPECT_EQ(server.hits("/init.mp4"), 0);
}

TEST_F(HlsRunTest, AFailedOrNonWebSegmentIsSkippedAndTheRunGoesOn) {
    server.route("/s0.ts", FakeResponse::text("zero|"));
    server.route("/s1.ts", FakeResponse::text("gone", 404));
    server.route("/s4.ts", FakeResponse::text("four|"));
    // Without a media sequence the segments count from 0, which puts the 404 at 1, the file
    // address at 2, the data address at 3 and /s4.ts at 4.
    playlist("/media.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n/s0.ts\n#EXTINF:2,\n/s1.ts\n"
                            "#EXTINF:2,\nfile:///etc/hostname\n#EXTINF:2,\ndata:video/mp2t;base64,R0dHRw==\n"
                            "#EXTINF:2,\n/s4.ts\n#EXT-X-ENDLIST\n");
    const PcHlsOutcome out = record("/media.m3u8");
    EXPECT_EQ(out.end, PcHlsEnd::ended);
    EXPECT_EQ(got, "zero|four|");
    // Only delivered bytes are counted: 5 for "zero|" and 5 for "four|".
    EXPECT_EQ(out.bytes, got.size());
    // Skipped segments move the last sequence on as well; it tells what was handled, not what was
    // stored.
    EXPECT_EQ(out.lastSequence, 4);
    EXPECT_TRUE(log.has(u"PC-REC: HLS: segment 1 failed (http: HTTP 404); skipping"_s));
    EXPECT_TRUE(log.has(u"PC-REC: HLS: segment 2 failed (http: refused a non-web address (file)); skipping"_s));
    EXPECT_TRUE(log.has(u"PC-REC: HLS: segment 3 failed (http: refused a non-web address (data)); skipping"_s));
}

TEST_F(HlsRunTest, ByteRangesAreAskedForAsRanges) {
    const std::string all = tsPackets(3'000, 'r').toStdString();
    // The loopback server answers a range request with that slice itself (206).
    server.route("/all.ts", FakeResponse{.body = all, .contentType = "video/mp2t"});
    playlist("/media.m3u8",
             "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-BYTERANGE:1000@0\n/all.ts\n#EXT-X-BYTERANGE:500\n/all.ts\n"
             "#EXT-X-ENDLIST\n");
    const PcHlsOutcome out = record("/media.m3u8");
    EXPECT_EQ(out.end, PcHlsEnd::ended);
    EXPECT_EQ(got.toStdString(), all.substr(0, 1500));
    // The request headers are checked too, because the right bytes alone would also come from a
    // client that loads the whole file and cuts the slice itself.
    std::vector<std::string> ranges;
    for (const RecordedRequest& r : server.requests())
        if (r.path == "/all.ts") ranges.push_back(r.header("range"));
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-999", "bytes=1000-1499"}));
}

TEST_F(HlsRunTest, SegmentsAlreadyHandledAreSkippedAndAGapIsLogged) {
    for (int i = 100; i <= 111; ++i)
        server.route("/s" + std::to_string(i) + ".ts", FakeResponse::text(std::to_string(i) + "|"));
    playlist("/early.m3u8", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:101\n/s101.ts\n/s102.ts\n/s103.ts\n#EXT-X-ENDLIST\n");
    playlist("/late.m3u8", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:110\n/s110.ts\n/s111.ts\n#EXT-X-ENDLIST\n");

    // 101 and 102 were handled before, which leaves 103. The window still reaches back to known
    // segments, so nothing was missed.
    PcHlsOutcome out = record("/early.m3u8", 102);
    EXPECT_EQ(got, "103|");
    EXPECT_EQ(out.lastSequence, 103);
    EXPECT_FALSE(log.has(u"fell behind"_s));

    // A run with no history may begin at any number: starting at 110 is no gap.
    out = record("/late.m3u8", -1);
    EXPECT_EQ(got, "110|111|");
    EXPECT_FALSE(log.has(u"fell behind"_s));

    // After 102 the next segment should be 103, but the window starts at 110, so 103 to 109 are
    // lost: 7 segments. The log keeps the lines of the whole test, so this run has to come after
    // the two that expect no such line.
    out = record("/late.m3u8", 102);
    EXPECT_EQ(got, "110|111|");
    EXPECT_EQ(out.lastSequence, 111);
    EXPECT_EQ(log.count(u"PC-REC: HLS: fell behind, skipped 7 segment(s)"_s), 1);
}

TEST_F(HlsRunTest, APlaylistLoadThatFailsEndsTheRunWithItsReason) {
    constexpr size_t cap = 4 * 1024 * 1024;
    // Builds a playlist of exactly the wanted size by padding it with one comment line. The head
    // takes 23 bytes and the hash and newline 2 more, so the cap of 4,194,304 needs 4,194,279
    // letters. Sizes below 25 would wrap around in the unsigned subtraction.
    const auto sized = [](size_t bytes) {
        const std::string head = "#EXTM3U\n#EXT-X-ENDLIST\n";
        return head + "#" + std::string(bytes - head.size() - 2, 'x') + "\n";
    };
    playlist("/full.m3u8", sized(cap));
    playlist("/over.m3u8", sized(cap + 1));
    server.route("/missing.m3u8", FakeResponse::text("no", 404));
    struct Case {
        const char* path;
        PcHlsEnd end;
        const char* detail;
    };
    // The cap itself is still accepted, one byte more is not. A playlist that cannot be loaded
    // ends the run, unlike a segment, which is skipped.
    for (const Case& k :
         {Case{"/full.m3u8", PcHlsEnd::ended, ""}, Case{"/over.m3u8", PcHlsEnd::error, "format: playlist too large"},
          Case{"/missing.m3u8", PcHlsEnd::error, "http: HTTP 404"}}) {
        SCOPED_TRACE(k.path);
        const PcHlsOutcome out = record(k.path);
        EXPECT_EQ(out.end, k.end);
        EXPECT_EQ(out.detail.value_or(QString()), QString::fromUtf8(k.detail));
    }
}

TEST_F(HlsRunTest, APlaylistWhoseAnswerDoesNotComeTimesOut) {
    server.route("/slow.m3u8", FakeResponse{.body = "#EXTM3U\n", .delayBeforeHeadersMs = 10 * 60 * 1000});
    auto running = start("/slow.m3u8");
    // The clock may move only after the request has arrived. Time advanced before the wait for the
    // answer begins would not count towards the time-out, and the test would hang until its own
    // wait gave up.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/slow.m3u8") == 1; }));
    clock->advance(PcRecorderLimits{}.hlsIdleTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->end, PcHlsEnd::error);
    EXPECT_EQ(outcome->detail.value_or(QString()), u"timeout"_s);
}

// A live playlist over segments made by ffmpeg: a window of three segments that moves on by one
// at each load and ends with the last one.
struct HlsCaptureTest : ::testing::Test {
    ScopedFakeClock clock;
    RecorderLog log;
    QTemporaryDir dir;
    FakeHttpServer server;
    std::optional<PcCaptureEnd> end;
    // Members are initialised in the order they are declared, so the clock has to stand above this
    // line. The capture's row and firstPart() share the value, which makes both arrive at the same
    // file name.
    const qint64 startMs = clock->nowMs();

    std::unique_ptr<PcCapture> capture(const std::string& path) {
        const PcRecordingRow row{.id = 7,
                                 .title = u"Live HLS"_s,
                                 .url = server.url(QString::fromStdString(path)).toString(),
                                 .startAtMs = startMs,
                                 .durationMs = 3'600'000};
        // The disk probe gives the same ample answer for every path, 2^40 and 2^41 bytes, so the
        // room on the real drive has no say in the result.
        return std::make_unique<PcCapture>(
            [](const QString&) {
                return std::optional<PcDiskSpace>(PcDiskSpace{1LL << 40, 1LL << 41});
            },
            dir.path(), row);
    }
    QString firstPart() const { return pcPartPath(dir.path(), u"Live HLS"_s, startMs, 0); }
};

TEST_F(HlsCaptureTest, TheFourMegabitVariantIsRecordedSegmentBySegmentIntoAStreamThatDecodes) {
    const media::HlsSet set = media::hls({.seconds = 8, .segmentSeconds = 1, .variantHeights = {180}, .vod = true});
    const QString segments = set.dir + u"/v0"_s;
    // Sorting by name fixes the order. The index in this list serves as the media sequence further
    // down, and the expected bytes are joined in the same order.
    const QStringList names = QDir(segments).entryList({u"seg*.ts"_s}, QDir::Files, QDir::Name);
    // With a window of three, five segments are the least that give it two moves.
    ASSERT_GE(names.size(), 5);
    QByteArray expected;
    for (const QString& name : names) expected += fileBytes(segments + u'/' + name);
    server.serveDirectory("/seg/", segments.toStdString());
    // The cap is 4,000,000 bits per second, so /live.m3u8 is the highest variant that qualifies.
    // The other three have no route; their hits are checked to be zero below.
    server.route("/master.m3u8",
                 FakeResponse::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\n/low.m3u8\n"
                                    "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=640x360\n/mid.m3u8\n"
                                    "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=3500000,BANDWIDTH=4000000\n/live.m3u8\n"
                                    "#EXT-X-STREAM-INF:BANDWIDTH=6000000\n/high.m3u8\n"));
    std::mutex mutex;
    std::vector<qint64> loadTimes;
    const int count = int(names.size());
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/live.m3u8", [&, count](const RecordedRequest&) {
        int first = 0;
        {
            std::lock_guard lock(mutex);
            // The number of loads so far is the window's first segment, held at the last full
            // window. With 8 segments the loads start at 0, 1, 2, 3, 4 and 5; the window 5 to 7
            // carries the end tag, and any later load repeats it.
            first = std::min(int(loadTimes.size()), count - 3);
            // This reads the fake clock, which is why the distances between loads can be compared
            // exactly.
            loadTimes.push_back(Clock::instance().nowMs());
        }
        std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" +
                           std::to_string(first) + "\n";
        for (int i = first; i < first + 3; ++i) text += "#EXTINF:1.000,\n/seg/" + names[i].toStdString() + "\n";
        if (first == count - 3) text += "#EXT-X-ENDLIST\n";
        return FakeResponse{.body = text, .contentType = "application/vnd.apple.mpegurl"};
    });

    auto c = capture("/master.m3u8");
    auto running = collectCaptureEnd(c.get(), &end);
    // The row lasts an hour, so the test itself stops the capture once the last expected byte is
    // counted. A stop after data has been written ends as saved.
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return c->writtenBytes() == expected.size(); }));
    c->stop();
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::saved);

    EXPECT_TRUE(log.has(u"PC-REC: HLS: variant 4000000 bps"_s));
    EXPECT_EQ(server.hits("/low.m3u8") + server.hits("/mid.m3u8") + server.hits("/high.m3u8"), 0);
    // Neighbouring windows overlap, so a segment can be listed in up to three loads. One hit each
    // proves that the sequence number keeps it from being fetched again.
    for (const QString& name : names) EXPECT_EQ(server.hits("/seg/" + name.toStdString()), 1) << name.toStdString();
    {
        std::lock_guard lock(mutex);
        // Moving a window of three over all segments takes count - 2 loads, 6 for 8 segments. Only
        // those are timed, as more loads may follow the end tag. Half of the 1 s target is 500 ms,
        // which the lower limit raises to 1,000.
        ASSERT_GE(loadTimes.size(), size_t(count - 2));
        for (int i = 1; i < count - 2; ++i) EXPECT_EQ(loadTimes[i] - loadTimes[i - 1], 1'000) << i;
    }
    const QByteArray recorded = fileBytes(firstPart());
    EXPECT_EQ(recorded.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both recordings in full; the
    // size check above gives the readable hint.
    EXPECT_TRUE(recorded == expected);

    QProcess ffmpeg;
    // ffmpeg reports decoding errors on stderr and can still exit with 0. Merging the channels
    // brings those messages into readAll(), so the empty output below is the stricter check of the
    // two.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-hide_banner"_s, u"-v"_s, u"error"_s, u"-i"_s, firstPart(), u"-f"_s, u"null"_s, u"-"_s});
    ASSERT_TRUE(ffmpeg.waitForFinished(120'000));
    EXPECT_EQ(ffmpeg.exitCode(), 0);
    EXPECT_EQ(ffmpeg.readAll().toStdString(), "");
}

TEST_F(HlsCaptureTest, ASegmentThatCannotBeWrittenIsSkippedWithTheFilesReason) {
    // Opening a folder for writing fails, so each segment arrives from the server and is then lost
    // at the part file.
    ASSERT_TRUE(QDir().mkpath(firstPart())); // a folder where the part should be
    server.route("/s0.ts", FakeResponse::text(tsPackets(1880, 'h').toStdString()));
    server.route("/s1.ts", FakeResponse::text(tsPackets(1880, 'i').toStdString()));
    server.route("/media.m3u8", FakeResponse::text("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n/s0.ts\n#EXTINF:2,\n"
                                                   "/s1.ts\n#EXT-X-ENDLIST\n"));
    auto c = capture("/media.m3u8");
    auto running = collectCaptureEnd(c.get(), &end);
    // Three loads: the later runs know both segments as handled.
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return server.hits("/media.m3u8") >= 3; }));
    c->stop();
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    // The reason starts with "file", so the log tells a local write failure from a failed download
    // even though both skip the segment.
    EXPECT_TRUE(log.has(u"PC-REC: HLS: segment 0 failed (file: "_s));
    EXPECT_EQ(server.hits("/s0.ts") + server.hits("/s1.ts"), 2); // handled once each, not fetched again
}

TEST_F(HlsCaptureTest, AStreamOfFragmentedMp4EndsTheCaptureAsUnsupported) {
    server.route("/media.m3u8", FakeResponse::text("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MAP:URI=\"init.mp4\"\n"
                                                   "#EXTINF:2,\nseg0.m4s\n"));
    auto c = capture("/media.m3u8");
    auto running = collectCaptureEnd(c.get(), &end);
    // Nothing calls stop() here: the refusal has to end the capture by itself, although the
    // playlist has no end tag and the row would run for an hour.
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::unsupported);
    EXPECT_TRUE(log.has(u"PC-REC: #7: fragmented MP4 segments — cannot record"_s));
    EXPECT_EQ(server.hits("/seg0.m4s") + server.hits("/init.mp4"), 0);
    // A part file is created by the first write, and a refused stream does not get that far, so
    // not even an empty file remains.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
