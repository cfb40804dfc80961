#include "data/sources/PosterService.h"

#include "core/AsyncWait.h"
#include "core/ServiceAddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tarvo {

PosterService::PosterService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

bool PosterService::askable(const QString& title) { return title.trimmed().size() >= 2; }

QCoro::Task<std::optional<QString>> PosterService::lookup(QString title, bool series) const {
    if (!askable(title)) co_return std::nullopt;
    QUrl url((m_baseUrl.isEmpty() ? serviceBaseUrl() : m_baseUrl) + kPath);
    // The title percent-encoded whole, so a "+" or "&" in it stays part of the title.
    QByteArray query = "title=" + QUrl::toPercentEncoding(title.trimmed());
    if (series) query += "&series=1";
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    QNetworkReply* reply = m_network->get(request);
    QCoro::Task<bool> waiting = waitForReply(reply, m_timeLimitMs);
    const bool inTime = co_await std::move(waiting);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!inTime || reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) co_return std::nullopt;
    const QJsonValue found = doc.object().value(u"url");
    if (!found.isString() || found.toString().isEmpty()) co_return std::nullopt;
    std::optional<QString> address = found.toString();
    co_return address;
}

} // namespace tarvo
