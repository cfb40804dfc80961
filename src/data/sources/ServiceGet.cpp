#include "data/sources/ServiceGet.h"

#include "core/AsyncWait.h"
#include "core/ServiceAddress.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tarvo {

QCoro::Task<std::optional<QJsonObject>> getServiceObject(QNetworkAccessManager& network, QString baseUrl, QString path,
                                                         QList<std::pair<QString, QString>> query, qint64 timeLimitMs) {
    QUrl url((baseUrl.isEmpty() ? serviceBaseUrl() : baseUrl) + path);
    // Each value percent-encoded whole, so a "+" or "&" in a name stays part of the name.
    QByteArray encoded;
    for (const auto& [key, value] : query) {
        if (!encoded.isEmpty()) encoded += '&';
        encoded += key.toUtf8() + '=' + QUrl::toPercentEncoding(value);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kServiceUserAgent);
    QNetworkReply* reply = network.get(request);
    QCoro::Task<bool> waiting = waitForReply(reply, timeLimitMs);
    const bool inTime = co_await std::move(waiting);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!inTime || reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) co_return std::nullopt;
    std::optional<QJsonObject> answer = doc.object();
    co_return answer;
}

} // namespace tarvo
