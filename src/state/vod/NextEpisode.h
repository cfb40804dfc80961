#pragma once

// Which episode of a series to play next and where to start it, and how far each episode of a
// season has been watched: from the full series information, the current profile's episode
// history and the household's continue-watching entries. The series page and the home hero read
// the same cell and functions, so nothing here depends on a page being open.

#include "data/database/Tables.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/vod/CatalogueLists.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tarvo::state {

// The episode to play next, with the stored position in whole seconds; a position below 1
// counts as none ("play", not "resume").
struct NextEpisode {
    Episode episode;
    std::optional<qint64> positionSeconds;

    [[nodiscard]] bool resumes() const { return positionSeconds && *positionSeconds >= 1; }
    bool operator==(const NextEpisode& o) const {
        return episode.id() == o.episode.id() && positionSeconds == o.positionSeconds;
    }
};

// The episodes of a series in play order: seasons ascending (so a season 0 of specials comes
// first), each season's episodes in the order the series information lists them.
[[nodiscard]] QList<Episode> flatEpisodes(const Series& series);
// The index of an episode in that order, found by id.
[[nodiscard]] std::optional<qsizetype> flatIndexOf(const QList<Episode>& flat, const QString& episodeId);

// The next episode from the episode history rows (by content id) of one playlist: the newest
// unfinished episode, else the first one after the newest completed one that is not itself
// completed, else the first never-watched one, else the first episode. None for no episodes.
[[nodiscard]] std::optional<NextEpisode> nextEpisodeFromHistory(const QList<Episode>& flat,
                                                                const QHash<QString, db::WatchHistoryData>& rows);

// Why the next episode could not be found. The next-episode cell fails with it, so a reader that
// awaits the cell (the play action) can say what went wrong.
class NextEpisodeError : public std::runtime_error {
public:
    enum class Stage : std::uint8_t { SeriesInfo, History };
    NextEpisodeError(Stage stage, const QString& reason);

    [[nodiscard]] Stage stage() const { return m_stage; }
    // The underlying failure's text; never empty.
    [[nodiscard]] const QString& reason() const { return m_reason; }

private:
    Stage m_stage;
    QString m_reason;
};

// Bumped whenever watch-history rows are removed: every next-episode and season-progress cell
// loads again.
extern const StateProvider<int> historyRemovedTickProvider;

// Bumped to load every season-progress cell again (after a play or a watched mark), whichever
// seasons are on screen.
extern const StateProvider<int> seasonProgressTickProvider;

QCoro::Task<std::optional<NextEpisode>> buildNextToWatch(std::shared_ptr<Ref> ref, TitleKey key);

// Keyed by (series id, the series' own playlist id); without a playlist id the VOD scope's
// playlist is used. None for a series without episodes; the first episode when no playlist can
// be found. Fails with a NextEpisodeError when the series information or the history read fails.
extern const Family<TitleKey, FutureProvider<std::optional<NextEpisode>>> nextToWatchProvider;

// What a reader that needs the next episode now (the play action) learns from the cell: the
// value, or why it could not be found.
struct NextToWatchOutcome {
    std::optional<NextEpisode> next;
    // Empty when the cell has a value.
    QString failure;
    // The read that failed, when the failure is one of the cell's own.
    std::optional<NextEpisodeError::Stage> failedStage;

    [[nodiscard]] bool failed() const { return !failure.isEmpty(); }
};

// Waits until the series' next-episode cell has a value or an error (reading it starts its
// build). A container torn down meanwhile gives a failure too.
QCoro::Task<NextToWatchOutcome> awaitNextToWatch(Container& container, TitleKey key);

// An explicit resume request (episode id, optional seconds) handed to the series page: the
// episode when the series has it, with the position when it is at least 1.
[[nodiscard]] std::optional<NextEpisode> resumeOverride(const Series& series, const std::optional<QString>& episodeId,
                                                        std::optional<qint64> seconds);

// Another household device's position in a series.
struct HouseholdResume {
    QString episodeId;
    std::optional<qint64> seconds;
    bool operator==(const HouseholdResume&) const = default;
};

// The household resume of a series from the continue-watching entries (newest first): the first
// entry of this series and playlist decides, and gives a record only when it carries another
// device's position with an episode id. `Items` is a list of continue-watching entries with the
// fields `series`, `fromDevice`, `positionSeconds` and `episodeId`.
template <typename Items>
[[nodiscard]] std::optional<HouseholdResume> householdResumeFor(const Items& items,
                                                                const std::optional<QString>& playlistId,
                                                                const QString& seriesId) {
    if (!playlistId || playlistId->isEmpty()) return std::nullopt;
    for (const auto& item : items) {
        if (!item.series) continue;
        if (item.series->seriesId() != seriesId) continue;
        if (item.series->playlistId() && *item.series->playlistId() != *playlistId) continue;
        const QString episodeId = item.episodeId.value_or(QString()).trimmed();
        if (!item.fromDevice || episodeId.isEmpty()) return std::nullopt;
        return HouseholdResume{episodeId, item.positionSeconds};
    }
    return std::nullopt;
}

// The watched fraction (0..1) an explicit resume request implies for one episode row: only for
// the requested episode, with seconds and the episode's length both above 0.
[[nodiscard]] std::optional<double> householdCardProgress(const Episode& episode,
                                                          const std::optional<QString>& episodeId,
                                                          std::optional<qint64> seconds);

// One season's episodes (in the series information's order, whatever order the page shows) on
// one playlist.
struct SeasonProgressKey {
    QString playlistId;
    QStringList episodeIds;

    bool operator==(const SeasonProgressKey&) const = default;
    bool operator<(const SeasonProgressKey& o) const {
        if (playlistId != o.playlistId) return playlistId < o.playlistId;
        return episodeIds < o.episodeIds;
    }
};

inline size_t qHash(const SeasonProgressKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.playlistId, k.episodeIds);
}

// Episode id to watched fraction from the history rows: completed rows and rows without a
// positive duration give no entry.
[[nodiscard]] QHash<QString, double> seasonProgressFrom(const QHash<QString, db::WatchHistoryData>& rows);

QCoro::Task<QHash<QString, double>> buildSeasonProgress(std::shared_ptr<Ref> ref, SeasonProgressKey key);

// The watched fraction per episode of one season for the current profile.
extern const Family<SeasonProgressKey, FutureProvider<QHash<QString, double>>> seasonProgressProvider;

} // namespace tarvo::state
