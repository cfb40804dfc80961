// The recorder's engine on the fake clock: rows on one line handed over or refused, a start
// timer that came late caught by the sweep, a restart that continues the same part, record-now
// ids, the keep-awake lock, the schedule's ids and refusals, and deletions kept inside the
// recordings folder.

#include "features/recordings/pc/PcFiles.h"

#include "RecorderFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Milliseconds, the unit of the rows' starts and lengths and of the fake clock's steps below.
constexpr qint64 kMinute = 60'000;

using PcRecorderTest = RecorderFixture;

// The first row fills minutes 0 to 10 on line p1 and the second is due at 9:30. The 30 s they
// share are within the handoff, so the second is queued instead of refused and takes the line when
// the first ends.
TEST_F(PcRecorderTest, ARowDueWithinTheHandoffOfACaptureOnItsLineWaitsAndBeginsWhenThatOneEnds) {
    auto recorder = makeRecorder();
    await(recorder->init());
    const qint64 t0 = nowMs();
    ASSERT_TRUE(await(recorder->schedule(row(100, u"First"_s, t0, 10 * kMinute, u"p1"_s))));
    ASSERT_TRUE(recording(*recorder, 100));
    // Due 30 s before the first ends: inside the 60 s handoff.
    ASSERT_TRUE(await(recorder->schedule(row(200, u"Second"_s, t0 + 10 * kMinute - 30'000, 5 * kMinute, u"p1"_s))));
    // Scheduling accepts the overlap because the second start is still 9.5 minutes away; the clash
    // is settled when the row comes due.
    EXPECT_TRUE(recorder->isArmed(200));

    // Stops exactly at the second row's start, with 30 s of the first window left, so the queued
    // state can be seen before the line is free.
    clock->advance(10 * kMinute - 30'000);
    EXPECT_TRUE(recorder->isQueued(200));
    EXPECT_FALSE(recorder->isRunning(200));
    EXPECT_TRUE(log.has(u"sequential handoff: #200 queued after #100"_s));

    clock->advance(30'000); // the first window closes
    ASSERT_TRUE(recording(*recorder, 200));
    EXPECT_FALSE(recorder->isRunning(100));
    EXPECT_FALSE(recorder->isQueued(200));
    // A capture that reaches the end of its window takes its row out of the store.
    EXPECT_FALSE(recorder->store().get(100).has_value());
    await(recorder->dispose());
}

// Row 300 comes due at minute 8 while row 100 runs until minute 10. That leaves 120 s, twice the
// 60 s handoff, so the row is refused and not queued.
TEST_F(PcRecorderTest, ARowDueLongerBeforeACaptureOnItsLineEndsIsRefusedOnceAndNeverRetried) {
    auto recorder = makeRecorder();
    await(recorder->init());
    const qint64 t0 = nowMs();
    ASSERT_TRUE(await(recorder->schedule(row(100, u"First"_s, t0, 10 * kMinute, u"p1"_s))));
    ASSERT_TRUE(recording(*recorder, 100));
    ASSERT_TRUE(await(recorder->schedule(row(300, u"Third"_s, t0 + 8 * kMinute, 10 * kMinute, u"p1"_s))));

    clock->advance(8 * kMinute);
    EXPECT_TRUE(recorder->isRefused(300));
    clock->advance(2 * kMinute); // the blocker ends: the refused row stays refused
    ASSERT_TRUE(waitUntil([&] { return !recorder->isRunning(100); }));
    // Three sweep periods of 15 s bring the clock to 10:45. Row 300's own window runs until minute
    // 18 and its line is free by now, so the earlier refusal alone keeps it from starting.
    clock->advance(3 * 15'000); // sweeps pass it by
    EXPECT_FALSE(recorder->isRunning(300));
    // A count of one shows that the later sweeps neither try the row again nor repeat the message.
    EXPECT_EQ(log.count(u"overlap on the same line: #100 is recording; can't also record #300"_s), 1);
    // Refused rows hold no line: they are not among the running ones.
    const QJsonArray running = await(recorder->runningRecordNows());
    EXPECT_TRUE(running.isEmpty());
    await(recorder->dispose());
}

// Here the clash already exists when the row is handed in, so schedule itself answers with nothing
// and a reason. A clash that lies in the future is accepted first and settled at the start time.
TEST_F(PcRecorderTest, ARowDueNowOnABusyLineIsReportedAsRefusedAndNotKept) {
    auto recorder = makeRecorder();
    await(recorder->init());
    const qint64 t0 = nowMs();
    ASSERT_TRUE(await(recorder->schedule(row(100, u"First"_s, t0, 10 * kMinute, u"p1"_s))));
    ASSERT_TRUE(recording(*recorder, 100));

    struct Case {
        const char* name;
        QString playlist;
        PcScheduleRefusal expected;
    };
    // The same line, and a row without a playlist (which counts as every line).
    for (const Case& c : {Case{"same line", u"p1"_s, PcScheduleRefusal::overlap},
                          Case{"no playlist", u""_s, PcScheduleRefusal::overlap}}) {
        SCOPED_TRACE(c.name);
        // Set back for each case, so a reason left by the previous one cannot satisfy the check.
        PcScheduleRefusal why = PcScheduleRefusal::none;
        EXPECT_FALSE(await(recorder->schedule(row(400, u"Clash"_s, t0, 20 * kMinute, c.playlist), &why)));
        EXPECT_EQ(why, c.expected);
        EXPECT_FALSE(recorder->store().get(400).has_value());
    }
    // Another line records alongside.
    EXPECT_TRUE(await(recorder->schedule(row(500, u"Other"_s, t0, 20 * kMinute, u"p2"_s))));
    // The line decides, not the number of captures: row 100 is still recording on p1 while this
    // one runs on p2.
    EXPECT_TRUE(recording(*recorder, 500));
    await(recorder->dispose());
}

// The window began 20 minutes ago and lasted 10, so it closed 10 minutes before the call. The row
// must leave no trace: nothing in the store and no connection to the source.
TEST_F(PcRecorderTest, AWindowThatHasClosedIsNotScheduledAndTheCallerIsToldItEnded) {
    auto recorder = makeRecorder();
    await(recorder->init());
    PcScheduleRefusal why = PcScheduleRefusal::none;
    EXPECT_FALSE(await(recorder->schedule(row(100, u"Over"_s, nowMs() - 20 * kMinute, 10 * kMinute, u"p1"_s), &why)));
    EXPECT_EQ(why, PcScheduleRefusal::ended);
    EXPECT_TRUE(recorder->store().all().isEmpty());
    EXPECT_EQ(source.connections(), 0);
}

TEST_F(PcRecorderTest, AStartTimerThatCameLateIsCaughtByTheSweepWithinItsPeriod) {
    auto recorder = makeRecorder();
    await(recorder->init());
    const qint64 t0 = nowMs();
    ASSERT_TRUE(await(recorder->schedule(row(100, u"Late"_s, t0 + kMinute, 30 * kMinute, u"p1"_s))));
    // The PC slept: the wall clock moved two minutes on, the timers' own time did not.
    clock->setNowMs(t0 + 2 * kMinute);
    // Moving the wall clock fires no timer, so the row is a minute overdue and still idle.
    EXPECT_FALSE(recorder->isRunning(100));
    // The start timer was set for 60 s and has 45 s of its own time left after this step, so only
    // the 15 s sweep can have started the row.
    clock->advance(15'000);
    // The sweep's steps go through the event loop; fake time stands still meanwhile.
    EXPECT_TRUE(waitUntil([&] { return recorder->isRunning(100); }));
    EXPECT_TRUE(recording(*recorder, 100));
    await(recorder->dispose());
}

// The two absences, 100 s and 301 s, lie on either side of the 300 s limit. A record-now without a
// length gets six hours, so its window is open in both cases and the time away alone decides the
// outcome.
TEST_F(PcRecorderTest, ARestartWithinFiveMinutesContinuesTheSamePartAndALaterOneDropsTheRow) {
    struct Case {
        const char* name;
        qint64 awayMs;
        bool continues;
    };
    for (const Case& c : {Case{"after 100 s", 100'000, true}, Case{"after 301 s", 301'000, false}}) {
        SCOPED_TRACE(c.name);
        // The second case must find neither the row nor the part of the first one, so the stored
        // schedule is cleared and the folder is emptied and made again.
        stored->clear();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        auto first = makeRecorder();
        const auto answer = await(first->recordNow(
            QJsonObject{{u"url"_s, source.streamUrl()}, {u"title"_s, u"News"_s}, {u"playlistId"_s, u"p1"_s}}));
        ASSERT_TRUE(answer);
        // JSON numbers are doubles; the id is a count of seconds, small enough to come back from
        // one exactly.
        const qint64 id = qint64(answer->value(u"id"_s).toDouble());
        const QString part = answer->value(u"path"_s).toString();
        ASSERT_TRUE(recording(*first, id));
        await(first->dispose()); // the app closed: the row stays
        first.reset();
        ASSERT_TRUE(stored->contains(u"News"_s));
        // Size of the part after the first recorder has closed. It has to be above zero, or growth
        // later would not prove that earlier data was kept.
        const qint64 before = QFileInfo(part).size();
        ASSERT_GT(before, 0);

        // Time passes while no recorder exists, so the second one can only learn of the gap from
        // the stored row and the clock.
        clock->advance(c.awayMs);
        auto second = makeRecorder();
        await(second->init());
        if (c.continues) {
            EXPECT_TRUE(log.has(u"late start for #"_s + QString::number(id) + u", window still open"_s));
            ASSERT_TRUE(recording(*second, id));
            await(second->dispose());
            // One .ts file under the old name, and larger than before, shows that the restart
            // appended to the part: it neither opened a second file nor began this one afresh.
            EXPECT_EQ(QDir(dir.path()).entryList({u"*.ts"_s}, QDir::Files), QStringList{QFileInfo(part).fileName()});
            EXPECT_GT(QFileInfo(part).size(), before);
        } else {
            EXPECT_TRUE(log.has(u"#"_s + QString::number(id) + u" missed — TarvoTV was not running when it was due"_s));
            EXPECT_FALSE(second->isRunning(id));
            EXPECT_TRUE(second->store().all().isEmpty());
            await(second->dispose());
        }
    }
}

// The fake clock stands still between the two starts, so both would get the same id in seconds;
// the second moves up by one.
TEST_F(PcRecorderTest, RecordNowsInOneSecondGetRisingIdsAndASecondOnOneLineIsRefused) {
    auto recorder = makeRecorder();
    auto start = [&](const QString& playlist) {
        return await(recorder->recordNow(QJsonObject{
            {u"url"_s, source.streamUrl()}, {u"title"_s, u"Channel "_s + playlist}, {u"playlistId"_s, playlist}}));
    };
    const auto a = start(u"p1"_s);
    const auto b = start(u"p2"_s);
    ASSERT_TRUE(a && b);
    const qint64 n = nowMs() / 1000;
    EXPECT_EQ(qint64(a->value(u"id"_s).toDouble()), n);
    EXPECT_EQ(qint64(b->value(u"id"_s).toDouble()), n + 1);
    // Six hours, the length a record-now gets when the request names none.
    EXPECT_EQ(a->value(u"durationMs"_s).toDouble(), 21'600'000.0);
    // The first capture still holds p1. This start is refused at once and adds nothing to the
    // running count checked below.
    EXPECT_FALSE(start(u"p1"_s));
    EXPECT_TRUE(log.has(u"record-now refused: #"_s + QString::number(n) + u" is already recording on that line"_s));
    EXPECT_EQ(recorder->runningCount(), 2);
    EXPECT_EQ(await(recorder->runningRecordNows()).size(), 2);

    // The lock is taken with the first capture and given back once the last one ends.
    EXPECT_EQ(awake->calls, std::vector<bool>{true});
    EXPECT_TRUE(await(recorder->stopNow(n)));
    EXPECT_TRUE(await(recorder->stopNow(n + 1)));
    ASSERT_TRUE(waitUntil([&] { return recorder->runningCount() == 0; }));
    // Exactly two calls: the second capture did not take the lock again, and stopping the first
    // did not release it while the other was still running.
    EXPECT_EQ(awake->calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(recorder->store().all().isEmpty());
}

TEST_F(PcRecorderTest, RecordNowNeedsTheStartThresholdFree) {
    auto recorder = makeRecorder();
    // 899 MiB free on a volume of 200 GiB: the free space decides, not the size of the volume.
    space = PcDiskSpace{899LL * 1024 * 1024, 200 * kGiB};
    EXPECT_FALSE(await(recorder->recordNow(QJsonObject{{u"url"_s, source.streamUrl()}})));
    EXPECT_TRUE(log.has(u"record-now refused: not enough free space"_s));
    // The target is withheld under the same shortage, so a caller can learn of it without trying
    // to record.
    EXPECT_FALSE(await(recorder->target()));
    space.reset(); // no reading: recording goes ahead and the target reports 1 TiB
    const auto target = await(recorder->target());
    ASSERT_TRUE(target);
    // 1 TiB is 1024 to the fourth power, 1'099'511'627'776 bytes, which a double holds exactly.
    // Without a reading the volume's total below reports the same figure.
    EXPECT_EQ(target->value(u"freeBytes"_s).toDouble(), 1'099'511'627'776.0);
    const QJsonArray volumes = await(recorder->recordingVolumes());
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(volumes.first()[u"label"_s].toString(), u"This PC"_s);
    EXPECT_EQ(volumes.first()[u"totalBytes"_s].toDouble(), 1'099'511'627'776.0);
    EXPECT_FALSE(volumes.first()[u"removable"_s].toBool());
}

TEST_F(PcRecorderTest, ScheduleKeepsTheIdOfTheSameRowAndMovesADifferentRowToTheNextFreeId) {
    auto recorder = makeRecorder();
    // An hour ahead, so no row comes due during the test. All of them may share line p1 and the
    // same minute, since overlaps are not judged this early.
    const qint64 later = nowMs() + 60 * kMinute;
    const auto a = await(recorder->schedule(row(100, u"Film"_s, later, kMinute, u"p1"_s)));
    // Identical to the row already under id 100, so it keeps that id and adds no entry. The row
    // titled Other differs, finds 100 taken and gets 101: three calls, two rows.
    const auto again = await(recorder->schedule(row(100, u"Film"_s, later, kMinute, u"p1"_s)));
    const auto other = await(recorder->schedule(row(100, u"Other"_s, later, kMinute, u"p1"_s)));
    ASSERT_TRUE(a && again && other);
    EXPECT_EQ(again->value(u"id"_s).toDouble(), 100.0);
    EXPECT_EQ(other->value(u"id"_s).toDouble(), 101.0);
    EXPECT_EQ(recorder->store().all().size(), 2);
    EXPECT_TRUE(await(recorder->cancel(999))); // nothing under it: still true, nothing changes
    EXPECT_EQ(await(recorder->list()).size(), 2);
    // A row with an empty address is refused although its start lies in the future.
    EXPECT_FALSE(
        await(recorder->schedule(QJsonObject{{u"url"_s, u""_s}, {u"startAtMs"_s, later}, {u"durationMs"_s, 1}})));
}

// A path is judged by where it really leads, not by how it is spelled, and the file must lie
// directly in the folder. Each refused case is tried while its target is untouched, and the one
// permitted deletion comes last.
TEST_F(PcRecorderTest, DeleteFileRemovesOnlyFinishedFilesDirectlyInTheRecordingsFolder) {
    auto recorder = makeRecorder();
    QTemporaryDir outside;
    auto touch = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    };
    const QString done = dir.filePath(u"Done_2025-01-01_2000.ts"_s);
    const QString far = outside.filePath(u"keep.ts"_s);
    const QString link = dir.filePath(u"link.ts"_s);
    QDir(dir.path()).mkdir(u"sub"_s);
    const QString nested = dir.filePath(u"sub/inner.ts"_s);
    touch(done);
    touch(far);
    touch(nested);
    // The link itself lies in the recordings folder, but its target does not, so a check of the
    // link's own path alone would let it through.
    ASSERT_TRUE(QFile::link(far, link));

    // The climbing path begins with the recordings folder's own path and leaves it through "..".
    // It reaches the real outside file when both temporary folders share a parent.
    struct Case {
        const char* name;
        QString path;
        bool deleted;
    };
    for (const Case& c :
         {Case{"outside", far, false},
          Case{"climbing out", dir.path() + u"/../"_s + QFileInfo(outside.path()).fileName() + u"/keep.ts"_s, false},
          Case{"link to outside", link, false}, Case{"subfolder", nested, false},
          Case{"missing", dir.filePath(u"gone.ts"_s), false}, Case{"finished", done, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(await(recorder->deleteFile(c.path)), c.deleted);
    }
    EXPECT_TRUE(QFile::exists(far));
    EXPECT_TRUE(QFile::exists(nested));
    EXPECT_FALSE(QFile::exists(done));
    // The outside file, the climbing path and the link account for three messages; the lower bound
    // leaves open how the other refusals are logged.
    EXPECT_GE(log.count(u"refused to delete a file outside the recordings folder"_s), 3);

    // A part that a capture writes is not deleted.
    const auto running = await(
        recorder->recordNow(QJsonObject{{u"url"_s, source.streamUrl()}, {u"title"_s, u"Live"_s}}));
    ASSERT_TRUE(running);
    // Waits until the capture is really writing. The part is one the recorder made itself, so
    // being in use is what must prevent its deletion.
    ASSERT_TRUE(recording(*recorder, qint64(running->value(u"id"_s).toDouble())));
    EXPECT_FALSE(await(recorder->deleteFile(running->value(u"path"_s).toString())));
    await(recorder->dispose());
}

TEST_F(PcRecorderTest, InitRestoresOnceAndAgainAfterDispose) {
    auto recorder = makeRecorder();
    *stored = PcScheduleStore::encode({PcRecordingRow{.id = 7,
                                                      .title = u"Later"_s,
                                                      .url = source.streamUrl(),
                                                      .startAtMs = nowMs() + kMinute,
                                                      .durationMs = kMinute}});
    await(recorder->init());
    await(recorder->init());
    // The second init finds the schedule already restored and does not read it again, so the row
    // is not armed twice.
    EXPECT_EQ(*reads, 1);
    EXPECT_TRUE(recorder->isArmed(7));
    await(recorder->dispose());
    // Dispose disarms the row in memory but leaves it in the stored schedule, which is why the
    // next init can read it and arm it again.
    EXPECT_FALSE(recorder->isArmed(7));
    await(recorder->init());
    EXPECT_EQ(*reads, 2);
    EXPECT_TRUE(recorder->isArmed(7));
    await(recorder->dispose());
}

} // namespace

namespace {

// The stored row carries only its playlist and channel ids, and the builder turns them into an
// address when the row is to record. With no address to be had the row is dropped; with no builder
// set yet it waits.
TEST_F(PcRecorderTest, AStoredProviderRowRecordsFromTheAddressItsIdsBuildAgain) {
    struct Case {
        const char* name;
        bool known;
        bool builderAfterInit; // the schedule restored before the app's cells exist
    };
    for (const Case& c : {Case{"login known", true, false}, Case{"login gone", false, false},
                          Case{"builder set after the restore", true, true}}) {
        SCOPED_TRACE(c.name);
        const bool known = c.known;
        // The log is shared by all three cases, and the second one writes this very message. The
        // third therefore compares against the count at its own start instead of expecting zero.
        const int droppedBefore = log.count(u"#7: no stream address"_s);
        auto recorder = makeRecorder();
        std::vector<std::pair<QString, QString>> asked;
        // The builder writes to a list local to this pass of the loop, so the recorder has to be
        // disposed before the pass ends. An empty answer stands for a login that is gone.
        auto builder = [&, known](QString playlist, QString channel) -> QCoro::Task<std::optional<QString>> {
            asked.emplace_back(playlist, channel);
            co_return known ? std::optional<QString>(source.streamUrl()) : std::nullopt;
        };
        if (!c.builderAfterInit) recorder->setAddressBuilder(builder);
        // As the store keeps it: no address, since the ids rebuild it (it would carry the login).
        *stored = PcScheduleStore::encode({PcRecordingRow{.id = 7,
                                                          .title = u"Match"_s,
                                                          .url = source.streamUrl(),
                                                          .startAtMs = nowMs() - 10'000,
                                                          .durationMs = 30 * kMinute,
                                                          .channelId = u"9"_s,
                                                          .playlistId = u"p1"_s}});
        // Were the address stored, the row could record without the builder and the cases below
        // would prove nothing.
        ASSERT_FALSE(stored->contains(source.streamUrl()));
        // The row was due 10 s ago and its window lasts 30 minutes, so it is ready to start as
        // soon as it is restored.
        await(recorder->init());
        if (c.builderAfterInit) {
            EXPECT_TRUE(recorder->store().get(7).has_value()); // waits for its address, not dropped
            EXPECT_EQ(log.count(u"#7: no stream address"_s), droppedBefore);
            // Setting the builder is enough to get the waiting row going: neither another init nor
            // a step of the clock follows.
            recorder->setAddressBuilder(builder);
        }
        ASSERT_TRUE(waitUntil([&] { return !asked.empty(); }));
        // The playlist id comes first and the channel id second. Both are strings, so swapped
        // arguments would still compile.
        EXPECT_EQ(asked.front(), std::make_pair(u"p1"_s, u"9"_s));
        if (known) {
            EXPECT_TRUE(recording(*recorder, 7));
        } else {
            // The row leaves the store as well, so a later start does not ask for the same address
            // again.
            ASSERT_TRUE(waitUntil([&] { return !recorder->store().get(7).has_value(); }));
            EXPECT_FALSE(recorder->isRunning(7));
            EXPECT_TRUE(log.has(u"#7: no stream address — not recording"_s));
        }
        await(recorder->dispose());
    }
}

} // namespace
