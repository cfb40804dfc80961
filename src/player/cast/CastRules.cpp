/*
 * Translates between the program's values and the messages exchanged with a receiver. On the way
 * out an address is reshaped and typed, a start position rounded, and loadPayload() writes the
 * result as JSON; on the way in readCastMessage() reduces a reply to a verdict, a reason and a
 * session id. Nothing is stored between calls, so a result depends on the arguments alone. Missing
 * values end in a default, an empty result or an unchanged text instead of an exception.
 */
#include "player/cast/CastRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <utility>

namespace tarvo::cast {

// 61999 ms gives 61 and 999 ms gives 0; a negative start counts as the beginning.
int castStartSeconds(bool isLive, qint64 startMs, bool relayed) {
    if (isLive || relayed || startMs <= 0) return 0;
    return int(startMs / 1000);
}

// Just host and path are read, so port, query and login part are left out. A path ending in
// /name/word/123.ts is shown as host/…/123.ts; one ending in get.php, which neither pattern
// accepts, as host/…/….
QString castLogLabel(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return QStringLiteral("?");
    const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    static const QRegularExpression numeric(QStringLiteral("^\\d{1,12}(\\.[A-Za-z0-9]{1,5})?$"));
    static const QRegularExpression file(QStringLiteral("^[A-Za-z0-9_-]{1,40}\\.(m3u8|ts|mp4|mkv|m4s|aac)$"));
    const bool shown = numeric.match(last).hasMatch() || file.match(last).hasMatch();
    return parsed.host() + QStringLiteral("/…/") + (shown ? last : QStringLiteral("…"));
}

CastMessageRecord readCastMessage(const QJsonObject& message) {
    const QString type = message.value(QLatin1String("type")).toString();
    if (type == QLatin1String("LOAD_FAILED") || type == QLatin1String("LOAD_CANCELLED")) {
        // trimmed() removes the space left over when the receiver gives no reason.
        const QString reason = (type + QLatin1Char(' ') + message.value(QLatin1String("reason")).toString()).trimmed();
        return {.mediaSessionId = std::nullopt, .reason = reason, .verdict = CastLoadVerdict::Refused};
    }
    if (type != QLatin1String("MEDIA_STATUS")) return {};
    const QJsonArray status = message.value(QLatin1String("status")).toArray();
    if (status.isEmpty() || !status.first().isObject()) return {};
    const QJsonObject first = status.first().toObject();
    CastMessageRecord record;
    const QJsonValue id = first.value(QLatin1String("mediaSessionId"));
    // Only an integer counts: JSON numbers arrive as doubles.
    if (id.isDouble() && id.toDouble() == double(qint64(id.toDouble()))) record.mediaSessionId = qint64(id.toDouble());
    const QString state = first.value(QLatin1String("playerState")).toString();
    const QJsonValue idle = first.value(QLatin1String("idleReason"));
    // IDLE without a reason, or after FINISHED, is no refusal and leaves the verdict at its
    // default; IDLE with ERROR becomes "IDLE/ERROR". The session id read above is returned either
    // way.
    if (state == QLatin1String("IDLE") && !idle.isUndefined() && !idle.isNull() &&
        idle.toString() != QLatin1String("FINISHED")) {
        record.verdict = CastLoadVerdict::Refused;
        record.reason = QStringLiteral("IDLE/") + idle.toString();
    } else if (state == QLatin1String("PLAYING")) {
        record.verdict = CastLoadVerdict::Playing;
        record.reason = state;
    } else if (state == QLatin1String("BUFFERING")) {
        record.verdict = CastLoadVerdict::Buffering;
        record.reason = state;
    }
    return record;
}

QString castContentType(const QString& url) {
    static const std::array<std::pair<const char*, const char*>, 6> rules{{
        {".m3u8", "application/x-mpegurl"},
        {".mpd", "application/dash+xml"},
        {".mp4", "video/mp4"},
        {".mkv", "video/x-matroska"},
        {".webm", "video/webm"},
        {".ts", "video/mp2t"},
    }};
    const QString lower = url.toLower();
    // Order in the table decides, not position in the address: clip.ts?next=list.m3u8 matches
    // .m3u8 first and is announced as HLS. HLS is also the answer when nothing matches.
    for (const auto& [ending, type] : rules) {
        if (lower.contains(QLatin1String(ending))) return QString::fromLatin1(type);
    }
    return QStringLiteral("application/x-mpegurl");
}

QString liveHlsForm(const QString& url) {
    // The ending must be literal and in lower case: 123.ts?key=1 and 123.TS come back as they are.
    if (!url.endsWith(QLatin1String(".ts"))) return url;
    return url.left(url.size() - 3) + QStringLiteral(".m3u8");
}

std::optional<CastReceiver> receiverFromService(const ResolvedService& service) {
    if (service.addresses.isEmpty()) return std::nullopt;
    QString host = service.addresses.first();
    for (const QString& address : service.addresses) {
        // A dot without a colon marks IPv4; an IPv4-mapped IPv6 address has both and is passed
        // over. Without a match the first address stays.
        if (address.contains(QLatin1Char('.')) && !address.contains(QLatin1Char(':'))) {
            host = address;
            break;
        }
    }
    QString name = service.txt.value(QStringLiteral("fn"));
    if (name.isEmpty()) name = service.txt.value(QStringLiteral("md"));
    if (name.isEmpty()) name = service.instanceName;
    return CastReceiver{.instanceName = service.instanceName, .displayName = name, .host = host, .port = service.port};
}

namespace {
QString jsonText(const QString& text) {
    // A one-element array is the shortest way to QJsonDocument's string escaping.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets but keeps the quotes, so the result can be placed directly into JSON
    // as a value.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
} // namespace

QByteArray loadPayload(const LoadRequest& request) {
    const QString title = request.title ? request.title->trimmed() : QString();
    const QString subtitle = request.subtitle ? request.subtitle->trimmed() : QString();
    QString metadata = QStringLiteral("{\"metadataType\":0,\"title\":") +
                       jsonText(title.isEmpty() ? QStringLiteral("TarvoTV") : title);
    if (!subtitle.isEmpty()) metadata += QStringLiteral(",\"subtitle\":") + jsonText(subtitle);
    metadata += QLatin1Char('}');
    // QJsonObject would sort the keys, so the text is put together by hand. arg() runs on this
    // first literal alone, before the other texts are appended, so a %1 or %20 inside an address
    // or title is not mistaken for a placeholder.
    const QString json = QStringLiteral(
                             "{\"type\":\"LOAD\",\"requestId\":%1,\"autoplay\":true,\"currentTime\":%2,\"media\":{")
                             .arg(request.requestId)
                             .arg(request.currentTime) +
                         QStringLiteral("\"contentId\":") + jsonText(request.contentId) +
                         QStringLiteral(",\"contentType\":") + jsonText(request.contentType) +
                         QStringLiteral(",\"streamType\":") +
                         (request.liveStream ? QStringLiteral("\"LIVE\"") : QStringLiteral("\"BUFFERED\"")) +
                         QStringLiteral(",\"metadata\":") + metadata + QStringLiteral("}}");
    return json.toUtf8();
}

} // namespace tarvo::cast
