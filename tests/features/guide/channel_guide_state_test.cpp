/*
 * Checks the channel guide in two layers. The key, reveal and chip rules are called as plain
 * functions on a cursor or a set of facts, while the page tests build a ChannelGuideState on a
 * fixture with a fake clock, one channel and doubles for playlist access, player and recorder. Key
 * presses and taps go into the page, and results are read from its cursor, rows and status, from
 * the doubles' lists and from the reminder database. Work the page starts may finish later, so
 * tests settle before they check its results.
 */
#include "features/guide/ChannelGuideState.h"
#include "state/guide/ReminderCells.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/Reminders.h"
#include "features/guide/EpgGridState.h"
#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"
#include "state/app/AppCells.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

// Day 0 of the page in these tests. It is a Tuesday, and the seven day tabs run from 10 to 16
// March.
const QDate kChannelGuideDay(2026, 3, 10);
QDateTime guideAt(int h, int m) { return QDateTime(kChannelGuideDay, QTime(h, m)); }

EpgProgramme guideShow(const char* title, const QDateTime& start, const QDateTime& end) {
    return EpgProgramme(QString::fromLatin1(title), std::nullopt, start, end);
}

// A recorder that keeps its bookings and record-nows in lists and answers from them.
struct GuideRecorder : state::Recorder {
    // A booking stays in this list even after it is cancelled; scheduled() leaves out those whose
    // id is in cancelled.
    QList<state::ScheduleRequest> requests;
    QStringList started;
    QList<qint64> stopped;
    QStringList cancelled;
    // Joins channel id and title with a bar so that one string shows both, "5|Five" for the test
    // channel.
    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString, QString title, QString, bool) override {
        started.append(channelId + u'|' + title);
        co_return true;
    }
    // Notes the row id and does not touch activeRecordingsProvider, so a test has to set that
    // provider itself to make a recording appear or go.
    QCoro::Task<> stopRecordNow(state::ActiveRecording recording) override {
        stopped.append(recording.rowId);
        co_return;
    }
    QCoro::Task<bool> schedule(state::ScheduleRequest request) override {
        requests.append(request);
        co_return true;
    }
    QCoro::Task<> cancel(QString rowId) override {
        cancelled.append(rowId);
        co_return;
    }
    // Builds the answer anew from requests on each call, with the lead-in taken off the start:
    // 20:00 with padBeforeMinutes 2 is reported as 19:58. The duration is passed on as it was
    // requested.
    QCoro::Task<QList<state::ScheduledRecording>> scheduled() override {
        QList<state::ScheduledRecording> out;
        for (const auto& r : requests)
            if (!cancelled.contains(r.id))
                out.append({r.id, r.title, r.url, r.start.addSecs(-60LL * r.padBeforeMinutes), r.durationSeconds,
                            r.playlistId, r.channelId});
        co_return out;
    }
};

// Prepares the container, the playlist and the guide data before a page exists, so a page made by
// open() starts with the doubles in place.
struct ChannelGuideFixture : test::CatalogueFixture {
    test::ScopedFakeClock& clock;
    std::shared_ptr<test::FakePlaylistAccess> access = std::make_shared<test::FakePlaylistAccess>();
    QList<playback::Playable> played;
    GuideRecorder recorder;

    explicit ChannelGuideFixture(test::ScopedFakeClock& c) : clock(c) {
        auto& box = fx.container;
        // The id p1 is shared by this login, the playlist row, channel() and the scoped reminder
        // id in the tests; change them together.
        access->logins.insert(
            u"p1"_s, XtreamConfig{.base = u"http://127.0.0.1:9"_s, .password = u"pass"_s, .username = u"user"_s});
        // This lambda holds its own shared_ptr to the access double. The player and recorder
        // overrides below point into the fixture itself, so it must stay where it is while the
        // container is in use.
        box.overrideWith(state::playlistAccessProvider,
                         [a = access](state::Ref&) { return std::shared_ptr<state::PlaylistAccess>(a); });
        box.overrideValue(gridOpenPlayerProvider,
                          GridOpenPlayer([this](QObject*, playback::Playable p) { played.append(std::move(p)); }));
        box.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true, u"http://127.0.0.1:9"_s)});
        // On air, later today, and one that ended.
        repo->guide[u"5"_s] = {guideShow("Old", guideAt(9, 0), guideAt(10, 0)),
                               guideShow("News", guideAt(11, 0), guideAt(12, 0)),
                               guideShow("Film", guideAt(20, 0), guideAt(22, 0))};
    }
    static LiveChannel channel() { return LiveChannel(u"5"_s, u"Five"_s).withPlaylist(u"p1"_s); }

    // Waits until the guide has loaded. At 11:30 the programme that ended at 10:00 is left out,
    // which puts News at index 0 and Film at index 1; a clock set to another hour can change that
    // count. The page is given a pointer to the fixture's container, so it must be destroyed
    // before the fixture, as it is when declared after it.
    std::unique_ptr<ChannelGuideState> open() {
        auto page = std::make_unique<ChannelGuideState>(&fx.container, channel());
        EXPECT_TRUE(settleUntil([&] { return page->programmes().size() == 2; }));
        return page;
    }
    // Advances the clock by zero before each check, so the guide's time stands still however long
    // the wait takes: a status does not run out and progress does not move while a test settles.
    bool settleUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            clock->advance(0);
            return done();
        });
    }
};

} // namespace

TEST(ChannelGuideKeys, EveryKeyIsConsumedAndDaysStayInTheWeek) {
    const ChannelGuideCursor start;
    const ChannelGuideCursor onDays{.pane = ChannelGuidePane::days};
    const ChannelGuideCursor lastDay{.pane = ChannelGuidePane::days, .day = 6};
    struct Case {
        const char* what;
        ChannelGuideCursor from;
        int key;
        int day;
        ChannelGuidePane pane;
    };
    using enum ChannelGuidePane;
    // The week is days 0 to 6, and a step past either end leaves the day as it was. Channel and
    // page keys change the day from the programme list without leaving it, while Left and Right do
    // so on the strip.
    const Case cases[] = {
        {"channel down on day 0", start, Qt::Key_ChannelDown, 0, programmes},
        {"page down on day 0", start, Qt::Key_PageDown, 0, programmes},
        {"left on the strip at day 0", onDays, Qt::Key_Left, 0, days},
        {"channel up on day 6", lastDay, Qt::Key_ChannelUp, 6, days},
        {"right on the strip at day 6", lastDay, Qt::Key_Right, 6, days},
        {"page up from day 0", start, Qt::Key_PageUp, 1, programmes},
        {"right on the strip", onDays, Qt::Key_Right, 1, days},
        {"left on the strip at day 6", lastDay, Qt::Key_Left, 5, days},
        {"up on the strip", onDays, Qt::Key_Up, 0, days},
        {"down on the strip", onDays, Qt::Key_Down, 0, programmes},
        {"select on the strip", onDays, Qt::Key_Return, 0, programmes},
        {"a letter", start, Qt::Key_A, 0, programmes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 3 is the number of programmes on the day, which limits the highlight, and true says
        // that recording is possible, which gives a second chip.
        const auto out = channelGuideKey(c.from, c.key, 3, true);
        EXPECT_EQ(out.cursor.day, c.day);
        EXPECT_EQ(out.cursor.pane, c.pane);
        EXPECT_FALSE(out.close);
    }
    EXPECT_TRUE(channelGuideKey(start, Qt::Key_Escape, 3, true).close);
    EXPECT_TRUE(channelGuideKey(onDays, Qt::Key_Back, 3, true).close);

    // A new day starts at its first programme and main chip; the same day changes nothing.
    const auto moved = channelGuideKey({.day = 2, .programme = 4, .chip = 1}, Qt::Key_ChannelUp, 9, true);
    // The whole cursor is compared, so programme 4 and chip 1 must both be back at 0 as the day
    // goes from 2 to 3.
    EXPECT_EQ(moved.cursor, (ChannelGuideCursor{.day = 3}));
    EXPECT_TRUE(moved.dayChanged);
    EXPECT_FALSE(channelGuideDay({.day = 3, .programme = 2}, 3).dayChanged);
    EXPECT_EQ(channelGuideDay({.day = 3, .programme = 2}, 3).cursor.programme, 2);
}

TEST(ChannelGuideKeys, UpFromTheFirstProgrammeReachesTheDaysAndDownComesBack) {
    ChannelGuideCursor c{.programme = 2, .chip = 1};
    // Starting at programme 2, the two presses land on 1 and then 0. The third press, after the
    // loop, has no row left above it and moves to the day strip instead.
    for (int expected : {1, 0}) {
        c = channelGuideKey(c, Qt::Key_Up, 3, true).cursor;
        EXPECT_EQ(c.programme, expected);
        EXPECT_EQ(c.chip, 1) << "moving the highlight keeps the chip";
    }
    c = channelGuideKey(c, Qt::Key_Up, 3, true).cursor;
    EXPECT_EQ(c.pane, ChannelGuidePane::days);
    c = channelGuideKey(c, Qt::Key_Down, 3, true).cursor;
    // Chip 1 survives the trip to the strip and back, because the day did not change; a new day
    // would have put it back to 0.
    EXPECT_EQ(c, (ChannelGuideCursor{.programme = 0, .chip = 1}));

    // Down stops on the last programme; right needs recording; OK needs a programme.
    EXPECT_FALSE(channelGuideKey({.programme = 2}, Qt::Key_Down, 3, true).revealProgramme);
    EXPECT_EQ(channelGuideKey({}, Qt::Key_Right, 3, false).cursor.chip, 0);
    EXPECT_EQ(channelGuideKey({}, Qt::Key_Right, 3, true).cursor.chip, 1);
    EXPECT_EQ(channelGuideKey({.chip = 1}, Qt::Key_Left, 3, true).cursor.chip, 0);
    for (int key : {Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        EXPECT_TRUE(channelGuideKey({}, key, 3, true).act);
        EXPECT_FALSE(channelGuideKey({}, key, 0, true).act) << "an empty day";
    }
    EXPECT_TRUE(channelGuideKey({}, Qt::Key_Up, 0, true).cursor.pane == ChannelGuidePane::days);
}

TEST(ChannelGuideKeys, RevealPositionsNeverGoAboveTheStart) {
    // The position is index times step less a lead, held at 0 or more: 1 * 118 - 160 is below zero
    // and gives 0, 3 * 118 - 160 gives 194, and 5 * 56 - 130 gives 150.
    EXPECT_EQ(channelGuideReveal(0, 118, 160), 0);
    EXPECT_EQ(channelGuideReveal(1, 118, 160), 0);
    EXPECT_EQ(channelGuideReveal(3, 118, 160), 194);
    EXPECT_EQ(channelGuideReveal(5, 56, 130), 150);
}

TEST(ChannelGuideState, PageConsumesEveryKeyAndOpensOnTodaysFirstProgramme) {
    test::ScopedFakeClock clock(guideAt(11, 30).toMSecsSinceEpoch());
    ChannelGuideFixture f(clock);
    auto page = f.open();
    EXPECT_EQ(page->programmes().front().title(), u"News"_s) << "the ended one is not on day 0";
    EXPECT_EQ(page->cursor(), ChannelGuideCursor{});
    QSignalSpy closes(page.get(), &ChannelGuideState::closeRequested);
    // Down goes to Film, the first Up returns to News and the second reaches the day strip, where
    // Left on day 0 has nowhere to go but still counts as consumed. Escape comes last, as the one
    // key here that asks to close.
    for (int key :
         {Qt::Key_A, Qt::Key_F1, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Left, Qt::Key_Escape})
        EXPECT_TRUE(page->pressKey(key)) << key;
    EXPECT_EQ(closes.count(), 1);
}

TEST(ChannelGuideState, OkWatchesTheProgrammeOnAirAndTogglesAReminderOnALaterOne) {
    test::ScopedFakeClock clock(guideAt(11, 30).toMSecsSinceEpoch());
    ChannelGuideFixture f(clock);
    auto page = f.open();
    page->pressKey(Qt::Key_Return);
    ASSERT_TRUE(f.settleUntil([&] { return !f.played.isEmpty(); }));
    // What is played is the channel, so the title is the channel's name and not that of the
    // programme.
    EXPECT_EQ(f.played.front().title(), u"Five"_s);

    const EpgProgramme film = page->programmes().at(1);
    const auto database = f.fx.container.read(state::appDatabaseProvider);
    const QString scoped = scopedReminderId(u"p1"_s, film.start(), u"5"_s);
    const QString legacy = legacyReminderId(u"5"_s, film.start());
    // The programme's reminder under both ids, the legacy one as an older version stored it.
    for (const QString& id : {scoped, legacy}) {
        auto seeding = database->addReminder(
            db::RemindersCompanion::insert(id, u"default"_s, u"5"_s, reminderStartSeconds(film.start()), film.title()));
        test::await(std::move(seeding));
    }
    // The page must have seen the seeded reminder before OK is pressed, since the same key sets a
    // reminder when there is none.
    ASSERT_TRUE(f.settleUntil([&] { return page->hasReminder(film); }));
    page->pressKey(Qt::Key_Down);
    page->pressKey(Qt::Key_Return);
    ASSERT_TRUE(f.settleUntil([&] { return !page->hasReminder(film) && !page->status().isEmpty(); }));
    EXPECT_EQ(page->status(), i18n::LocaleController::instance().tr(u"reminder_removed"_s));
    auto hasScoped = database->hasReminder(scoped);
    auto hasLegacy = database->hasReminder(legacy);
    // One press has to delete both rows, so each id is looked up in the database as well as
    // through the page.
    EXPECT_FALSE(test::await(std::move(hasScoped)));
    EXPECT_FALSE(test::await(std::move(hasLegacy)));

    page->pressKey(Qt::Key_Return);
    // The status still shows the removal here, because settling adds nothing to its four seconds.
    // Waiting for the text to change keeps the next check from reading the old one.
    ASSERT_TRUE(f.settleUntil([&] {
        return page->hasReminder(film) &&
               page->status() != i18n::LocaleController::instance().tr(u"reminder_removed"_s);
    }));
    EXPECT_EQ(page->status(), i18n::LocaleController::instance().tr(u"reminder_set"_s));
    auto stored = database->hasReminder(scoped);
    EXPECT_TRUE(test::await(std::move(stored)));
}

TEST(ChannelGuideState, StatusGoesFourSecondsAfterTheLastOne) {
    test::ScopedFakeClock clock(guideAt(11, 30).toMSecsSinceEpoch());
    ChannelGuideFixture f(clock);
    auto page = f.open();
    page->say(u"first"_s);
    clock->advance(3000);
    page->say(u"second"_s);
    // This is 6999 ms after the first status, whose own four seconds would have ended at 4000 ms,
    // but only 3999 ms after the second.
    clock->advance(3999);
    EXPECT_EQ(page->status(), u"second"_s) << "a newer status restarts the 4 s";
    clock->advance(1);
    EXPECT_TRUE(page->status().isEmpty());
}

TEST(ChannelGuideState, TapsMoveTheHighlightWithoutActing) {
    test::ScopedFakeClock clock(guideAt(11, 30).toMSecsSinceEpoch());
    ChannelGuideFixture f(clock);
    auto page = f.open();
    // Day 3 is 13 March, for which the fixture has no programmes, so the list is empty.
    page->tapDay(3);
    EXPECT_EQ(page->cursor(), (ChannelGuideCursor{.pane = ChannelGuidePane::days, .day = 3}));
    EXPECT_TRUE(page->programmes().isEmpty());
    page->tapDay(0);
    page->tapProgramme(1);
    EXPECT_EQ(page->cursor(), (ChannelGuideCursor{.programme = 1}));
    page->tapProgramme(5);
    EXPECT_EQ(page->programmeIndex(), 1) << "outside the list";
    // Gives anything the taps may have queued a turn before checking that nothing was played.
    f.clock->advance(0);
    EXPECT_TRUE(f.played.isEmpty());
}

TEST(ChannelGuideChips, FollowAirTimeRemindersAndRecordings) {
    struct Case {
        ChannelGuideFacts facts;
        QStringList chips;
    };
    // The first chip is watch when on air, otherwise set or cancel the reminder. The second exists
    // only with canRecord: a running recording gives stop, ahead of a booking, but only for the
    // programme on air; then a booking gives cancel, and failing both it is record.
    const Case cases[] = {
        {{.onAir = true, .canRecord = true}, {u"watch"_s, u"record_short"_s}},
        {{.onAir = true, .canRecord = true, .recordingNow = true, .booked = true},
         {u"watch"_s, u"channel_guide_chip_stop"_s}},
        {{.onAir = true, .canRecord = true, .booked = true}, {u"watch"_s, u"cancel"_s}},
        {{.reminded = true, .canRecord = true, .recordingNow = true}, {u"cancel_reminder"_s, u"record_short"_s}},
        {{.canRecord = true, .booked = true}, {u"channel_guide_chip_remind"_s, u"cancel"_s}},
        {{.onAir = true, .recordingNow = true}, {u"watch"_s}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channelGuideChips(c.facts), c.chips) << c.chips.join(u',').toStdString();
        // A chip is the key of its label: each has a text of its own in the tables.
        for (const QString& chip : c.chips) EXPECT_NE(i18n::trKey(chip), chip);
    }
}

TEST(ChannelGuideState, RecordChipStartsStopsBooksAndCancels) {
    test::ScopedFakeClock clock(guideAt(11, 30).toMSecsSinceEpoch());
    ChannelGuideFixture f(clock);
    auto page = f.open();
    page->setCanRecord(true);
    // Selects the row, moves to its second chip and presses OK. It relies on setCanRecord(true):
    // without it Right stays on the main chip and OK would watch or set a reminder.
    const auto pressRecord = [&](int row) {
        page->tapProgramme(row);
        page->pressKey(Qt::Key_Right);
        page->pressKey(Qt::Key_Return);
    };

    // On air and not recorded: a record-now of the channel.
    pressRecord(0);
    ASSERT_TRUE(f.settleUntil([&] { return !page->status().isEmpty(); }));
    EXPECT_EQ(f.recorder.started, QStringList{u"5|Five"_s});
    EXPECT_EQ(page->status(), u"Recording Five"_s);

    // While the channel records, the chip stops it.
    state::ActiveRecording running;
    running.rowId = 42;
    running.streamId = u"5"_s;
    // The stream id 5 ties this recording to the page's channel, and row id 42 is what the stop
    // request must carry.
    f.fx.container.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{running});
    EXPECT_EQ(page->chipsOf(0), (QStringList{u"watch"_s, u"channel_guide_chip_stop"_s}));
    pressRecord(0);
    ASSERT_TRUE(f.settleUntil([&] { return page->status() == u"Recording stopped"_s; }));
    EXPECT_EQ(f.recorder.stopped, QList<qint64>{42});

    // A later programme is booked from its start to its end under channel and title.
    pressRecord(1);
    // The request reaches the recorder before the coroutine returns to the page, so its arrival
    // alone does not show that the new status is set.
    ASSERT_TRUE(
        f.settleUntil([&] { return f.recorder.requests.size() == 1 && page->status() != u"Recording stopped"_s; }));
    const state::ScheduleRequest booked = f.recorder.requests.front();
    EXPECT_EQ(booked.title, u"Five \u2014 Film"_s);
    EXPECT_EQ(booked.start, guideAt(20, 0));
    EXPECT_EQ(booked.durationSeconds, 2 * 3600);
    EXPECT_TRUE(page->status().contains(u": Film \u00b7 "_s)) << page->status().toStdString();

    // Once the bookings are read back the chip cancels it.
    ASSERT_TRUE(f.settleUntil([&] { return page->chipsOf(1).value(1) == u"cancel"_s; }));
    pressRecord(1);
    ASSERT_TRUE(f.settleUntil([&] { return page->status() == u"Recording cancelled"_s; }));
    EXPECT_EQ(f.recorder.cancelled, QStringList{booked.id});
    // The cancelled id is now filtered out by scheduled(), so once the bookings are read again the
    // chip offers recording as before.
    ASSERT_TRUE(f.settleUntil([&] { return page->chipsOf(1).value(1) == u"record_short"_s; }));

    // Without recording there is no record chip and Right keeps the main one.
    page->setCanRecord(false);
    page->pressKey(Qt::Key_Right);
    EXPECT_EQ(page->chipIndex(), 0);
    EXPECT_EQ(page->chipsOf(1), QStringList{u"channel_guide_chip_remind"_s});
}

TEST(ChannelGuideState, RowsHeaderAndTabsFollowTheProgrammesAndTheTick) {
    test::ScopedFakeClock clock(guideAt(11, 30).toMSecsSinceEpoch());
    ChannelGuideFixture f(clock);
    auto page = f.open();
    page->setCanRecord(true);
    // Asks the page for its rows on each call, so later checks see the current state, and returns
    // a copy that does not depend on the temporary list.
    const auto row = [&](size_t i) { return page->rows().at(i); };
    EXPECT_TRUE(row(0).onAir);
    // At 11:30 half of the hour from 11:00 to 12:00 has passed.
    EXPECT_DOUBLE_EQ(row(0).progress, 0.5);
    EXPECT_EQ(row(0).times, u"11:00 \u2013 12:00"_s);
    EXPECT_EQ(row(0).chips, (QStringList{u"watch"_s, u"record_short"_s}));
    EXPECT_EQ(row(1).progress, -1) << "not on air";
    EXPECT_FALSE(row(1).booked);
    EXPECT_EQ(page->header().value(u"title"_s).toString(), u"News"_s);
    EXPECT_EQ(page->header().value(u"clock"_s).toString(), u"11:30"_s);
    EXPECT_EQ(page->header().value(u"date"_s).toString(), u"Tuesday, 10 Mar"_s);

    // A booking of this channel with a margin before the start marks the later programme; one of
    // another channel at the same time does not.
    f.fx.container.read(state::recordPaddingProvider).set(2, std::nullopt);
    f.recorder.requests.append({.durationSeconds = 7200,
                                .start = guideAt(20, 0),
                                .title = u"Other \u2014 Film"_s,
                                .url = u"u"_s,
                                .id = u"b1"_s});
    // Appending to the recorder's list notifies nobody; the provider has to be invalidated before
    // the bookings are read again.
    f.fx.container.invalidate(state::scheduledRecordingsProvider);
    f.clock->advance(0);
    EXPECT_FALSE(row(1).booked);
    f.recorder.requests.append({.durationSeconds = 7200,
                                .start = guideAt(20, 0),
                                .title = u"Five \u2014 Film"_s,
                                .url = u"u"_s,
                                .playlistId = u"p1"_s,
                                .padBeforeMinutes = 2,
                                .id = u"b2"_s});
    f.fx.container.invalidate(state::scheduledRecordingsProvider);
    ASSERT_TRUE(f.settleUntil([&] { return row(1).booked; }));
    EXPECT_EQ(row(1).chips, (QStringList{u"channel_guide_chip_remind"_s, u"cancel"_s}));

    const QVariantList tabs = page->dayTabs();
    ASSERT_EQ(tabs.size(), 7);
    EXPECT_EQ(i18n::trKey(tabs.at(0).toMap().value(u"first"_s).toString()), u"Today"_s);
    EXPECT_EQ(i18n::trKey(tabs.at(1).toMap().value(u"first"_s).toString()), u"Wed"_s);
    EXPECT_EQ(tabs.at(6).toMap().value(u"second"_s).toString(), u"16 Mar"_s);

    // Every 30 s the page is redrawn with the time moved on; the ended programme drops off day 0.
    // The reminders it reads have come from the database first (their arrival redraws it too).
    ASSERT_TRUE(f.settleUntil([&] { return f.fx.container.read(state::reminderSlotsProvider).hasData(); }));
    // Lets redraws that are already queued go out before the spy is attached, so that it counts
    // ticks alone.
    QCoreApplication::processEvents();
    QSignalSpy redraws(page.get(), &ChannelGuideState::cursorChanged);
    page->startTicking();
    f.clock->advance(29'999);
    EXPECT_EQ(redraws.count(), 0);
    f.clock->advance(1);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_GT(row(0).progress, 0.5);
    // Thirty minutes hold 60 ticks, which with the first makes 61. The clock now stands at
    // 12:00:30, just past the end of News.
    f.clock->advance(30LL * 60'000);
    EXPECT_EQ(redraws.count(), 61);
    EXPECT_EQ(page->rows().size(), 1u) << "News has ended and left day 0";
    EXPECT_EQ(page->header().value(u"title"_s).toString(), u"Film"_s);
}
