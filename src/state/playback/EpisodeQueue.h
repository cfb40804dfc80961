#pragma once

// The series a player may offer the next episode of.

#include "data/models/Series.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvo::state {

class EpisodeQueue {
public:
    EpisodeQueue(Series series, QList<Episode> episodes, qsizetype index);

    [[nodiscard]] const Series& series() const { return m_series; }
    [[nodiscard]] const QList<Episode>& episodes() const { return m_episodes; }
    [[nodiscard]] qsizetype index() const { return m_index; }

    // The episode after the playing one, when there is one.
    [[nodiscard]] std::optional<Episode> nextEpisode() const;
    [[nodiscard]] std::optional<QString> nextImage() const;
    // "S2 E3 · Pilot", the label or the name alone when the other is missing, "Next episode" when
    // both are; empty when there is no next episode.
    [[nodiscard]] QString nextLabel() const;
    // A copy one episode further on.
    [[nodiscard]] EpisodeQueue advance() const;

private:
    Series m_series;
    QList<Episode> m_episodes;
    qsizetype m_index{0};
};

} // namespace tarvo::state
