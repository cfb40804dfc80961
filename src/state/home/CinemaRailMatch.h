#pragma once

// The films now in cinemas and how catalogue names are matched to them: each cinema title gives
// normalised keys (and a few unambiguous variants), and a catalogue name matches a film when one
// of its keys, with up to three trailing tags or years cut, is among them and its year, when it
// has one, is at most a year away from the release.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <simdjson.h>

#include <optional>

namespace tarvo::state {

// One film of the service's cinema list.
struct CinemaFilm {
    QString title; // trimmed, never empty
    QDateTime release;
    bool stillPlaying{false};
    std::optional<qint64> boxOfficeRank;

    // None without a title or with a release the ISO-8601 reader does not take.
    [[nodiscard]] static std::optional<CinemaFilm> fromJson(simdjson::dom::object object);
    bool operator==(const CinemaFilm&) const = default;
};

// The films of a service answer in its order; empty for anything but an object holding a list
// under "films", "results" or "titles". `attribution` receives the answer's trimmed
// "attribution" text when it has one.
[[nodiscard]] QList<CinemaFilm> decodeCinemaFilms(const QByteArray& body, QString* attribution = nullptr);

struct CinemaTitleIndex {
    QHash<QString, CinemaFilm> films; // canonical key -> film
    QHash<QString, QString> aliases;  // key or variant -> canonical key
    qint64 signature{0};              // 31-bit FNV-1a of the sorted canonical keys
    [[nodiscard]] bool isEmpty() const { return aliases.isEmpty(); }
};

[[nodiscard]] CinemaTitleIndex buildCinemaTitleIndex(const QList<CinemaFilm>& films);

// The catalogue key (the yearless matching key) and the protected key, which keeps a title's own
// short first word ("F1: The Movie" → f1themovie) by putting a language tag in front of it.
[[nodiscard]] QString cinemaCatalogueKey(const QString& title);
[[nodiscard]] QString cinemaProtectedKey(const QString& title);

// The key without one trailing quality, language, year or season tag; none when nothing is cut.
[[nodiscard]] std::optional<QString> cinemaTrimOneTailTag(const QString& key);

// The canonical key of the film a catalogue name matches, or none.
[[nodiscard]] std::optional<QString> cinemaMatchFor(const QString& name, const CinemaTitleIndex& index);

// Still playing first, then the later release, the lower box-office rank, the title.
[[nodiscard]] int compareCinemaFilms(const CinemaFilm& a, const CinemaFilm& b);

// A fixed permutation for this run (seeded once with the launch time), another one next launch.
[[nodiscard]] quint64 cinemaLaunchSeed();
template <typename T>
[[nodiscard]] QList<T> shuffleForThisLaunch(QList<T> list);

} // namespace tarvo::state

#include <random>

namespace tarvo::state {
template <typename T>
QList<T> shuffleForThisLaunch(QList<T> list) {
    if (list.size() < 2) return list;
    std::mt19937_64 generator(cinemaLaunchSeed());
    std::shuffle(list.begin(), list.end(), generator);
    return list;
}
} // namespace tarvo::state
