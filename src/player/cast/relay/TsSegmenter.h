#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace tarvo::player {

// One held HLS segment: a PAT and a PMT packet, then the packets from one video PES start up to
// the next cut.
struct RelaySegment {
    int seq{0};
    QByteArray bytes;
    double seconds{0};
};

// Reads an MPEG transport stream chunk by chunk and cuts it into HLS segments at video PES
// starts, timed by the PCR. Knows nothing of the network: the relay feeds it the pulled body and
// serves what it holds. Every log line it writes goes to the sink given (without the tag).
class TsSegmenter {
public:
    static constexpr qsizetype kPacketBytes = 188;
    static constexpr char kSync = 0x47;
    static constexpr int kMaxHeld = 100;
    // Bytes the held window may take: at 12 MiB a segment, a hundred would be over a gigabyte.
    static constexpr qsizetype kMaxHeldBytes = 200 * 1024 * 1024;
    static constexpr qsizetype kMaxSegmentBytes = 12 * 1024 * 1024;
    static constexpr int kWarmupSegments = 3;

    using LogSink = std::function<void(const QString&)>;

    explicit TsSegmenter(LogSink log = {});

    // Any bytes of the stream, in order. A packet split between two chunks is completed from
    // the next one; bytes that start no packet are skipped up to the next sync byte.
    void feed(QByteArrayView chunk);
    // A new pull of the same stream begins: a packet left half-read by the previous body is dropped.
    void dropCarry() { m_carry.clear(); }
    // The stream is over: what the open segment holds past its PAT and PMT becomes the last segment.
    void finish();
    // A new stream: everything but the warm-up count and the last video stream type goes.
    void reset();

    // The held window's byte budget (kMaxHeldBytes unless set); the oldest segments leave to keep
    // within it, the newest always stays.
    void setByteBudget(qsizetype bytes) { m_byteBudget = bytes; }

    // Called after every finished segment, kept or dropped at warm-up.
    void setOnCut(std::function<void()> onCut) { m_onCut = std::move(onCut); }

    [[nodiscard]] const std::deque<RelaySegment>& segments() const { return m_segs; }
    [[nodiscard]] const RelaySegment* segment(int seq) const;
    [[nodiscard]] int pmtPid() const { return m_pmtPid; }
    [[nodiscard]] int videoPid() const { return m_videoPid; }
    [[nodiscard]] int pcrPid() const { return m_pcrPid; }
    [[nodiscard]] int videoType() const { return m_videoType; }
    [[nodiscard]] std::optional<double> lastPcr() const { return m_lastPcr; }
    [[nodiscard]] int warmupDropped() const { return m_warmupDropped; }
    [[nodiscard]] qsizetype openBytes() const { return m_openBytes; }
    [[nodiscard]] qsizetype carryBytes() const { return m_carry.size(); }
    // Bytes of every held segment together (the open one left out).
    [[nodiscard]] qsizetype heldBytes() const { return m_heldBytes; }

    [[nodiscard]] static bool isVideoType(int streamType);
    // Where a PSI section starts inside `packet`, or -1.
    [[nodiscard]] static int psiStart(QByteArrayView packet, bool unitStart, bool adaptation);

private:
    void onPacket(QByteArrayView packet);
    void parsePat(QByteArrayView packet, bool unitStart, bool adaptation);
    void parsePmt(QByteArrayView packet, bool unitStart, bool adaptation);
    double pcrSeconds(double base);
    void finishSeg(double elapsed);
    void startSeg();
    void addToSeg(QByteArrayView packet);
    void log(const QString& text) const {
        if (m_log) m_log(text);
    }

    LogSink m_log;
    std::function<void()> m_onCut;
    QByteArray m_carry;
    QByteArray m_patPacket;
    QByteArray m_pmtPacket;
    int m_pmtPid{-1};
    int m_videoPid{-1};
    int m_pcrPid{-1};
    int m_videoType{-1};
    std::optional<double> m_lastPcr;
    std::optional<double> m_prevPcrBase;
    double m_pcrWrap{0};
    std::deque<RelaySegment> m_segs;
    qsizetype m_heldBytes{0};
    qsizetype m_byteBudget{kMaxHeldBytes};
    bool m_windowFullLogged{false};
    int m_nextSeq{0};
    int m_warmupDropped{0};
    std::optional<QByteArray> m_open;
    qsizetype m_openBytes{0};
    std::optional<double> m_openStartPcr;
};

} // namespace tarvo::player
