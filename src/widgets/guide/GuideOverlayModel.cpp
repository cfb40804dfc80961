/*
 * Works out the guide's column widths, scroll offsets, programme timing and row chips, and steps
 * its navigation state, storing nothing between calls. The timing from guideTiming is an input of
 * guideRowChips, and guideChipLabel gives the chosen chips their text. guideNavigate leaves the
 * state it is given untouched and returns a changed copy together with an effect. The caller has
 * to keep the copy and carry out the effect, since nothing here does either.
 */
#include "widgets/guide/GuideOverlayModel.h"

#include "core/i18n/LocaleController.h"

#include <algorithm>

namespace tarvo::ui {

namespace {
constexpr double kSideMargin = 0.025; // of the width, left and right
constexpr int kLastDay = 6;
} // namespace

GuideColumns guideColumns(double width, GuidePane pane) {
    GuideColumns c;
    // A narrow screen gets one column and leaves the widths at 0. The dates pane has no column of
    // its own, so it falls into the last branch and shows the channels.
    if (width < kGuideNarrowWidth) {
        if (pane == GuidePane::categories) {
            c.categories = true;
        } else if (pane == GuidePane::programmes) {
            c.schedule = true;
        } else {
            c.channels = true;
        }
        return c;
    }
    c.categories = c.channels = c.schedule = true;
    // At a width of 1000 the categories get 190 and the channels 280. Of the 950 inside the
    // margins, two gaps of 8 also go, which leaves 464 for the schedule.
    c.categoryWidth = std::clamp(width * 0.19, 150.0, 260.0);
    c.channelWidth = std::clamp(width * 0.28, 220.0, 380.0);
    const double inner = width * (1 - 2 * kSideMargin);
    c.scheduleWidth = std::max(0.0, inner - c.categoryWidth - c.channelWidth - 2 * kGuideColumnGap);
    return c;
}

int guideScheduleChannel(int focusedChannel, int channelCount) {
    // An empty list would give the clamp below an upper bound of -1, under its lower one.
    if (channelCount <= 0) return -1;
    return std::clamp(focusedChannel, 0, channelCount - 1);
}

GuideSpan guideLogoSpan(int focusedChannel, int channelCount) {
    // The search row at -1 counts as channel 0. The end is exclusive: channel 60 of 200 gives 10
    // to 110, which is 50 rows before it and 49 after.
    const int centre = std::max(focusedChannel, 0);
    return {std::clamp(centre - kGuideLogoSpan, 0, std::max(channelCount, 0)),
            std::clamp(centre + kGuideLogoSpan, 0, std::max(channelCount, 0))};
}

double guideScrollOffset(int focused, int lead, double rowHeight, double extent) {
    // Row 5 with a lead of 2 and rows of 62 gives 186, or the extent if that is smaller. Row 1
    // would give -62 and stays at 0.
    return std::clamp((focused - lead) * rowHeight, 0.0, std::max(extent, 0.0));
}

GuideTiming guideTiming(const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    if (end < now) return GuideTiming::past;
    // The start belongs to the programme and the end does not, so when one programme ends as the
    // next begins, only the later one is current.
    if (start <= now && end > now) return GuideTiming::current;
    if (start > now) return GuideTiming::future;
    return GuideTiming::past; // ends exactly now
}

double guideProgress(const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    const qint64 length = start.secsTo(end);
    // Catches zero and negative lengths before the division. Otherwise, 900 s into a programme of
    // 3600 s gives 0.25.
    if (length < 1) return -1;
    return std::clamp(static_cast<double>(start.secsTo(now)) / static_cast<double>(length), 0.0, 1.0);
}

GuideRowChips guideRowChips(const GuideRowFacts& f) {
    if (f.timing == GuideTiming::past) return {};
    GuideRowChips chips;
    if (f.timing == GuideTiming::current) {
        chips.first = GuideChip::watch;
    } else {
        // A reminded row still offers the plain reminder chip when reminderCancel is false.
        chips.first = f.reminded && f.reminderCancel ? GuideChip::cancelReminder : GuideChip::remind;
    }
    if (f.recordingOffered) {
        // recordingNow matters only for the current programme. In other cases, a current row that
        // is booked but not yet recording included, the booking decides between cancel and record.
        if (f.timing == GuideTiming::current && f.recordingNow) {
            chips.second = GuideChip::stop;
        } else {
            chips.second = f.booked ? GuideChip::cancelBooking : GuideChip::record;
        }
    }
    return chips;
}

QString guideChipLabel(GuideChip chip) {
    switch (chip) {
    case GuideChip::watch: return i18n::trKey(QStringLiteral("watch"));
    case GuideChip::remind: return i18n::trKey(QStringLiteral("channel_guide_chip_remind"));
    case GuideChip::cancelReminder: return i18n::trKey(QStringLiteral("cancel_reminder"));
    case GuideChip::record: return i18n::trKey(QStringLiteral("record_short"));
    case GuideChip::stop: return i18n::trKey(QStringLiteral("channel_guide_chip_stop"));
    case GuideChip::cancelBooking: return i18n::trKey(QStringLiteral("cancel"));
    case GuideChip::none: break;
    }
    return {};
}

namespace {

// Notes the pane being left, so that Down from the dates row can go back to it.
GuideNav toDates(GuideNav nav) {
    nav.remembered = nav.pane;
    nav.pane = GuidePane::dates;
    return nav;
}

GuideNav changeDay(GuideNav nav, int by) {
    // The day stays within 0 to 6. The programme and action indexes belong to the old day's list,
    // so both start again at 0.
    nav.day = std::clamp(nav.day + by, 0, kLastDay);
    nav.programme = 0;
    nav.action = 0;
    return nav;
}

// Up or Down in a list with an optional search row at -1; Up from the top leads to the dates row.
GuideNavOutcome stepList(GuideNav nav, int GuideNav::*index, int count, bool up, bool searchRow) {
    // The member pointer lets categories and channels share these steps. With a search row, Up
    // goes from 0 to -1 and only then to the dates; without one it leaves from 0. In an empty list
    // Down moves nothing, as count - 1 is -1.
    const int top = searchRow ? -1 : 0;
    if (up) {
        if (nav.*index <= top) return {toDates(nav), GuideNavEffect::none};
        --(nav.*index);
    } else if (nav.*index < count - 1) {
        ++(nav.*index);
    }
    return {nav, GuideNavEffect::none};
}

} // namespace

// Back and the day moves are settled first and so work the same in each pane. The others depend on
// the focused pane, and a move that a pane does not handle returns the state unchanged with no
// effect.
GuideNavOutcome guideNavigate(const GuideNav& current, GuideMove move, const GuideNavFacts& facts) {
    GuideNav nav = current;
    if (move == GuideMove::back) return {nav, GuideNavEffect::close};
    if (move == GuideMove::nextDay) return {changeDay(nav, 1), GuideNavEffect::none};
    if (move == GuideMove::previousDay) return {changeDay(nav, -1), GuideNavEffect::none};
    const bool up = move == GuideMove::up;
    switch (nav.pane) {
    case GuidePane::categories:
        switch (move) {
        case GuideMove::up:
        case GuideMove::down: return stepList(nav, &GuideNav::category, facts.categories, up, facts.searchRows);
        case GuideMove::left: return {nav, GuideNavEffect::close};
        case GuideMove::right: nav.pane = GuidePane::channels; return {nav, GuideNavEffect::none};
        case GuideMove::ok:
            // On the search row, OK asks for the editor and the focus stays. On a category it
            // moves to the channels and asks the host to open that category.
            if (nav.category < 0) return {nav, GuideNavEffect::editCategorySearch};
            nav.pane = GuidePane::channels;
            return {nav, GuideNavEffect::openCategory};
        default: break;
        }
        break;
    case GuidePane::channels:
        switch (move) {
        case GuideMove::up:
        case GuideMove::down: return stepList(nav, &GuideNav::channel, facts.channels, up, facts.searchRows);
        case GuideMove::left: nav.pane = GuidePane::categories; return {nav, GuideNavEffect::none};
        case GuideMove::right:
            nav.pane = GuidePane::programmes;
            // The programme list may be that of another channel by now, so the focus enters at its
            // first row and first chip.
            nav.programme = 0;
            nav.action = 0;
            return {nav, GuideNavEffect::none};
        case GuideMove::ok:
            return {nav, nav.channel < 0 ? GuideNavEffect::editChannelSearch : GuideNavEffect::playChannel};
        default: break;
        }
        break;
    case GuidePane::programmes:
        switch (move) {
        case GuideMove::up:
            if (nav.programme <= 0) return {toDates(nav), GuideNavEffect::none};
            --nav.programme;
            nav.action = 0;
            return {nav, GuideNavEffect::none};
        case GuideMove::down:
            if (nav.programme < facts.programmes - 1) ++nav.programme;
            // The second chip may not exist on the next row, so the highlight returns to the
            // first.
            nav.action = 0;
            return {nav, GuideNavEffect::none};
        case GuideMove::left:
            // Left undoes Right one step at a time: from the second chip to the first, then out to
            // the channels.
            if (nav.action == 1) {
                nav.action = 0;
            } else {
                nav.pane = GuidePane::channels;
            }
            return {nav, GuideNavEffect::none};
        case GuideMove::right:
            // Without search rows the second action is reached even if no recording is offered.
            if (nav.action == 0 && (facts.recordingOffered || !facts.searchRows)) {
                nav.action = 1;
            } else {
                nav.pane = GuidePane::dates; // the remembered pane stays as it is
            }
            return {nav, GuideNavEffect::none};
        case GuideMove::ok: return {nav, GuideNavEffect::runChip};
        default: break;
        }
        break;
    case GuidePane::dates:
        switch (move) {
        case GuideMove::down: nav.pane = nav.remembered; return {nav, GuideNavEffect::none};
        case GuideMove::left: return {changeDay(nav, -1), GuideNavEffect::none};
        case GuideMove::right: return {changeDay(nav, 1), GuideNavEffect::none};
        default: break;
        }
        break;
    }
    return {nav, GuideNavEffect::none};
}

} // namespace tarvo::ui
