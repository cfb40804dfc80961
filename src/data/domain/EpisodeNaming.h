#pragma once

// Which text an episode row shows as the episode's title. Providers often name an episode with a
// label that only repeats the show and the episode code ("Show - S01E02 - Pilot", "Show - S01E02",
// "Episode 2"): the row shows the episode's own name out of such a label when the label belongs to
// this show, season and episode, else the provider's title unless it is a bare label or a numbered
// placeholder, else the show-information title, else what is left. Pure functions without state;
// every pattern is compiled once.

#include <QString>

#include <optional>

namespace tarvo {

// The title to show, or none when there is nothing at all (the row then shows its "episode" text).
[[nodiscard]] std::optional<QString> episodeRowTitle(std::optional<qint64> episodeNum,
                                                     const std::optional<QString>& providerTitle,
                                                     const std::optional<QString>& lookupTitle, qint64 season,
                                                     const QString& showName);
// The name part of a full label ("Show - S01E02 - Name") of this show, season and episode.
[[nodiscard]] std::optional<QString> episodeOwnName(const QString& title, std::optional<qint64> episodeNum,
                                                    qint64 season, const QString& showName);
// Whether the title is a name-less label ("Show - S01E02") of this show, season and episode.
[[nodiscard]] bool isBareEpisodeLabel(const QString& title, std::optional<qint64> episodeNum, qint64 season,
                                      const QString& showName);
// Whether the title is only a numbered placeholder ("Episode 2", "ep. 2", "E2").
[[nodiscard]] bool isPlaceholderEpisodeTitle(const QString& title);

namespace episode_detail {
// The comparable form of a show name: bracketed parts and white-space runs folded to one space,
// trimmed, lower-case.
[[nodiscard]] QString comparableShow(const QString& name);
// Whether a title's show part `a` names the show `b` (both comparable): a leading short code
// ("en - ") dropped from each, `a` longer than two characters, and `b` starting with `a` up to
// a word boundary.
[[nodiscard]] bool sameShow(QString a, QString b);
} // namespace episode_detail

} // namespace tarvo
