/*
 * Picks the episode to play next and works out watched fractions by joining a series' flattened
 * episode list with history rows keyed by episode id. The build coroutines register what they
 * depend on, await the data and pass it to plain functions that decide without touching cells.
 * Failures of the next-episode build travel through the cell as a NextEpisodeError, which
 * awaitNextToWatch unpacks for its caller. Tick counters and the history row revisions make the
 * cells load again.
 */
#include "state/vod/NextEpisode.h"

#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/cells/NextChange.h"
#include "state/scope/Scopes.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace tarvo::state {

namespace {

// Whitespace alone counts as empty; other text is returned untrimmed.
QString nonEmptyReason(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("unknown error") : text;
}

QString stageName(NextEpisodeError::Stage stage) {
    switch (stage) {
    case NextEpisodeError::Stage::SeriesInfo: return QStringLiteral("series information");
    case NextEpisodeError::Stage::History: return QStringLiteral("watch history");
    }
    return {};
}

// Runs one awaited step and turns its failure into a NextEpisodeError of that stage; a cancelled
// build stays cancelled.
template <typename T>
QCoro::Task<T> atStage(NextEpisodeError::Stage stage, QCoro::Task<T> step) {
    try {
        T value = co_await std::move(step);
        co_return value;
    } catch (const BuildCancelled&) {
        // This handler must stay ahead of the catch-all, which would otherwise wrap the
        // cancellation as a stage failure.
        throw;
    } catch (const std::exception& e) {
        throw NextEpisodeError(stage, QString::fromUtf8(e.what()));
    } catch (...) {
        // The empty reason becomes "unknown error" in the constructor.
        throw NextEpisodeError(stage, {});
    }
}

QStringList idsOf(const QList<Episode>& episodes) {
    QStringList ids;
    ids.reserve(episodes.size());
    for (const Episode& e : episodes) ids << e.id();
    return ids;
}

} // namespace

// With an empty reason, what() reads "watch history: unknown error" for the History stage, while
// reason() holds only the part after the colon.
NextEpisodeError::NextEpisodeError(Stage stage, const QString& reason)
    : std::runtime_error((stageName(stage) + QStringLiteral(": ") + nonEmptyReason(reason)).toStdString()),
      m_stage(stage), m_reason(nonEmptyReason(reason)) {}

QList<Episode> flatEpisodes(const Series& series) {
    QList<Episode> flat;
    // The episodes-by-season map is ordered by season number.
    for (const QList<Episode>& season : series.episodes()) flat.append(season);
    return flat;
}

// When an id occurs twice, the first position wins.
std::optional<qsizetype> flatIndexOf(const QList<Episode>& flat, const QString& episodeId) {
    const auto it = std::find_if(flat.cbegin(), flat.cend(), [&](const Episode& e) { return e.id() == episodeId; });
    if (it == flat.cend()) return std::nullopt;
    return it - flat.cbegin();
}

std::optional<NextEpisode> nextEpisodeFromHistory(const QList<Episode>& flat,
                                                  const QHash<QString, db::WatchHistoryData>& rows) {
    if (flat.isEmpty()) return std::nullopt;
    std::optional<NextEpisode> unfinished;
    // Starting at -1 lets a row with a watchedAt of 0 still count.
    qint64 bestUnfinished = -1;
    qint64 bestCompleted = -1;
    qsizetype lastCompleted = -1;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        // Walking the episode list rather than the rows ignores history of episodes the series no
        // longer lists.
        const auto row = rows.constFind(flat[i].id());
        if (row == rows.cend()) continue;
        // Strictly newer only: a tie goes to the episode that comes first.
        if (!row->completed && row->watchedAt > bestUnfinished) {
            bestUnfinished = row->watchedAt;
            unfinished = NextEpisode{flat[i], row->positionSeconds};
        }
        if (row->completed && row->watchedAt > bestCompleted) {
            bestCompleted = row->watchedAt;
            lastCompleted = i;
        }
    }
    // An unfinished episode wins over any completed one, however much newer.
    if (unfinished) return unfinished;
    // With no completed episode lastCompleted is -1, so the search starts at index 0. Example: of
    // E1 to E4, E1 was completed at 100, E2 at 200 and E3 at 50. E2 is the newest, E3 is skipped
    // as completed, and E4 is returned without a position.
    for (qsizetype i = lastCompleted + 1; i < flat.size(); ++i) {
        const auto row = rows.constFind(flat[i].id());
        if (row == rows.cend()) return NextEpisode{flat[i], std::nullopt};
        // Reached only by an unfinished row with a negative watchedAt; the first loop picks up the
        // others.
        if (!row->completed) return NextEpisode{flat[i], row->positionSeconds};
    }
    // Everything after the newest completed episode is completed too, so look for a gap from the
    // start: if only the last of three was watched, this gives the first.
    for (const Episode& e : flat) {
        if (!rows.contains(e.id())) return NextEpisode{e, std::nullopt};
    }
    // Every episode is completed, so the series starts over.
    return NextEpisode{flat.first(), std::nullopt};
}

QCoro::Task<std::optional<NextEpisode>> buildNextToWatch(std::shared_ptr<Ref> ref, TitleKey key) {
    (void)ref->watch(historyRemovedTickProvider);
    (void)watchRows(*ref, Rows::history);
    // The scope's playlist is watched only when the key has none, so a cell with its own playlist
    // does not depend on the scope through this line.
    std::optional<QString> playlistId = key.playlistId;
    if (!playlistId || playlistId->trimmed().isEmpty()) playlistId = ref->watch(vodPlaylistIdProvider);

    auto loading = atStage(NextEpisodeError::Stage::SeriesInfo, awaitData(ref, seriesInfoProvider, key));
    const Series series = co_await std::move(loading);
    const QList<Episode> flat = flatEpisodes(series);
    if (flat.isEmpty()) co_return std::nullopt;
    // History is read per playlist, so without one there is no position to look up.
    if (!playlistId || playlistId->trimmed().isEmpty()) {
        std::optional<NextEpisode> first = NextEpisode{flat.first(), std::nullopt};
        co_return first;
    }

    auto history = ref->watch(historyRepositoryProvider);
    auto reading = atStage(NextEpisodeError::Stage::History, history->progressForMany(idsOf(flat), *playlistId));
    const auto rows = co_await std::move(reading);
    // A build cancelled during the read must not deliver a value.
    if (ref->cancelled()) throw BuildCancelled();
    auto next = nextEpisodeFromHistory(flat, rows);
    co_return next;
}

QCoro::Task<NextToWatchOutcome> awaitNextToWatch(Container& container, TitleKey key) {
    // The container can be destroyed while this coroutine is suspended; the QPointer then turns
    // null, so it is tested before the container is used again.
    QPointer<Container> alive(&container);
    NextToWatchOutcome outcome;
    // Checked once a second, so a torn-down container ends the wait.
    while (alive && container.read(nextToWatchProvider, key).isLoading()) {
        NextChange changed(container.cell(nextToWatchProvider, key), 1'000);
        co_await changed;
    }
    if (!alive) {
        outcome.failure = QStringLiteral("the app is closing");
        co_return outcome;
    }
    const auto& state = container.read(nextToWatchProvider, key);
    if (const auto* value = state.value()) {
        outcome.next = *value;
        co_return outcome;
    }
    // The text must not be empty, because failed() tests exactly that.
    outcome.failure = nonEmptyReason(state.error);
    // Rethrowing recovers the exception's type. Any other exception leaves failedStage unset, and
    // the failure text is already stored.
    if (state.exception) {
        try {
            std::rethrow_exception(state.exception);
        } catch (const NextEpisodeError& e) {
            outcome.failedStage = e.stage();
        } catch (...) {
        }
    }
    co_return outcome;
}

std::optional<NextEpisode> resumeOverride(const Series& series, const std::optional<QString>& episodeId,
                                          std::optional<qint64> seconds) {
    const QString id = episodeId.value_or(QString()).trimmed();
    if (id.isEmpty()) return std::nullopt;
    const QList<Episode> flat = flatEpisodes(series);
    const auto index = flatIndexOf(flat, id);
    if (!index) return std::nullopt;
    // Seconds of 0 or less are dropped but the episode is kept, so it plays from the start.
    return NextEpisode{flat[*index], seconds && *seconds >= 1 ? seconds : std::nullopt};
}

std::optional<double> householdCardProgress(const Episode& episode, const std::optional<QString>& episodeId,
                                            std::optional<qint64> seconds) {
    const QString id = episodeId.value_or(QString()).trimmed();
    if (id.isEmpty() || id != episode.id()) return std::nullopt;
    const auto length = episode.durationSecs();
    if (!seconds || *seconds <= 0 || !length || *length <= 0) return std::nullopt;
    // 600 of 2400 seconds gives 0.25; a position past the end, such as 2500, is clamped to 1.
    return std::clamp(static_cast<double>(*seconds) / static_cast<double>(*length), 0.0, 1.0);
}

QHash<QString, double> seasonProgressFrom(const QHash<QString, db::WatchHistoryData>& rows) {
    QHash<QString, double> out;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const db::WatchHistoryData& row = it.value();
        // The duration test also keeps the division below from dividing by zero. An unfinished row
        // at position 0 still gets an entry, with fraction 0.
        if (row.completed || !row.durationSeconds || *row.durationSeconds <= 0) continue;
        out.insert(
            it.key(),
            std::clamp(static_cast<double>(row.positionSeconds) / static_cast<double>(*row.durationSeconds), 0.0, 1.0));
    }
    return out;
}

// Unlike the next-episode build, a failed read is not wrapped in a stage error and leaves with its
// own exception.
QCoro::Task<QHash<QString, double>> buildSeasonProgress(std::shared_ptr<Ref> ref, SeasonProgressKey key) {
    (void)ref->watch(historyRemovedTickProvider);
    (void)ref->watch(seasonProgressTickProvider);
    (void)watchRows(*ref, Rows::history);
    auto history = ref->watch(historyRepositoryProvider);
    auto reading = history->progressForMany(key.episodeIds, key.playlistId);
    const auto rows = co_await std::move(reading);
    auto progress = seasonProgressFrom(rows);
    co_return progress;
}

} // namespace tarvo::state

namespace tarvo::state {

// The builds ignore the number itself; only its change matters.
const StateProvider<int> historyRemovedTickProvider{"historyRemovedTickProvider", [](Ref&) { return 0; }};

const StateProvider<int> seasonProgressTickProvider{"seasonProgressTickProvider", [](Ref&) { return 0; }};

const Family<TitleKey, FutureProvider<std::optional<NextEpisode>>> nextToWatchProvider{
    "nextToWatchProvider", [](const TitleKey& key) {
        // The key is captured by value because the builder outlives this call's reference
        // parameter.
        return [key](std::shared_ptr<Ref> ref) { return buildNextToWatch(std::move(ref), key); };
    }};

// The order of the episode ids is part of the key, so the same season listed in another order is a
// different key.
const Family<SeasonProgressKey, FutureProvider<QHash<QString, double>>> seasonProgressProvider{
    "seasonProgressProvider", [](const SeasonProgressKey& key) {
        return [key](std::shared_ptr<Ref> ref) { return buildSeasonProgress(std::move(ref), key); };
    }};

} // namespace tarvo::state
