/*
 * Asks the service for the cinema list and hands back the undecoded body. A fetch builds the
 * address, waits for the reply under a time limit and turns every outcome but a 200 without a
 * network error into none. The factory bundles the client with a network manager of its own, so
 * its caller has one pointer to look after.
 */
#include "state/home/CinemaRailService.h"

#include "core/AsyncWait.h"
#include "core/ServiceAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace tarvo::state {

CinemaRailService::CinemaRailService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

QCoro::Task<std::optional<QByteArray>> CinemaRailService::fetch(int days) const {
    QUrl url((m_baseUrl.isEmpty() ? serviceBaseUrl() : m_baseUrl) + kPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("days"), QString::number(days));
    url.setQuery(query);
    // No headers of our own: the list is public and cached by the service.
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    QCoro::Task<bool> waiting = waitForReply(reply, m_timeLimitMs);
    const bool inTime = co_await std::move(waiting);
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!inTime || reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    std::optional<QByteArray> body = reply->readAll();
    co_return body;
}

namespace {
struct OwnedCinemaClient {
    explicit OwnedCinemaClient(QString baseUrl) : service(network, std::move(baseUrl)) {}
    // Declared before the service, which points to it: built first, destroyed last.
    QNetworkAccessManager network;
    CinemaRailService service;
};
} // namespace

std::shared_ptr<const CinemaRailService> makeCinemaRailService(QString baseUrl) {
    auto owned = std::make_shared<OwnedCinemaClient>(std::move(baseUrl));
    // The pointer shows the service but owns the whole bundle, so the network manager lives as
    // long.
    return {owned, &owned->service};
}

} // namespace tarvo::state
