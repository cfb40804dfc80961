#pragma once

// Show information (plot, premiere, cast, episode titles) from our web service's show look-up,
// for series whose provider describes them poorly. Every failure gives the empty show: callers
// never see an error.

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace tarvo {

struct TvmazeEpisode {
    QString title;
    QString plot;
    QString image;
    QString aired;
    qint64 runtime{0};

    // A record for an object (texts read strictly, "runtime" only as a whole number), else none.
    [[nodiscard]] static std::optional<TvmazeEpisode> tryParse(const QJsonValue& value);
    // The first four characters of the aired date, or "" when it is shorter.
    [[nodiscard]] QString airedYear() const;
    bool operator==(const TvmazeEpisode&) const = default;
};

struct TvmazeCastMember {
    QString name; // never empty

    // A record for an object whose "name" is a non-empty text, else none.
    [[nodiscard]] static std::optional<TvmazeCastMember> tryParse(const QJsonValue& value);
    bool operator==(const TvmazeCastMember&) const = default;
};

struct TvmazeShow {
    QString name;
    QString plot;
    QStringList genres;
    double rating{0.0};
    QString premiered;
    QString network;
    QList<TvmazeCastMember> cast;
    QString credit;
    // Keyed "S<season>E<episode>", decimal without leading zeros.
    QHash<QString, TvmazeEpisode> episodes;

    // The fields of a found answer object.
    [[nodiscard]] static TvmazeShow parse(const QJsonValue& answer);
    // The first four characters of the premiere date, or "" when it is shorter.
    [[nodiscard]] QString premieredYear() const;
    // None without an episode number, for a number below 1, or when the map lacks the episode.
    [[nodiscard]] std::optional<TvmazeEpisode> episodeFor(qint64 season, std::optional<qint64> episode) const;
    // True for the show every failure gives.
    [[nodiscard]] bool isEmpty() const { return *this == TvmazeShow{}; }
    bool operator==(const TvmazeShow&) const = default;
};

// The key of one show look-up: the series name and its year text.
struct TvmazeArgs {
    QString name;
    std::optional<QString> year;
    bool operator==(const TvmazeArgs&) const = default;
    bool operator<(const TvmazeArgs& o) const {
        if (name != o.name) return name < o.name;
        return year < o.year;
    }
};

size_t qHash(const TvmazeArgs& key, size_t seed = 0);

// A stateless client of the look-up endpoint on the service's base address.
class TvmazeService {
public:
    static constexpr qint64 kTimeLimitMs = 12'000;
    static inline const QString kPath = QStringLiteral("/api/tvmaze.php");

    // `baseUrl` empty: the service address of the build (or its override) at each look-up.
    explicit TvmazeService(QNetworkAccessManager& network, QString baseUrl = {}, qint64 timeLimitMs = kTimeLimitMs);

    // The show for a name and year; the empty show for a blank name (without a request) and for
    // any failure: time-out, network, a status other than 200, a body that is not an object, or
    // an answer whose "found" is not true.
    [[nodiscard]] QCoro::Task<TvmazeShow> lookup(QString name, std::optional<QString> year) const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

} // namespace tarvo
