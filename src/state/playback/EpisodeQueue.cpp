/*
 * Looks one place past the playing index in a fixed list and turns what it finds into the image
 * and label of an offer; no method changes the queue, as moving on builds a new one.
 */
#include "state/playback/EpisodeQueue.h"

#include "data/domain/TitleMatch.h"

#include <utility>

namespace tarvo::state {

EpisodeQueue::EpisodeQueue(Series series, QList<Episode> episodes, qsizetype index)
    : m_series(std::move(series)), m_episodes(std::move(episodes)), m_index(index) {}

std::optional<Episode> EpisodeQueue::nextEpisode() const {
    // With 3 episodes, index 2 gives 3 >= 3 and so none; an empty list ends here too. The negative
    // check is separate because -1 + 1 would be a valid position.
    if (m_index < 0 || m_index + 1 >= m_episodes.size()) return std::nullopt;
    return m_episodes.at(m_index + 1);
}

std::optional<QString> EpisodeQueue::nextImage() const {
    const auto next = nextEpisode();
    return next ? next->stillImage() : std::nullopt;
}

QString EpisodeQueue::nextLabel() const {
    const auto next = nextEpisode();
    if (!next) return {};
    const QString label = next->episodeNum() ? QStringLiteral("S%1 E%2").arg(next->season()).arg(*next->episodeNum())
                                             : QString();
    const QString name = displayTitle(next->title()).trimmed();
    if (name.isEmpty()) return label.isEmpty() ? QStringLiteral("Next episode") : label;
    return label.isEmpty() ? name : label + QStringLiteral(" · ") + name;
}

// Not clamped: a copy moved past the end just has no next episode.
EpisodeQueue EpisodeQueue::advance() const { return EpisodeQueue(m_series, m_episodes, m_index + 1); }

} // namespace tarvo::state
