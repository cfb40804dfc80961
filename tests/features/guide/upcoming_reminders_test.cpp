/*
 * Checks the upcoming reminders: the countdown, day label and row texts as plain functions, then
 * the view state that lists reminders, opens the guide and cancels. The fixture replaces the
 * reminders provider with one that reads a shared list and counts its builds. A test changes that
 * list and then waits for the view to read it again. Focus moves through counters in the
 * container, which the view listens to and bumps.
 */
#include "features/guide/UpcomingRemindersState.h"

#include "core/i18n/LocaleController.h"
#include "state/StateTestUtil.h"
#include "state/live/LiveSignals.h"
#include "support/Async.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

QString upcomingText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// The start is in Unix seconds. Without a channel the optional stays unset, which is the case
// where the guide cannot be opened and the texts leave the name out.
state::UpcomingReminder upcomingEntry(QString id, qint64 startSecs, bool withChannel) {
    state::UpcomingReminder e;
    e.reminder.id = std::move(id);
    e.reminder.title = u"Evening news"_s;
    e.reminder.startTime = startSecs;
    if (withChannel) {
        LiveChannel::Data d;
        d.streamId = u"77"_s;
        d.name = u"City TV"_s;
        d.categoryId = u"c3"_s;
        e.channel = LiveChannel(d);
    }
    return e;
}

struct UpcomingFixture {
    test::StateFixture fx;
    // Refers into fx, so fx must stay declared above it.
    state::Container& c = fx.container;
    std::shared_ptr<std::vector<state::UpcomingReminder>> list =
        std::make_shared<std::vector<state::UpcomingReminder>>();
    std::shared_ptr<int> builds = std::make_shared<int>(0);

    // Takes both pointers by value, so the coroutine frame owns them and the list and counter stay
    // alive while a build is pending.
    static QCoro::Task<std::vector<state::UpcomingReminder>> listOf(
        std::shared_ptr<std::vector<state::UpcomingReminder>> list, std::shared_ptr<int> builds) {
        ++*builds;
        // co_return may move from this local copy, while the shared list keeps its rows for the
        // next build.
        std::vector<state::UpcomingReminder> copy = *list;
        co_return copy;
    }

    UpcomingFixture() {
        c.overrideWith(state::upcomingRemindersProvider,
                       [l = list, b = builds](std::shared_ptr<state::Ref>) { return listOf(l, b); });
    }
};

} // namespace

TEST(UpcomingReminders, CountdownValues) {
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds are dropped, so 3959 reads 1h 5m. Hours run past 24 without turning into days, and a
    // start in the past stays at 0m instead of going negative.
    const std::pair<qint64, const char*> cases[] = {
        {59, "0m"}, {60, "1m"}, {3600, "1h 0m"}, {3900 + 59, "1h 5m"}, {25 * 3600, "25h 0m"}, {-300, "0m"},
    };
    for (const auto& [seconds, value] : cases)
        EXPECT_EQ(reminderCountdown(now.addSecs(seconds), now),
                  upcomingText("starts_in_prefix") + u' ' + QString::fromLatin1(value))
            << seconds;
}

TEST(UpcomingReminders, DayLabelByCalendarDay) {
    // The clock stands 15 minutes before midnight, so a label based on hours left would differ
    // from one based on the date.
    const QDateTime now(QDate(2026, 12, 14), QTime(23, 45)); // a Monday
    EXPECT_EQ(reminderDayLabel(QDateTime(QDate(2026, 12, 14), QTime(23, 59)), now), upcomingText("today"));
    EXPECT_EQ(reminderDayLabel(QDateTime(QDate(2026, 12, 15), QTime(0, 30)), now), upcomingText("tomorrow"))
        << "under an hour away but on the next day";
    EXPECT_EQ(reminderDayLabel(QDateTime(QDate(2026, 12, 17), QTime(9, 0)), now), u"Thu"_s) << "the short weekday";
    EXPECT_EQ(reminderDayLabel(QDateTime(QDate(2026, 12, 14), QTime(20, 0)), now), upcomingText("today"))
        << "already started";
}

TEST(UpcomingReminders, RowTextsWithAndWithoutChannel) {
    const QDateTime now = QDateTime::currentDateTime();
    // Whole seconds drop the milliseconds of now, so the time left may be slightly under two
    // hours; the checks below compare the parts with each other and not with a fixed countdown.
    const qint64 start = now.toSecsSinceEpoch() + 7200;
    const ReminderRowTexts known = reminderRowTexts(upcomingEntry(u"r"_s, start, true), now);
    EXPECT_EQ(known.channelName, u"City TV"_s);
    EXPECT_EQ(known.fullLine, known.when + u" · "_s + known.countdown);
    EXPECT_EQ(known.dialogBody, u"City TV · "_s + known.fullLine);
    EXPECT_TRUE(known.when.endsWith(state::formatClockTime(QDateTime::fromSecsSinceEpoch(start).time())));

    const ReminderRowTexts unknown = reminderRowTexts(upcomingEntry(u"r"_s, start, false), now);
    EXPECT_TRUE(unknown.channelName.isEmpty());
    // With no channel the body must not begin with a stray separator.
    EXPECT_EQ(unknown.dialogBody, unknown.fullLine);
}

TEST(UpcomingReminders, ViewStatesAndActions) {
    UpcomingFixture f;
    *f.list = {upcomingEntry(u"remp:p:77:1"_s, QDateTime::currentSecsSinceEpoch() + 600, true),
               upcomingEntry(u"remp:p:78:2"_s, QDateTime::currentSecsSinceEpoch() + 900, false)};
    UpcomingRemindersState view(&f.c);
    // Waiting for the second build as well keeps that late read from being mistaken for the one
    // that cancel starts below.
    ASSERT_TRUE(waitUntil([&] { return view.entries().size() == 2 && *f.builds >= 2; }))
        << "read once, and again after the first frame";
    EXPECT_FALSE(view.empty());
    // Looks the role number up by its name, as the numbers themselves are not part of what is
    // tested.
    const int hasChannel = view.rows()->roleNames().key("hasChannel");
    EXPECT_TRUE(view.rows()->index(0).data(hasChannel).toBool());
    EXPECT_FALSE(view.rows()->index(1).data(hasChannel).toBool());

    QSignalSpy guide(&view, &UpcomingRemindersState::openGuideRequested);
    view.openGuide(1); // no channel: nothing
    view.openGuide(0);
    // Exactly one signal after two calls proves that row 1 sent none. Its arguments are the
    // category id, then the stream id.
    ASSERT_EQ(guide.count(), 1);
    EXPECT_EQ(guide.at(0).at(0).toString(), u"c3"_s);
    EXPECT_EQ(guide.at(0).at(1).toString(), u"77"_s);

    // Cancelling a reminder that is not stored deletes nothing and still reads the list again.
    const int before = *f.builds;
    // The shared list shrinks first, but the view still holds two entries, so index 1 is valid for
    // cancel. The view can drop to one entry only by reading the list again.
    f.list->pop_back();
    view.cancel(1);
    ASSERT_TRUE(waitUntil([&] { return view.entries().size() == 1; }));
    EXPECT_GT(*f.builds, before);
}

TEST(UpcomingReminders, EmptyListAsksForFocusWhichGoesToTheCategories) {
    UpcomingFixture f;
    UpcomingRemindersState view(&f.c);
    ASSERT_TRUE(waitUntil([&] { return !view.loading(); }));
    EXPECT_TRUE(view.empty());
    QSignalSpy asked(&view, &UpcomingRemindersState::focusRequested);
    // With no row to take the focus, the view passes the request on as a signal. It is counted
    // without waiting, so it must be sent before bump returns.
    f.c.bump(state::liveRestoreChannelFocusProvider);
    EXPECT_EQ(asked.count(), 1);
    // The value is a counter, so the test compares it with its earlier reading and not with a
    // fixed number.
    const int categories = f.c.read(state::liveRestoreCategoryFocusProvider);
    view.focusCategories();
    EXPECT_EQ(f.c.read(state::liveRestoreCategoryFocusProvider), categories + 1);
}
