#include "features/recordings/pc/PcHls.h"

#include "features/recordings/pc/PcLog.h"

#include "core/utils/Clock.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvo::recordings {

namespace {

// Playlists are held whole; a body past this is no playlist worth reading.
constexpr qint64 kPlaylistCap = 4 * 1024 * 1024;
// How long the body of an error answer is still read.
constexpr qint64 kDrainMs = 5'000;

const QString kFragmentedMp4 = QStringLiteral("fragmented MP4 segments");

QStringList playlistLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    for (QString& line : lines) line = line.trimmed();
    return lines;
}

QString afterColon(const QString& line) { return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed(); }

// The METHOD of a key line: quoted, else up to the next comma or blank; none without one.
std::optional<QString> keyMethod(const QString& line) {
    static const QRegularExpression quoted(QStringLiteral("METHOD=\"([^\"]*)\""));
    static const QRegularExpression bare(QStringLiteral("METHOD=([^,\\s]+)"));
    if (const auto m = quoted.match(line); m.hasMatch()) return m.captured(1);
    if (const auto m = bare.match(line); m.hasMatch()) return m.captured(1);
    return std::nullopt;
}

PcOpenLimits hlsOpenLimits(const PcRecorderLimits& limits) {
    return {.openMs = limits.hlsRequestTimeoutMs,
            .headMs = limits.hlsIdleTimeoutMs,
            .maxRedirects = 5,
            .drainMs = kDrainMs};
}

struct Page {
    QString text;
    QUrl url; // after redirects
};

QCoro::Task<Page> fetchText(std::shared_ptr<PcHttpClient> client, QUrl url, PcRecorderLimits limits) {
    auto opening = client->open(url, hlsOpenLimits(limits));
    const std::unique_ptr<PcHttpResponse> response = co_await opening;
    QByteArray body;
    while (true) {
        auto reading = response->next(limits.hlsIdleTimeoutMs);
        const QByteArray chunk = co_await reading;
        if (chunk.isEmpty()) break;
        body += chunk;
        if (body.size() > kPlaylistCap) throw PcError(PcError::Kind::Format, QStringLiteral("playlist too large"));
    }
    co_return Page{QString::fromUtf8(body), response->finalUrl()};
}

QCoro::Task<QUrl> resolveVariant(std::shared_ptr<PcHttpClient> client, QString url, PcRecorderLimits limits) {
    auto loading = fetchText(client, QUrl(url), limits);
    const Page master = co_await loading;
    if (!master.text.contains(QLatin1String("#EXT-X-STREAM-INF"))) co_return master.url;
    const std::optional<PcHlsVariant> chosen = pcChooseHlsVariant(master.text, master.url, limits.hlsVariantCapBps);
    if (!chosen) co_return master.url;
    pcLog(QStringLiteral("HLS: variant %1 bps").arg(chosen->bandwidth));
    co_return chosen->uri;
}

bool pastEnd(const PcHlsRun& run) { return run.isStopped() || Clock::instance().nowMs() >= run.endAtMs; }

} // namespace

QString pcHlsEndText(PcHlsEnd end) {
    switch (end) {
    case PcHlsEnd::stopped: return QStringLiteral("PcHlsEnd.stopped");
    case PcHlsEnd::ended: return QStringLiteral("PcHlsEnd.ended");
    case PcHlsEnd::unsupported: return QStringLiteral("PcHlsEnd.unsupported");
    case PcHlsEnd::error: return QStringLiteral("PcHlsEnd.error");
    }
    return {};
}

PcHlsPlaylist pcParseHlsPlaylist(const QString& text, const QUrl& base) {
    PcHlsPlaylist out;
    qint64 sequence = 0;
    qint64 offset = 0;
    std::optional<PcByteRange> pending;
    const auto refuse = [&out](const QString& why) {
        if (!out.unsupported) out.unsupported = why;
    };
    for (const QString& line : playlistLines(text)) {
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("#EXT-X-MEDIA-SEQUENCE:"))) {
            bool ok = false;
            const qint64 n = afterColon(line).toLongLong(&ok);
            sequence = ok ? n : 0;
        } else if (line.startsWith(QLatin1String("#EXT-X-TARGETDURATION:"))) {
            bool ok = false;
            const double seconds = afterColon(line).toDouble(&ok);
            out.targetDuration = ok && std::isfinite(seconds) ? seconds : 6;
        } else if (line.startsWith(QLatin1String("#EXT-X-ENDLIST"))) {
            out.ended = true;
        } else if (line.startsWith(QLatin1String("#EXT-X-MAP"))) {
            refuse(kFragmentedMp4);
        } else if (line.startsWith(QLatin1String("#EXT-X-KEY"))) {
            const std::optional<QString> method = keyMethod(line);
            if (method && method->compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0)
                refuse(*method + QStringLiteral(" encrypted segments"));
        } else if (line.startsWith(QLatin1String("#EXT-X-BYTERANGE:"))) {
            const QString value = afterColon(line);
            const qsizetype at = value.indexOf(QLatin1Char('@'));
            bool lengthOk = false;
            const qint64 length = value.left(at < 0 ? value.size() : at).toLongLong(&lengthOk);
            if (lengthOk) {
                bool offsetOk = false;
                const qint64 given = at < 0 ? 0 : value.mid(at + 1).toLongLong(&offsetOk);
                const qint64 start = offsetOk ? given : offset;
                offset = start + length;
                pending = PcByteRange{start, start + length - 1};
            }
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue;
        } else {
            const QString path =
                line.left(line.indexOf(QLatin1Char('?')) < 0 ? line.size() : line.indexOf(QLatin1Char('?'))).toLower();
            if (path.endsWith(QLatin1String(".m4s")) || path.endsWith(QLatin1String(".mp4"))) refuse(kFragmentedMp4);
            out.segments.push_back({base.resolved(QUrl(line)), sequence, pending});
            pending.reset();
            ++sequence;
        }
    }
    return out;
}

std::optional<PcHlsVariant> pcChooseHlsVariant(const QString& text, const QUrl& base, qint64 capBps) {
    // AVERAGE-BANDWIDTH must never be read for BANDWIDTH.
    static const QRegularExpression bandwidthAttr(QStringLiteral("(?<![-\\w])BANDWIDTH=(\\d+)"));
    const QStringList lines = playlistLines(text);
    std::optional<PcHlsVariant> capped;
    std::optional<PcHlsVariant> lowest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("#EXT-X-STREAM-INF"))) continue;
        const QRegularExpressionMatch m = bandwidthAttr.match(lines[i]);
        bool ok = false;
        const qint64 bandwidth = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        if (!ok) continue;
        qsizetype j = i + 1;
        while (j < lines.size() && (lines[j].isEmpty() || lines[j].startsWith(QLatin1Char('#')))) ++j;
        if (j >= lines.size()) continue;
        const QUrl uri = base.resolved(QUrl(lines[j]));
        if (!pcIsWebAddress(uri)) continue;
        const PcHlsVariant variant{uri, bandwidth};
        if (bandwidth <= capBps && (!capped || bandwidth > capped->bandwidth)) capped = variant;
        if (!lowest || bandwidth < lowest->bandwidth) lowest = variant;
    }
    return capped ? capped : lowest;
}

qint64 pcHlsReloadPauseMs(double targetDurationSeconds, const PcRecorderLimits& limits) {
    const double half = std::round(targetDurationSeconds * 1000.0 / 2.0);
    return qint64(std::clamp(half, double(limits.hlsReloadMinMs), double(limits.hlsReloadMaxMs)));
}

QCoro::Task<PcHlsOutcome> pcRecordHls(PcHlsRun run) {
    PcHlsOutcome out;
    out.lastSequence = run.lastSequence;
    const auto ending = [&out](PcHlsEnd end, std::optional<QString> detail = std::nullopt) {
        out.end = end;
        out.detail = std::move(detail);
        return out;
    };
    try {
        auto resolving = resolveVariant(run.client, run.url, run.limits);
        const QUrl media = co_await resolving;
        while (true) {
            if (pastEnd(run)) co_return ending(PcHlsEnd::stopped);
            auto loading = fetchText(run.client, media, run.limits);
            const Page page = co_await loading;
            const PcHlsPlaylist playlist = pcParseHlsPlaylist(page.text, page.url);
            if (playlist.unsupported) co_return ending(PcHlsEnd::unsupported, playlist.unsupported);

            for (const PcHlsSegment& segment : playlist.segments) {
                if (segment.sequence <= out.lastSequence) continue;
                if (pastEnd(run)) break;
                if (out.lastSequence >= 0 && segment.sequence > out.lastSequence + 1)
                    pcLog(QStringLiteral("HLS: fell behind, skipped %1 segment(s)")
                              .arg(segment.sequence - out.lastSequence - 1));
                bool fetched = true;
                QString why;
                try {
                    auto opening = run.client->open(segment.uri, hlsOpenLimits(run.limits), segment.range);
                    const std::unique_ptr<PcHttpResponse> response = co_await opening;
                    while (true) {
                        auto reading = response->next(run.limits.hlsIdleTimeoutMs);
                        const QByteArray chunk = co_await reading;
                        if (chunk.isEmpty()) break;
                        auto writing = run.onData(chunk);
                        co_await writing;
                        out.bytes += chunk.size();
                    }
                } catch (...) {
                    fetched = false;
                    why = pcWhy(std::current_exception());
                }
                // Bytes of a segment that failed part-way stay written; it counts as handled.
                out.lastSequence = segment.sequence;
                if (!fetched) {
                    if (!run.isStopped())
                        pcLog(QStringLiteral("HLS: segment %1 failed (%2); skipping").arg(segment.sequence).arg(why));
                    continue;
                }
                auto asking = run.roomToContinue(out.bytes);
                const bool room = co_await asking;
                if (!room) co_return ending(PcHlsEnd::stopped);
            }

            if (playlist.ended) co_return ending(PcHlsEnd::ended);
            auto pausing = run.sleep(pcHlsReloadPauseMs(playlist.targetDuration, run.limits));
            co_await pausing;
        }
    } catch (...) {
        const QString why = pcWhy(std::current_exception());
        co_return ending(run.isStopped() ? PcHlsEnd::stopped : PcHlsEnd::error, why);
    }
}

} // namespace tarvo::recordings
