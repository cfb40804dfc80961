#pragma once

// The trending film titles of our web service: plain names, usually with a year, in trending
// order. The request names the user's panel host (so the service can rank for that provider) and
// nothing about the device.

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace tarvo {

class TrendingTitlesService {
public:
    static constexpr qint64 kTimeLimitMs = 10'000;
    static constexpr int kLimit = 30;
    static inline const QString kPath = QStringLiteral("/api/top10.php");

    // `baseUrl` empty: the service address of the build (or its override) at each request.
    explicit TrendingTitlesService(QNetworkAccessManager& network, QString baseUrl = {},
                                   qint64 timeLimitMs = kTimeLimitMs);

    // The titles in trending order, for the panel `host` when one is known; empty on any failure.
    [[nodiscard]] QCoro::Task<QStringList> titles(std::optional<QString> host) const;

    // The "titles" list of an answer: objects with a "title" or plain strings, trimmed, empty
    // ones dropped.
    [[nodiscard]] static QStringList titlesOf(const QJsonObject& answer);

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

} // namespace tarvo
