#pragma once

// Our web service's related-titles feed: the other titles of a title's franchise by name, with
// the attribution text of its source. Every failure gives none: callers never see an error.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace tarvo {

struct RelatedTitles {
    // Trimmed; empty when the answer had none.
    QString attribution;
    // The "title" texts of the first 14 entries, trimmed, those under 3 characters left out.
    QStringList titles;
};

class RelatedTitlesService {
public:
    static constexpr qint64 kTimeLimitMs = 8'000;
    static constexpr int kEntriesRead = 14;
    static inline const QString kPath = QStringLiteral("/api/related.php");

    // `baseUrl` empty: the service address of the build (or its override) at each request.
    explicit RelatedTitlesService(QNetworkAccessManager& network, QString baseUrl = {},
                                  qint64 timeLimitMs = kTimeLimitMs);

    // GET with "title", "year" (when known) and "series" = "1" (when asked); none on a time-out,
    // a network error, a status other than 200 or a body that is not a JSON object.
    [[nodiscard]] QCoro::Task<std::optional<RelatedTitles>> related(QString title, std::optional<int> year,
                                                                    bool series) const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

} // namespace tarvo
