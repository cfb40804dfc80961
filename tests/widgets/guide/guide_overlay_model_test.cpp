/*
 * Checks the guide overlay's arithmetic and key handling on plain values, with no QML scene:
 * column widths, list positions, programme timing, the chips of a row and the moves between panes.
 * A navigation call takes a state, a move and the facts about the lists, and returns the next
 * state with an effect. The navigation test feeds that state into the next call to walk a path, so
 * its checks depend on the order of the steps above them. The last test asks a rules object for
 * its hint keys and looks them up in the German texts.
 */
#include "widgets/guide/GuideOverlayModel.h"
#include "widgets/guide/GuideOverlayRules.h"

#include "core/i18n/AppStrings.h"

#include <gtest/gtest.h>

using namespace tarvo::ui;

TEST(GuideOverlayModel, NarrowScreensShowOneColumnChosenByThePane) {
    struct Case {
        double width;
        GuidePane pane;
        bool categories, channels, schedule;
    };
    // 599 and 600 lie on either side of the switch. Below it the pane picks the single column, and
    // the dates pane, which has no column of its own, falls back to the channels. At 600 all three
    // show, even for that pane.
    const Case cases[] = {
        {599, GuidePane::categories, true, false, false}, {599, GuidePane::channels, false, true, false},
        {599, GuidePane::programmes, false, false, true}, {599, GuidePane::dates, false, true, false},
        {600, GuidePane::dates, true, true, true},
    };
    for (const Case& c : cases) {
        const GuideColumns cols = guideColumns(c.width, c.pane);
        EXPECT_EQ(cols.categories, c.categories) << c.width << " pane " << int(c.pane);
        EXPECT_EQ(cols.channels, c.channels) << c.width << " pane " << int(c.pane);
        EXPECT_EQ(cols.schedule, c.schedule) << c.width << " pane " << int(c.pane);
    }
    // The two fixed columns keep to their bounds; the schedule takes the rest of the inner width.
    const GuideColumns at600 = guideColumns(600, GuidePane::channels);
    // At 600 the shares would be 114 (19 %) and 168 (28 %), so both columns are held at their
    // lower bounds of 150 and 220.
    EXPECT_DOUBLE_EQ(at600.categoryWidth, 150);
    EXPECT_DOUBLE_EQ(at600.channelWidth, 220);
    // The two columns and a further 16 come off the inner width of 570, which leaves 184.
    EXPECT_DOUBLE_EQ(at600.scheduleWidth, 570 - 150 - 220 - 16);
    const GuideColumns at1280 = guideColumns(1280, GuidePane::channels);
    // Between the bounds the plain shares apply: 243.2 and 358.4.
    EXPECT_DOUBLE_EQ(at1280.categoryWidth, 1280 * 0.19);
    EXPECT_DOUBLE_EQ(at1280.channelWidth, 1280 * 0.28);
    const GuideColumns at1920 = guideColumns(1920, GuidePane::channels);
    // 19 % and 28 % of 1920 would be 364.8 and 537.6, so the upper bounds of 260 and 380 take
    // over.
    EXPECT_DOUBLE_EQ(at1920.categoryWidth, 260);
    EXPECT_DOUBLE_EQ(at1920.channelWidth, 380);
}

TEST(GuideOverlayModel, ScheduleChannelLogoSpanAndScrollOffsets) {
    EXPECT_EQ(guideScheduleChannel(-1, 5), 0); // the search row shows the first channel
    // An index past the end is held at the last of the five channels; with no channels at all the
    // answer is -1, whatever was asked.
    EXPECT_EQ(guideScheduleChannel(9, 5), 4);
    EXPECT_EQ(guideScheduleChannel(0, 0), -1);
    // The span reaches 50 rows either side of the focus, cut to the list. The search row at -1
    // counts as row 0, which gives 0 to 50, and 390 of 400 gives 340 to 400. `to` is exclusive, as
    // it may equal the count.
    const GuideSpan first = guideLogoSpan(-1, 400);
    EXPECT_EQ(first.from, 0);
    EXPECT_EQ(first.to, 50);
    const GuideSpan middle = guideLogoSpan(200, 400);
    EXPECT_EQ(middle.to - middle.from, 100);
    EXPECT_EQ(middle.from, 150);
    const GuideSpan end = guideLogoSpan(390, 400);
    EXPECT_EQ(end.from, 340);
    EXPECT_EQ(end.to, 400);
    // Three rows stay above the focused one: row 10 scrolls by (10 - 3) * 64 = 448. Row 2 would
    // give a negative offset and is held at 0, and row 100 would give 6208 and is held at the
    // maximum of 1000.
    EXPECT_DOUBLE_EQ(guideScrollOffset(2, 3, kGuideChannelRow, 1000), 0);
    EXPECT_DOUBLE_EQ(guideScrollOffset(10, 3, kGuideChannelRow, 1000), 7 * 64);
    EXPECT_DOUBLE_EQ(guideScrollOffset(100, 3, kGuideChannelRow, 1000), 1000);
}

TEST(GuideOverlayModel, TimingAndProgress) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(10'000);
    const QDateTime before = now.addSecs(-600);
    const QDateTime after = now.addSecs(600);
    // The start belongs to the programme and the end does not, so of two programmes back to back
    // just one is current at the change.
    EXPECT_EQ(guideTiming(before, now.addSecs(-1), now), GuideTiming::past);
    EXPECT_EQ(guideTiming(before, now, now), GuideTiming::past); // ended this instant
    EXPECT_EQ(guideTiming(now, after, now), GuideTiming::current);
    EXPECT_EQ(guideTiming(now.addSecs(1), after, now), GuideTiming::future);
    EXPECT_DOUBLE_EQ(guideProgress(before, after, now), 0.5);
    EXPECT_DOUBLE_EQ(guideProgress(now, now, now), -1); // no length: no bar
    // Before the start the share is held at 0 and after the end at 1, which keeps -1 free to mean
    // that there is no bar.
    EXPECT_DOUBLE_EQ(guideProgress(after, after.addSecs(60), now), 0);
    EXPECT_DOUBLE_EQ(guideProgress(before.addSecs(-60), before, now), 1);
}

TEST(GuideOverlayModel, ChipsOfAFocusedRow) {
    using T = GuideTiming;
    using C = GuideChip;
    struct Case {
        GuideRowFacts facts;
        C first, second;
    };
    // The third flag turns Record into Stop for a current programme, and clearing the fourth
    // leaves the second chip empty. In the last row the second flag is set as in the row above,
    // but with the fifth cleared the chip stays Record.
    const Case cases[] = {
        {{T::past, false, false, false, true, true}, C::none, C::none},
        {{T::current, false, false, false, true, true}, C::watch, C::record},
        {{T::current, false, false, true, true, true}, C::watch, C::stop},
        {{T::current, false, false, false, false, true}, C::watch, C::none},
        {{T::future, false, false, false, true, true}, C::remind, C::record},
        {{T::future, true, true, false, true, true}, C::cancelReminder, C::cancelBooking},
        {{T::future, false, true, true, true, false}, C::remind, C::record}, // the player: no cancel
    };
    for (const Case& c : cases) {
        const GuideRowChips chips = guideRowChips(c.facts);
        EXPECT_EQ(chips.first, c.first) << guideChipLabel(c.first).toStdString();
        EXPECT_EQ(chips.second, c.second) << guideChipLabel(c.second).toStdString();
    }
    EXPECT_EQ(guideChipLabel(C::cancelReminder), QStringLiteral("Cancel reminder"));
}

TEST(GuideOverlayModel, NavigationThroughSearchRowsAndTheDateRow) {
    // Five categories, so 4 is the last index. The two flags at the end stand for recording and
    // for the search rows, as the calls further down vary them.
    const GuideNavFacts facts{5, 10, 4, true, true};
    GuideNav nav;
    nav.pane = GuidePane::channels;
    nav.channel = 0;
    // Up from the first channel reaches the search row, then the date row; Down comes back.
    nav = guideNavigate(nav, GuideMove::up, facts).nav;
    // -1 stands for the search row above channel 0, so code that indexes the channels with this
    // value has to allow for it.
    EXPECT_EQ(nav.channel, -1);
    EXPECT_EQ(guideNavigate(nav, GuideMove::ok, facts).effect, GuideNavEffect::editChannelSearch);
    nav = guideNavigate(nav, GuideMove::up, facts).nav;
    EXPECT_EQ(nav.pane, GuidePane::dates);
    nav = guideNavigate(nav, GuideMove::right, facts).nav;
    EXPECT_EQ(nav.day, 1);
    nav = guideNavigate(nav, GuideMove::down, facts).nav;
    EXPECT_EQ(nav.pane, GuidePane::channels);

    // Into the programmes: Right walks the chips, then to the dates row without changing where
    // Down goes back to.
    nav.channel = 3;
    nav = guideNavigate(nav, GuideMove::right, facts).nav;
    EXPECT_EQ(nav.pane, GuidePane::programmes);
    nav = guideNavigate(nav, GuideMove::down, facts).nav;
    nav = guideNavigate(nav, GuideMove::right, facts).nav;
    // Action 1 is the second chip. The day change further down has to leave this at 0 again.
    EXPECT_EQ(nav.action, 1);
    EXPECT_EQ(guideNavigate(nav, GuideMove::ok, facts).effect, GuideNavEffect::runChip);
    nav = guideNavigate(nav, GuideMove::right, facts).nav;
    EXPECT_EQ(nav.pane, GuidePane::dates);
    // The pane kept for the way back is the channels, although the dates row was entered from the
    // programmes.
    EXPECT_EQ(nav.remembered, GuidePane::channels);
    // A day change resets the programme and the chip; days stay within 0..6.
    nav.day = 6;
    // Pressed on the last day: the day is held at 6, and programme and chip still come back as 0.
    nav = guideNavigate(nav, GuideMove::nextDay, facts).nav;
    EXPECT_EQ(nav.day, 6);
    EXPECT_EQ(nav.programme, 0);
    EXPECT_EQ(nav.action, 0);

    // Without recording, Right on the first chip goes to the dates row; in the player (no search
    // rows) it always reaches the second chip and Up on the first channel goes to the dates row.
    GuideNav prog;
    prog.pane = GuidePane::programmes;
    EXPECT_EQ(guideNavigate(prog, GuideMove::right, {5, 10, 4, false, true}).nav.pane, GuidePane::dates);
    EXPECT_EQ(guideNavigate(prog, GuideMove::right, {5, 10, 4, false, false}).nav.action, 1);
    GuideNav first;
    first.pane = GuidePane::categories;
    EXPECT_EQ(guideNavigate(first, GuideMove::up, {5, 10, 4, false, false}).nav.pane, GuidePane::dates);
    // Nothing lies to the left of the categories, so Left there closes the overlay.
    EXPECT_EQ(guideNavigate(first, GuideMove::left, facts).effect, GuideNavEffect::close);
    // OK on a category does two things in one outcome: the effect tells the caller to open it, and
    // the state already stands in the channels.
    const GuideNavOutcome open = guideNavigate(first, GuideMove::ok, facts);
    EXPECT_EQ(open.effect, GuideNavEffect::openCategory);
    EXPECT_EQ(open.nav.pane, GuidePane::channels);
    first.category = 4;
    EXPECT_EQ(guideNavigate(first, GuideMove::down, facts).nav.category, 4);
}

TEST(GuideOverlayRules, EveryHintOfEveryPaneIsATranslatedText) {
    const GuideOverlayRules rules;
    for (int pane = 0; pane <= 3; ++pane) {
        const QVariantList pairs = rules.hintKeys(pane);
        EXPECT_GE(pairs.size(), 2) << pane;
        for (const QVariant& pair : pairs) {
            const QStringList keys = pair.toStringList();
            ASSERT_EQ(keys.size(), 2) << pane;
            for (const QString& key : keys) {
                // A result equal to its key counts as a missing translation.
                EXPECT_NE(tarvo::i18n::AppStrings::translate(QStringLiteral("de"), key), key) << key.toStdString();
            }
        }
    }
    EXPECT_EQ(rules.hintKeys(1).first().toStringList(),
              (QStringList{QStringLiteral("guide_key_up_down"), QStringLiteral("guide_hint_channel")}));
}
