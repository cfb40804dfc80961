#pragma once

// The rules of a series' page that need no screen: how the full record of a series is merged
// with the list item it was opened from, which season the page opens on, the texts of the
// episode bar, what each episode row shows, and the hero's facts, plot and cast with the show
// information filling in what the provider left out. Texts come translated.

#include "data/models/Series.h"
#include "data/sources/TvmazeService.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::features::detail {

// The full record (`loaded`) with what the list item (`listed`) knows better: its name unless it
// is blank or "unknown", its category when its name marks a high-resolution copy (that copy's
// category sorts it), and the TMDB and playlist ids when the record has none.
[[nodiscard]] Series guardSeries(const Series& loaded, const Series& listed);

// The season a page shows with nothing else to go by: the first numbered above 0, else the first
// (a series of specials only), none without seasons.
[[nodiscard]] std::optional<qint64> defaultSeason(const Series& series);

struct OpeningSeason {
    std::optional<qint64> season;
    // Chosen from a resume request: later next-episode values no longer move it.
    bool seated{false};
};
// The resume request's season when it names an episode of the series, else the default one.
[[nodiscard]] OpeningSeason openingSeason(const Series& series, const std::optional<QString>& resumeEpisodeId,
                                          std::optional<qint64> resumeSeconds);

// The episodes of a season in the provider's order, last first when `descending`; none for a
// season the series lacks.
[[nodiscard]] QList<Episode> seasonEpisodes(const Series& series, std::optional<qint64> season, bool descending);

// The lowest and highest episode number of a season; 1 and the count when none is numbered.
struct EpisodeSpan {
    qint64 low{1};
    qint64 high{0};
    bool operator==(const EpisodeSpan&) const = default;
};
[[nodiscard]] EpisodeSpan episodeSpan(const QList<Episode>& episodes);
// "Episode 3 - 10", or "Episode 10 - 3" descending.
[[nodiscard]] QString rangeText(const EpisodeSpan& span, bool descending);
// The closed sort box: "Sort: Episode 3 - 10" from 480 px on, "3 - 10" below.
[[nodiscard]] QString sortLabel(const EpisodeSpan& span, bool descending, double screenWidth);
// "" for none, "1 Episode", "8 Episodes".
[[nodiscard]] QString episodeCountText(qsizetype count);

// "S1 E2", or "Episode" without a number: the row's code and the play button's.
[[nodiscard]] QString episodeCode(const Episode& episode);

// What one episode row shows, the show information's episode filling the gaps.
struct EpisodeRowText {
    QString title;
    QString code;
    QStringList facts;
    QString image;
    QString plot;
};
[[nodiscard]] EpisodeRowText episodeRowText(const Episode& episode, const std::optional<TvmazeEpisode>& info,
                                            const Series& series);

// The hero's facts: year, number of seasons, rating, network and, on the wide layout, two genres.
[[nodiscard]] QStringList seriesFacts(const Series& series, const TvmazeShow& show, bool wide);
// The genre chips: the series' genres, else the show's first four.
[[nodiscard]] QStringList seriesGenres(const Series& series, const TvmazeShow& show);
[[nodiscard]] QString seriesPlot(const Series& series, const TvmazeShow& show);
// The series' cast, else the show's first six names.
[[nodiscard]] QString seriesCast(const Series& series, const TvmazeShow& show);

// Whether any season holds an episode.
[[nodiscard]] bool hasEpisodes(const Series& series);

} // namespace tarvo::features::detail
