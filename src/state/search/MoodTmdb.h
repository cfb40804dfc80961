#pragma once

// Title suggestions for a mood wish from the TMDB search feed of our web service, and the titles
// of the user's own playlists they are matched to. Every failure gives no suggestion.

#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/vod/CatalogueSeams.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarvo::state {

// One suggestion of the feed.
struct TmdbCandidate {
    QString title; // never empty
    QString originalTitle;
    QString year;
    bool isSeries{false};
    bool operator==(const TmdbCandidate&) const = default;
};

// A plain GET of "/api/tmdb-search.php" on the service's base address, without device identity.
class MoodTmdbService {
public:
    static constexpr qint64 kTimeLimitMs = 6'000;
    static inline const QString kPath = QStringLiteral("/api/tmdb-search.php");

    // `baseUrl` empty: the service address of the build (or its override) at each request.
    explicit MoodTmdbService(QNetworkAccessManager& network, QString baseUrl = {}, qint64 timeLimitMs = kTimeLimitMs);

    // The suggestions for the trimmed query in the service's order; none for a blank query, and
    // none on a time-out, a network error, a status other than 200 or an answer whose "results"
    // is not a list. Elements that are no object or have no title are skipped.
    [[nodiscard]] QCoro::Task<QList<TmdbCandidate>> candidates(QString query, QString language) const;
    // The "title" texts (empty when missing) of the result objects for a search term asked
    // without a language, in the service's order; none on any failure.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> titlesFor(QString term) const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

// A client on the build's service address with its own network access manager.
[[nodiscard]] std::shared_ptr<const MoodTmdbService> makeMoodTmdbService();

// The client; tests point it at a loopback fake.
extern const Provider<std::shared_ptr<const MoodTmdbService>> moodTmdbServiceProvider;

// The catalogue title searches of the user's playlists that mood results and suggestions look
// titles up with (a word or a matching key in, the films or series found out). Empty functions
// find nothing. By default the index-only catalogue searches of the VOD scope.
struct MoodTitleSearch {
    std::function<QCoro::Task<QList<Movie>>(QString)> movies;
    std::function<QCoro::Task<QList<Series>>(QString)> series;
    bool operator==(const MoodTitleSearch&) const { return false; }
};
[[nodiscard]] MoodTitleSearch catalogueTitleSearch(Container& container);
extern const Provider<MoodTitleSearch> moodTitleSearchProvider;

// The films or series a title search finds; none without a search, and none when it fails.
[[nodiscard]] QCoro::Task<QList<Movie>> moodSearchMovies(MoodTitleSearch search, QString word);
[[nodiscard]] QCoro::Task<QList<Series>> moodSearchSeries(MoodTitleSearch search, QString word);

// The matching key of a suggested title: lower-case, without one leading language or country tag,
// without parenthesised and bracketed parts, other characters than a to z and 0 to 9 as single
// spaces, without a leading "the".
[[nodiscard]] QString tmdbNormTitle(const QString& title);

// The language the feed is asked in: the app language chosen in the settings, else "en".
[[nodiscard]] QString moodTmdbLanguage(Ref& ref);

QCoro::Task<QList<TmdbCandidate>> buildTmdbCandidates(std::shared_ptr<Ref> ref, QString query);
QCoro::Task<QList<CatalogueTitle>> buildTmdbOwned(std::shared_ptr<Ref> ref, QString raw);

// Keyed by the query text: the feed's suggestions, empty on any failure.
extern const Family<QString, FutureProvider<QList<TmdbCandidate>>> tmdbCandidatesProvider;

// Keyed by the raw mood text: at most 20 owned titles the suggestions were matched to, in the
// suggestions' order, each once.
extern const Family<QString, FutureProvider<QList<CatalogueTitle>>> tmdbOwnedProvider;

// "m" and the film's stream id, or "s" and the series id: the key duplicates are dropped by.
[[nodiscard]] QString moodResultKey(const CatalogueTitle& title);

} // namespace tarvo::state
