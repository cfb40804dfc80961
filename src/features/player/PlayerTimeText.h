#pragma once

// The lengths and clock texts of the player's bars: which length the seek row shows and seeks
// against, the seek row's two texts and slider range, the catch-up skip notice's clock and the
// pre-roll's meta line. Pure functions; times in milliseconds, texts in whole seconds.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarvo::features::player {

// An engine length of 12 hours or more is not believed.
inline constexpr qint64 kBelievableLengthMs = 12LL * 3600 * 1000;

// The bar length of a film, an episode or a catch-up programme. Without a known length the
// engine's duration stands as it is. With one, the engine may only lengthen a film or an
// episode, and only to a believable length; a catch-up slice always shows its programme length.
[[nodiscard]] qint64 onDemandBarLengthMs(std::optional<qint64> knownSeconds, bool catchup, qint64 engineMs);

// The length the seek row shows: a local recording file has its recorder's length, else a
// believable engine duration, else none (0); every other item follows onDemandBarLengthMs.
struct LengthFacts {
    bool localRecording{false};
    std::optional<qint64> recordingMs;
    std::optional<qint64> knownSeconds;
    bool catchup{false};
    qint64 engineMs{0};
};
[[nodiscard]] qint64 effectiveDurationMs(const LengthFacts& facts);

// The seek row: position and length in whole seconds (truncated); under 1 s of length the right
// text is "--:--" and the slider is disabled at 0 on a range of 0..1.
struct SeekRowText {
    QString left;
    QString right;
    qint64 sliderTo{1};
    qint64 sliderValue{0};
    bool enabled{false};
};
[[nodiscard]] SeekRowText seekRowText(qint64 positionMs, qint64 durationMs);

// "01:05", "1:02:05": the catch-up skip notice writes minutes with two digits.
[[nodiscard]] QString skipClock(qint64 seconds);

// "Movie", "Show  •  S1 E2", "Catch-up  •  Evening News", the kind in the interface language.
[[nodiscard]] QString prerollMeta(bool catchup, bool episode, const std::optional<QString>& subtitle);

} // namespace tarvo::features::player
