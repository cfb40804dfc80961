// The live guide's chips over the app's cells: the reminder toggle on the in-memory database
// (scoped and legacy ids, with and without an active playlist) and the record chip on a fake
// recorder (stop, record now, book, cancel, and each failure's message), plus the chip labels
// and the message the guide shows when its host is the app's.
#include "features/guide/LiveGuideActions.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/Reminders.h"
#include "features/guide/EpgGridRules.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/AppCells.h"
#include "state/guide/ReminderCells.h"
#include "state/prefs/PrefHolders.h"
#include "support/FakeClock.h"
#include "widgets/guide/GuideOverlayModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// Looks the text up through the same controller as the app, so the expectation follows the current
// language.
QString actionsText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// Records every call and answers as told.
struct ChipRecorder : state::Recorder {
    QStringList calls;
    QList<state::ScheduleRequest> requests;
    // Makes startRecordNowRaw() and schedule() answer false. The call is logged first, so a test
    // can tell a refusal from a call that was never made.
    bool refuse{false};
    // cancel() logs the row id before it throws, so the attempt stays visible.
    bool cancelThrows{false};
    // Tests fill this by hand. schedule() and cancel() do not touch it, so what scheduled() lists
    // changes only when a test changes it.
    QList<state::ScheduledRecording> bookings;
    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString playlistId, QString title, QString url,
                                        bool isAdult) override {
        // The four-argument arg() fills %1 to %4 in one pass, so a percent sign in a title or url
        // is not taken for a placeholder. The adult flag comes out as 1 or 0.
        calls << u"start %1|%2|%3|%4|%5"_s.arg(channelId, playlistId, title, url).arg(isAdult);
        co_return !refuse;
    }
    QCoro::Task<> stopRecordNow(state::ActiveRecording recording) override {
        calls << u"stop %1"_s.arg(recording.rowId);
        co_return;
    }
    QCoro::Task<> markRecordingAdult(QString title, bool isAdult) override {
        calls << u"adult %1|%2"_s.arg(title).arg(isAdult);
        co_return;
    }
    QCoro::Task<bool> schedule(state::ScheduleRequest request) override {
        calls << u"schedule "_s + request.title;
        requests.append(request);
        co_return !refuse;
    }
    QCoro::Task<> cancel(QString rowId) override {
        calls << u"cancel "_s + rowId;
        if (cancelThrows) throw std::runtime_error("the row is locked");
        co_return;
    }
    QCoro::Task<QList<state::ScheduledRecording>> scheduled() override {
        QList<state::ScheduledRecording> copy = bookings;
        co_return copy;
    }
};

// Wires the chip actions to a real container with the recorder replaced. A test calls activate()
// first and, where bookings matter, fills recorder.bookings and then calls listBookings().
struct ActionsFixture : test::CatalogueFixture {
    test::ScopedFakeClock clock;
    ChipRecorder recorder;
    state::Container& c = fx.container;

    ActionsFixture() {
        c.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
        setProfile(false);
    }
    void activate(bool withPlaylist) {
        // Without a playlist an empty list is set, so the provider can settle on having none
        // active. The wait keeps an action from running while that is still undecided.
        fx.setPlaylists(withPlaylist ? std::vector{test::playlistRow(u"p1"_s, true)} : std::vector<db::Playlist>{});
        EXPECT_TRUE(waitUntil([&] { return !c.read(state::activePlaylistProvider).isLoading(); }));
    }
    // Minutes from the fake now, negative for the past, in UTC. Bookings carry local times, so
    // tests convert with toLocalTime() when they build one.
    [[nodiscard]] QDateTime at(qint64 minutes) const {
        return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC).addSecs(minutes * 60);
    }
    // The profile reminders are written under.
    QString profile() {
        auto database = c.read(state::appDatabaseProvider);
        return reminderProfile(await(database->getSettings()).currentProfileId);
    }
    // The ids of the profile's stored reminders.
    QStringList storedIds() {
        auto database = c.read(state::appDatabaseProvider);
        QStringList ids;
        for (const auto& r : await(database->upcomingReminders(profile(), 0))) ids << r.id;
        return ids;
    }
    // Waits until the slot set holds (or no longer holds) the key.
    bool slotIs(const QString& key, bool there) {
        return waitUntil([&] {
            const auto* keys = c.read(state::reminderSlotsProvider).value();
            // A set that is not loaded yet fails both ways, so asking for an absent key cannot
            // pass merely because nothing has been read.
            return keys && keys->contains(key) == there;
        });
    }
    // Lets the bookings cell read the recorder's list.
    void listBookings() {
        // The cell may hold an earlier list, so it is made to read again. The wait compares sizes,
        // so recorder.bookings has to be complete before this is called.
        c.invalidate(state::scheduledRecordingsProvider);
        EXPECT_TRUE(waitUntil([&] {
            const auto& v = c.read(state::scheduledRecordingsProvider);
            return !v.isLoading() && v.value() && v.value()->size() == recorder.bookings.size();
        }));
    }
};

// The request and fiveChannel() describe the same stream 5 in playlist p1. The expected call
// strings below are made from these values, including the adult mark as a final 1.
playback::Playable fiveRequest() {
    return playback::Playable({.url = u"http://127.0.0.1:9/live/user/pass/5.ts"_s,
                               .title = u"Five"_s,
                               .kind = playback::PlayKind::Live,
                               .contentId = u"5"_s,
                               .playlistId = u"p1"_s,
                               .isAdult = true});
}

LiveChannel fiveChannel() { return LiveChannel(u"5"_s, u"Five"_s).withPlaylist(u"p1"_s); }

} // namespace

TEST(LiveGuideReminderToggle, SetsUnderTheActivePlaylistAndRemovesTheScopedAndTheLegacyId) {
    ActionsFixture f;
    f.activate(true);
    const EpgProgramme film(u"Film"_s, std::nullopt, f.at(60), f.at(120));
    // The slot key is made from channel and start alone, so one slot stands for the scoped and the
    // legacy id alike.
    const QString key = reminderSlotKey(u"5"_s, film.start());
    const QString scoped = scopedReminderId(u"p1"_s, film.start(), u"5"_s);
    const QString legacy = legacyReminderId(u"5"_s, film.start());
    // Whether the toggle sets or removes depends on the slots, so they must be loaded, and empty,
    // before the first press.
    ASSERT_TRUE(f.slotIs(key, false));

    // The toggle answers true when it has set a reminder and false when it has removed one.
    EXPECT_TRUE(await(toggleLiveGuideReminder(f.c, fiveRequest(), film)));
    EXPECT_EQ(f.storedIds(), QStringList{scoped});
    // The second toggle can only remove once the slot set has caught up with the database; before
    // that it would set again.
    ASSERT_TRUE(f.slotIs(key, true));

    // One set before any playlist was active goes off with it.
    auto database = f.c.read(state::appDatabaseProvider);
    // Written straight to the database next to the scoped row. Two rows are now stored for one
    // programme, and a single toggle has to clear both.
    await(database->addReminder(
        db::RemindersCompanion::insert(legacy, f.profile(), u"5"_s, reminderStartSeconds(film.start()), u"Film"_s)));
    EXPECT_FALSE(await(toggleLiveGuideReminder(f.c, fiveRequest(), film)));
    EXPECT_TRUE(f.storedIds().isEmpty());
    EXPECT_TRUE(f.slotIs(key, false));
}

TEST(LiveGuideReminderToggle, WithoutAnActivePlaylistItAlwaysSetsTheLegacyId) {
    ActionsFixture f;
    f.activate(false);
    const EpgProgramme film(u"Film"_s, std::nullopt, f.at(60), f.at(120));
    const QString legacy = legacyReminderId(u"5"_s, film.start());
    EXPECT_TRUE(await(toggleLiveGuideReminder(f.c, fiveRequest(), film)));
    EXPECT_TRUE(await(toggleLiveGuideReminder(f.c, fiveRequest(), film))) << "no slot counts: it sets again";
    EXPECT_EQ(f.storedIds(), QStringList{legacy}) << "the second set overwrote the first";
}

// The cases fix the order of choice. On now, a running recording is stopped even if it is also
// booked, then a booking is cancelled, then recording starts. For a later programme a running
// recording on the channel does not count: a booking is cancelled, otherwise one is made.
TEST(LiveGuideRecordChip, StopsRecordsNowBooksOrCancelsAsTheProgrammeAndTheRecorderStand) {
    struct Case {
        const char* what;
        bool onNow;
        bool running;
        bool booked;
        bool refuse;
        QString call;
        // Empty stands for a successful booking. Its message also contains a clock time, so only
        // the beginning is compared.
        QString message;
    };
    const QString failed = actionsText("recording_failed");
    const Case cases[] = {
        {"on now, recording", true, true, false, false, u"stop 7"_s, u"Stopped recording Five"_s},
        {"on now, recording and booked", true, true, true, false, u"stop 7"_s, u"Stopped recording Five"_s},
        {"on now, idle", true, false, false, false, u"start 5|p1|Five|http://127.0.0.1:9/live/user/pass/5.ts|1"_s,
         u"Recording Five"_s},
        {"on now, recorder refuses", true, false, false, true,
         u"start 5|p1|Five|http://127.0.0.1:9/live/user/pass/5.ts|1"_s, failed},
        {"on now, booked", true, false, true, false, u"cancel b1"_s, u"Recording cancelled"_s},
        {"later, booked", false, false, true, false, u"cancel b1"_s, u"Recording cancelled"_s},
        {"later, channel recording", false, true, false, false, u"schedule Five — Film"_s, {}},
        {"later, recorder refuses", false, false, false, true, u"schedule Five — Film"_s, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ActionsFixture f;
        f.activate(true);
        // The lead-in of 2 minutes is also used for the booking below, which is listed that much
        // before the programme's start. With another value the two would not match.
        f.c.read(state::recordPaddingProvider).set(2, 5);
        const EpgProgramme programme = c.onNow ? EpgProgramme(u"News"_s, std::nullopt, f.at(-10), f.at(20))
                                               : EpgProgramme(u"Film"_s, std::nullopt, f.at(60), f.at(120));
        // The stream id ties the recording to the channel of fiveRequest(), and the row id 7 is
        // what shows up in the expected stop call.
        if (c.running)
            f.c.set(state::activeRecordingsProvider,
                    QList<state::ActiveRecording>{{.rowId = 7, .streamId = u"5"_s, .title = u"Five"_s}});
        if (c.booked)
            f.recorder.bookings = {{.id = u"b1"_s,
                                    .title = bookingTitle(u"Five"_s, programme.title()),
                                    .start = programme.start().toLocalTime().addSecs(-2 * 60),
                                    .playlistId = u"p1"_s}};
        // The chip looks at the listed bookings, so they are read in after the case has filled
        // them and before the chip runs.
        f.listBookings();
        f.recorder.refuse = c.refuse;
        const QString message = await(runLiveGuideRecordChip(f.c, fiveRequest(), fiveChannel(), programme, c.onNow));
        // The last call is compared because a booking is preceded by the adult mark. value() gives
        // an empty string when nothing was called, so the check fails instead of reading out of
        // range.
        EXPECT_EQ(f.recorder.calls.value(f.recorder.calls.size() - 1), c.call)
            << f.recorder.calls.join(u", "_s).toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(message.startsWith(actionsText("recording_scheduled") + u": Film · "_s))
                << message.toStdString();
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST(LiveGuideRecordChip, ABookingRunsFromTheStartOrNowToTheEndWithTheMarginsAndTheAdultMark) {
    ActionsFixture f;
    f.activate(true);
    // Margins of 3 and 10 minutes differ from each other, so a swap of before and after would
    // show.
    f.c.read(state::recordPaddingProvider).set(3, 10);
    f.listBookings();
    // Started a minute ago on a stale list: the booking starts now. (Not on now for the chip:
    // the list was taken before it began.)
    const EpgProgramme film(u"Film"_s, std::nullopt, f.at(-1), f.at(90));
    const QString message = await(runLiveGuideRecordChip(f.c, fiveRequest(), fiveChannel(), film, false));
    ASSERT_EQ(f.recorder.requests.size(), 1);
    const state::ScheduleRequest& r = f.recorder.requests.first();
    EXPECT_EQ(r.start, f.at(0));
    // The film runs from one minute ago to 90 minutes ahead. Cutting off the passed minute leaves
    // 5400 seconds, and the margins travel in their own fields without changing start or duration.
    EXPECT_EQ(r.durationSeconds, 90 * 60) << "from now, not from the start that passed";
    EXPECT_EQ(r.title, u"Five — Film"_s);
    EXPECT_EQ(r.url, u"http://127.0.0.1:9/live/user/pass/5.ts"_s);
    EXPECT_EQ(r.playlistId, u"p1"_s);
    EXPECT_EQ(r.padBeforeMinutes, 3);
    EXPECT_EQ(r.padAfterMinutes, 10);
    EXPECT_TRUE(r.channelId.isEmpty()) << "no channel id is passed";
    EXPECT_FALSE(r.id.isEmpty());
    // The mark goes by title, so it must carry the same title as the booking that follows it.
    EXPECT_EQ(f.recorder.calls.first(), u"adult Five — Film|1"_s) << "marked before it is booked";
    EXPECT_EQ(message, actionsText("recording_scheduled") + u": Film · "_s +
                           state::formatClockTime(f.at(0).toLocalTime().time()) + u" — "_s +
                           actionsText("recording_scheduled_keep_on"));

    // One that has ended asks nothing of the recorder.
    f.recorder.calls.clear();
    const EpgProgramme ended(u"Old"_s, std::nullopt, f.at(-90), f.at(-30));
    EXPECT_EQ(await(runLiveGuideRecordChip(f.c, fiveRequest(), fiveChannel(), ended, false)),
              u"That programme has already finished"_s);
    EXPECT_TRUE(f.recorder.calls.isEmpty());
}

TEST(LiveGuideRecordChip, AFailedCancelSaysSoAndABookingOfAnotherPlaylistOrTimeIsNotThisProgrammes) {
    ActionsFixture f;
    f.activate(true);
    const EpgProgramme film(u"Film"_s, std::nullopt, f.at(60), f.at(120));
    const QDateTime local = film.start().toLocalTime();
    // Each entry tests one part of the match. The first has the right title and time but another
    // playlist, the second starts 120 seconds early, and the third starts 30 seconds late under
    // the bare channel name.
    f.recorder.bookings = {
        {.id = u"other"_s, .title = u"Five — Film"_s, .start = local, .playlistId = u"p2"_s},
        {.id = u"early"_s, .title = u"Five — Film"_s, .start = local.addSecs(-2 * 60), .playlistId = u"p1"_s},
        {.id = u"mine"_s, .title = u"Five"_s, .start = local.addSecs(30), .playlistId = u"p1"_s},
    };
    f.listBookings();
    // A start 30 seconds off is still accepted, and the title need not name the programme.
    const auto found = liveGuideBooking(f.c, fiveRequest(), film);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, u"mine"_s) << "without a lead-in margin two minutes early is another booking";

    f.recorder.cancelThrows = true;
    // The exception stays inside the chip action, which turns it into a message, so the caller
    // gets a normal result.
    EXPECT_EQ(await(runLiveGuideRecordChip(f.c, fiveRequest(), fiveChannel(), film, false)),
              u"Could not cancel that recording"_s);
    EXPECT_EQ(f.recorder.calls, QStringList{u"cancel mine"_s});
}

TEST(LiveGuideRecordChip, TheGuideWithTheAppsHostLabelsTheChipAndShowsTheOutcome) {
    ActionsFixture f;
    f.activate(true);
    const EpgProgramme news(u"News"_s, std::nullopt, f.at(-10), f.at(20));
    // The film starts exactly when the news ends, so the two rows are neighbours and just the
    // first is on now.
    const EpgProgramme film(u"Film"_s, std::nullopt, f.at(20), f.at(90));
    f.recorder.bookings = {
        {.id = u"b1"_s, .title = u"Five — Film"_s, .start = film.start().toLocalTime(), .playlistId = u"p1"_s}};
    f.listBookings();
    f.c.set(state::activeRecordingsProvider,
            QList<state::ActiveRecording>{{.rowId = 7, .streamId = u"5"_s, .title = u"Five"_s}});

    // The host carries the app's real actions, while the sources below are fixed answers. The test
    // thus covers the way from a key press through the actions to the recorder and back to the
    // message.
    LiveGuideState::Host host;
    connectLiveGuideActions(host, f.c);
    LiveGuideState::Sources feed;
    feed.categories = []() -> QCoro::Task<QList<Category>> { co_return QList<Category>{}; };
    feed.channels = [](QString) -> QCoro::Task<QList<LiveChannel>> { co_return QList<LiveChannel>{fiveChannel()}; };
    feed.playable = [](LiveChannel) -> QCoro::Task<std::optional<playback::Playable>> { co_return fiveRequest(); };
    // The lambda refers to news and film by reference. They are declared before the guide and so
    // outlive it.
    feed.schedule = [&](state::ScheduleKey) -> std::optional<QList<EpgProgramme>> {
        return QList<EpgProgramme>{news, film};
    };
    feed.reminderSlots = [&] { return QSet<QString>{reminderSlotKey(u"5"_s, film.start())}; };
    // Host and sources are moved in, so they must be complete before this line.
    LiveGuideState guide(std::move(host), std::move(feed), {});
    guide.start();
    ASSERT_TRUE(waitUntil([&] { return guide.shownChannels().size() == 1; }));

    const std::vector<ui::GuideProgrammeRow>& rows = guide.programmeRows()->rows();
    ASSERT_EQ(rows.size(), 2u);
    // Chip 0 is the reminder and chip 1 the record chip. The news reads stop because channel 5 is
    // being recorded, and the film reads cancel because b1 is listed at its start.
    EXPECT_EQ(rows.at(0).chips.value(1), ui::guideChipLabel(ui::GuideChip::stop));
    EXPECT_EQ(rows.at(1).chips.value(1), ui::guideChipLabel(ui::GuideChip::cancelBooking));
    EXPECT_TRUE(rows.at(1).booked);
    EXPECT_EQ(rows.at(1).chips.value(0), ui::guideChipLabel(ui::GuideChip::cancelReminder))
        << "the reminder chip of a reminded programme cancels it";
    ui::GuideChannelRows* channels = guide.channelRows();
    EXPECT_TRUE(channels->data(channels->index(0), channels->roleOf("recording")).toBool());

    // The record chip of the programme on now: Right, then OK stops the recording.
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) guide.handleKey(key);
    // The chip's work is asynchronous, so the message marks its end. The single logged call then
    // shows that the keys triggered nothing else on the recorder.
    ASSERT_TRUE(waitUntil([&] { return !guide.messageText().isEmpty(); }));
    EXPECT_EQ(guide.messageText(), u"Stopped recording Five"_s);
    EXPECT_EQ(f.recorder.calls, QStringList{u"stop 7"_s});
}
