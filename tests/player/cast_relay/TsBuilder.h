#pragma once

// Hand-made MPEG transport stream packets for the relay's tests and benchmark: a PAT, a PMT,
// and video packets with or without a PES start, a PCR and the random access flag. Only the
// fields the relay reads are filled in (CRCs are zero).

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace tarvo::test::ts {

inline constexpr int kPmtPid = 0x1000;
inline constexpr int kVideoPid = 0x100;
inline constexpr int kAudioPid = 0x101;
inline constexpr double kWrapTicks = 8'589'934'592.0; // 2^33

inline QByteArray header(int pid, bool unitStart, int adaptationControl, int counter = 0) {
    QByteArray p(188, char(0xFF));
    p[0] = 0x47;
    p[1] = char((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
    p[2] = char(pid & 0xFF);
    p[3] = char((adaptationControl << 4) | (counter & 0x0F));
    return p;
}

// A PSI packet: pointer field 0, then the section bytes (section length covering a CRC).
inline QByteArray psi(int pid, QByteArray section) {
    QByteArray p = header(pid, true, 1);
    p[4] = 0;
    for (qsizetype i = 0; i < section.size(); ++i) p[5 + i] = section[i];
    return p;
}

inline QByteArray sectionHead(int tableId, int bodyBytes, int idHigh) {
    const int length = bodyBytes + 5 + 4; // the fields after the length, the body, the CRC
    QByteArray s;
    s.append(char(tableId));
    s.append(char(0xB0 | ((length >> 8) & 0x0F)));
    s.append(char(length & 0xFF));
    s.append(char(idHigh >> 8));
    s.append(char(idHigh & 0xFF));
    s.append(char(0xC1));
    s.append(char(0));
    s.append(char(0));
    return s;
}

inline QByteArray pat(int pmtPid = kPmtPid) {
    QByteArray s = sectionHead(0x00, 4, 1);
    s.append(char(0));
    s.append(char(1)); // program 1
    s.append(char(0xE0 | (pmtPid >> 8)));
    s.append(char(pmtPid & 0xFF));
    s.append(QByteArray(4, 0));
    return psi(0, s);
}

// Elementary streams as (stream type, PID), in order.
inline QByteArray pmt(QList<std::pair<int, int>> streams = {{0x1B, kVideoPid}, {0x0F, kAudioPid}},
                      int pcrPid = kVideoPid, int pmtPid = kPmtPid, QByteArray programInfo = {}) {
    QByteArray body;
    body.append(char(0xE0 | (pcrPid >> 8)));
    body.append(char(pcrPid & 0xFF));
    body.append(char(0xF0 | (programInfo.size() >> 8)));
    body.append(char(programInfo.size() & 0xFF));
    body.append(programInfo);
    for (const auto& [type, pid] : streams) {
        body.append(char(type));
        body.append(char(0xE0 | (pid >> 8)));
        body.append(char(pid & 0xFF));
        body.append(char(0xF0));
        body.append(char(0));
    }
    QByteArray s = sectionHead(0x02, int(body.size()), 1);
    s.append(body);
    s.append(QByteArray(4, 0));
    return psi(pmtPid, s);
}

// A video packet; `pcrTicks` (90 kHz, wrapped to 33 bits) adds an adaptation field with a PCR.
inline QByteArray video(bool pesStart, bool randomAccess, std::optional<double> pcrTicks, int pid = kVideoPid) {
    const bool adaptation = randomAccess || pcrTicks;
    QByteArray p = header(pid, pesStart, adaptation ? 3 : 1);
    qsizetype pos = 4;
    if (adaptation) {
        p[4] = char(pcrTicks ? 7 : 1);
        p[5] = char((randomAccess ? 0x40 : 0) | (pcrTicks ? 0x10 : 0));
        if (pcrTicks) {
            const auto base = std::uint64_t(std::fmod(*pcrTicks, kWrapTicks));
            p[6] = char(base >> 25);
            p[7] = char(base >> 17);
            p[8] = char(base >> 9);
            p[9] = char(base >> 1);
            p[10] = char(((base & 1) << 7) | 0x7E);
            p[11] = 0;
        }
        pos = 5 + p[4];
    }
    if (pesStart) {
        const char pes[] = {0, 0, 1, char(0xE0), 0, 0};
        for (int i = 0; i < 6; ++i) p[pos + i] = pes[i];
    }
    return p;
}

// A stream with a PAT and a PMT and then, for every entry of `starts` (seconds, with the random
// access flag), a video PES start carrying its PCR followed by `fill` plain video packets.
inline QByteArray stream(const QList<std::pair<double, bool>>& starts, int fill = 3, double pcrOrigin = 0,
                         QByteArray pmtPacket = pmt()) {
    QByteArray out = pat() + pmtPacket;
    for (const auto& [seconds, key] : starts) {
        out += video(true, key, pcrOrigin + seconds * 90'000.0);
        for (int i = 0; i < fill; ++i) out += video(false, false, std::nullopt);
    }
    return out;
}

// Key frames every `step` seconds from 0 up to (not including) `seconds`.
inline QList<std::pair<double, bool>> keysEvery(double step, double seconds) {
    QList<std::pair<double, bool>> out;
    for (double t = 0; t < seconds - 1e-9; t += step) out.append({t, true});
    return out;
}

} // namespace tarvo::test::ts
