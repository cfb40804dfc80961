// Recording as the player and the guides ask for it: a record-now is listed once its file grows,
// with its line lease, its playlist note and a relay address, and stopping it gives all three
// back; a start whose file never grows is stopped and never listed; bookings get their margins,
// and a programme that is over is not booked; the storage questions read the recorder's target.
// The watchdog forgets a record-now whose file stopped growing 45 to 50 s later and obeys stop
// orders; a recording the recorder continued after the program was killed and started again is
// adopted once, with its relay and its playlist, unless its file is stale.

#include "app/startup/AppRecordingsSeam.h"
#include "app/startup/PcRecorderSeam.h"
#include "app/startup/RecordingWatchdog.h"

#include "core/Preferences.h"
#include "features/recordings/RecorderFixture.h"
#include "features/recordings/pc/PcFiles.h"
#include "state/cells/Cell.h"
#include "state/playback/LineArbiter.h"
#include "state/recordings/RecordingServiceCells.h"

#include <QDateTime>
#include <QFile>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a PcRecorderSeam over a PcRecorder, with a scripted stream source, a fake clock and a
// disk reading that the tests set. A start goes through the seam to the recorder, whose capture
// writes real files, and the outcome is read back from the cells, the line arbiter, the relay and
// the recorder's store. The capture runs in real time while probes and watchdog follow the fake
// clock, so tests wait for bytes or ticks around each clock step. A seam refers to its container
// and recorder and has to go before either is replaced or destroyed.
constexpr qint64 kMiB = 1024LL * 1024;

// The arbiter is put into the cells before the seam is built, so the leases taken show up in
// arbiter.held(). The order of the members matters too: the seam is made last, from cells and
// recorder.
struct PcRecorderSeamTest : RecorderFixture {
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    state::Container cells;
    state::LineArbiter arbiter;
    std::unique_ptr<PcRecorder> recorder = makeRecorder();
    std::unique_ptr<app::PcRecorderSeam> seam;

    PcRecorderSeamTest() {
        Preferences::setInstance(prefs.get());
        cells.overrideValue(state::lineArbiterProvider, &arbiter);
        seam = std::make_unique<app::PcRecorderSeam>(cells, *recorder);
    }
    // The seam refers to the recorder and goes first. The recorder is then disposed while
    // Preferences still has its instance, which is cleared before prefs itself is freed.
    ~PcRecorderSeamTest() override {
        seam.reset();
        await(recorder->dispose());
        Preferences::setInstance(nullptr);
    }
    // The growth probes wait on the fake clock, the capture writes in real time: the clock moves
    // on only once the capture has written all the source sends before it falls silent.
    template <typename T>
    T drive(QCoro::Task<T>&& task, qint64 burst) {
        // Stays empty until the task ends. If the wait runs out first, result.value() below
        // throws, so the test fails instead of going on with a made-up answer.
        std::optional<T> result;
        // The lambda needs a name: its coroutine reaches result and task through the closure,
        // which must still exist when the coroutine resumes. A temporary called on the spot would
        // be gone by then.
        auto run = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
        auto running = run();
        waitUntil([&] {
            if (result) return true;
            const auto rows = recorder->store().all();
            // Looks at the first row of the store, so the recording being driven has to be that
            // row. There may be no row or no capture yet, and the clock then stands still.
            const PcCapture* capture = rows.isEmpty() ? nullptr : recorder->captureOf(rows.first().id);
            if (capture && capture->writtenBytes() >= burst) clock->advance(200);
            return result.has_value();
        });
        return result.value();
    }
    QList<state::ActiveRecording> listed() { return cells.read(state::activeRecordingsProvider); }
};

TEST_F(PcRecorderSeamTest, ARecordNowIsListedOnceItsFileGrowsAndStoppingGivesBackItsLineAndRelay) {
    // A transport stream packet has 188 bytes, so 600 of them make 112,800 bytes, enough growth
    // for the recording to be listed. The burst given to drive must not exceed what the script
    // sends, or the clock would never move.
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    ASSERT_TRUE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 600));
    ASSERT_EQ(listed().size(), 1);
    const state::ActiveRecording recording = listed().first();
    EXPECT_EQ(recording.streamId, u"42"_s);
    EXPECT_EQ(recording.playlistId, u"pl1"_s);
    EXPECT_TRUE(recording.filePath.startsWith(dir.path() + u"/News_"_s));
    EXPECT_TRUE(recording.relayUrl.startsWith(u"http://127.0.0.1:"_s));
    EXPECT_EQ(seam->relay().addressOf(recording.rowId), recording.relayUrl);
    EXPECT_EQ(arbiter.held(), 1);
    EXPECT_EQ(prefs->stringValue(u"rec_playlist_"_s + QString::number(recording.rowId)), u"pl1"_s);

    await(seam->stopRecordNow(recording));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(arbiter.held(), 0);
    EXPECT_FALSE(seam->relay().addressOf(recording.rowId));
    // The capture may still be winding down when stopRecordNow returns, so its end is polled for.
    ASSERT_TRUE(waitUntil([&] { return recorder->runningCount() == 0; }));
    // Stopping a listed recording keeps what it wrote: the progress is still found under the same
    // path.
    EXPECT_GT(await(seam->recordingProgress(recording.filePath)).bytes, 0);
}

TEST_F(PcRecorderSeamTest, ARecordNowWhoseFileNeverGrowsEnoughIsStoppedAndNotListed) {
    // Ten packets are 1,880 bytes: the file exists and has data, but too little to count as
    // growing.
    source.setScript({FakeTsAnswer::stall(188 * 10, 188 * 100'000)});
    EXPECT_FALSE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 10));
    EXPECT_EQ(seam->lastFailureKey(), u"recording_nothing_saved"_s); // the channel sent nothing
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(arbiter.held(), 0);
    ASSERT_TRUE(waitUntil([&] { return recorder->runningCount() == 0; }));
    // The row goes as well, so a failed start leaves nothing behind in the schedule.
    EXPECT_TRUE(recorder->store().all().isEmpty());
}

TEST_F(PcRecorderSeamTest, BookingsTakeTheirMarginsAndAProgrammeThatIsOverIsNotBooked) {
    const qint64 now = nowMs();
    // One booking in times relative to now, with the window the store must hold for it. The fake
    // clock is not advanced in this test, so the windows can be compared exactly.
    struct Case {
        const char* name;
        qint64 startFromNowMs;
        qint64 seconds;
        int before, after;
        bool booked;
        qint64 windowStartFromNowMs, windowMs;
    };
    const qint64 m = 60'000;
    // The first window would open at 10 - 15 = -5 minutes, so it opens now and runs to minute 70.
    // In the second, 90 becomes 60 and -5 becomes 0: it opens at 120 - 60 = 60 and lasts 60 + 60 =
    // 120 minutes. The third has 50 minutes to go plus 5 after, so 55. The last ended 10 minutes
    // ago.
    for (const Case& c : {
             Case{"lead-in reaching back past now", 10 * m, 3600, 15, 0, true, 0, 70 * m},
             Case{"margins clamped to an hour and to none", 120 * m, 3600, 90, -5, true, 60 * m, 120 * m},
             Case{"on now", -10 * m, 3600, 0, 5, true, 0, 55 * m},
             Case{"over", -70 * m, 3600, 0, 0, false, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty store, so the row counts below are its own. The seam is
        // dropped before the recorder it refers to is replaced.
        stored->clear();
        seam.reset();
        recorder = makeRecorder();
        seam = std::make_unique<app::PcRecorderSeam>(cells, *recorder);
        state::ScheduleRequest request;
        request.title = u"Film"_s;
        request.url = source.streamUrl();
        request.start = QDateTime::fromMSecsSinceEpoch(now + c.startFromNowMs);
        request.durationSeconds = c.seconds;
        request.padBeforeMinutes = c.before;
        request.padAfterMinutes = c.after;
        request.playlistId = u"pl1"_s;
        EXPECT_EQ(await(seam->schedule(request)), c.booked);
        const auto rows = recorder->store().all();
        ASSERT_EQ(rows.size(), c.booked ? 1 : 0);
        if (!c.booked) continue;
        EXPECT_EQ(rows.first().startAtMs, now + c.windowStartFromNowMs);
        EXPECT_EQ(rows.first().durationMs, c.windowMs);
        const auto listing = await(seam->scheduled());
        ASSERT_EQ(listing.size(), 1);
        EXPECT_EQ(listing.first().start.toMSecsSinceEpoch(), now + c.windowStartFromNowMs);
        // Ends this recorder before the next case replaces it. The case that is not booked skips
        // this line; as the last one, it leaves its recorder to the fixture's destructor.
        await(recorder->dispose());
    }
}

TEST_F(PcRecorderSeamTest, TheScaffoldSeesTheScheduleAndTheRecordNowsAndStopsThem) {
    // The provider holds a state::Recorder pointer, hence the cast. Cells and bar now work on the
    // same seam.
    cells.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(seam.get()));
    app::AppRecordingsSeam bar(cells, *seam);
    // Declared before context and the subscription, so the counter is still there for as long as
    // the callback can run.
    int changes = 0;
    QObject context;
    bar.subscribe(&context, [&] { ++changes; });
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    ASSERT_TRUE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 600));
    EXPECT_GT(changes, 0);
    const auto active = bar.activeRecordings();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active.front().streamId, u"42"_s);
    EXPECT_FALSE(active.front().relayUrl.isEmpty());
    ASSERT_TRUE(bar.currentRecording());
    EXPECT_EQ(bar.currentRecording()->id, active.front().id);
    const auto rows = await(bar.schedule());
    ASSERT_EQ(rows.size(), 1u); // a record-now is a row of the schedule too
    EXPECT_EQ(rows.front().id, active.front().id);
    EXPECT_EQ(bar.runningScheduled(nowMs()).size(), 1u);
    // The schedule cell, once read, is what the bar follows.
    ASSERT_TRUE(waitUntil([&] { return cells.read(state::scheduledRecordingsProvider).hasData(); }));
    // loadedSchedule() answers at once without a task, so the cell must have its data before this
    // is asked.
    EXPECT_EQ(bar.loadedSchedule().size(), 1u);

    await(bar.stopRecordNow(active.front().id));
    EXPECT_TRUE(bar.activeRecordings().empty());
    EXPECT_FALSE(bar.currentRecording());
    ASSERT_TRUE(waitUntil([&] { return recorder->runningCount() == 0; }));
}

TEST_F(PcRecorderSeamTest, ARefusedStartSaysWhy) {
    space = PcDiskSpace{899 * kMiB, 1'000'000 * kMiB};
    // Awaited without drive: the refusal comes before any growth probe, so nothing has to move the
    // clock.
    EXPECT_FALSE(await(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false)));
    EXPECT_EQ(seam->lastFailureKey(), u"recording_no_space_pc"_s);

    space = PcDiskSpace{100'000 * kMiB, 1'000'000 * kMiB};
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    ASSERT_TRUE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 600));
    // Another channel on the same line while that one records.
    EXPECT_FALSE(await(seam->startRecordNowRaw(u"43"_s, u"pl1"_s, u"Sport"_s, source.streamUrl(), false)));
    EXPECT_EQ(seam->lastFailureKey(), u"already_recording_body"_s);

    state::ScheduleRequest over;
    over.title = u"Film"_s;
    over.url = source.streamUrl();
    // Began two hours ago and lasted one, so it ended an hour ago. The new key must replace the
    // one left by the refusal before it.
    over.start = QDateTime::fromMSecsSinceEpoch(nowMs() - 7'200'000);
    over.durationSeconds = 3600;
    EXPECT_FALSE(await(seam->schedule(over)));
    EXPECT_EQ(seam->lastFailureKey(), u"programme_already_finished"_s);
}

TEST_F(PcRecorderSeamTest, StorageQuestionsReadTheTarget) {
    // minutesLeft has three outcomes: a number when space is short, -1 when there is no target at
    // all, and empty when there is nothing to warn about or no reading to judge by.
    struct Case {
        const char* name;
        std::optional<PcDiskSpace> reading;
        bool low;
        std::optional<int> minutesLeft;
    };
    // The bytes of one recorded minute at 1,125,000 bytes a second: 67,500,000. The cases add them
    // to 600 MiB because that much is held back from the estimate, so 600 MiB plus 29 of these
    // gives 29, and from 30 on no number is reported.
    const qint64 minute = 1'125'000LL * 60;
    for (const Case& c : {
             Case{"under the start threshold: no target", PcDiskSpace{899 * kMiB, 1'000'000 * kMiB}, true, -1},
             Case{"29 minutes left", PcDiskSpace{600 * kMiB + 29 * minute, 1'000'000 * kMiB}, false, 29},
             Case{"30 minutes left", PcDiskSpace{600 * kMiB + 30 * minute, 1'000'000 * kMiB}, false, std::nullopt},
             Case{"plenty", PcDiskSpace{200'000 * kMiB, 1'000'000 * kMiB}, false, std::nullopt},
             Case{"no reading", std::nullopt, false, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        space = c.reading;
        EXPECT_EQ(await(seam->recordingStorageLow()), c.low);
        EXPECT_EQ(await(seam->recordingSpaceLeftMinutes()), c.minutesLeft);
        const auto target = await(seam->target());
        // A missing reading still yields a target: unknown space is not treated as a full disk.
        EXPECT_EQ(target.has_value(), !c.low);
        if (target && c.reading) EXPECT_EQ(target->freeBytes, c.reading->free);
        if (target) EXPECT_FALSE(target->removable);
    }
}

TEST_F(PcRecorderSeamTest, TheWatchdogForgetsARecordNowWhoseFileStoppedGrowingAfterFortyFiveToFiftySeconds) {
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    ASSERT_TRUE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 600));
    const state::ActiveRecording recording = listed().first();
    app::RecordingWatchdog watchdog(cells, *seam, {});
    EXPECT_TRUE(watchdog.armed());
    // 0 stands for still listed; it also ends the loop once a time has been stored.
    qint64 forgottenAfterMs = 0;
    for (qint64 t = 5'000; t <= 60'000 && !forgottenAfterMs; t += 5'000) {
        // Taken before the clock moves, since a tick counted too early would leave the wait below
        // without anything to see. Waiting for the tick in each round also makes sure the list is
        // read after the watchdog has done its work.
        const int before = watchdog.ticksDone();
        clock->advance(5'000);
        ASSERT_TRUE(waitUntil([&] { return watchdog.ticksDone() > before; }));
        if (listed().isEmpty()) forgottenAfterMs = t;
    }
    // With a tick every 5 s, the two bounds allow the ninth or the tenth tick. Time counts from
    // the making of the watchdog, after the source had already fallen silent.
    EXPECT_GE(forgottenAfterMs, 45'000);
    EXPECT_LE(forgottenAfterMs, 50'000);
    EXPECT_EQ(arbiter.held(), 0);
    EXPECT_FALSE(seam->relay().addressOf(recording.rowId));
    EXPECT_FALSE(watchdog.armed()); // nothing listed: idle
    // Forgetting is more than unlisting: the capture in the recorder has to end too.
    ASSERT_TRUE(waitUntil([&] { return recorder->runningCount() == 0; }));
}

TEST_F(PcRecorderSeamTest, TheWatchdogStopsWhatAStopOrderCovers) {
    // lines are those the order names, key is the line the recording is known to use, if known.
    struct Case {
        QStringList lines;
        std::optional<QString> key;
        bool stopped;
    };
    const QList<state::ActiveRecording> one{state::ActiveRecording{.rowId = 7, .playlistId = u"pl1"_s}};
    // An order without lines covers every recording, and one with lines covers those whose key it
    // names. A recording without a known key is stopped as well, because it can't be shown to be
    // on another line. The map ties row 7 to its key.
    for (const Case& c :
         {Case{{}, u"line-a"_s, true}, Case{{u"line-a"_s}, u"line-a"_s, true}, Case{{u"line-b"_s}, u"line-a"_s, false},
          Case{{u"line-b"_s}, std::nullopt, true}, Case{{u"line-b"_s}, u""_s, true}})
        EXPECT_EQ(app::recordingsOrderedToStop(one, c.lines, {{7, c.key}}).size(), c.stopped ? 1 : 0)
            << c.lines.join(u","_s).toStdString();

    int asked = 0;
    cells.overrideValue(state::recordingStopOrdersProvider,
                        state::RecordingStopOrders([&asked]() -> QCoro::Task<state::RecordingStopOrder> {
                            ++asked;
                            co_return state::RecordingStopOrder{{u"line-a"_s}, true};
                        }));
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    ASSERT_TRUE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 600));
    // Turns the recording's playlist into the key that is compared with the lines of the order;
    // pl1 gives line-a, which the order above names.
    app::RecordingWatchdog watchdog(cells, *seam, [](QString playlist) -> QCoro::Task<std::optional<QString>> {
        co_return playlist == u"pl1"_s ? std::optional(u"line-a"_s) : std::nullopt;
    });
    // One step makes one tick. That is far below the 45 s a silent file is given, so an empty list
    // here is the work of the order and not of the growth check.
    clock->advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return watchdog.ticksDone() == 1; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return recorder->runningCount() == 0; }));
}

TEST_F(PcRecorderSeamTest, ARecordingContinuedAfterARestartIsAdoptedOnceUnlessItsFileIsStale) {
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    ASSERT_TRUE(drive(seam->startRecordNowRaw(u"42"_s, u"pl1"_s, u"News"_s, source.streamUrl(), false), 188 * 600));
    const state::ActiveRecording before = listed().first();

    // The program goes without stopping its recording; the next start continues the row.
    seam.reset();
    await(recorder->dispose());
    EXPECT_EQ(arbiter.held(), 0);
    // An empty container plays the state of a new process, while the recorder made below finds the
    // old row in the store they share. The arbiter stays the same, so a lease taken by the
    // adoption would show.
    state::Container restarted;
    restarted.overrideValue(state::lineArbiterProvider, &arbiter);
    recorder = makeRecorder();
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    app::PcRecorderSeam again(restarted, *recorder);
    // This test has no playlist whose login would build the address again: it stands in.
    recorder->setAddressBuilder(
        [url = source.streamUrl()](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return url; });
    await(recorder->init());
    ASSERT_TRUE(recording(*recorder, before.rowId));
    // The whole burst must be on disk before the file time is changed below, because a later write
    // would set it back to the present and spoil the staleness check.
    ASSERT_TRUE(waitUntil([&] { return recorder->captureOf(before.rowId)->writtenBytes() >= 188 * 600; }))
        << recorder->captureOf(before.rowId)->writtenBytes();

    // A file that has not changed for 30 s is a capture that no longer runs.
    QFile part(before.filePath);
    // The file must be open for its time to be set. ReadWrite leaves the contents alone, where
    // WriteOnly would cut the recording to nothing.
    ASSERT_TRUE(part.open(QIODevice::ReadWrite));
    part.setFileTime(QDateTime::fromMSecsSinceEpoch(nowMs() - 30'000), QFileDevice::FileModificationTime);
    await(again.restoreActiveRecording());
    EXPECT_TRUE(restarted.read(state::activeRecordingsProvider).isEmpty());

    // Five seconds old counts as still running, so the same file that was passed over is now
    // adopted.
    part.setFileTime(QDateTime::fromMSecsSinceEpoch(nowMs() - 5'000), QFileDevice::FileModificationTime);
    await(again.restoreActiveRecording());
    // The second call finds the row already listed and must not add it again.
    await(again.restoreActiveRecording());
    const auto adopted = restarted.read(state::activeRecordingsProvider);
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_EQ(adopted.first().rowId, before.rowId);
    EXPECT_EQ(adopted.first().streamId, u"42"_s);
    EXPECT_EQ(adopted.first().title, u"News"_s);
    EXPECT_EQ(adopted.first().playlistId, u"pl1"_s);
    EXPECT_EQ(adopted.first().filePath, before.filePath);
    // The start comes from the stored row, so the recording does not seem to begin at the moment
    // of its adoption.
    EXPECT_EQ(adopted.first().startedAt.toMSecsSinceEpoch(), recorder->store().get(before.rowId)->startAtMs);
    EXPECT_EQ(again.relay().addressOf(before.rowId), adopted.first().relayUrl);
    EXPECT_EQ(arbiter.held(), 0); // an adopted recording takes no lease

    // An adopted recording is stopped the same way as one started here, although it has no lease
    // to give back.
    await(again.stopRecordNow(adopted.first()));
    EXPECT_TRUE(restarted.read(state::activeRecordingsProvider).isEmpty());
}

// Parts are looked up by number from 2 on: 100 + 20 + 3 = 123 bytes, and the missing part 4 ends
// the search before part 5. The first file ends in .TS and its parts in .ts, and they still belong
// together.
TEST(PcRecordingProgress, SumsTheFirstFileAndItsNumberedPartsUpToTheFirstGap) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, qint64 bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    };
    write(u"Show.TS"_s, 100);
    write(u"Show_part2.ts"_s, 20);
    write(u"Show_part3.ts"_s, 3);
    write(u"Show_part5.ts"_s, 1000); // after a gap: not part of it
    const auto progress = app::pcRecordingProgress(dir.filePath(u"Show.TS"_s));
    EXPECT_EQ(progress.bytes, 123);
    EXPECT_TRUE(progress.modified.isValid());
    // A path without a file counts as 0 bytes and is no error.
    EXPECT_EQ(app::pcRecordingProgress(dir.filePath(u"None.ts"_s)).bytes, 0);
}

} // namespace
