#pragma once

// One GET of our web service's small JSON endpoints (show information, posters): the path on
// the service's base address with a query whose values are each percent-encoded whole, the
// app's user agent and a time limit. Every failure gives none.

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace tarvo {

inline const QByteArray kServiceUserAgent = QByteArrayLiteral("TarvoTVPro/1.0");

// `baseUrl` empty: the service address of the build (or its override). The answer object when
// the status is 200 and the body is a JSON object; none on a time-out, a network error, another
// status or another body.
[[nodiscard]] QCoro::Task<std::optional<QJsonObject>> getServiceObject(QNetworkAccessManager& network, QString baseUrl,
                                                                       QString path,
                                                                       QList<std::pair<QString, QString>> query,
                                                                       qint64 timeLimitMs);

// One exchange's outcome: no status when the request failed or took too long.
struct ServiceAnswer {
    std::optional<int> status;
    QByteArray body;
};

// A GET of `path` with the app's user agent; the body as received.
[[nodiscard]] QCoro::Task<ServiceAnswer> getServiceBody(QNetworkAccessManager& network, QString baseUrl, QString path,
                                                        qint64 timeLimitMs);
// A POST of a JSON object ("application/json") to `path`.
[[nodiscard]] QCoro::Task<ServiceAnswer> postServiceJson(QNetworkAccessManager& network, QString baseUrl, QString path,
                                                         QJsonObject body, qint64 timeLimitMs);

} // namespace tarvo
