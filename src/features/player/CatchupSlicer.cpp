/*
 * Moves a catch-up programme to a new position by building a playable for a slice that starts
 * there, and gathers quick seeks into one open. A seek publishes its target at once, then restarts
 * the timer; when the timer fires, the slice goes to m_open. opening() drops the target, and
 * finish() also ends the seeking state.
 */
#include "features/player/CatchupSlicer.h"

#include "state/playback/ContentActions.h"

#include <utility>

namespace tarvo::features::player {

using playback::CatchupSlice;
using playback::Playable;

std::optional<Playable> playableAtSlice(const Playable& playable, const CatchupSlice& slice) {
    const std::optional<QString> url = state::catchupUrl(slice);
    if (!url) return std::nullopt;
    return playable.copyWith(*url, 0, slice);
}

std::optional<Resliced> resliceCatchup(const Playable& playable, qint64 baseMs, qint64 startMs) {
    if (!playable.catchup() || startMs <= 0) return std::nullopt;
    const CatchupSlice slice = playable.catchup()->at(baseMs + startMs);
    auto moved = playableAtSlice(playable, slice);
    if (!moved) return std::nullopt;
    return Resliced{std::move(*moved), slice.offsetMs()};
}

void CatchupSeeker::seek(const CatchupSlice& current, qint64 positionMs) {
    const CatchupSlice slice = current.at(positionMs);
    m_pendingMs = slice.offsetMs();
    m_seeking = true;
    m_changed();
    cancel();
    m_timer = Clock::instance().callLater(kDebounceMs, m_context, [this, slice] {
        // The id is cleared before m_open runs, so a cancel() from inside the open does not act on
        // a timer that has fired.
        m_timer = 0;
        m_open(slice);
    });
}

void CatchupSeeker::opening() {
    m_pendingMs.reset();
    m_changed();
}

void CatchupSeeker::finish() {
    m_pendingMs.reset();
    m_seeking = false;
    m_changed();
}

void CatchupSeeker::cancel() {
    if (m_timer != 0) Clock::instance().cancel(std::exchange(m_timer, 0));
}

} // namespace tarvo::features::player
