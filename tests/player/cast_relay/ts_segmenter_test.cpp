// The relay's transport stream reader on hand-made packets: PSI reading, resynchronisation,
// chunk boundaries, PCR wrap, the cut rules, durations, the warm-up drop and the held window.
#include "player/cast/relay/TsSegmenter.h"

#include "player/cast_relay/TsBuilder.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarvo::player;
namespace ts = tarvo::test::ts;

namespace {

// Collects what the segmenter reports. The cut count includes cuts whose segments are later
// dropped as warm-up, so it can exceed the number of held segments.
struct Reader {
    QStringList lines;
    int cuts{0};
    // Both callbacks capture this and write to the members declared above, which are therefore
    // constructed first and destroyed last. A Reader must stay where it was built, since a copy
    // would keep callbacks pointing at the original.
    TsSegmenter segmenter{[this](const QString& l) { lines << l; }};
    Reader() {
        segmenter.setOnCut([this] { ++cuts; });
    }
};

void expectDurations(const TsSegmenter& s, const QList<double>& expected) {
    // A failed ASSERT returns from this helper only and the calling test carries on. It has to
    // come first, because the loop indexes segments by the expected count.
    ASSERT_EQ(s.segments().size(), size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(s.segments()[size_t(i)].seconds, expected[i], 1e-9) << i;
}

// Every held segment is whole packets, opening with the PAT and the PMT, then a video PES start.
void expectWellFormed(const TsSegmenter& s) {
    // The segments must come from a stream with the builder's default PAT and video PID. An empty
    // window passes without any check, so callers assert the count beforehand.
    for (const auto& seg : s.segments()) {
        ASSERT_EQ(seg.bytes.size() % 188, 0) << "segment " << seg.seq;
        ASSERT_GE(seg.bytes.size(), 3 * 188);
        for (qsizetype i = 0; i < seg.bytes.size(); i += 188) ASSERT_EQ(seg.bytes[i], 0x47);
        EXPECT_EQ(seg.bytes.first(188), ts::pat());
        const QByteArray third = seg.bytes.sliced(376, 188);
        // The PID is 13 bits: the low five of byte 1, then all of byte 2. For PID 0x100 they are 1
        // and 0, giving 256. The 0x40 bit tested next is the payload unit start flag in the same
        // byte 1.
        EXPECT_EQ(((uchar(third[1]) & 0x1F) << 8) | uchar(third[2]), ts::kVideoPid);
        EXPECT_TRUE(uchar(third[1]) & 0x40) << "segment " << seg.seq << " does not begin at a PES start";
    }
}

TEST(TsSegmenter, ReadsPatAndPmtAndFindsTheFirstVideoStream) {
    struct Case {
        const char* name;
        QByteArray pmt;
        int videoPid;
        int videoType;
        int pcrPid;
    };
    // The first case lists audio ahead of video, so taking the first entry blindly would fail. The
    // third puts ten descriptor bytes before the stream list, which the parser must step over.
    // With no video type both video fields are -1, yet the PCR PID is still read.
    const QList<Case> cases = {
        {"h264 after audio", ts::pmt({{0x0F, 0x101}, {0x1B, 0x100}}, 0x101), 0x100, 0x1B, 0x101},
        {"hevc", ts::pmt({{0x24, 0x200}}, 0x200), 0x200, 0x24, 0x200},
        {"program info skipped", ts::pmt({{0x02, 0x300}}, 0x300, ts::kPmtPid, QByteArray(10, char(0x0A))), 0x300, 0x02,
         0x300},
        {"no video type", ts::pmt({{0x0F, 0x101}, {0x06, 0x102}}, 0x101), -1, -1, 0x101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r;
        r.segmenter.feed(ts::pat() + c.pmt);
        EXPECT_EQ(r.segmenter.pmtPid(), ts::kPmtPid);
        EXPECT_EQ(r.segmenter.videoPid(), c.videoPid);
        EXPECT_EQ(r.segmenter.videoType(), c.videoType);
        EXPECT_EQ(r.segmenter.pcrPid(), c.pcrPid);
    }
}

TEST(TsSegmenter, KeepsTheFirstVideoPidAndLogsItOnce) {
    Reader r;
    r.segmenter.feed(ts::pat() + ts::pmt({{0x1B, 0x100}}) + ts::pmt({{0x1B, 0x200}}, 0x200));
    EXPECT_EQ(r.segmenter.videoPid(), 0x100);
    EXPECT_EQ(r.segmenter.pcrPid(), 0x200); // the PCR PID follows every PMT
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("PMT videoPid=256 streamType=0x1b pcrPid=256")});
}

TEST(TsSegmenter, AnySplitIntoChunksAndGarbageBetweenPacketsGiveTheSameSegments) {
    // Keys every 2 s below 20 s fall at 0 to 18, ten in all. They close nine segments, the first
    // three go as warm-up and six remain; the last key's segment is still open.
    const QByteArray clean = ts::stream(ts::keysEvery(2, 20), 5);
    Reader whole;
    whole.segmenter.feed(clean);
    ASSERT_EQ(whole.segmenter.segments().size(), 6u);
    expectWellFormed(whole.segmenter);

    // Garbage (no sync byte in it) before the first packet and between packets.
    QByteArray noisy = QByteArray("HTTP/1.1 junk\r\n\r\n");
    for (qsizetype i = 0; i < clean.size(); i += 188) {
        noisy += clean.sliced(i, 188);
        // Garbage follows packets 3, 10, 17 and so on, with a length that varies by position:
        // after packet 3 it is 564 % 190 + 1 = 185 bytes. The sync byte 0x47 is an ASCII capital
        // G, so neither this filler nor the text above may contain one.
        if ((i / 188) % 7 == 3) noisy += QByteArray(int(i % 190) + 1, char(0x11));
    }
    for (const QByteArray* input : std::initializer_list<const QByteArray*>{&clean, &noisy}) {
        // Sizes one below, at and one above one and two packets move the split through every
        // offset; size 1 splits every header field.
        for (const int chunk : {1, 7, 187, 188, 189, 200, 375, 376, 377, 4096}) {
            SCOPED_TRACE(testing::Message() << (input == &clean ? "clean" : "noisy") << " chunk " << chunk);
            Reader r;
            for (qsizetype i = 0; i < input->size(); i += chunk)
                r.segmenter.feed(input->sliced(i, qMin<qsizetype>(chunk, input->size() - i)));
            ASSERT_EQ(r.segmenter.segments().size(), whole.segmenter.segments().size());
            for (size_t i = 0; i < r.segmenter.segments().size(); ++i)
                ASSERT_EQ(r.segmenter.segments()[i].bytes, whole.segmenter.segments()[i].bytes) << "segment " << i;
            // Whatever is carried between feeds must stay short of a whole packet, or complete
            // packets would be waiting unprocessed.
            EXPECT_LT(r.segmenter.carryBytes(), 188);
        }
    }
}

TEST(TsSegmenter, CutsAtAVideoPesStartByElapsedTimeAndTheRandomAccessFlag) {
    struct Case {
        double at;
        bool key;
        bool cuts;
    };
    // The pairs bracket both thresholds: a key frame cuts at 1.6 s but not at 1.4 s, and any PES
    // start cuts at 4.0 s but not at 3.9 s. At 0.0 s even a key frame must not close the segment
    // just opened.
    const QList<Case> cases = {
        {1.4, true, false}, {1.6, true, true},  {1.6, false, false}, {3.9, false, false},
        {4.0, false, true}, {8.0, false, true}, {0.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at << " key " << c.key);
        Reader r;
        r.segmenter.feed(ts::stream({{0, true}, {c.at, c.key}}));
        EXPECT_EQ(r.cuts, c.cuts ? 1 : 0);
    }
    // Packets of another PID, or without a PES start, never cut.
    Reader r;
    // Both packets carry the random access flag and lie beyond 4 s, so elapsed time alone would
    // allow a cut. The first lacks the PES start, the second is on the audio PID.
    r.segmenter.feed(ts::stream({{0, true}}) + ts::video(false, true, 5 * 90'000.0) +
                     ts::video(true, true, 6 * 90'000.0, ts::kAudioPid));
    EXPECT_EQ(r.cuts, 0);
}

TEST(TsSegmenter, ListsMeasuredDurationsUpToEightSecondsAndFourOtherwise) {
    // Three warm-up segments first, then the measured ones.
    Reader r;
    // The gaps are 2, 2, 2, 2.5, 8, 9 and 1.75 s. The first three are dropped, 8 s is still listed
    // as measured, and 9 s is listed as 4. The start at 27.25 only closes the segment before it.
    r.segmenter.feed(ts::stream(
        {{0, true}, {2, true}, {4, true}, {6, true}, {8.5, true}, {16.5, false}, {25.5, true}, {27.25, true}}));
    EXPECT_EQ(r.segmenter.warmupDropped(), 3);
    expectDurations(r.segmenter, {2.5, 8.0, 4.0, 1.75});
    EXPECT_EQ(r.segmenter.segments().front().seq, 0);
    EXPECT_TRUE(r.lines.contains(QStringLiteral("warm-up drop done (3 segs); serving from #0")));

    // No PCR at all: a cut comes only when the open segment is full, and is listed as 4 s. Each
    // segment here reaches the cap with its last plain packet (the very first one holds the PAT
    // twice: it was opened by the PAT itself).
    Reader noPcr;
    // Rounds up to the first packet count that reaches the cap. A segment is PAT, PMT, one start
    // and the filler, hence capPackets - 3, with one less for the first. The fifth round adds only
    // a start, which makes the fourth cut; three warm-up drops then leave one segment.
    const qsizetype capPackets = (TsSegmenter::kMaxSegmentBytes + 187) / 188;
    const QByteArray fill = ts::video(false, false, std::nullopt);
    const QByteArray start = ts::video(true, true, std::nullopt);
    QByteArray body = ts::pat() + ts::pmt();
    for (int s = 0; s < 5; ++s) {
        body += start;
        for (qsizetype i = 0; i < capPackets - 3 - (s == 0 ? 1 : 0) && s < 4; ++i) body += fill;
    }
    noPcr.segmenter.feed(body);
    EXPECT_EQ(noPcr.cuts, 4);
    ASSERT_EQ(noPcr.segmenter.segments().size(), 1u);
    EXPECT_EQ(noPcr.segmenter.segments().front().seconds, 4.0);
    EXPECT_EQ(noPcr.segmenter.segments().front().bytes.size(), capPackets * 188);
    EXPECT_TRUE(noPcr.lines.filter(QStringLiteral("segment cap hit")).size() >= 1);
}

TEST(TsSegmenter, PcrWrapKeepsElapsedTimeContinuous) {
    // The PCR starts 5 s before its 33-bit counter wraps; key frames every 2 s.
    const double origin = ts::kWrapTicks - 5 * 90'000.0;
    Reader r;
    // The wrap falls between the keys at 4 s and 6 s. Twelve keys close eleven segments and eight
    // stay after warm-up; a cut lost at the wrap would change that count.
    r.segmenter.feed(ts::stream(ts::keysEvery(2, 24), 3, origin));
    expectDurations(r.segmenter, QList<double>(8, 2.0));
    ASSERT_TRUE(r.segmenter.lastPcr());
    // The last PCR is reported in seconds and unwrapped, so it ends 17 s beyond the wrap point
    // instead of restarting near zero.
    EXPECT_NEAR(*r.segmenter.lastPcr(), (origin + 22 * 90'000.0) / 90'000.0, 1e-6);
}

TEST(TsSegmenter, WarmUpDropHappensOnceInTheReadersLife) {
    Reader r;
    r.segmenter.feed(ts::stream(ts::keysEvery(2, 12)));
    ASSERT_EQ(r.segmenter.segments().size(), 2u);
    EXPECT_EQ(r.segmenter.segments().front().seq, 0);
    r.segmenter.reset();
    EXPECT_TRUE(r.segmenter.segments().empty());
    EXPECT_EQ(r.segmenter.videoPid(), -1);
    EXPECT_EQ(r.segmenter.videoType(), 0x1B); // outlives a reset
    // Three keys close two segments and both are held, so the warm-up is not repeated after a
    // reset. Numbering does start again from 0.
    r.segmenter.feed(ts::stream(ts::keysEvery(2, 6), 3, 1e6));
    ASSERT_EQ(r.segmenter.segments().size(), 2u);
    EXPECT_EQ(r.segmenter.segments().front().seq, 0);
    EXPECT_EQ(r.segmenter.segments().front().seconds, 2.0);
}

TEST(TsSegmenter, HoldsTheLastHundredSegmentsAndLogsWhenTheWindowFills) {
    Reader r;
    // 105 keys close 104 segments. Three are warm-up, leaving numbers 0 to 100, one more than the
    // window holds, so exactly number 0 is evicted.
    r.segmenter.feed(ts::stream(ts::keysEvery(2, 2 * (3 + 101 + 1))));
    ASSERT_EQ(r.segmenter.segments().size(), 100u);
    EXPECT_EQ(r.segmenter.segments().front().seq, 1);
    EXPECT_EQ(r.segmenter.segments().back().seq, 100);
    EXPECT_EQ(r.segmenter.segment(0), nullptr);
    ASSERT_NE(r.segmenter.segment(100), nullptr);
    EXPECT_EQ(r.segmenter.segment(100)->seq, 100);
    // Number 101 would be the segment still open, which cannot be looked up until a cut closes it.
    EXPECT_EQ(r.segmenter.segment(101), nullptr);
    qsizetype held = 0;
    for (const auto& s : r.segmenter.segments()) held += s.bytes.size();
    // The total covers closed segments only and must be reduced on eviction as well as raised on a
    // cut.
    EXPECT_EQ(r.segmenter.heldBytes(), held);
    EXPECT_EQ(r.lines.filter(QStringLiteral("window full")).size(), 1);
}

TEST(TsSegmenter, TheHeldWindowKeepsWithinItsByteBudgetByDroppingTheOldest) {
    // Big segments (40 filler packets each) against a budget of a little over ten of them.
    const QByteArray body = ts::stream(ts::keysEvery(2, 2 * (3 + 30 + 1)), 40);
    // The probe runs without a set budget to learn the real segment size, so the budget below
    // follows the builder's packet counts.
    Reader probe;
    probe.segmenter.feed(body);
    ASSERT_EQ(probe.segmenter.segments().size(), 30u);
    const qsizetype segmentBytes = probe.segmenter.segments().back().bytes.size();

    Reader r;
    // Ten and a half segments: ten fit and an eleventh does not, so of the numbers 0 to 29 only 20
    // to 29 stay.
    const qsizetype budget = segmentBytes * 10 + segmentBytes / 2;
    r.segmenter.setByteBudget(budget);
    r.segmenter.feed(body);
    ASSERT_EQ(r.segmenter.segments().size(), 10u);
    EXPECT_LE(r.segmenter.heldBytes(), budget);
    EXPECT_EQ(r.segmenter.segments().back().seq, 29); // the newest stay, numbered as before
    EXPECT_EQ(r.segmenter.segments().front().seq, 20);
    // Twenty segments are evicted here, yet the line is logged once, not per eviction.
    EXPECT_EQ(r.lines.filter(QStringLiteral("window full")).size(), 1);

    // A budget below one segment still holds the newest one: the receiver always has something.
    Reader tiny;
    tiny.segmenter.setByteBudget(1);
    tiny.segmenter.feed(body);
    ASSERT_EQ(tiny.segmenter.segments().size(), 1u);
    EXPECT_EQ(tiny.segmenter.segments().front().seq, 29);
}

TEST(TsSegmenter, WithoutAVideoPidTheOpenSegmentIsCappedAndNothingIsHeld) {
    Reader r;
    QByteArray body = ts::pat() + ts::pmt({{0x0F, ts::kAudioPid}}, ts::kAudioPid);
    // The packets have the PES start and random access flags set, so they resemble a cut point in
    // everything but the PID.
    const QByteArray audio = ts::video(true, true, 90'000.0, ts::kAudioPid);
    // Ten packets more than the cap holds, enough to reach it once but far too few to reach it
    // again, hence the single log line below.
    const qsizetype packets = TsSegmenter::kMaxSegmentBytes / 188 + 10;
    for (qsizetype i = 0; i < packets; ++i) body += audio;
    r.segmenter.feed(body);
    EXPECT_TRUE(r.segmenter.segments().empty());
    EXPECT_EQ(r.cuts, 0);
    EXPECT_LE(r.segmenter.openBytes(), TsSegmenter::kMaxSegmentBytes);
    EXPECT_EQ(r.lines.filter(QStringLiteral("segment cap hit")).size(), 1);
}

TEST(TsSegmenter, PsiStartHonoursAdaptationFieldAndPointerField) {
    struct Case {
        int adaptationLength;
        int pointer;
        bool unitStart;
        bool adaptation;
        int expected;
    };
    // The offset is 4 header bytes, plus 1 + adaptation length if there is an adaptation field,
    // plus 1 + pointer at a unit start. For {10, 0, true, true} that is 4 + 11 + 1 = 16. A result
    // of 188 lies outside the packet and gives -1, while 187, the last byte, is still valid.
    const QList<Case> cases = {
        {0, 0, true, false, 5},    {0, 3, true, false, 8},    {0, 0, false, false, 4},    {10, 0, true, true, 16},
        {183, 0, false, true, -1}, {0, 183, true, false, -1}, {0, 182, true, false, 187},
    };
    for (const Case& c : cases) {
        QByteArray p(188, 0);
        p[0] = 0x47;
        p[4] = char(c.adaptation ? c.adaptationLength : c.pointer);
        // With an adaptation field the pointer comes right after it. For length 183 that would be
        // index 188, past the buffer, so the write is skipped.
        if (c.adaptation && c.adaptationLength + 5 < 188) p[c.adaptationLength + 5] = char(c.pointer);
        EXPECT_EQ(TsSegmenter::psiStart(p, c.unitStart, c.adaptation), c.expected)
            << c.adaptationLength << "/" << c.pointer << "/" << c.unitStart;
    }
}

} // namespace
