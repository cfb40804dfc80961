#pragma once

// Seeking inside a catch-up programme. The provider's archive cannot seek within one stream, so a
// new position opens the timeshift stream again from there: skips and seeks add up on a pending
// target and only the last one is opened, 600 ms after it. The viewer's position is the slice's
// offset into the programme plus the engine's position in the stream.

#include "data/playback/Playable.h"

#include "core/utils/Clock.h"

#include <QObject>

#include <functional>
#include <optional>

namespace tarvo::features::player {

// `playable` moved to `slice`: its timeshift address from the slice's offset to the programme's
// end, starting at 0. None when the slice's start cannot be turned into an address.
[[nodiscard]] std::optional<playback::Playable> playableAtSlice(const playback::Playable& playable,
                                                                const playback::CatchupSlice& slice);

struct Resliced {
    playback::Playable playable;
    qint64 baseMs{0}; // the offset into the programme at which the new stream starts
};

// A catch-up item about to open at `startMs` of its stream (which begins `baseMs` into the
// programme) opens a slice beginning there instead, and the engine starts at 0. None when the
// item is not a catch-up, `startMs` is not above zero or the slice has no address.
[[nodiscard]] std::optional<Resliced> resliceCatchup(const playback::Playable& playable, qint64 baseMs, qint64 startMs);

class CatchupSeeker {
public:
    static constexpr qint64 kDebounceMs = 600;

    // `open` runs when the pending target has rested; `changed` after every change of the pending state.
    CatchupSeeker(QObject* context, std::function<void(playback::CatchupSlice)> open, std::function<void()> changed)
        : m_context(context), m_open(std::move(open)), m_changed(std::move(changed)) {}
    ~CatchupSeeker() { cancel(); }
    CatchupSeeker(const CatchupSeeker&) = delete;
    CatchupSeeker& operator=(const CatchupSeeker&) = delete;

    // Asks for `positionMs` of the programme of `current` (held within the programme).
    void seek(const playback::CatchupSlice& current, qint64 positionMs);
    // The slice's open has begun (the target is no longer pending) or has ended (nothing is).
    void opening();
    void finish();
    void cancel();

    [[nodiscard]] const std::optional<qint64>& pendingMs() const { return m_pendingMs; }
    [[nodiscard]] bool seeking() const { return m_seeking; }

private:
    QObject* m_context;
    std::function<void(playback::CatchupSlice)> m_open;
    std::function<void()> m_changed;
    std::optional<qint64> m_pendingMs;
    bool m_seeking{false};
    Clock::TimerId m_timer{0};
};

} // namespace tarvo::features::player
