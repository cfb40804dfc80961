#pragma once

// Our web service's poster look-up by title: the last fallback of a film or series tile that has
// no picture of its own. Every failure gives none: callers never see an error.

#include <QCoroTask>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace tarvo {

// A stateless client of the look-up endpoint on the service's base address.
class PosterService {
public:
    static constexpr qint64 kTimeLimitMs = 8'000;
    static inline const QString kPath = QStringLiteral("/api/poster.php");

    // `baseUrl` empty: the service address of the build (or its override) at each look-up.
    explicit PosterService(QNetworkAccessManager& network, QString baseUrl = {}, qint64 timeLimitMs = kTimeLimitMs);

    // Whether a title is worth asking about: at least 2 characters once trimmed.
    [[nodiscard]] static bool askable(const QString& title);

    // The poster address for a title ("series" = "1" asks for a series); none without a request
    // for a title that is not askable, and none on a time-out, a network error, a status other
    // than 200, a body that is not a JSON object, or an answer whose "url" is not a non-empty text.
    [[nodiscard]] QCoro::Task<std::optional<QString>> lookup(QString title, bool series) const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

} // namespace tarvo
