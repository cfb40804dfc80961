#pragma once

// The rules of a film's page that need no screen: what the page shows once the full record of
// the film arrives, where play starts and what its button says, and the facts line.

#include "data/database/Tables.h"
#include "data/models/Movie.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::features::detail {

// The list item (`listed`) filled from the full record (`full`). The list's name wins unless it
// is blank or "unknown"; the list's category wins; the rating is the record's when above 0.
// The TMDB id and the direct stream address are carried over too (the record's, else the list's).
[[nodiscard]] Movie mergeMovie(const Movie& full, const Movie& listed);

// Where a film's play button starts.
struct PlayPosition {
    std::optional<qint64> own;     // this device's unfinished history row
    std::optional<qint64> carryTo; // another device's position, only when ahead of this one's
    // carryTo, else own
    [[nodiscard]] std::optional<qint64> shown() const { return carryTo ? carryTo : own; }
    // Play from start is offered and the button reads "Resume" from 1 s on.
    [[nodiscard]] bool resumable() const { return shown().value_or(0) >= 1; }
};
[[nodiscard]] PlayPosition playPosition(const std::optional<db::WatchHistoryData>& row, std::optional<qint64> carried);

// "Play", or "Resume · 1:02:03" (the texts given translated).
[[nodiscard]] QString playLabel(const PlayPosition& position, const QString& playText, const QString& resumeText);

// "★ 7.0" for a rating above 0, else none.
[[nodiscard]] std::optional<QString> ratingFact(const std::optional<double>& rating);
// The genre text split at ",", "/" and "|", trimmed, blanks dropped, at most four.
[[nodiscard]] QStringList splitGenres(const std::optional<QString>& genre);
// Year, running time, rating and, on the wide layout, the first two genres.
[[nodiscard]] QStringList movieFacts(const Movie& movie, bool wide);

// The "PLOTSEEN" line of a film, once per process and title; none when it was written already.
[[nodiscard]] std::optional<QString> plotLogLineOnce(const Movie& movie);

} // namespace tarvo::features::detail
