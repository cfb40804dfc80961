/*
 * Works out the guide grid's layout and rules from plain values: times become pixel positions,
 * cursor and row moves become scroll offsets, and a programme's airing state decides its actions.
 * The functions keep no state between calls; the caller passes in the window, the cursor and the
 * current time. An empty optional means there is nothing to draw, scroll or warn about.
 */
#include "EpgGridRules.h"

#include "core/i18n/LocaleController.h"

#include <algorithm>

namespace tarvo::features::guide {

namespace {

QString gridTr(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

} // namespace

// Rounds down to the half hour in local time: 14:47:20 becomes 14:30:00.
QDateTime flooredSlot(const QDateTime& t) {
    const QDateTime local = t.toLocalTime();
    const QTime time = local.time();
    return QDateTime(local.date(), QTime(time.hour(), time.minute() >= 30 ? 30 : 0));
}

// Counts whole minutes only, cut towards zero: 90 s is one minute wide. The result is negative
// when `to` is a minute or more before `from`.
int minutesX(const QDateTime& from, const QDateTime& to) { return int(from.secsTo(to) / 60) * kPxPerMinute; }

// Clips the programme to the window: with a window from 14:00, one running 13:40 to 14:20 starts
// at x 0 and is 20 minutes wide, or kMinBlockWidth if that is more. Nothing left after clipping
// gives no span.
std::optional<BlockSpan> blockSpan(const QDateTime& start, const QDateTime& end, const QDateTime& windowStart,
                                   const QDateTime& windowEnd) {
    const QDateTime vs = std::max(start.toLocalTime(), windowStart);
    const QDateTime ve = std::min(end.toLocalTime(), windowEnd);
    if (ve <= vs) return std::nullopt;
    return BlockSpan{minutesX(windowStart, vs), std::max(kMinBlockWidth, minutesX(vs, ve))};
}

// The start counts and the end does not, so at 15:00 sharp the programme starting then is found,
// not the one ending. The first match wins.
std::optional<int> programmeAt(const QList<EpgProgramme>& programmes, const QDateTime& at) {
    for (int i = 0; i < programmes.size(); ++i)
        if (programmes[i].start() <= at && programmes[i].end() > at) return i;
    return std::nullopt;
}

// From a programme of 14:00 to 15:00, left lands on 13:59:00 and right on 15:00:01, inside its
// neighbours if they adjoin. In a gap the cursor moves by one ruler step instead.
QDateTime moveTimeTarget(const QList<EpgProgramme>& programmes, const QDateTime& cursor, int direction,
                         const QDateTime& windowStart, const QDateTime& windowEnd) {
    QDateTime target;
    if (const auto p = programmeAt(programmes, cursor))
        target = direction < 0 ? programmes[*p].start().toLocalTime().addSecs(-60)
                               : programmes[*p].end().toLocalTime().addSecs(1);
    else target = cursor.addSecs(qint64(direction) * kRulerStepMinutes * 60);
    // The latest position is a minute before the window's end, which keeps the cursor inside the
    // window.
    const QDateTime last = windowEnd.addSecs(-60);
    if (target < windowStart) return windowStart;
    if (target > last) return last;
    return target;
}

// The division drops the remainder, so the marker jumps by whole slots: one and a half steps in,
// it stands at kSlotWidth.
int cursorMarkerX(const QDateTime& windowStart, const QDateTime& cursor) {
    return int(windowStart.secsTo(cursor) / (kRulerStepMinutes * 60)) * kSlotWidth;
}

std::optional<int> nowLineX(const QDateTime& windowStart, const QDateTime& now) {
    const int x = minutesX(windowStart, now);
    if (x < 0 || x > kGridWidth) return std::nullopt;
    return x;
}

namespace {

// The inner max keeps the upper bound from going below 0, which std::clamp does not allow; content
// shorter than the viewport thus gives 0.
qreal clampOffset(qreal target, qreal viewport, qreal content) {
    return std::clamp(target, 0.0, std::max(0.0, content - viewport));
}

} // namespace

std::optional<qreal> cursorScrollTarget(int cursorX, qreal offset, qreal viewport, qreal contentWidth) {
    qreal target;
    if (cursorX < offset + kCursorLeftMargin) target = cursorX - kCursorLeftMargin;
    else if (cursorX > offset + viewport - kCursorRightMargin) target = cursorX - viewport + kCursorRightMargin;
    else return std::nullopt;
    return clampOffset(target, viewport, contentWidth);
}

// Scrolls one row further than needed, so the next row in that direction shows too, except where
// the clamp stops it.
std::optional<qreal> rowScrollTarget(int row, qreal offset, qreal viewport, qreal contentHeight) {
    const qreal y = qreal(row) * kRowHeight;
    qreal target;
    if (y < offset) target = y - kRowHeight;
    else if (y + kRowHeight > offset + viewport) target = y + kRowHeight - viewport + kRowHeight;
    else return std::nullopt;
    return clampOffset(target, viewport, contentHeight);
}

// Leaves one row visible above `row`; row 0 would give a negative offset and is clamped to 0.
qreal startRowOffset(int row, qreal viewport, qreal contentHeight) {
    return clampOffset(qreal(row - 1) * kRowHeight, viewport, contentHeight);
}

AiringState airingState(const EpgProgramme& programme, const QDateTime& now) {
    if (programme.start() <= now && programme.end() > now) return AiringState::OnAir;
    if (programme.end() < now) return AiringState::Ended;
    return AiringState::Future;
}

// `canRecord` counts only for programmes on air or still to come; an ended one gets the default
// SheetActions.
SheetActions sheetActions(AiringState airing, bool canRecord) {
    switch (airing) {
    case AiringState::OnAir: return {true, canRecord, false};
    case AiringState::Future: return {false, canRecord, true};
    case AiringState::Ended: break;
    }
    return {};
}

QList<LiveChannel> shownChannels(const QList<LiveChannel>& channels) {
    return channels.size() > kMaxChannels ? channels.first(kMaxChannels) : channels;
}

QList<LiveChannel> primedChannels(const QList<LiveChannel>& shown) {
    return shown.size() > kPrimedChannels ? shown.first(kPrimedChannels) : shown;
}

// The upper bound can equal `count`, one past the last row, and an empty list gives {0, 0}.
std::pair<int, int> logoRange(int row, int count) {
    return {std::clamp(row - kLogoSpan, 0, count), std::clamp(row + kLogoSpan, 0, count)};
}

// Drops leftover seconds and treats negatives as 0: 5400 gives "1h 30m", 7200 "2h" and 59 "0m".
QString recordingTimeText(qint64 seconds) {
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0) return QString::number(rest) + u'm';
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

// An unknown remainder gives no warning, a negative one the no-volume text. An exact fit passes;
// needing 5400 s with 60 minutes left fills in "1h 30m" and "1h".
std::optional<QString> recordingSpaceWarning(std::optional<int> minutesLeft, qint64 neededSeconds) {
    if (!minutesLeft) return std::nullopt;
    if (*minutesLeft < 0) return gridTr("recording_no_volume_pc");
    const qint64 available = qint64(*minutesLeft) * 60;
    if (neededSeconds <= available) return std::nullopt;
    return gridTr("recording_space_needs_pc")
        .replace(QStringLiteral("%n"), recordingTimeText(neededSeconds))
        .replace(QStringLiteral("%a"), recordingTimeText(available));
}

} // namespace tarvo::features::guide
