// Recording and reminders from the player, on the fake engine, a fake recorder, the fake clock
// and an in-memory database.
#include "FakePlayer.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include "data/database/AppDatabase.h"
#include "state/app/AppCells.h"
#include "state/prefs/PrefHolders.h"

#include <gtest/gtest.h>

#include <QTest>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;
using features::player::PlayerRecordingState;
using state::ActiveRecording;
using state::ScheduledRecording;

namespace {

// The address the fake recorder puts into a running recording. Comparing it with the engine's last
// opened address tells whether the player plays the recording's relay or the live stream.
const QString kRelay = u"http://127.0.0.1:7001/rec/1.ts"_s;
// Expected when a recording is stopped and its progress reports 0 bytes.
const QString kNothingSavedText = u"Nothing was saved \u2014 this channel isn't broadcasting right now"_s;

// A recorder that answers as told and notes what it was asked, with the fake clock's time.
struct ScriptedRecorder final : state::Recorder {
    // Must be set before a recording is started or stopped, as both publish their result through
    // it. A test that just asks for a file's length can leave it null.
    state::Container* cells{nullptr};
    QStringList calls;
    // When false, the start is still noted in calls but no running recording is published and the
    // answer is false.
    bool starts{true};
    bool storageLow{false};
    // Empty means there is no figure to warn about. A low number of minutes gives one warning, and
    // -1 gives the one for no storage found.
    std::optional<int> spaceLeft;
    std::optional<qint64> bytes{1'000'000}; // none: the files cannot be read
    bool accepts{true};
    bool cancelFails{false};
    QList<state::ScheduleRequest> requests;
    QStringList cancelled;
    // Channel id, playlist id, title and address of the latest start; empty as long as no start
    // was asked for, which some tests use as proof that nothing was recorded.
    QStringList startArgs;

    // Does the part of a real start that the player relies on: it publishes a running recording,
    // with its relay address, before it returns true. The caller can therefore find the recording
    // as soon as it resumes. The row id is 9, so stopping it later is logged as "stop 9".
    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString playlistId, QString title, QString url,
                                        bool) override {
        calls << u"start@"_s + QString::number(Clock::instance().monotonicMs());
        startArgs = {channelId, playlistId, title, url};
        if (!starts) co_return false;
        // The list is copied, changed and set back whole, so the change goes through the container
        // instead of into a value behind its back.
        auto running = cells->read(state::activeRecordingsProvider);
        running.append(ActiveRecording{.rowId = 9,
                                       .streamId = channelId,
                                       .title = title,
                                       .playlistId = playlistId,
                                       .relayUrl = kRelay,
                                       .filePath = u"/rec/1.ts"_s,
                                       .startedAt = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs())});
        cells->set(state::activeRecordingsProvider, running);
        co_return true;
    }
    QCoro::Task<> stopRecordNow(ActiveRecording recording) override {
        calls << u"stop "_s + QString::number(recording.rowId);
        auto running = cells->read(state::activeRecordingsProvider);
        // Matched by row id, not by stream id, because two playlists can hold the same stream id.
        running.removeIf([&](const ActiveRecording& r) { return r.rowId == recording.rowId; });
        cells->set(state::activeRecordingsProvider, running);
        co_return;
    }
    QCoro::Task<state::RecordingProgress> recordingProgress(QString) override {
        // Thrown inside a coroutine, so the error is stored in the task and reaches the player
        // where it awaits the progress, not where it makes the call.
        if (!bytes) throw std::runtime_error("gone");
        co_return state::RecordingProgress{.bytes = *bytes};
    }
    QCoro::Task<bool> recordingStorageLow() override { co_return storageLow; }
    QCoro::Task<std::optional<int>> recordingSpaceLeftMinutes() override { co_return spaceLeft; }
    // The request is kept even when it is refused. It is not added to listing, so a test that
    // needs the booking to show up fills listing itself.
    QCoro::Task<bool> schedule(state::ScheduleRequest request) override {
        requests.append(request);
        co_return accepts;
    }
    QCoro::Task<> cancel(QString rowId) override {
        // Throws before the id is noted, so a failed cancel leaves cancelled unchanged.
        if (cancelFails) throw std::runtime_error("locked");
        cancelled << rowId;
        co_return;
    }
    QList<ScheduledRecording> listing;
    QCoro::Task<QList<ScheduledRecording>> scheduled() override { co_return listing; }
    QVariantMap facts;
    // Paths whose length was asked for. An empty list means the player did not treat its source as
    // a local recording.
    QStringList askedLength;
    QCoro::Task<QVariantMap> pcRecordingPoster(QString filePath) override {
        askedLength << filePath;
        co_return facts;
    }
};

// Members in braces are evaluated in the order written, so the address is built from id before id
// is moved into contentId. Moving contentId above url would build the address from a moved-from
// string. Pass std::nullopt as playlist for a channel that has none of its own.
playback::Playable channel(QString id, QString title, std::optional<QString> playlist = u"x"_s) {
    return playback::Playable({.url = u"http://panel.example/live/"_s + id + u".ts"_s,
                               .title = std::move(title),
                               .kind = playback::PlayKind::Live,
                               .contentId = std::move(id),
                               .playlistId = std::move(playlist)});
}

QDateTime atMs(qint64 epochMs) { return QDateTime::fromMSecsSinceEpoch(epochMs); }

// A player on a live channel (or `route`) with the recorder, the database and the messages
// it shows.
struct RecordingFixture {
    // Last to go: once the player and its cells are gone, waits for the database they closed to
    // finish closing, so no database worker is left running when the next test (or the process's
    // exit) begins.
    struct DatabaseGone {
        // Weak, so that watching the database does not keep it alive. If the fixture did not get
        // as far as setting it, it counts as expired and the destructor does not wait.
        std::weak_ptr<db::AppDatabase> database;
        ~DatabaseGone() {
            if (!database.expired()) {
                // The wait is bounded: an owner that still holds the database shows up as a failed
                // check after 3000 ms rather than as a hang.
                EXPECT_TRUE(waitUntil([&] { return database.expired(); }, 3000));
            }
        }
    } gone;
    // Declared before p for two reasons: the callback given to p's constructor uses it, and
    // members are destroyed in reverse order, so the player is gone before the recorder it points
    // to.
    ScriptedRecorder recorder;
    PlayerFixture p;
    QStringList said;      // the message line, each text as it came
    QStringList guideSaid; // the guide's hint bar
    PlayerRecordingState* rec{nullptr};

    // The recorder and the database are replaced through the callback that PlayerFixture takes.
    // The recorder is handed in as a plain pointer, so this fixture keeps ownership of it, and the
    // database lives in memory, so nothing is left on disk.
    explicit RecordingFixture(state::PlayerRoute route = {.playable = liveChannel()})
        : p(std::move(route), 0, 0, [this](state::Container& cells) {
              // Gives the recorder the same container the player reads, so a recording it
              // publishes is the one the player sees.
              recorder.cells = &cells;
              cells.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
              cells.overrideWith(state::appDatabaseProvider, [](state::Ref& ref) {
                  return state::openAppDatabase(ref, {QStringLiteral(":memory:")});
              });
          }) {
        rec = p.screen->recording();
        auto* controls = p.screen->controls();
        QObject::connect(controls, &features::player::PlayerControlsState::snackChanged, [this, controls] {
            // Empty texts are skipped, so clearing the line does not push the last real message
            // out of said.last().
            if (!controls->snackText().isEmpty()) said << controls->snackText();
        });
        // Messages meant for the open guide take their own path, so a test can tell which of the
        // two places spoke.
        rec->setGuideSay([this](const QString& text) { guideSaid << text; });
        p.engine->show(1000);
        // The shared pointer read here is dropped at the end of the statement; just the weak one
        // stays with gone.
        gone.database = p.f.container.read(state::appDatabaseProvider);
    }
    // Starts or stops, depending on whether this channel's recording runs. 1000 ms is longer than
    // the 600 ms pause before the recorder opens the channel, so a start is through when this
    // returns.
    void toggle() {
        auto toggling = rec->toggleRecording();
        p.advance(1000);
    }
    // For work that needs no fake time to pass: the clock moves by zero and the task is then
    // awaited to its end. A task that waits on the fake clock would not finish here, since nothing
    // moves that clock during the await.
    void runAll(QCoro::Task<> task) {
        p.advance(0);
        await(std::move(task));
    }
    std::vector<db::Reminder> reminders() {
        database = p.f.container.read(state::appDatabaseProvider);
        return QCoro::waitFor(database->upcomingReminders(u"default"_s, 0));
    }
    // Keeps the database alive for the query. It is declared after gone, so it is released before
    // gone starts to wait; an owner that outlived gone would make that wait run out.
    std::shared_ptr<db::AppDatabase> database;
};

} // namespace

// The order matters because the player's own stream has to be closed before the recorder opens the
// same channel. The test pins the stop, the pause, the start and the switch to the relay one by
// one.
TEST(PlayerRecordNow, StopsTheStreamWaits600MsStartsTheRecorderThenPlaysTheRelay) {
    RecordingFixture r;
    // Taken as a baseline, so the check below counts the stop made by the toggle and not earlier
    // ones.
    const int stops = r.p.engine->stops;
    const qint64 t0 = r.p.now();
    ASSERT_FALSE(r.rec->badgeVisible());
    auto toggling = r.rec->toggleRecording();
    auto doubled = r.rec->toggleRecording(); // a double press starts once
    EXPECT_EQ(r.p.engine->stops, stops + 1) << "the player's own stream was not stopped first";
    // Steps of 599 and 1 ms pin the pause from both sides: nothing may be called at 599, and the
    // log must read t0 + 600 after the next millisecond.
    r.p.advance(599);
    EXPECT_TRUE(r.recorder.calls.isEmpty()) << "the recorder opened the channel before the 600 ms";
    r.p.advance(1);
    EXPECT_EQ(r.recorder.calls, QStringList{u"start@"_s + QString::number(t0 + 600)});
    EXPECT_EQ(r.recorder.startArgs,
              (QStringList{u"1"_s, u"x"_s, u"Sports One"_s, u"http://panel.example/live/1.ts"_s}));
    EXPECT_EQ(r.p.engine->openUrls.last(), kRelay);
    EXPECT_EQ(r.said.last(), u"Recording started \u00b7 Sports One"_s);
    // While the relay plays, the original address must be remembered, because stopping goes back
    // to it.
    EXPECT_EQ(r.rec->recordingLiveUrl(), u"http://panel.example/live/1.ts"_s);
    EXPECT_TRUE(r.rec->badgeVisible());
    // Looks the button up by its action rather than its position. Without such a button it returns
    // "(none)", so the check fails with a readable value.
    const auto recordButton = [&r]() -> QString {
        for (const QVariant& b : r.p.screen->controls()->bottomButtons().right)
            if (b.toMap().value(u"action"_s) == u"toggleRecording"_s) return b.toMap().value(u"icon"_s).toString();
        return u"(none)"_s;
    };
    EXPECT_EQ(recordButton(), u"stop_circle"_s);
    // The recording's start time was taken from the fake clock at t0 + 600, where the clock still
    // stands. Another 65,000 ms is therefore exactly 1 minute 5 seconds of recording.
    r.p.advance(65'000);
    EXPECT_EQ(r.rec->badgeText(), u"REC 01:05"_s);
}

// The three failures come at different points. Low storage and a lacking content id are found
// before the stream is touched, so the engine is not stopped; a refusal by the recorder comes
// after the stop, so the live address has to be opened again.
TEST(PlayerRecordNow, StartsThatCannotGoOnSayWhyAndKeepOrReopenTheLiveStream) {
    struct Case {
        const char* name;
        bool storageLow;
        bool starts;
        std::optional<QString> contentId;
        QString message;
        bool engineStopped;
    };
    const Case cases[] = {
        {"storage low", true, true, u"1"_s, u"Not enough free space. Plug in a USB drive to record."_s, false},
        {"recorder does not start", false, false, u"1"_s, u"Recording failed"_s, true},
        {"no content id", false, true, std::nullopt, u"Recording failed"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto live = playback::Playable({.url = u"http://panel.example/live/1.ts"_s,
                                        .title = u"Sports One"_s,
                                        .kind = playback::PlayKind::Live,
                                        .contentId = c.contentId,
                                        .playlistId = u"x"_s});
        RecordingFixture r({.playable = live});
        r.recorder.storageLow = c.storageLow;
        r.recorder.starts = c.starts;
        const int stops = r.p.engine->stops;
        r.toggle();
        EXPECT_EQ(r.said.last(), c.message);
        // Compares two truths: whether the stop count grew, and whether this row expects it to.
        EXPECT_EQ(r.p.engine->stops > stops, c.engineStopped);
        EXPECT_EQ(r.p.engine->openUrls.last(), u"http://panel.example/live/1.ts"_s);
        EXPECT_FALSE(r.rec->recStartedAt().has_value());
        // The toggle must also clear its busy mark on the failing paths, not just after a
        // successful start.
        EXPECT_FALSE(r.rec->busy());
    }
}

// Little or no reported space warns but does not block, unlike recordingStorageLow, which ends the
// start.
TEST(PlayerRecordNow, ALowSpaceWarningIsShownAndTheRecordingStillStarts) {
    const std::pair<std::optional<int>, QString> cases[] = {
        {20,
         u"Only about 20 min of recording space left. Plug in a USB drive or external hard drive to record more."_s},
        {-1, u"No storage found to record onto. Plug in a USB drive or external hard drive."_s},
    };
    for (const auto& [minutes, warning] : cases) {
        RecordingFixture r;
        r.recorder.spaceLeft = minutes;
        r.toggle();
        // Exactly two messages, the warning first. The start message then replaces it on the line,
        // which is why the fixture keeps the whole history.
        ASSERT_EQ(r.said.size(), 2);
        EXPECT_EQ(r.said.first(), warning);
        EXPECT_EQ(r.said.last(), u"Recording started \u00b7 Sports One"_s);
    }
}

// The message follows the bytes reported at the stop: 0 says nothing was saved, 40,000 says
// stopped, and a progress call that throws is also reported as stopped.
TEST(PlayerRecordNow, StoppingSaysWhetherAnythingWasSavedAndGoesBackToTheLiveAddress) {
    struct Case {
        std::optional<qint64> bytes;
        QString message;
    };
    const Case cases[] = {
        {0, kNothingSavedText},
        {40'000, u"Recording stopped"_s},
        {std::nullopt, u"Recording stopped"_s}, // files unreadable: counted as saved
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        RecordingFixture r;
        r.toggle();
        // Without this, the later check for the live address could pass even if the player had not
        // switched to the relay at all.
        ASSERT_EQ(r.p.engine->openUrls.last(), kRelay);
        // Set after the start, so the value is the one in force when the stop asks for progress.
        r.recorder.bytes = c.bytes;
        // Stopping must raise this number.
        const int revision = r.p.f.container.read(state::recordingsRevisionProvider);
        r.toggle();
        EXPECT_EQ(r.recorder.calls.last(), u"stop 9"_s);
        EXPECT_EQ(r.said.last(), c.message);
        EXPECT_EQ(r.p.engine->openUrls.last(), u"http://panel.example/live/1.ts"_s);
        EXPECT_FALSE(r.rec->recStartedAt().has_value());
        EXPECT_FALSE(r.rec->badgeVisible());
        EXPECT_GT(r.p.f.container.read(state::recordingsRevisionProvider), revision);
        EXPECT_FALSE(r.p.result.has_value()) << "the player left";
    }
}

// Here the relay is the player's own source and no live address is known, so there is nothing to
// go back to once the recording ends. The player still gives its message and then leaves with a
// result.
TEST(PlayerRecordNow, StoppingInAPlayerOpenedOnTheRelayWithoutALiveAddressLeavesThePlayer) {
    RecordingFixture r({.playable = liveChannel(kRelay)});
    // The recording is put in by hand, as if it had been started elsewhere. It matches by stream
    // id 1 and playlist x, so the toggle stops row 4 instead of starting a new one.
    r.p.f.container.set(
        state::activeRecordingsProvider,
        QList<ActiveRecording>{{.rowId = 4, .streamId = u"1"_s, .playlistId = u"x"_s, .filePath = u"/rec/4.ts"_s}});
    r.recorder.bytes = 0;
    r.toggle();
    EXPECT_EQ(r.recorder.calls, QStringList{u"stop 4"_s});
    EXPECT_EQ(r.said.last(), kNothingSavedText);
    EXPECT_TRUE(r.p.result.has_value()) << "the player stayed open";
}

// A recording of the same stream id on another playlist is not this channel's: the toggle starts
// a recording of its own instead of stopping the other one.
TEST(PlayerRecordNow, TheRunningRecordingIsLookedUpWithThePlaylist) {
    RecordingFixture r;
    // Stream id 1 equals the playing channel's, but the playlist is "other" while the channel
    // belongs to x. A lookup by stream id alone would find it and stop it.
    r.p.f.container.set(state::activeRecordingsProvider,
                        QList<ActiveRecording>{{.rowId = 4, .streamId = u"1"_s, .playlistId = u"other"_s}});
    EXPECT_FALSE(r.rec->recordNowRuns());
    r.toggle();
    // One call, and it is a start: a stop of row 4 would appear in the same log.
    EXPECT_EQ(r.recorder.calls.size(), 1);
    EXPECT_TRUE(r.recorder.calls.first().startsWith(u"start@"_s)) << r.recorder.calls.first().toStdString();
}

TEST(PlayerSwitchAndRecord, AYesZapsToTheChannelAndRecordsItANoOrACloseDoesNothing) {
    const QList<playback::Playable> items{channel(u"1"_s, u"Sports One"_s), channel(u"2"_s, u"News Two"_s)};
    struct Case {
        // No value stands for closing the question without an answer, which must end like a no.
        std::optional<bool> answer;
        bool records;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{std::nullopt, false}}) {
        RecordingFixture r({.playable = items.first(), .zap = playback::LiveZapContext(items, 0)});
        // The task pauses at the question and is held in a variable while the test looks at the
        // dialog. It goes on when answerSwitch or dismissSwitch is called.
        auto switching = r.rec->switchAndRecord(1, items.at(1));
        ASSERT_TRUE(r.rec->askingSwitch());
        EXPECT_EQ(r.rec->askChannelTitle(), u"News Two"_s);
        EXPECT_TRUE(r.p.screen->controls()->modalOpen());
        if (c.answer) {
            r.rec->answerSwitch(*c.answer);
        } else {
            r.rec->dismissSwitch();
        }
        // Long enough for the change of channel and the 600 ms pause before the recorder starts.
        // The no and close rows get the same time, so a late start would show up there too.
        r.p.advance(2000);
        EXPECT_FALSE(r.rec->askingSwitch());
        EXPECT_FALSE(r.p.screen->controls()->modalOpen());
        EXPECT_EQ(r.p.screen->playable().contentId().value_or(QString()), c.records ? u"2"_s : u"1"_s);
        // value(0) gives an empty string when the list is empty, so the rows without a recording
        // need no separate check.
        EXPECT_EQ(r.recorder.startArgs.value(0), c.records ? u"2"_s : QString());
    }
}

// The zap away from a channel being recorded is refused, so a yes must not end in a toggle that
// stops that recording.
TEST(PlayerSwitchAndRecord, ARecordingRunningOnThePlayingChannelIsNotStopped) {
    const QList<playback::Playable> items{channel(u"1"_s, u"Sports One"_s), channel(u"2"_s, u"News Two"_s)};
    RecordingFixture r({.playable = items.first(), .zap = playback::LiveZapContext(items, 0)});
    // Puts channel 1 into recording, so the later yes meets a channel that may not be left.
    r.toggle();
    ASSERT_TRUE(r.rec->recordNowRuns());
    auto switching = r.rec->switchAndRecord(1, items.at(1));
    r.rec->answerSwitch(true);
    r.p.advance(2000);
    // The single call is the start made by r.toggle(); a stop or a second start would make it two.
    EXPECT_EQ(r.recorder.calls.size(), 1) << r.recorder.calls.join(u", "_s).toStdString();
    EXPECT_TRUE(r.rec->recordNowRuns());
}

// The padding travels beside the times and is not worked into them. A programme from +90 to +150
// minutes is handed over as a start at +90 and 3600 seconds, with 2 and 5 minutes of padding as
// separate fields.
TEST(PlayerSchedule, TheRequestStartsAtTheProgrammeOrNowAndCarriesTheTitleAndThePadding) {
    RecordingFixture r;
    r.p.f.container.read(state::recordPaddingProvider).set(2, 5);
    const qint64 now = Clock::instance().nowMs();
    const qint64 min = 60'000;
    struct Case {
        const char* name;
        qint64 startMs;
        qint64 endMs;
        qint64 handedStartMs;
        qint64 seconds;
    };
    // The second row began 10 minutes ago and ends in 20, so the start is moved up to now and the
    // length is what remains: 20 minutes, or 1200 seconds.
    const Case cases[] = {
        {"later tonight", now + 90 * min, now + 150 * min, now + 90 * min, 60 * 60},
        {"began 10 minutes ago", now - 10 * min, now + 20 * min, now, 20 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one recorder, so the earlier request is dropped to make first() the
        // request of this row.
        r.recorder.requests.clear();
        auto scheduling = r.rec->scheduleEpgRecording(EpgProgramme(u"Match"_s, {}, atMs(c.startMs), atMs(c.endMs)));
        r.p.advance(0);
        ASSERT_EQ(r.recorder.requests.size(), 1);
        const auto& q = r.recorder.requests.first();
        EXPECT_EQ(q.start.toMSecsSinceEpoch(), c.handedStartMs);
        EXPECT_EQ(q.durationSeconds, c.seconds);
        EXPECT_EQ(q.title, u"Sports One \u2014 Match"_s);
        EXPECT_EQ(q.url, u"http://panel.example/live/1.ts"_s);
        EXPECT_EQ(q.playlistId, u"x"_s);
        EXPECT_EQ(q.padBeforeMinutes, 2);
        EXPECT_EQ(q.padAfterMinutes, 5);
        // The message names the time handed to the recorder, so a programme already under way is
        // announced with the current time, not with its printed start.
        EXPECT_EQ(r.said.last(), u"Recording scheduled: Match \u00b7 "_s +
                                     state::formatClockTime(atMs(c.handedStartMs).time()) +
                                     u" \u2014 keep this PC on with TarvoTV open"_s);
    }
}

// The finished programme is stopped before the recorder is asked, so no request is logged. The
// second programme still lies ahead, so there the refusal comes from the recorder and the request
// does reach it.
TEST(PlayerSchedule, AProgrammeAlreadyOverIsNotBookedAndSaysSoAndARefusalSaysRecordingFailed) {
    RecordingFixture r;
    const qint64 now = Clock::instance().nowMs();
    auto over = r.rec->scheduleEpgRecording(EpgProgramme(u"Gone"_s, {}, atMs(now - 7'200'000), atMs(now - 60'000)));
    r.p.advance(0);
    EXPECT_TRUE(r.recorder.requests.isEmpty());
    ASSERT_EQ(r.said.size(), 1);
    EXPECT_EQ(r.said.last(), u"That programme has already finished"_s);
    r.recorder.accepts = false;
    auto refused = r.rec->scheduleEpgRecording(EpgProgramme(u"Late"_s, {}, atMs(now + 60'000), atMs(now + 120'000)));
    r.p.advance(0);
    EXPECT_EQ(r.said.last(), u"Recording failed"_s);
}

// An entry stores a start moved back by the lead-in and a length that includes both paddings, so a
// plain comparison of start times would miss it. The match also has to keep out neighbours whose
// padding reaches into this programme.
TEST(PlayerSchedule, AnEntryIsFoundByChannelPlaylistAndItsStartLessTheLeadIn) {
    const qint64 min = 60'000;
    const qint64 t = 1'760'000'000'000 + 600 * min; // the programme at t .. t + 60 min
    const EpgProgramme programme(u"Match"_s, {}, atMs(t), atMs(t + 60 * min));
    const QString url = u"http://panel.example/live/1.ts"_s;
    struct Case {
        const char* name;
        QString url;
        QString playlist;
        qint64 startMs;
        qint64 seconds;
        int padBefore;
        int padAfter;
        bool found;
    };
    // With a lead-in of 2 minutes, a start at t - 2 min counts as t. The entry booked during the
    // programme starts at t + 25 min and runs 40 minutes to t + 65; less the 5-minute lead-out it
    // ends at t + 60, where the programme ends. The 59 and 61 second rows sit on either side of a
    // one-minute tolerance.
    const Case cases[] = {
        {"no padding", url, u"x"_s, t, 3600, 0, 0, true},
        {"a 2-minute lead-in moved the start", url, u"x"_s, t - 2 * min, 3600 + 7 * 60, 2, 5, true},
        {"59 s off", url, u"x"_s, t + 59'000, 3600, 0, 0, true},
        {"61 s off", url, u"x"_s, t + 61'000, 3600, 0, 0, false},
        {"scheduled while it was on", url, u"x"_s, t + 25 * min, 35 * 60 + 5 * 60, 2, 5, true},
        {"another channel at the same time", u"http://panel.example/live/2.ts"_s, u"x"_s, t, 3600, 0, 0, false},
        {"another playlist's channel", url, u"y"_s, t, 3600, 0, 0, false},
        // The next programme's entry, moved back into this one by its lead-in.
        {"the next programme's lead-in", url, u"x"_s, t + 58 * min, 3600 + 7 * 60, 2, 5, false},
        // The previous programme's lead-out reaches into this one.
        {"the previous programme's lead-out", url, u"x"_s, t - 62 * min, 3600 + 7 * 60, 2, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScheduledRecording entry{.id = u"1"_s,
                                       .url = c.url,
                                       .start = atMs(c.startMs),
                                       .durationSeconds = c.seconds,
                                       .playlistId = c.playlist};
        EXPECT_EQ(features::player::scheduledEntryMatches(entry, programme, url, u"x"_s, c.padBefore, c.padAfter),
                  c.found);
    }
}

TEST(PlayerSchedule, TheRecordButtonFindsWhatThisPlayerScheduledAndCancelsIt) {
    RecordingFixture r;
    // Only a lead-in, so the listed row below starts 120 seconds early and lasts 3600 + 120 = 3720
    // seconds.
    r.p.f.container.read(state::recordPaddingProvider).set(2, 0);
    const qint64 t = Clock::instance().nowMs() + 3'600'000;
    const EpgProgramme programme(u"Match"_s, {}, atMs(t), atMs(t + 3'600'000));
    auto scheduling = r.rec->scheduleEpgRecording(programme);
    r.p.advance(0);
    ASSERT_EQ(r.recorder.requests.size(), 1);
    // The recorder lists the row with its start moved back by the lead-in.
    const auto& q = r.recorder.requests.first();
    r.recorder.listing = {ScheduledRecording{.id = u"1760000000"_s,
                                             .title = q.title,
                                             .url = q.url,
                                             .start = q.start.addSecs(-60 * q.padBeforeMinutes),
                                             .durationSeconds = q.durationSeconds + 60 * q.padBeforeMinutes,
                                             .playlistId = q.playlistId}};
    // The listing was changed directly on the fake, which the container cannot notice.
    // Invalidating drops the old answer, the read asks again, and the clock step that follows lets
    // the asynchronous answer arrive.
    r.p.f.container.invalidate(state::scheduledRecordingsProvider);
    (void)r.p.f.container.read(state::scheduledRecordingsProvider);
    r.p.advance(0);
    const auto found = r.rec->scheduledFor(programme);
    ASSERT_TRUE(found.has_value());
    // The same programme times on another channel must not match, or the button would offer to
    // cancel a booking that belongs to channel 1.
    EXPECT_FALSE(r.rec->scheduledFor(programme, channel(u"2"_s, u"News Two"_s)).has_value());

    r.runAll(r.rec->cancelScheduled(*found));
    EXPECT_EQ(r.recorder.cancelled, QStringList{u"1760000000"_s});
    EXPECT_EQ(r.guideSaid, QStringList{u"Recording cancelled"_s});

    // The recorder now throws. The error has to end as a message in the guide and not escape from
    // the awaited task.
    r.recorder.cancelFails = true;
    r.runAll(r.rec->cancelScheduled(*found));
    EXPECT_EQ(r.guideSaid.last(), u"Could not cancel that recording"_s);
}

TEST(PlayerReminder, SettingItTwiceStoresOneRowScopedByTheChannelsOwnPlaylist) {
    RecordingFixture r;
    // Makes "act" the active playlist, different from the channel's own x, so the ids below show
    // which of the two was used.
    r.p.f.setPlaylists({playlistRow(u"act"_s, true)});
    const qint64 t = 1'760'000'000'000 + 7'200'000;
    const EpgProgramme programme(u"Late News"_s, {}, atMs(t), atMs(t + 1'800'000));
    // Setting the same reminder again builds the same id, so the three calls in this test leave
    // two rows.
    r.runAll(r.rec->setEpgReminder(programme));
    r.runAll(r.rec->setEpgReminder(programme));
    // A channel without a playlist of its own takes the active one's.
    r.runAll(r.rec->setEpgReminder(programme, channel(u"5"_s, u"Five"_s, std::nullopt)));
    const auto rows = r.reminders();
    ASSERT_EQ(rows.size(), 2u);
    QStringList ids;
    for (const auto& row : rows) ids << row.id;
    // Sorted because both reminders have the same start time, so the order of the rows is not
    // something to rely on.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{u"remp:act:5:"_s + QString::number(t), u"remp:x:1:"_s + QString::number(t)}));
    // Picks the row of channel 1 whichever place it came back in.
    const auto& own = rows.front().channelId == u"1"_s ? rows.front() : rows.back();
    EXPECT_EQ(own.profileId, u"default"_s);
    // The row stores seconds while its id carries milliseconds: 1,760,007,200,000 in the id is
    // 1,760,007,200 in startTime.
    EXPECT_EQ(own.startTime, t / 1000);
    EXPECT_EQ(own.title, u"Late News"_s);
    EXPECT_EQ(r.said.last(), u"Reminder set"_s);
}

TEST(PlayerRecordingBadge, TheClockIsMinutesAndSecondsUnderAnHourThenHoursMinutesAndSeconds) {
    // Part seconds are cut off, not rounded: 3,599,999 ms is still 59:59, and one millisecond more
    // switches to the form with hours. 37,925,000 ms is 10 hours, 32 minutes and 5 seconds; the
    // hours are not padded with a zero.
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"}, {65'000, "01:05"}, {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {37'925'000, "10:32:05"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(features::player::recordingBadgeClock(ms), QString::fromLatin1(text));
}

// The recorder is asked when the source is a local path ending in .ts, in either letter case.
// Another ending or a web address is left alone even though the fake has a length ready.
TEST(PlayerRecordingLength, ALocalRecordingFileTakesItsLengthFromTheRecorder) {
    struct Case {
        QString url;
        QVariantMap facts;
        bool asked;
        std::optional<qint64> lengthMs;
    };
    // A missing or zero duration gives no length at all, so a caller can tell an unknown length
    // from a real one. The file still counts as a local recording in those rows.
    const Case cases[] = {
        {u"/home/viewer/Videos/TarvoTV/match.TS"_s, {{u"durationMs"_s, 5'400'000}}, true, 5'400'000},
        {u"/home/viewer/Videos/TarvoTV/match.ts"_s, {}, true, std::nullopt},
        {u"/home/viewer/Videos/TarvoTV/match.ts"_s, {{u"durationMs"_s, 0}}, true, std::nullopt},
        {u"/home/viewer/Videos/film.mkv"_s, {{u"durationMs"_s, 5'400'000}}, false, std::nullopt},
        {u"http://panel.example/movie/7.ts"_s, {{u"durationMs"_s, 5'400'000}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Declared before the player, so it outlives the pointer handed to the container. Its
        // cells stay null, as nothing is started or stopped here.
        ScriptedRecorder recorder;
        recorder.facts = c.facts;
        PlayerFixture p(
            {.playable = playback::Playable({.url = c.url, .title = u"Match"_s, .kind = playback::PlayKind::Vod})}, 0,
            0, [&](state::Container& cells) {
                cells.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
            });
        p.advance(0);
        EXPECT_EQ(!recorder.askedLength.isEmpty(), c.asked);
        EXPECT_EQ(p.screen->recording()->localRecording(), c.asked);
        EXPECT_EQ(p.screen->recording()->recordingDurationMs(), c.lengthMs);
    }
}

// The question and the messages on the real player page, by keys and by the mouse; titles with
// markup in them are shown as they are written.
TEST(PlayerRecordingOnThePage, TheQuestionAnswersByKeysAndMouseAndTitlesStayPlainText) {
    // The second title holds markup on purpose: a label that guessed its format would style the
    // word and hide the tags.
    const QList<playback::Playable> items{channel(u"1"_s, u"Sports One"_s), channel(u"2"_s, u"<b>News</b> Two"_s)};
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "keys");
        RecordingFixture r({.playable = items.first(), .zap = playback::LiveZapContext(items, 0)});
        QmlHarness h;
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Player\n"
                               "PlayerScreen { width: 1280; height: 720 }",
                               QUrl(u"qrc:/harness/Page.qml"_s),
                               {{u"screen"_s, QVariant::fromValue<QObject*>(r.p.screen.get())}}))
            << h.errors().toStdString();
        h.settle(100);
        auto switching = r.rec->switchAndRecord(1, items.at(1));
        // The dialog appears some time after the question is asked, so the test waits for the item
        // instead of reading it at once.
        ASSERT_TRUE(waitUntil([&] { return h.item(u"playerSwitchRecordBody"_s) != nullptr; }));
        QQuickItem* body = h.item(u"playerSwitchRecordBody"_s);
        EXPECT_EQ(body->property("textFormat").toInt(), int(Qt::PlainText));
        EXPECT_TRUE(body->property("text").toString().contains(u"<b>News</b> Two will start playing"_s));
        // Return goes to whatever has the focus, so the key press below means yes only once the
        // focus has settled on that button.
        ASSERT_TRUE(waitUntil([&] { return h.focusIsIn(u"playerSwitchRecordYes"_s); }))
            << h.focusedName().toStdString();
        if (!byMouse) h.snap(u"player_switch_record_question"_s);
        if (byMouse) {
            h.click(h.item(u"playerSwitchRecordYes"_s));
        } else {
            h.press(Qt::Key_Return);
        }
        // Lets the change of channel and the 600 ms pause run on the fake clock; the settle call
        // after it gives the page real time to catch up.
        r.p.advance(2000);
        h.settle(100);
        EXPECT_FALSE(r.rec->askingSwitch());
        // The answer given on the page must have the same effect as answerSwitch(true): the
        // recorder is started for channel 2.
        EXPECT_EQ(r.recorder.startArgs.value(0), u"2"_s);
        EXPECT_EQ(r.said.last(), u"Recording started \u00b7 <b>News</b> Two"_s);
        QQuickItem* badge = h.item(u"playerRecordingBadge"_s);
        ASSERT_TRUE(badge && badge->isVisible());
        QQuickItem* snack = h.item(u"playerSnack"_s);
        ASSERT_TRUE(snack);
        const auto labels = snack->findChildren<QQuickItem*>();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.first()->property("textFormat").toInt(), int(Qt::PlainText));
    }
}
