/*
 * Sends requests to the web service and turns the finished reply into plain values, in two styles.
 * getServiceObject accepts only a 200 with a JSON object and folds everything else into none.
 * getServiceBody and postServiceJson build on serviceRequest and finishServiceReply, which hand
 * over the status and body that came, so their callers can tell a 404 from no answer. Both styles
 * wait with waitForReply under the caller's time limit and release the reply with deleteLater().
 */
#include "data/sources/ServiceGet.h"

#include "core/AsyncWait.h"
#include "core/ServiceAddress.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace tarvo {

QCoro::Task<std::optional<QJsonObject>> getServiceObject(QNetworkAccessManager& network, QString baseUrl, QString path,
                                                         QList<std::pair<QString, QString>> query, qint64 timeLimitMs) {
    QUrl url((baseUrl.isEmpty() ? serviceBaseUrl() : baseUrl) + path);
    // Each value percent-encoded whole, so a "+" or "&" in a name stays part of the name.
    QByteArray encoded;
    for (const auto& [key, value] : query) {
        if (!encoded.isEmpty()) encoded += '&';
        // The separators are added outside the encoding: title "Tom & Jerry" with year 1940 gives
        // title=Tom%20%26%20Jerry&year=1940, where only the bare "&" splits pairs. Keys go in
        // unencoded, so they must be plain query-safe names.
        encoded += key.toUtf8() + '=' + QUrl::toPercentEncoding(value);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kServiceUserAgent);
    QNetworkReply* reply = network.get(request);
    QCoro::Task<bool> waiting = waitForReply(reply, timeLimitMs);
    const bool inTime = co_await std::move(waiting);
    // Deletion waits for the event loop, and nothing below suspends, so the reply can still be
    // read; scheduling it here covers each return that follows.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!inTime || reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) co_return std::nullopt;
    std::optional<QJsonObject> answer = doc.object();
    co_return answer;
}

namespace {

QCoro::Task<ServiceAnswer> finishServiceReply(QNetworkReply* reply, qint64 timeLimitMs) {
    // The reply goes with its network access manager: a caller gone meanwhile takes it along.
    const QPointer<QNetworkReply> guard(reply);
    QCoro::Task<bool> waiting = waitForReply(reply, timeLimitMs);
    const bool inTime = co_await std::move(waiting);
    ServiceAnswer answer;
    // This check has to come before the first use of reply after the wait, since a destroyed reply
    // leaves the plain pointer dangling; guard turns null instead.
    if (!guard) co_return answer;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error status still is an answer; a refused connection or a time-out is none.
    if (!inTime || !status.isValid()) co_return answer;
    // reply->error() is not consulted, because Qt reports a 404 as an error too: it arrives here
    // as status 404 with its body.
    answer.status = status.toInt();
    answer.body = reply->readAll();
    co_return answer;
}

QNetworkRequest serviceRequest(const QString& baseUrl, const QString& path) {
    QNetworkRequest request(QUrl((baseUrl.isEmpty() ? serviceBaseUrl() : baseUrl) + path));
    request.setHeader(QNetworkRequest::UserAgentHeader, kServiceUserAgent);
    return request;
}

} // namespace

QCoro::Task<ServiceAnswer> getServiceBody(QNetworkAccessManager& network, QString baseUrl, QString path,
                                          qint64 timeLimitMs) {
    QNetworkReply* reply = network.get(serviceRequest(baseUrl, path));
    QCoro::Task<ServiceAnswer> finishing = finishServiceReply(reply, timeLimitMs);
    ServiceAnswer answer = co_await std::move(finishing);
    co_return answer;
}

QCoro::Task<ServiceAnswer> postServiceJson(QNetworkAccessManager& network, QString baseUrl, QString path,
                                           QJsonObject body, qint64 timeLimitMs) {
    QNetworkRequest request = serviceRequest(baseUrl, path);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QCoro::Task<ServiceAnswer> finishing = finishServiceReply(reply, timeLimitMs);
    ServiceAnswer answer = co_await std::move(finishing);
    co_return answer;
}

} // namespace tarvo
