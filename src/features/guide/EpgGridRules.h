#pragma once

// The EPG grid's arithmetic: the half-hour window, pixel positions from whole minutes, the
// cursor's steps, the scroll margins, what the detail sheet offers and when a booking belongs to
// a programme. Pure functions; every time comes in as an argument.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "state/recordings/BookingMatch.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tarvo::features::guide {

inline constexpr int kPxPerMinute = 4;
inline constexpr qint64 kWindowSeconds = 8 * 3600;
inline constexpr int kGridWidth = int(kWindowSeconds / 60) * kPxPerMinute; // 1,920 px
inline constexpr int kRowHeight = 64;
inline constexpr int kLogoColumnWidth = 118;
inline constexpr int kRulerHeight = 32;
inline constexpr int kRulerStepMinutes = 30;
inline constexpr int kSlotWidth = kRulerStepMinutes * kPxPerMinute; // 120 px
inline constexpr int kMaxChannels = 2'000;
inline constexpr int kPrimedChannels = 300;
inline constexpr int kLogoSpan = 50; // channels each side of the cursor row whose logos are asked for
inline constexpr int kCursorLeftMargin = 80;
inline constexpr int kCursorRightMargin = 140;
inline constexpr int kMinBlockWidth = 2;

// The local time with t's date and hour and minute 0 or 30 (the half hour that holds t).
[[nodiscard]] QDateTime flooredSlot(const QDateTime& t);
// Whole minutes (truncated) from `from` to `to`, times 4.
[[nodiscard]] int minutesX(const QDateTime& from, const QDateTime& to);

// Where a programme's block stands in the window: none when nothing of it lies inside.
struct BlockSpan {
    int left{0};
    int width{0};
    bool operator==(const BlockSpan&) const = default;
};
[[nodiscard]] std::optional<BlockSpan> blockSpan(const QDateTime& start, const QDateTime& end,
                                                 const QDateTime& windowStart, const QDateTime& windowEnd);

// The index of the first programme (in list order) that starts at or before `at` and ends after it.
[[nodiscard]] std::optional<int> programmeAt(const QList<EpgProgramme>& programmes, const QDateTime& at);

// Where a Left (-1) or Right (+1) moves the cursor: into the previous programme (its start less
// 60 s) or the next one (the end plus 1 s), or by 30 minutes over a gap; kept inside
// [windowStart, windowEnd - 60 s].
[[nodiscard]] QDateTime moveTimeTarget(const QList<EpgProgramme>& programmes, const QDateTime& cursor, int direction,
                                       const QDateTime& windowStart, const QDateTime& windowEnd);

// The cursor marker's left edge: the half hour that holds the cursor.
[[nodiscard]] int cursorMarkerX(const QDateTime& windowStart, const QDateTime& cursor);
// The now line's x, or none when now lies outside the grid.
[[nodiscard]] std::optional<int> nowLineX(const QDateTime& windowStart, const QDateTime& now);

// The horizontal offset that keeps the cursor 80 px from the left and 140 px from the right
// edge; none when it is already inside those margins.
[[nodiscard]] std::optional<qreal> cursorScrollTarget(int cursorX, qreal offset, qreal viewport, qreal contentWidth);
// The vertical offset that keeps one row visible above or below the cursor row; none when it
// already shows.
[[nodiscard]] std::optional<qreal> rowScrollTarget(int row, qreal offset, qreal viewport, qreal contentHeight);
// Where the rows start so that the starting channel is the second visible row.
[[nodiscard]] qreal startRowOffset(int row, qreal viewport, qreal contentHeight);

enum class AiringState { OnAir, Ended, Future };
[[nodiscard]] AiringState airingState(const EpgProgramme& programme, const QDateTime& now);

// The buttons of the detail sheet, in their order; none for an ended programme.
struct SheetActions {
    bool watch{false};
    bool record{false};
    bool remind{false};
    bool operator==(const SheetActions&) const = default;
};
[[nodiscard]] SheetActions sheetActions(AiringState airing, bool canRecord);

// The first `kMaxChannels` channels.
[[nodiscard]] QList<LiveChannel> shownChannels(const QList<LiveChannel>& channels);
// The channels primed once: the first `kPrimedChannels`.
[[nodiscard]] QList<LiveChannel> primedChannels(const QList<LiveChannel>& shown);
// The rows whose logos are asked for: [row - 50, row + 50), clamped to [0, count].
[[nodiscard]] std::pair<int, int> logoRange(int row, int count);

// The booking rule is shared with the live tab.
using state::BookingFacts;
using state::bookingTitle;
using state::isBookingFor;

// "2h 5m", "3h" or "40m".
[[nodiscard]] QString recordingTimeText(qint64 seconds);
// The low-space warning for a recording of `neededSeconds`, from the minutes the recorder still
// holds (-1: no target); none when there is room or nothing is known.
[[nodiscard]] std::optional<QString> recordingSpaceWarning(std::optional<int> minutesLeft, qint64 neededSeconds);

} // namespace tarvo::features::guide
