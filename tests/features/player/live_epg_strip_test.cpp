// The live row's programme strip on the fake clock: the programme it settles on, what it says
// about a programme, its keys and its action dialog.
#include "features/player/LiveEpgStrip.h"

#include "core/i18n/DateWords.h"

#include "support/FakeClock.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::LiveEpgStrip;

namespace {

// 20:00 local time on a fixed day.
QDateTime stripNow() { return QDateTime(QDate(2026, 3, 11), QTime(20, 0)); }

// Both offsets are minutes from stripNow(), negative for the past, so (-40, 20) runs from 19:20 to
// 20:20 local time. The times are handed over in UTC.
EpgProgramme stripShow(const QString& title, qint64 fromMinutes, qint64 toMinutes) {
    const QDateTime now = stripNow().toUTC();
    return EpgProgramme(title, std::nullopt, now.addSecs(fromMinutes * 60), now.addSecs(toMinutes * 60));
}

// One strip wired to callbacks that log what they were asked to do. The callbacks capture this, so
// a rig must stay where it was built.
struct StripRig {
    // Declared before the strip so that the fake time is in place when the strip is constructed
    // and outlasts it.
    ScopedFakeClock clock{stripNow().toMSecsSinceEpoch()};
    LiveEpgStrip strip;
    QStringList ran;
    int activity{0};

    explicit StripRig(bool withRemind = true, bool recording = true) {
        LiveEpgStrip::Actions actions;
        actions.record = [this](const EpgProgramme& p) { ran << u"record "_qs + p.title(); };
        // Leaving the callback unset is how a test says that reminders are not offered; there is
        // no separate flag for it.
        if (withRemind) actions.remind = [this](const EpgProgramme& p) { ran << u"remind "_qs + p.title(); };
        actions.activity = [this] { ++activity; };
        strip.setActions(std::move(actions));
        strip.setRecordingPossible(recording);
    }
};

} // namespace

TEST(LiveEpgStrip, ItSettlesOnTheProgrammeOnNowElseTheNextOne) {
    struct Case {
        const char* what;
        QList<EpgProgramme> programmes;
        int selected;
        bool onNow;
    };
    // At 20:00 News (19:20 to 20:20) is running, so index 1 is on now. In the gap Film, starting
    // at 20:20, is picked but not on now. With nothing ahead the index is 0, the same as for an
    // empty list, so 0 alone does not prove that there is a programme.
    const Case cases[] = {
        {"one ended 40 minutes ago comes first",
         {stripShow(u"Ended"_qs, -100, -40), stripShow(u"News"_qs, -40, 20), stripShow(u"Film"_qs, 20, 140)},
         1,
         true},
        {"a gap before the next", {stripShow(u"Ended"_qs, -100, -40), stripShow(u"Film"_qs, 20, 140)}, 1, false},
        {"everything ended", {stripShow(u"Ended"_qs, -100, -40)}, 0, false},
        {"no programmes", {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StripRig rig;
        rig.strip.setProgrammes(c.programmes);
        EXPECT_EQ(rig.strip.selected(), c.selected);
        EXPECT_EQ(rig.strip.onNow(), c.onNow);
    }
}

TEST(LiveEpgStrip, OnNowItShowsProgressAndWhatIsNextAndMovedBackTheEndedOne) {
    StripRig rig;
    rig.strip.setProgrammes(
        {stripShow(u"Ended"_qs, -100, -40), stripShow(u"News"_qs, -40, 20), stripShow(u"Film"_qs, 20, 140)});
    EXPECT_EQ(rig.strip.title(), u"News"_qs);
    // News began 40 minutes ago and lasts 60, which gives 40/60; the tolerance only absorbs
    // floating-point rounding.
    EXPECT_NEAR(rig.strip.progress(), 40.0 / 60.0, 1e-9);
    EXPECT_EQ(rig.strip.infoText(), u"Next: Film"_qs);

    rig.strip.setFocused(true);
    EXPECT_TRUE(rig.strip.handleKey(Qt::Key_Left));
    EXPECT_EQ(rig.strip.title(), u"Ended"_qs);
    EXPECT_FALSE(rig.strip.onNow());
    // A programme that is not on now reports -1, which stays distinct from 0, the value of one
    // that has just begun.
    EXPECT_EQ(rig.strip.progress(), -1);
    EXPECT_EQ(rig.strip.infoText(), u"Next: Film"_qs) << "the line names what follows the programme on now";
    EXPECT_FALSE(rig.strip.handleKey(Qt::Key_Left)) << "at the first programme the key moves focus on";

    // Losing focus drops the place reached with the arrows, here index 0, and selects the running
    // programme again.
    rig.strip.setFocused(false);
    EXPECT_EQ(rig.strip.title(), u"News"_qs) << "unfocused it goes back to the programme on now";
}

// The wording follows the local calendar day and not the hours left: 00:30 is only four and a half
// hours away and still reads as tomorrow.
TEST(LiveEpgStrip, AFutureStartReadsAsTheTimeTomorrowOrTheWeekday) {
    const QDateTime now = stripNow();
    const QDateTime dayAfter = QDateTime(now.date().addDays(2), QTime(21, 15));
    struct Case {
        QDateTime start;
        QString text;
    };
    const Case cases[] = {
        {QDateTime(now.date(), QTime(22, 45)), u"22:45"_qs},
        {QDateTime(now.date().addDays(1), QTime(0, 30)), u"Tomorrow 00:30"_qs},
        {dayAfter, tarvo::i18n::weekdayName(dayAfter.date().dayOfWeek(), tarvo::i18n::NameForm::short_) + u" 21:15"_qs},
    };
    ScopedFakeClock clock(now.toMSecsSinceEpoch());
    for (const auto& c : cases) {
        // Both arguments are UTC while the expected texts are local, so the function has to
        // convert before it compares days.
        EXPECT_EQ(features::player::liveStripRelativeStart(c.start.toUTC(), now.toUTC()), c.text);
    }
}

TEST(LiveEpgStrip, AFutureProgrammeShowsItsHintOnlyWhileFocused) {
    struct Case {
        const char* what;
        bool remind;
        bool recording;
        QString focusedLine;
        bool dot;
    };
    // The dot goes with recording as the sole choice. With a reminder also on offer the line names
    // both actions and the dot is off.
    const Case cases[] = {
        {"record and remind", true, true, u"20:20  ·  OK: Record · Remind"_qs, false},
        {"record only", false, true, u"20:20  ·  Press OK to record"_qs, true},
        {"remind only", true, false, u"20:20  ·  Press OK to set a reminder"_qs, false},
        {"neither", false, false, u"20:20"_qs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StripRig rig(c.remind, c.recording);
        rig.strip.setProgrammes({stripShow(u"Ended"_qs, -100, -40), stripShow(u"Film"_qs, 20, 140)});
        EXPECT_EQ(rig.strip.infoText(), u"20:20"_qs);
        EXPECT_FALSE(rig.strip.infoHint());
        rig.strip.setFocused(true);
        EXPECT_EQ(rig.strip.infoText(), c.focusedLine);
        // The flag must be true exactly when the line holds more than the bare start time.
        EXPECT_EQ(rig.strip.infoHint(), c.focusedLine != u"20:20"_qs);
        EXPECT_EQ(rig.strip.recDot(), c.dot);
    }
}

TEST(LiveEpgStrip, OkRecordsNowRemindsOrAsksAndDoesNothingOnAPastProgramme) {
    StripRig rig;
    QSignalSpy asked(&rig.strip, &LiveEpgStrip::dialogRequested);
    rig.strip.setProgrammes(
        {stripShow(u"Ended"_qs, -100, -40), stripShow(u"News"_qs, -40, 20), stripShow(u"Film"_qs, 20, 140)});
    rig.strip.setFocused(true);

    EXPECT_TRUE(rig.strip.handleKey(Qt::Key_Return));
    EXPECT_EQ(rig.ran, QStringList{u"record News"_qs}) << "the programme on now is recorded at once";
    EXPECT_EQ(asked.count(), 0);

    rig.strip.handleKey(Qt::Key_Left);
    // Emptied so that the next check sees only what OK on the past programme adds.
    rig.ran.clear();
    EXPECT_TRUE(rig.strip.handleKey(Qt::Key_Enter)) << "OK on a past programme is still handled";
    EXPECT_TRUE(rig.ran.isEmpty());

    // Two steps, from Ended at index 0 over News to Film at index 2. The title is asserted because
    // the dialog checks below mean nothing on another programme.
    rig.strip.handleKey(Qt::Key_Right);
    rig.strip.handleKey(Qt::Key_Right);
    ASSERT_EQ(rig.strip.title(), u"Film"_qs);
    const int before = rig.activity;
    EXPECT_FALSE(rig.strip.handleKey(Qt::Key_Right)) << "at the last programme focus may leave";
    EXPECT_EQ(rig.activity, before + 1) << "the controls are kept up all the same";

    // Film lies ahead and both actions are provided, so OK asks instead of acting. Return, Enter
    // and Select all count as OK.
    EXPECT_TRUE(rig.strip.handleKey(Qt::Key_Select));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(rig.strip.dialogOpen());
    // If the selection fell back to News here, the choice made in the dialog would act on the
    // wrong programme.
    rig.strip.setFocused(false);
    EXPECT_EQ(rig.strip.title(), u"Film"_qs) << "the open dialog holds the selection";
    rig.strip.dialogChosen(u"remind"_qs);
    EXPECT_EQ(rig.ran, QStringList{u"remind Film"_qs});
    EXPECT_FALSE(rig.strip.dialogOpen());
    EXPECT_FALSE(rig.strip.handleKey(Qt::Key_Up)) << "other keys are not the strip's";
}
