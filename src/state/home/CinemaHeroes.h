#pragma once

// The cinema rail on the home page: the belt's list (which outlives a refresh that briefly has no
// films), the up to five cinema films with a synopsis for the hero carousel, and the provider
// years the hero pick learnt to distrust. A copy whose year is more than a year away from the
// cinema release is an older film of the same name: its year is remembered for 56 days so that
// the rail passes that copy by.

#include "data/database/AppDatabase.h"
#include "data/models/Movie.h"
#include "state/cells/Cell.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarvo::state {

inline constexpr int kCinemaBeltShown = 20;
inline constexpr int kCinemaHeroes = 5;
inline constexpr int kCinemaHeroProbes = 8;
inline constexpr int kCinemaYearsKept = 200;

// The films the belt draws: the cinema list while it holds films, else the last list that did,
// so a refresh (loading, failed or empty) does not make the belt vanish and come back.
class CinemaBeltList {
public:
    // Takes the cell's current state; returns the list to draw.
    const QList<Movie>& take(const AsyncValue<QList<Movie>>& rail);

    [[nodiscard]] const QList<Movie>& films() const { return m_films; }
    // No films: the belt takes no space.
    [[nodiscard]] bool isEmpty() const { return m_films.isEmpty(); }
    // The first 20.
    [[nodiscard]] QList<Movie> shown() const { return m_films.mid(0, kCinemaBeltShown); }
    // More than 20: the belt ends with a tile that opens the whole list.
    [[nodiscard]] bool hasSeeAll() const { return m_films.size() > kCinemaBeltShown; }

private:
    QList<Movie> m_films;
};

struct CinemaHero {
    Movie film;
    QString synopsis; // never empty
    std::optional<QString> backdrop;
    std::optional<qint64> durationSecs;
};

// The full record of a film from its own playlist; throws on failure. The app's waits for the
// catalogue's detail cell without depending on it.
using CinemaFilmDetails = std::function<QCoro::Task<Movie>(std::shared_ptr<Ref> ref, Movie film)>;
[[nodiscard]] QCoro::Task<Movie> catalogueFilmDetails(std::shared_ptr<Ref> ref, Movie film);
extern const Provider<CinemaFilmDetails> cinemaFilmDetailsProvider;

// The remembered provider years of a playlist's films (stream id, year), the most recently
// written last; empty when absent, older than 56 days or unreadable.
[[nodiscard]] QCoro::Task<QList<std::pair<QString, QString>>> cinemaYearsInOrder(
    std::shared_ptr<db::AppDatabase> database, QString playlistId);

// Remembers the provider's year of one film (at most 200 per playlist, the oldest dropped) and
// starts the 56-day life of the playlist's memory again. Writes nothing when the same year is
// already remembered or a text is empty. Never fails.
QCoro::Task<> rememberCinemaYear(std::shared_ptr<db::AppDatabase> database, QString playlistId, QString streamId,
                                 QString year);

QCoro::Task<QList<CinemaHero>> buildCinemaHeroes(std::shared_ptr<Ref> ref);

// Up to 5 cinema films with a synopsis, in the cinema list's order: a film's own plot, else the
// plot of its details (at most 8 detail fetches). A fetched film whose provider year contradicts
// the cinema release is skipped and its year remembered.
extern const FutureProvider<QList<CinemaHero>> cinemaHeroesProvider;

} // namespace tarvo::state
