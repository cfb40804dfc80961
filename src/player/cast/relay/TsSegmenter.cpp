/*
 * Turns a stream of bytes into 188-byte transport packets and groups them into timed segments.
 * Each packet first updates the clock and the stream tables, may then close the open segment, and
 * is at last appended to whichever segment is open. Tables come before cuts: without a PMT no
 * video PID is known and no cut can happen. Finished segments enter a window bounded by count and
 * bytes, after a few warm-up ones are discarded. The state is unlocked, so calls must not overlap.
 */
#include "player/cast/relay/TsSegmenter.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

namespace tarvo::player {

namespace {

constexpr double kPcrHz = 90'000.0;
constexpr double kWrapTicks = 8'589'934'592.0;  // 2^33
constexpr double kWrapMargin = 4'294'967'296.0; // 2^32
constexpr double kMinCutSeconds = 1.5;          // a random access point cuts from here
constexpr double kCutWithoutKeySeconds = 4.0;   // any PES start cuts from here
constexpr double kForcedCutSeconds = 8.0;       // the longest duration listed as measured
constexpr double kFallbackSeconds = 4.0;

std::uint8_t at(QByteArrayView packet, qsizetype i) { return std::uint8_t(packet[i]); }

// A PID is the low 5 bits of one byte and all 8 of the next: 0x41 0x00 gives 0x0100, the top three
// bits being flags.
int pid13(QByteArrayView packet, qsizetype i) { return ((at(packet, i) & 0x1F) << 8) | at(packet, i + 1); }

int len12(QByteArrayView packet, qsizetype i) { return ((at(packet, i) & 0x0F) << 8) | at(packet, i + 1); }

// Where the section's loop ends: before its CRC, inside the packet.
qsizetype sectionEnd(QByteArrayView packet, int s) {
    // The 3 bytes up to the length field are not counted in it, and the CRC takes the last 4. With
    // s = 5 and length 13 the loop ends at 17. The clamp keeps a longer section from being read
    // past this packet.
    return std::clamp<qsizetype>(s + 3 + len12(packet, s + 1) - 4, 0, packet.size());
}

} // namespace

TsSegmenter::TsSegmenter(LogSink log) : m_log(std::move(log)) {}

bool TsSegmenter::isVideoType(int streamType) {
    switch (streamType) {
    case 0x01: // MPEG-1 video
    case 0x02: // MPEG-2 video
    case 0x10: // MPEG-4 part 2
    case 0x1B: // H.264
    case 0x24: // H.265
    case 0xEA: // VC-1
        return true;
    default: return false;
    }
}

// The byte budget and both callbacks also survive. Numbering restarts at 0, so numbers handed out
// before a reset may come to mean other segments.
void TsSegmenter::reset() {
    m_carry.clear();
    m_patPacket.clear();
    m_pmtPacket.clear();
    m_lastPcr.reset();
    m_prevPcrBase.reset();
    m_open.reset();
    m_openStartPcr.reset();
    m_pmtPid = m_videoPid = m_pcrPid = -1;
    m_pcrWrap = 0;
    m_nextSeq = 0;
    m_openBytes = 0;
    m_segs.clear();
    m_heldBytes = 0;
    m_windowFullLogged = false;
}

// Numbers in the window are consecutive, so the distance from the front is the index: with 7 in
// front, 9 is at index 2. The pointer holds until that segment leaves the window or reset() is
// called.
const RelaySegment* TsSegmenter::segment(int seq) const {
    if (m_segs.empty()) return nullptr;
    const qint64 index = qint64(seq) - m_segs.front().seq;
    if (index < 0 || index >= qint64(m_segs.size())) return nullptr;
    return &m_segs[size_t(index)];
}

// The carry left behind is shorter than one packet, since both loops run until fewer than 188
// bytes remain. Packets are views into the chunk, which must stay valid during the call.
void TsSegmenter::feed(QByteArrayView chunk) {
    qsizetype pos = 0;
    if (!m_carry.isEmpty()) {
        // Only the packets that begin in the carried tail need the two joined: join the tail
        // with the start of the chunk, read those, and go on in the chunk itself.
        const qsizetype carried = m_carry.size();
        QByteArray head = m_carry;
        head.append(chunk.first(qMin(chunk.size(), 2 * kPacketBytes)));
        qsizetype hp = 0;
        while (hp < carried && hp + kPacketBytes <= head.size()) {
            if (head[hp] == kSync) {
                onPacket(QByteArrayView(head).sliced(hp, kPacketBytes));
                hp += kPacketBytes;
            } else {
                ++hp;
            }
        }
        if (hp < carried) {
            // The whole chunk fitted in the head and still no packet is complete.
            m_carry = head.sliced(hp);
            return;
        }
        // Skips what the joined head already used. With 100 carried bytes, a packet at 0 ends at
        // 188, so reading goes on at byte 88 of the chunk.
        pos = hp - carried;
    }
    const qsizetype size = chunk.size();
    const char* data = chunk.data();
    while (pos + kPacketBytes <= size) {
        if (data[pos] == kSync) {
            onPacket(chunk.sliced(pos, kPacketBytes));
            pos += kPacketBytes;
        } else {
            ++pos;
        }
    }
    m_carry = pos < size ? QByteArray(data + pos, size - pos) : QByteArray();
}

int TsSegmenter::psiStart(QByteArrayView packet, bool unitStart, bool adaptation) {
    // Byte 4 holds the adaptation field's length, not counting itself, hence the 5. At a unit
    // start a pointer byte precedes the section: with no adaptation field and a pointer of 0, the
    // section starts at 5.
    qsizetype pos = adaptation ? at(packet, 4) + 5 : 4;
    if (pos >= packet.size()) return -1;
    if (unitStart) pos += at(packet, pos) + 1;
    return pos < packet.size() ? int(pos) : -1;
}

void TsSegmenter::onPacket(QByteArrayView packet) {
    if (packet.size() != kPacketBytes || packet[0] != kSync) return;
    const bool unitStart = at(packet, 1) & 0x40;
    const int pid = pid13(packet, 1);
    const int control = (at(packet, 3) >> 4) & 0x3;
    const bool adaptation = control == 2 || control == 3;
    const bool payload = control == 1 || control == 3;

    bool randomAccess = false;
    if (adaptation) {
        const int length = at(packet, 4);
        if (length >= 1 && length <= 183) {
            const int flags = at(packet, 5);
            randomAccess = flags & 0x40;
            // Until a PMT names the PCR PID, a PCR from any PID is accepted. The clock is updated
            // before the cut test below, so a PCR in the cutting packet itself counts.
            if ((flags & 0x10) && (pid == m_pcrPid || m_pcrPid == -1)) {
                // 33 bits of 90 kHz ticks; the 9-bit extension is not needed at this precision.
                const double base = at(packet, 6) * 33'554'432.0 + at(packet, 7) * 131'072.0 + at(packet, 8) * 512.0 +
                                    at(packet, 9) * 2.0 + (at(packet, 10) >> 7);
                m_lastPcr = pcrSeconds(base);
                if (!m_openStartPcr) m_openStartPcr = m_lastPcr;
            }
        }
    }

    if (pid == 0) {
        m_patPacket = packet.toByteArray();
        parsePat(packet, unitStart, adaptation);
    } else if (pid == m_pmtPid) {
        m_pmtPacket = packet.toByteArray();
        parsePmt(packet, unitStart, adaptation);
    } else if (pid == m_videoPid && unitStart && payload) {
        const double elapsed = m_lastPcr && m_openStartPcr ? *m_lastPcr - *m_openStartPcr : 0.0;
        if (m_open && m_openBytes > 0) {
            const bool full = m_openBytes >= kMaxSegmentBytes;
            // At 1.6 s a PES start cuts if it is marked as a random access point; without the mark
            // it waits until 4 s. The byte cap cuts at a PES start whatever the time.
            if ((elapsed >= kMinCutSeconds && (randomAccess || elapsed >= kCutWithoutKeySeconds)) ||
                elapsed >= kForcedCutSeconds || full) {
                if (full) log(QStringLiteral("segment cap hit: %1 bytes without a cut").arg(m_openBytes));
                finishSeg(elapsed);
            }
        }
    }
    // Added after the cut test, so the packet that triggers a cut opens the new segment. Packets
    // of every PID are kept, not just video.
    addToSeg(packet);
}

void TsSegmenter::parsePat(QByteArrayView packet, bool unitStart, bool adaptation) {
    const int s = psiStart(packet, unitStart, adaptation);
    if (s < 0 || s + 8 > packet.size()) return;
    const qsizetype end = sectionEnd(packet, s);
    // Entries are 4 bytes: program number, then PID. Program 0 points to the network table, so it
    // is passed over and the first real program is taken.
    for (qsizetype i = s + 8; i + 4 <= end; i += 4) {
        const int program = (at(packet, i) << 8) | at(packet, i + 1);
        if (program != 0) {
            m_pmtPid = pid13(packet, i + 2);
            return;
        }
    }
}

void TsSegmenter::parsePmt(QByteArrayView packet, bool unitStart, bool adaptation) {
    const int s = psiStart(packet, unitStart, adaptation);
    if (s < 0 || s + 12 > packet.size()) return;
    const qsizetype end = sectionEnd(packet, s);
    m_pcrPid = pid13(packet, s + 8);
    // Skips the program descriptors. Each stream entry after them is 5 bytes plus its own
    // descriptors, which is the step at the end of the loop.
    qsizetype i = s + 12 + len12(packet, s + 10);
    while (i + 5 <= end) {
        const int type = at(packet, i);
        const int pid = pid13(packet, i + 1);
        // The first video stream found is kept until reset(); the PCR PID, by contrast, follows
        // each PMT.
        if (m_videoPid == -1 && isVideoType(type)) {
            m_videoPid = pid;
            m_videoType = type;
            log(QStringLiteral("PMT videoPid=%1 streamType=0x%2 pcrPid=%3")
                    .arg(pid)
                    .arg(QString::number(type, 16))
                    .arg(m_pcrPid));
        }
        i += 5 + len12(packet, i + 3);
    }
}

double TsSegmenter::pcrSeconds(double base) {
    // Only a drop of more than 2^32 ticks counts as a wrap, so small steps back do not. From
    // 8589934000 to 500, one wrap is added and time moves on by 1092 ticks, about 12 ms.
    if (m_prevPcrBase && base < *m_prevPcrBase - kWrapMargin) m_pcrWrap += kWrapTicks;
    m_prevPcrBase = base;
    return (base + m_pcrWrap) / kPcrHz;
}

void TsSegmenter::finishSeg(double elapsed) {
    if (!m_open) return;
    QByteArray bytes = std::move(*m_open);
    m_open.reset();
    if (m_warmupDropped < kWarmupSegments) {
        // A receiver joining at the very first cut tends to stall on the encoder's start-up
        // segments: only the first few cuts of the relay's whole life are thrown away.
        ++m_warmupDropped;
        if (m_warmupDropped == kWarmupSegments)
            log(QStringLiteral("warm-up drop done (%1 segs); serving from #%2").arg(kWarmupSegments).arg(m_nextSeq));
        startSeg();
        if (m_onCut) m_onCut();
        return;
    }
    // A duration of zero or less, or above 8 s, points to a missing or jumping clock and is listed
    // as 4 s instead.
    const double seconds = elapsed > 0 && elapsed <= kForcedCutSeconds ? elapsed : kFallbackSeconds;
    bytes.squeeze();
    m_heldBytes += bytes.size();
    m_segs.push_back(RelaySegment{m_nextSeq++, std::move(bytes), seconds});
    // The byte test needs two or more segments, so one that alone exceeds the budget still stays.
    // The log figures leave out the front segment, which goes next.
    while (m_segs.size() > size_t(kMaxHeld) || (m_segs.size() > 1 && m_heldBytes > m_byteBudget)) {
        if (!m_windowFullLogged) {
            log(QStringLiteral("window full: %1 segments, %2 bytes held; the oldest go from now on")
                    .arg(m_segs.size() - 1)
                    .arg(m_heldBytes - m_segs.front().bytes.size()));
            m_windowFullLogged = true;
        }
        m_heldBytes -= m_segs.front().bytes.size();
        m_segs.pop_front();
    }
    startSeg();
    if (m_onCut) m_onCut();
}

// A segment holding no more than its tables is not worth listing. During warm-up the last segment
// is dropped like the others.
void TsSegmenter::finish() {
    const qsizetype psiBytes = m_patPacket.size() + m_pmtPacket.size();
    if (!m_open || m_openBytes <= psiBytes) return;
    finishSeg(m_lastPcr && m_openStartPcr ? *m_lastPcr - *m_openStartPcr : 0);
    // finishSeg() has already opened a new segment, which must not outlive the stream.
    m_open.reset();
    m_openBytes = 0;
}

void TsSegmenter::startSeg() {
    m_open = QByteArray();
    // m_openBytes still holds the size of the segment just closed, used as a guess for the next to
    // save regrowing the buffer.
    m_open->reserve(m_openBytes > 0 ? m_openBytes : 64 * kPacketBytes);
    m_openBytes = 0;
    m_openStartPcr = m_lastPcr;
    for (const QByteArray* psi : {&m_patPacket, &m_pmtPacket}) {
        if (psi->isEmpty()) continue;
        m_open->append(*psi);
        m_openBytes += psi->size();
    }
}

void TsSegmenter::addToSeg(QByteArrayView packet) {
    if (!m_open) startSeg();
    // Reached when no video PES start came to cut the full segment, for instance when no video PID
    // is known. Without this the buffer would grow without bound.
    if (m_openBytes >= kMaxSegmentBytes) {
        log(QStringLiteral("segment cap hit: %1 bytes with no video cut dropped").arg(m_openBytes));
        // Zeroed first, so that startSeg() reserves 64 packets (12032 bytes) and not another 12
        // MiB.
        m_openBytes = 0;
        startSeg();
    }
    m_open->append(packet);
    m_openBytes += packet.size();
}

} // namespace tarvo::player
