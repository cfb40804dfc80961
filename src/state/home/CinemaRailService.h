#pragma once

// Our web service's list of the films now in cinemas. Every failure gives none.

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarvo::state {

// A stateless client of the cinema endpoint on the service's base address.
class CinemaRailService {
public:
    static constexpr qint64 kTimeLimitMs = 10'000;
    static constexpr int kWindowDays = 56;
    static inline const QString kPath = QStringLiteral("/api/cinema.php");

    // `baseUrl` empty: the service address of the build (or its override) at each request.
    explicit CinemaRailService(QNetworkAccessManager& network, QString baseUrl = {}, qint64 timeLimitMs = kTimeLimitMs);

    // The raw body of a 200 answer for the films of the coming and past `days`; none on a
    // time-out, a network error or another status.
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> fetch(int days = kWindowDays) const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

// A client with a network manager of its own.
[[nodiscard]] std::shared_ptr<const CinemaRailService> makeCinemaRailService(QString baseUrl = {});

} // namespace tarvo::state
