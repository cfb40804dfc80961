/*
 * Fetches lists of radio stations as JSON and turns them into RadioStation values. The provider at
 * the end runs fetchStations for its key, which joins radioBaseUrl() and radioListPath(), waits up
 * to ten seconds for the body and passes the parsed array to readStations(). That calls tryParse()
 * on each entry and keeps the usable ones. A failed request or a body that is no array leaves as
 * an exception, while a bad entry costs only itself.
 */
#include "features/audio/RadioDirectory.h"

#include "data/feeds/FeedClient.h"
#include "player/AudioSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

namespace {

// A member that must be text when present: the value, empty when absent, none for another kind.
std::optional<QString> textOf(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

QCoro::Task<QList<RadioStation>> fetchStations(QString key) {
    // Held by the coroutine's frame, so the manager outlives the awaited request.
    auto network = std::make_shared<QNetworkAccessManager>();
    const QString path = radioListPath(key);
    // The path already holds its percent-encoded tag and query.
    const QUrl url(radioBaseUrl() + path, QUrl::StrictMode);
    QByteArray body;
    try {
        QCoro::Task<QByteArray> fetching = feeds::fetchFeedBody(*network, {.url = url, .timeLimitMs = 10'000});
        body = co_await std::move(fetching);
    } catch (const feeds::FeedError& e) {
        // Only a status error is reworded, the others pass on unchanged. The new text keeps the
        // first word of the old one: "503 xyz" becomes "Radio directory HTTP 503".
        if (e.kind() != feeds::FeedError::Kind::status) throw;
        throw feeds::FeedError(e.kind(), u"Radio directory HTTP "_s + QString::fromUtf8(e.what()).section(u' ', 0, 0));
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON is not enough: an object such as {} parses but is still refused.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"Radio directory bad body"_s);
    co_return readStations(doc.array());
}

} // namespace

QString radioBaseUrl() {
    // Trailing slashes go because every list path starts with one. A value without an http or
    // https scheme and a host falls back to the public mirror.
    QString base = qEnvironmentVariable(kRadioUrlVariable).trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    const QUrl url(base);
    if (!base.isEmpty() && url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) &&
        !url.host().isEmpty())
        return base;
    return u"https://de1.api.radio-browser.info"_s;
}

QString RadioStation::meta() const {
    QStringList parts;
    // A bitrate of 0 counts as unknown. With bitrate 0, codec "unknown" and country "France" the
    // result is just "France".
    if (bitrate > 0) parts << QString::number(bitrate) + u" kbps"_s;
    const QString c = codec.trimmed().toUpper();
    if (!c.isEmpty() && c != u"UNKNOWN"_s) parts << c;
    if (!country.isEmpty()) parts << country;
    return parts.join(u" · "_s);
}

std::optional<RadioStation> RadioStation::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto name = textOf(o, u"name"_s);
    const auto resolved = textOf(o, u"url_resolved"_s);
    const auto plain = textOf(o, u"url"_s);
    const auto favicon = textOf(o, u"favicon"_s);
    const auto country = textOf(o, u"country"_s);
    const auto codec = textOf(o, u"codec"_s);
    // The last two members are not stored, but one of the wrong kind still rejects the entry.
    if (!name || !resolved || !plain || !favicon || !country || !codec || !textOf(o, u"stationuuid"_s) ||
        !textOf(o, u"tags"_s))
        return std::nullopt;
    // A missing or null bitrate becomes 0 further down, but text such as "128" rejects the whole
    // station.
    const QJsonValue bitrate = o.value(u"bitrate"_s);
    if (!bitrate.isUndefined() && !bitrate.isNull() && !bitrate.isDouble()) return std::nullopt;
    RadioStation s;
    s.name = name->trimmed();
    s.url = (!resolved->isEmpty() ? *resolved : *plain).trimmed();
    s.favicon = feeds::safeImageUrl(*favicon);
    s.country = *country;
    s.codec = *codec;
    s.bitrate = bitrate.isDouble() ? int(bitrate.toDouble()) : 0;
    // Only a web address plays; a station that names a file or another protocol is left out.
    if (s.name.isEmpty() || !player::isPlayableAudioAddress(s.url)) return std::nullopt;
    return s;
}

QList<RadioStation> readStations(const QJsonArray& answer) {
    QList<RadioStation> out;
    QSet<QString> seen;
    for (const QJsonValue& v : answer) {
        auto station = RadioStation::tryParse(v);
        // The first entry for an address wins, so addresses A, B, A give A, B.
        if (!station || seen.contains(station->url)) continue;
        seen.insert(station->url);
        out.append(std::move(*station));
    }
    return out;
}

QString radioListPath(const QString& key) {
    if (key == kTopStationsKey) return u"/json/stations/topclick/80"_s;
    // Encoding keeps a tag inside one path segment: "hip hop/rap" becomes "hip%20hop%2Frap".
    return u"/json/stations/bytagexact/"_s + QString::fromLatin1(QUrl::toPercentEncoding(key)) +
           u"?order=clickcount&reverse=true&hidebroken=true&limit=80"_s;
}

// The inner function copies the key, because it runs after the outer call, and its reference
// parameter, have ended.
const state::Family<QString, state::FutureProvider<QList<RadioStation>>> radioStationsProvider{
    "radioStationsProvider",
    [](const QString& key) { return [key](std::shared_ptr<state::Ref>) { return fetchStations(key); }; }};

} // namespace tarvo::features::audio
