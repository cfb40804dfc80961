// The recordings screen's state: the disk banner's three forms, running times that move each
// second, booked rows without the record-nows they started, the retention line, keeping, and
// where focus goes after a stop.

#include "RecordingScreensFixture.h"
#include "features/recordings/RecordingsScreenState.h"

#include "core/i18n/LocaleController.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::recordings;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kScreenNow = 1'760'000'000'000;
constexpr qint64 kScreenHourMs = 3'600'000;
constexpr qint64 kScreenDayMs = 24 * kScreenHourMs;
constexpr qint64 kScreenGiB = 1LL << 30;

using ScreenTarget = state::AsyncValue<std::optional<state::ScheduleTarget>>;

TEST(RecordingsScreen, TheDiskBannerFollowsTheFreeRoom) {
    const auto low = diskBannerFor(ScreenTarget::ofData(state::ScheduleTarget{.freeBytes = kScreenGiB * 5 / 2}));
    EXPECT_EQ(low.kind, DiskBanner::Kind::low);
    EXPECT_TRUE(low.body.contains(u"2.5 GB"_s)) << low.body.toStdString();
    EXPECT_FALSE(low.body.contains(u"%t"_s) || low.body.contains(u"%a"_s)) << low.body.toStdString();

    const auto room = diskBannerFor(ScreenTarget::ofData(state::ScheduleTarget{.freeBytes = 3 * kScreenGiB}));
    EXPECT_EQ(room.kind, DiskBanner::Kind::room) << "3 GiB exactly is not low";
    EXPECT_EQ(room.icon, u"storage"_s);
    EXPECT_FALSE(room.title.contains(u"%a"_s));

    // A fixed drive keeps 600 MiB free: with just that much there is no minute left to record.
    const auto tiny = diskBannerFor(ScreenTarget::ofData(state::ScheduleTarget{.freeBytes = 629'145'600}));
    EXPECT_EQ(tiny.kind, DiskBanner::Kind::low);
    EXPECT_EQ(tiny.body, i18n::trKey(u"recording_low_space_body_full_pc"_s).replace(u"%a"_s, u"600 MB"_s))
        << "a drive with no usable room says it is full";

    for (const ScreenTarget& none : {ScreenTarget::ofData(std::nullopt), ScreenTarget::ofError(u"gone"_s),
                                     ScreenTarget::ofData(state::ScheduleTarget{.freeBytes = 0})}) {
        const auto full = diskBannerFor(none);
        EXPECT_EQ(full.kind, DiskBanner::Kind::full);
        EXPECT_EQ(full.title, i18n::trKey(u"recording_space_none_pc"_s));
    }
    EXPECT_EQ(diskBannerFor(ScreenTarget::loading()).kind, DiskBanner::Kind::hidden);
}

TEST(RecordingsScreen, RunningTimesReadAsMinutesOrHours) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"}, {65, "01:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {36'061, "10:01:01"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(elapsedText(seconds), QString::fromLatin1(text)) << seconds;
}

state::Recording screenFile(QString name, qint64 startMs) {
    return state::Recording{.path = u"/rec/"_s + name + u".ts"_s,
                            .title = name,
                            .sizeBytes = 500 * 1024 * 1024,
                            .startMs = startMs,
                            .stamp = u"stamp"_s,
                            .modifiedMs = startMs};
}

// A record-now shows as a banner, not also as its booked row; its file's row shows the running
// time, and both move each second while it runs. The ticker stops once nothing runs.
TEST(RecordingsScreen, ARecordNowShowsOnceAndItsTimeMoves) {
    test::RecordingScreensFixture f(kScreenNow);
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(kScreenNow - 65'000);
    f.recorder.rows = {{.id = u"42"_s, .title = u"News"_s, .start = started, .durationSeconds = 3600},
                       {.id = u"43"_s,
                        .title = u"Film"_s,
                        .start = QDateTime::fromMSecsSinceEpoch(kScreenNow + kScreenHourMs),
                        .durationSeconds = 5400}};
    f.files = {screenFile(u"News_2025-01-01_1000"_s, kScreenNow - 65'000)};
    f.kept = {f.files[0].path};
    f.container.set(
        state::activeRecordingsProvider,
        QList<state::ActiveRecording>{
            {.rowId = 42, .streamId = u"1"_s, .title = u"News"_s, .filePath = f.files[0].path, .startedAt = started}});
    RecordingsScreenState screen(&f.container);
    f.settle();
    ASSERT_EQ(screen.body(), u"list"_s);
    ASSERT_EQ(screen.activeRows().count(), 1);
    EXPECT_EQ(screen.activeRows().at(0).elapsed, u"01:05"_s);
    ASSERT_EQ(screen.scheduledRows().count(), 1) << "the record-now's own row is listed too";
    EXPECT_EQ(screen.scheduledRows().at(0).title, u"Film"_s);
    EXPECT_FALSE(screen.scheduledRows().at(0).running);
    EXPECT_TRUE(screen.recordingRows().at(0).detail.contains(u"01:05"_s));
    EXPECT_FALSE(screen.firstRowFocus()) << "the stop button has the first focus";

    f.clock->advance(1000);
    f.settle();
    EXPECT_EQ(screen.activeRows().at(0).elapsed, u"01:06"_s);
    EXPECT_TRUE(screen.recordingRows().at(0).detail.contains(u"01:06"_s));

    f.container.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{});
    f.settle();
    EXPECT_FALSE(screen.ticking());
    EXPECT_EQ(screen.scheduledRows().count(), 2) << "the booked row shows once its record-now has gone";
    EXPECT_TRUE(screen.scheduledRows().at(0).running);
    EXPECT_TRUE(screen.scheduledRows().at(0).detail.startsWith(i18n::trKey(u"recording_now"_s)));
}

// Ten days after its start the sweep takes a recording not kept: the line counts the days left,
// amber at two or fewer; a kept one says so; until the keep marks are read every row is kept.
TEST(RecordingsScreen, TheRetentionLineCountsTheDaysTheSweepLeaves) {
    test::RecordingScreensFixture f(kScreenNow);
    f.files = {screenFile(u"A"_s, kScreenNow - 8 * kScreenDayMs - 12 * kScreenHourMs),
               screenFile(u"B"_s, kScreenNow - 7 * kScreenDayMs - 12 * kScreenHourMs),
               screenFile(u"C"_s, kScreenNow - 11 * kScreenDayMs), screenFile(u"D"_s, kScreenNow - kScreenDayMs)};
    f.kept = {f.files[3].path};
    RecordingsScreenState screen(&f.container);
    f.settle();
    ASSERT_EQ(screen.recordingRows().count(), 4);
    const struct {
        QString days;
        bool soon;
    } expected[] = {{u"2"_s, true}, {u"3"_s, false}, {u"0"_s, true}};
    for (int i = 0; i < 3; ++i) {
        const auto& row = screen.recordingRows().at(i);
        EXPECT_FALSE(row.kept);
        EXPECT_EQ(row.retention, i18n::trKey(u"recording_deletes_in"_s).replace(u"%d"_s, expected[i].days)) << i;
        EXPECT_EQ(row.retentionSoon, expected[i].soon) << i;
    }
    EXPECT_TRUE(screen.recordingRows().at(3).kept);
    EXPECT_EQ(screen.recordingRows().at(3).retention, i18n::trKey(u"recording_kept"_s));

    screen.toggleKeep(0);
    f.settle();
    EXPECT_EQ(f.keepCalls, QStringList{f.files[0].path + u"+"_s});
    EXPECT_TRUE(screen.recordingRows().at(0).kept) << "the keep mark was not read again";
}

// Stopping the second of three moves focus to the former third's stop button; stopping the last
// one to the first file row. Each stop says so with the title.
TEST(RecordingsScreen, AfterAStopFocusGoesToTheNextStopButton) {
    test::RecordingScreensFixture f(kScreenNow);
    QList<state::ActiveRecording> running;
    for (qint64 id : {1, 2, 3}) running.append({.rowId = id, .title = u"Channel "_s + QString::number(id)});
    f.container.set(state::activeRecordingsProvider, running);
    RecordingsScreenState screen(&f.container);
    QSignalSpy focus(&screen, &RecordingsScreenState::focusAfterStop);
    QSignalSpy snacks(&screen, &RecordingsScreenState::snack);
    f.settle();
    screen.stop(1);
    ASSERT_TRUE(test::waitUntil([&] { return focus.size() == 1; }, 5000));
    EXPECT_EQ(f.recorder.stopped, QList<qint64>{2});
    EXPECT_EQ(focus.last().first().toInt(), 1) << "the former third is now second";
    EXPECT_TRUE(snacks.last().first().toString().endsWith(u" \u00b7 Channel 2"_s));
    f.settle();
    screen.stop(1);
    ASSERT_TRUE(test::waitUntil([&] { return focus.size() == 2; }, 5000));
    EXPECT_EQ(focus.last().first().toInt(), 0) << "clamped to the list that is left";
    f.settle();
    screen.stop(0);
    ASSERT_TRUE(test::waitUntil([&] { return focus.size() == 3; }, 5000));
    EXPECT_EQ(focus.last().first().toInt(), -1) << "none left: the first file row";
    f.settle();
    EXPECT_EQ(screen.body(), u"empty"_s);
}

QCoro::Task<QList<state::Recording>> failingListing(std::shared_ptr<state::Ref> ref) {
    if (ref) throw std::runtime_error("folder gone");
    co_return {};
}

// A failing listing replaces the whole list, banners and bookings included.
TEST(RecordingsScreen, AFailedListingShowsTheFailureInPlaceOfTheList) {
    test::RecordingScreensFixture f(kScreenNow);
    f.container.overrideWith(state::recordingsProvider, failingListing);
    f.recorder.targetNow = state::ScheduleTarget{.freeBytes = 10 * kScreenGiB};
    RecordingsScreenState screen(&f.container);
    f.settle();
    EXPECT_EQ(screen.body(), u"error"_s);
    EXPECT_EQ(screen.bannerKind(), u"room"_s) << "the disk banner still shows";
}

} // namespace
