#pragma once

// The films that open the home hero carousel: the newest films that have artwork, those whose
// streams answer a short probe first (while nothing plays), and the films the user can resume in
// front of them.
//
// The newest films and the continue-watching entries come in through the two input cells below,
// which read the home pools' recently added belt and continue watching.

#include "data/models/Movie.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/sources/StreamProbe.h"
#include "state/cells/Cell.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

// One continue-watching entry as the hero reads it: the film, or none for a series entry.
struct HeroResumeEntry {
    std::optional<Movie> film;
    qint64 lastViewedMs{0};
};

// The home's newest films (the recently added belt), newest first.
QCoro::Task<QList<Movie>> buildHeroNewestFilms(std::shared_ptr<Ref> ref);
extern const FutureProvider<QList<Movie>> heroNewestFilmsProvider;
// The continue-watching list of the current profile.
QCoro::Task<QList<HeroResumeEntry>> buildHeroResumeEntries(std::shared_ptr<Ref> ref);
extern const FutureProvider<QList<HeroResumeEntry>> heroResumeEntriesProvider;

// Whether an artwork address failed to load before (the artwork cache's process-wide set).
using ArtworkDeadCheck = std::function<bool(const QString& address)>;
extern const Provider<ArtworkDeadCheck> artworkDeadCheckProvider;

// Probes one stream address; the app uses probeStream (cached for 15 minutes).
using HeroStreamProbe = std::function<QCoro::Task<ProbeVerdict>(QString address)>;
extern const Provider<HeroStreamProbe> heroStreamProbeProvider;

// The reachable Xtream login of a playlist, or none.
using HeroLoginLookup = std::function<QCoro::Task<std::optional<XtreamConfig>>(db::Playlist playlist)>;
HeroLoginLookup reachableLoginLookup(Ref& ref);
extern const Provider<HeroLoginLookup> heroLoginLookupProvider;

inline constexpr int kHeroCandidates = 12;
inline constexpr int kHeroFilms = 5;
inline constexpr int kHeroResumeFilms = 4;
inline constexpr int kHeroMaxProbes = 6;
inline constexpr int kHeroEnoughAlive = 5;
inline constexpr qint64 kHeroProbeBudgetMs = 7'000;

// Non-empty and not known to fail.
[[nodiscard]] bool artworkUsable(const std::optional<QString>& address, const ArtworkDeadCheck& dead);
// A usable backdrop, else a usable poster.
[[nodiscard]] bool filmHasArt(const Movie& film, const ArtworkDeadCheck& dead);
// No letter of another script, and at least one letter a to z in its matching key.
[[nodiscard]] bool isLatinScriptTitle(const QString& title);

// The first 12 films with art; when none has art, the first 12 films.
[[nodiscard]] QList<Movie> heroCandidates(const QList<Movie>& newest, const ArtworkDeadCheck& dead);

// The candidates reordered by probing them in order: answering films, then doubtful ones, then
// those never probed; dead ones left out. Probing stops before a film once 5 answered, 6 probes
// were made or more than 7 s passed. A film without an address counts as answering. Fewer than
// 2 films left keeps the candidates as they were.
using HeroProbeAddress = std::function<QCoro::Task<std::optional<QString>>(Movie film)>;
[[nodiscard]] QCoro::Task<QList<Movie>> probeHeroCandidates(QList<Movie> candidates, HeroProbeAddress addressOf,
                                                            HeroStreamProbe probe);

// The resumable films of the continue-watching entries, newest first, at most 4: film entries
// whose backdrop is usable, or whose poster is when they have no backdrop at all.
[[nodiscard]] QList<Movie> resumableHeroFilms(QList<HeroResumeEntry> entries, const ArtworkDeadCheck& dead);

// The resumable films, then the hero films that are neither the same copy (playlist and stream
// id) nor, for Latin-script titles, another copy of the same title.
[[nodiscard]] QList<Movie> heroFilmsWithResumesFirst(const QList<Movie>& resumable, const QList<Movie>& hero);

// The address to probe for a film: none when it carries its own stream address or its playlist
// gives no reachable login. The login is that of the film's own playlist when it names one, else
// the active playlist's.
[[nodiscard]] QCoro::Task<std::optional<QString>> heroProbeUrl(std::shared_ptr<Ref> ref, Movie film);

QCoro::Task<QList<Movie>> buildHeroMovies(std::shared_ptr<Ref> ref);

// The hero's films in order: at most 5 new films, after up to 4 resumable ones.
extern const FutureProvider<QList<Movie>> heroMoviesProvider;

} // namespace tarvo::state
