#pragma once

// Our web service's title-themes feed: short theme words ("heist", "time-travel") for a title
// by its matching key. Every failure gives none: callers never see an error.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace tarvo {

class TitleThemesService {
public:
    static constexpr qint64 kTimeLimitMs = 6'000;
    static inline const QString kPath = QStringLiteral("/api/title-themes.php");

    // `baseUrl` empty: the service address of the build (or its override) at each request.
    explicit TitleThemesService(QNetworkAccessManager& network, QString baseUrl = {},
                                qint64 timeLimitMs = kTimeLimitMs);

    // GET with "norm" (the title's matching key) and "year" (when known). The "themes" entries
    // as texts (other values written out), trimmed, empty ones dropped, in order; none on a
    // time-out, a network error, a status other than 200, a body that is not a JSON object or
    // an answer whose "themes" is not a list.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> themes(QString norm, std::optional<int> year) const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

} // namespace tarvo
