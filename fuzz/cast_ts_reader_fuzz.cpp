// Any bytes through the Cast relay's transport stream reader, once whole and once in chunks whose
// sizes the input's first bytes choose. Besides not crashing: both roads must hold the same
// segments; every held segment must be whole packets with consecutive sequence numbers and a
// listed duration in (0, 8] s; the window, the open segment and the carried tail stay in bounds.

#include "player/cast/relay/TsSegmenter.h"

#include <cstdint>
#include <cstdlib>

namespace {

using tarvo::player::TsSegmenter;

void check(const TsSegmenter& s) {
    if (s.segments().size() > size_t(TsSegmenter::kMaxHeld)) std::abort();
    if (s.carryBytes() >= TsSegmenter::kPacketBytes) std::abort();
    if (s.openBytes() >= TsSegmenter::kMaxSegmentBytes + TsSegmenter::kPacketBytes) std::abort();
    qsizetype held = 0;
    int expectedSeq = s.segments().empty() ? 0 : s.segments().front().seq;
    for (const auto& seg : s.segments()) {
        if (seg.seq != expectedSeq++) std::abort();
        if (seg.bytes.isEmpty() || seg.bytes.size() % TsSegmenter::kPacketBytes != 0) std::abort();
        for (qsizetype i = 0; i < seg.bytes.size(); i += TsSegmenter::kPacketBytes)
            if (seg.bytes[i] != TsSegmenter::kSync) std::abort();
        if (!(seg.seconds > 0 && seg.seconds <= 8)) std::abort();
        if (s.segment(seg.seq) != &seg) std::abort();
        held += seg.bytes.size();
    }
    if (held != s.heldBytes()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the chunk sizes; the rest is the stream.
    const qsizetype first = 1 + data[0];
    const qsizetype step = 1 + data[1] * 3;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    TsSegmenter whole;
    whole.feed(stream);
    check(whole);

    TsSegmenter chunked;
    qsizetype pos = 0;
    for (qsizetype n = first; pos < stream.size(); n = step) {
        const qsizetype take = qMin(n, stream.size() - pos);
        chunked.feed(stream.sliced(pos, take));
        pos += take;
    }
    check(chunked);

    if (whole.segments().size() != chunked.segments().size()) std::abort();
    for (size_t i = 0; i < whole.segments().size(); ++i)
        if (whole.segments()[i].bytes != chunked.segments()[i].bytes) std::abort();
    if (whole.videoPid() != chunked.videoPid() || whole.openBytes() != chunked.openBytes()) std::abort();

    // A new stream on the same reader: nothing of the old one is served.
    whole.reset();
    if (!whole.segments().empty() || whole.videoPid() != -1 || whole.carryBytes() != 0) std::abort();
    whole.feed(stream);
    check(whole);
    return 0;
}
