#pragma once

// The derived lists behind the home page's belts and hero: time-left texts and progress of the
// titles the user is part-way through, the series to jump back into, the mixed newest belt, the
// category belts with their names, and whether the page needs the free rails because the
// catalogue has no films and no series. Everything here is computed from the home pools,
// continue watching and the history; only the category names read the playlists' catalogues.

#include "data/database/Tables.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HeroFilms.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

namespace tarvo::features::home {

// One title of a mixed belt: a film or a series.
struct HomeTitle {
    std::optional<Movie> movie;
    std::optional<Series> series;
};

// Playlist id (empty when none), "|", then the stream id or series id.
[[nodiscard]] QString resumeKey(const std::optional<QString>& playlistId, const QString& id);
[[nodiscard]] QString resumeKeyOf(const Movie& film);
[[nodiscard]] QString resumeKeyOf(const Series& series);

// "Nm left" under an hour, else "Hh Mm left"; none without a duration of at least 1 s or with
// under 60 s left.
[[nodiscard]] std::optional<QString> timeLeftText(std::optional<qint64> durationSeconds, qint64 positionSeconds);

// The time-left texts of the history rows (newest first) by resume key. Several rows of one
// series share a key: each row with a text replaces the one read before it.
[[nodiscard]] QHash<QString, QString> timeLeftTexts(const std::vector<db::WatchHistoryData>& newestFirst);

// The progress fractions of the continue-watching entries by resume key.
[[nodiscard]] QHash<QString, double> resumeFractions(const QList<state::ContinueItem>& items);

// This device's series entries with usable artwork, once each, at most 4.
[[nodiscard]] QList<Series> jumpBackInSeries(const QList<state::ContinueItem>& items,
                                             const state::ArtworkDeadCheck& dead);

// Films and series taken in turns (a film first), at most `limit`.
[[nodiscard]] QList<HomeTitle> mixNewest(const QList<Movie>& films, const QList<Series>& series, int limit);

struct MovieCategoryBelt {
    QString id;
    QList<Movie> movies;
    QString playlistId;
    QString title;
    bool operator==(const MovieCategoryBelt&) const = default;
};
struct SeriesCategoryBelt {
    QString id;
    QString playlistId;
    QList<Series> series;
    QString title;
    bool operator==(const SeriesCategoryBelt&) const = default;
};

// Category names by playlist id + "|" + category id.
using CategoryNames = QHash<QString, QString>;

// One belt per category of more than 3 titles that has a name, its titles newest first and cut to
// `beltLimit`, the fullest belts first, at most `keep`.
[[nodiscard]] QList<MovieCategoryBelt> movieCategoryBelts(const QList<Movie>& films, const CategoryNames& names,
                                                          int beltLimit, int keep);
[[nodiscard]] QList<SeriesCategoryBelt> seriesCategoryBelts(const QList<Series>& series, const CategoryNames& names,
                                                            int beltLimit, int keep);

// True when both lists have loaded and both are empty.
[[nodiscard]] bool needsFreeRails(const state::AsyncValue<QList<Movie>>& films,
                                  const state::AsyncValue<QList<Series>>& series);

// The category family key.
struct HomeCategoryKey {
    QString categoryId;
    QString playlistId;
    bool operator==(const HomeCategoryKey&) const = default;
    bool operator<(const HomeCategoryKey& o) const {
        return std::tie(categoryId, playlistId) < std::tie(o.categoryId, o.playlistId);
    }
};

QCoro::Task<QHash<QString, QString>> buildResumeLeft(std::shared_ptr<state::Ref> ref);
QCoro::Task<QHash<QString, double>> buildResumeProgress(std::shared_ptr<state::Ref> ref);
QCoro::Task<QList<Series>> buildJumpBackIn(std::shared_ptr<state::Ref> ref);
QCoro::Task<QList<Movie>> buildRecentlyAddedFull(std::shared_ptr<state::Ref> ref);
QCoro::Task<QList<HomeTitle>> buildRecentlyAddedMixed(std::shared_ptr<state::Ref> ref);
QCoro::Task<CategoryNames> buildVodCategoryNames(std::shared_ptr<state::Ref> ref);
QCoro::Task<CategoryNames> buildSeriesCategoryNames(std::shared_ptr<state::Ref> ref);
QCoro::Task<QList<MovieCategoryBelt>> buildMovieCategoryBelts(std::shared_ptr<state::Ref> ref);
QCoro::Task<QList<SeriesCategoryBelt>> buildSeriesCategoryBelts(std::shared_ptr<state::Ref> ref);
QCoro::Task<QList<Movie>> buildHomeCategoryMovies(std::shared_ptr<state::Ref> ref, HomeCategoryKey key);
QCoro::Task<QList<Series>> buildHomeCategorySeries(std::shared_ptr<state::Ref> ref, HomeCategoryKey key);
bool buildNeedsFreeRails(state::Ref& ref);

extern const state::FutureProvider<QHash<QString, QString>> resumeLeftProvider;
extern const state::FutureProvider<QHash<QString, double>> resumeProgressProvider;
extern const state::FutureProvider<QList<Series>> jumpBackInSeriesProvider;
extern const state::FutureProvider<QList<Movie>> recentlyAddedFullProvider;
extern const state::FutureProvider<QList<HomeTitle>> recentlyAddedMixedProvider;
extern const state::FutureProvider<CategoryNames> vodCategoryNamesProvider;
extern const state::FutureProvider<CategoryNames> seriesCategoryNamesProvider;
extern const state::FutureProvider<QList<MovieCategoryBelt>> movieCategoryBeltsProvider;
extern const state::FutureProvider<QList<SeriesCategoryBelt>> seriesCategoryBeltsProvider;
extern const state::Family<HomeCategoryKey, state::FutureProvider<QList<Movie>>> homeCategoryMoviesProvider;
extern const state::Family<HomeCategoryKey, state::FutureProvider<QList<Series>>> homeCategorySeriesProvider;
extern const state::Provider<bool> homeNeedsFreeRailsProvider;

} // namespace tarvo::features::home
