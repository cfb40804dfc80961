/*
 * Fetches a feed over HTTP and hands it back as raw bytes, UTF-8 text, a JSON object or an XML
 * tree. The forms build on each other: fetchFeedObject and fetchFeedXml call fetchFeedBody, which
 * calls fetchFeedBytes, where the request, the limits and the status check live. A FeedError
 * thrown there passes unchanged through the callers. The network manager is held by reference and
 * must outlive the task, while the request is taken by value.
 */
#include "data/feeds/FeedClient.h"

#include "core/AsyncWait.h"
#include "core/ServiceAddress.h"
#include "data/sources/BodyText.h"
#include "data/sources/ReplyBody.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::feeds {

namespace {

QString& feedOverride() {
    static QString value;
    return value;
}

// feedUrl joins base and path as plain text, so the base ends without a slash and the path has to
// bring its own.
QString trimmedBase(QString text) {
    while (text.endsWith(u'/')) text.chop(1);
    return text;
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty();
}

// The query and user info can hold keys or passwords, so they stay out of the error messages.
QString describe(const QUrl& url) { return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo); }

} // namespace

QString feedBaseUrl() {
    // The override is used as given; the environment's value has to pass isWebAddress, and a bad
    // one falls through to the service address.
    if (!feedOverride().isEmpty()) return feedOverride();
    const QString fromEnvironment = qEnvironmentVariable(kFeedUrlVariable).trimmed();
    if (!fromEnvironment.isEmpty() && isWebAddress(QUrl(fromEnvironment))) return trimmedBase(fromEnvironment);
    return serviceBaseUrl();
}

void setFeedBaseUrlOverride(const QString& baseUrl) { feedOverride() = trimmedBase(baseUrl.trimmed()); }

QUrl feedUrl(const QString& base, const QString& path, const QList<std::pair<QString, QString>>& query) {
    QUrl url(base + path);
    QByteArray encoded;
    for (const auto& [key, value] : query) {
        if (!encoded.isEmpty()) encoded += '&';
        // Encoding each part alone keeps separators inside a value as data: "a&b=c" becomes
        // "a%26b%3Dc".
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    if (!encoded.isEmpty()) url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

QCoro::Task<QByteArray> fetchFeedBody(QNetworkAccessManager& network, FeedRequest request) {
    QCoro::Task<FeedBytes> fetching = fetchFeedBytes(network, std::move(request));
    FeedBytes bytes = co_await std::move(fetching);
    co_return bodyAsUtf8(std::move(bytes.body), bytes.contentType);
}

QCoro::Task<FeedBytes> fetchFeedBytes(QNetworkAccessManager& network, FeedRequest request) {
    QNetworkRequest asked(request.url);
    if (request.userAgent) asked.setHeader(QNetworkRequest::UserAgentHeader, kFeedUserAgent);
    // Redirects are followed, but not from https down to http.
    asked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(asked);
    // The cap holds on what the answer announces and on what actually arrives.
    auto tooBig = std::make_shared<bool>(false);
    const qint64 limit = request.sizeLimit;
    // Stops an oversized answer before its body loads; without a Content-Length, the count of
    // received bytes below has to do it. The flag is shared because these slots belong to the
    // reply and can outlast the coroutine frame.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooBig, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            *tooBig = true;
            // The flag must be set first, since abort() can emit finished() at once and wake the
            // waiting code, which reads it.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooBig, limit](qint64 received, qint64) {
        if (received > limit && !*tooBig) {
            *tooBig = true;
            reply->abort();
        }
    });
    QCoro::Task<bool> waiting = waitForReply(reply, request.timeLimitMs);
    const bool inTime = co_await std::move(waiting);
    // From here each throw and return releases the reply. deleteLater is used because the
    // coroutine may be resumed from inside one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    const QString where = describe(request.url);
    if (*tooBig) throw FeedError(FeedError::Kind::tooBig, u"feed answer over its size limit: "_s + where);
    if (!inTime) throw FeedError(FeedError::Kind::timeout, u"feed timed out: "_s + where);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt sets an error for answers like 404 too, so only an error without a status counts as
    // unreachable; the others go on to the status check.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw FeedError(FeedError::Kind::network, u"feed unreachable: "_s + where);
    if (status != 200) throw FeedError(FeedError::Kind::status, QString::number(status) + u' ' + where);
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLatin1();
    QCoro::Task<QByteArray> reading = readReplyBody(reply);
    QByteArray body = co_await std::move(reading);
    if (body.size() > limit) throw FeedError(FeedError::Kind::tooBig, u"feed answer over its size limit: "_s + where);
    co_return FeedBytes{std::move(body), contentType};
}

QCoro::Task<QJsonObject> fetchFeedObject(QNetworkAccessManager& network, FeedRequest request) {
    const QString where = describe(request.url);
    QCoro::Task<QByteArray> fetching = fetchFeedBody(network, std::move(request));
    const QByteArray body = co_await std::move(fetching);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw FeedError(FeedError::Kind::shape, u"feed answer is not a JSON object: "_s + where);
    co_return doc.object();
}

// The request's default limit is the 4 MiB JSON one and is not raised here, so a caller expecting
// longer feeds sets kXmlFeedLimit itself.
QCoro::Task<XmlElement> fetchFeedXml(QNetworkAccessManager& network, FeedRequest request) {
    const QString where = describe(request.url);
    QCoro::Task<QByteArray> fetching = fetchFeedBody(network, std::move(request));
    const QByteArray body = co_await std::move(fetching);
    std::optional<XmlElement> root = parseFeedXml(body);
    if (!root) throw FeedError(FeedError::Kind::shape, u"feed answer is not acceptable XML: "_s + where);
    co_return std::move(*root);
}

QString safeImageUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    // StrictMode refuses a malformed address instead of repairing it, so the text returned is the
    // text that was checked. "//host/a.png" has no scheme and gives an empty text.
    const QUrl url(trimmed, QUrl::StrictMode);
    return isWebAddress(url) ? trimmed : QString();
}

bool isYoutubeVideoId(const QString& id) {
    // Anchored whole: "$" alone would also take an id followed by a line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{11}"_s));
    return pattern.match(id).hasMatch();
}

} // namespace tarvo::feeds
