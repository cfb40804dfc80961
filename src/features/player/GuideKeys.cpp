/*
 * Works out what one key press does to the guide's highlight, without carrying anything out.
 * guideKey() copies the cursor into the outcome, then hands it to moveDay(), arrow() or select(),
 * which edit that copy and may add an effect, a close request or a day to announce. The counts and
 * flags in GuideFacts describe the cursor as it was before the key, so they bound the moves made
 * from there.
 */
#include "features/player/GuideKeys.h"

#include "core/i18n/DateWords.h"
#include "features/player/PlayerKeyRouter.h"

#include "core/i18n/LocaleController.h"

#include <QLocale>

#include <algorithm>

namespace tarvo::features::player {

namespace {

// At either end the clamp gives the same day back and nothing changes: from day 6 a step of 1
// gives 7, held to 6, so no announcement is made. A real move resets the programme and action, as
// they belonged to the old day's list, but leaves the pane alone.
void moveDay(GuideKeyOutcome& out, int step) {
    const int day = std::clamp(out.cursor.day + step, 0, kGuideLastDay);
    if (day == out.cursor.day) return;
    out.cursor.day = day;
    out.cursor.programme = 0;
    out.cursor.action = 0;
    out.announceDay = day;
}

void toDates(GuideKeyOutcome& out, GuidePane from) {
    out.cursor.returnPane = from;
    out.cursor.pane = GuidePane::dates;
}

void select(GuideKeyOutcome& out, const GuideFacts& facts) {
    GuideCursor& c = out.cursor;
    switch (c.pane) {
    case GuidePane::categories:
        out.effect = GuideEffect::switchSourceNow;
        c.pane = GuidePane::channels;
        return;
    case GuidePane::channels:
        out.close = true;
        if (facts.channels > 0 && !facts.channelPlaying) out.effect = GuideEffect::zapToChannel;
        return;
    case GuidePane::dates: c.pane = GuidePane::programmes; return;
    case GuidePane::programmes: break;
    }
    // With no programmes the highlighted index 0 is out of range, so the key does nothing.
    if (c.programme < 0 || c.programme >= facts.programmes) return;
    // A scheduled programme is cancelled even when it is on now, because that test comes first.
    // Recording the channel already playing closes the guide; switchAndRecord and
    // scheduleRecording leave close unset.
    if (c.action == 1) {
        if (facts.programmeScheduled) {
            out.effect = GuideEffect::cancelRecording;
        } else if (facts.programmeOnNow && facts.programmeOnPlayingChannel) {
            out.close = true;
            out.effect = GuideEffect::recordPlayingChannel;
        } else if (facts.programmeOnNow && facts.channels > 0) {
            out.effect = GuideEffect::switchAndRecord;
        } else {
            out.effect = GuideEffect::scheduleRecording;
        }
        return;
    }
    if (!facts.programmeOnNow) {
        out.effect = GuideEffect::remind;
        return;
    }
    out.close = true;
    if (!facts.programmeOnPlayingChannel) out.effect = GuideEffect::zapToChannel;
}

void arrow(GuideKeyOutcome& out, int key, const GuideFacts& facts) {
    GuideCursor& c = out.cursor;
    const bool up = key == Qt::Key_Up, down = key == Qt::Key_Down, left = key == Qt::Key_Left;
    switch (c.pane) {
    case GuidePane::categories:
        if (up && c.source == 0) {
            toDates(out, GuidePane::categories);
        } else if (up || (down && c.source + 1 < facts.sources)) {
            // Up gets here with a source above 0, as the branch before took 0. With 3 sources,
            // Down from index 2 fails the test (3 < 3) and matches no later branch.
            c.source += up ? -1 : 1;
            out.effect = GuideEffect::restartSourceTimer;
        } else if (left) {
            out.close = true;
        } else if (key == Qt::Key_Right) {
            c.pane = GuidePane::channels;
        }
        return;
    case GuidePane::channels:
        if (up && c.channel == 0) {
            toDates(out, GuidePane::channels);
        } else if (up) {
            --c.channel;
        } else if (down) {
            if (c.channel + 1 < facts.channels) ++c.channel;
        } else if (left) {
            c.pane = GuidePane::categories;
        } else {
            c.pane = GuidePane::programmes;
            // Row and action restart at 0, since the old row may belong to another channel's list.
            c.programme = c.action = 0;
        }
        return;
    case GuidePane::programmes:
        if (up && c.programme == 0) {
            toDates(out, GuidePane::programmes);
        } else if (up || down) {
            if (up) --c.programme;
            if (down && c.programme + 1 < facts.programmes) ++c.programme;
            // Runs for Down on the last row too, so the highlight drops back from record to watch
            // or remind without moving.
            c.action = 0;
        } else if (left) {
            if (c.action == 1) {
                c.action = 0;
            } else {
                c.pane = GuidePane::channels;
            }
        } else if (c.action == 0) {
            c.action = 1;
        } else {
            c.pane = GuidePane::dates; // Down comes back to the column remembered last
        }
        return;
    case GuidePane::dates:
        if (down) {
            c.pane = c.returnPane;
        } else if (left || key == Qt::Key_Right) {
            moveDay(out, left ? -1 : 1);
        }
        return;
    }
}

} // namespace

GuideKeyOutcome guideKey(int key, const GuideCursor& cursor, const GuideFacts& facts) {
    GuideKeyOutcome out{.cursor = cursor};
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp: moveDay(out, 1); return out;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown: moveDay(out, -1); return out;
    case Qt::Key_Escape:
    case Qt::Key_Back: out.close = true; return out;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: arrow(out, key, facts); return out;
    default: break;
    }
    if (isSelectKey(key)) select(out, facts);
    return out;
}

QString guideDayName(int day, QDate today) {
    if (day == 0) return i18n::LocaleController::instance().tr(QStringLiteral("today"));
    return i18n::weekdayDayMonthText(today.addDays(day), i18n::NameForm::long_, i18n::NameForm::long_);
}

} // namespace tarvo::features::player
