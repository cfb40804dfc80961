// The recordings page and the schedule sheet on the real program: a channel's schedule sheet used
// by keys and by mouse books a later recording; a booking that starts two seconds on (the call the
// guides make) records the loopback channel; the recordings page shows it running (the recording
// bar adopts it), plays its file while it grows, stops it, cancels the later booking, keeps the
// recording by mouse and deletes an older one by keys; with pictures at 1920x1080, 1280x720 and
// right to left.

#include "PlayerOnScreen.h"
#include "features/recordings/RecordingsScreenState.h"
#include "features/recordings/pc/PcKeepAwake.h"
#include "features/recordings/pc/PcRecorder.h"
#include "state/recordings/Booking.h"
#include "state/recordings/FinishedRecordings.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingPages.h"
#include "support/ThreadGate.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace tarvo;
using namespace tarvo::test;
using features::recordings::RecordingsScreenState;

class RecordingsOnScreen : public PlayerOnScreen {
protected:
    QTemporaryDir videos;
    // The recordings folder is read once, when the recorder first looks for it.
    RecordingsOnScreen() {
        qputenv("XDG_VIDEOS_DIR", videos.path().toUtf8());
        drive.shotPrefix = u"recordings_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 200;
    }
    ~RecordingsOnScreen() override { qunsetenv("XDG_VIDEOS_DIR"); }
    [[nodiscard]] RecordingsScreenState* screen() const {
        QQuickItem* page = item(u"recordingsScreen"_s);
        return page ? page->property("logic").value<RecordingsScreenState*>() : nullptr;
    }
    // The visible delegate of that name whose "title" is `title`.
    [[nodiscard]] QQuickItem* rowTitled(const QString& name, const QString& title) const {
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* node) -> QQuickItem* {
            for (QQuickItem* child : node->childItems()) {
                if (child->objectName() == name && child->isVisible() && child->property("title").toString() == title)
                    return child;
                if (QQuickItem* hit = walk(child)) return hit;
            }
            return nullptr;
        };
        return walk(window->contentItem());
    }
    [[nodiscard]] QQuickItem* partOf(QQuickItem* row, const QString& name) const {
        return row ? visualChild(row, name) : nullptr;
    }
    void answerDialog(bool yes) {
        ASSERT_TRUE(shows(u"manageConfirmDialog"_s, 5'000));
        click(yes ? u"manageRemoveConfirm"_s : u"manageRemoveCancel"_s);
        ASSERT_TRUE(waitUntil([&] { return !shown(u"manageConfirmDialog"_s); }, 5'000));
    }
};

TEST_F(RecordingsOnScreen, BookWatchWhileItGrowsStopKeepAndDelete) {
    // An older recording already in the folder.
    QDir().mkpath(videos.path() + u"/TarvoTV"_s);
    const QString older = videos.path() + u"/TarvoTV/Old show_2026-01-02_2000.ts"_s;
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(188 * 1000, '\x47'));
    }
    showScaffoldWithPlayer();
    recordings::PcRecorder::instance().setKeepAwake(std::make_shared<recordings::PcNoKeepAwake>());
    window->resize(1920, 1080);

    // The channel: a first connection with the first 20 s, then one that holds the rest until the
    // test lets it go (so the file grows while it plays), then refusals.
    QFile clip(media::mpegTs({.seconds = 40, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    const std::size_t half = body.size() / 2 / 188 * 188;
    std::atomic<int> requests{0};
    ThreadGate release;
    FakeHttpServer stream;
    const GateOpener openAtEnd(release);
    stream.route("/live/one.ts", [&](const RecordedRequest&) {
        const int n = ++requests;
        if (n == 1) return FakeResponse{.body = body.substr(0, half), .contentType = "video/mp2t"};
        if (n == 2) {
            (void)release.waitOpen(std::chrono::seconds(90));
            return FakeResponse{.body = body.substr(half), .contentType = "video/mp2t"};
        }
        return FakeResponse::text("gone", 503);
    });
    const QString url = stream.url(u"/live/one.ts"_s).toString();
    const LiveChannel channel(LiveChannel::Data{.streamId = u"1"_s, .name = u"Loopback One"_s, .streamUrl = url});

    // The schedule sheet: keys move the start and pick a chip, the mouse picks custom and the
    // day; it books a later recording and closes.
    auto openSheet = cells().read(state::openScheduleSheetProvider);
    auto sheetShown = openSheet(channel);
    ASSERT_TRUE(shows(u"scheduleSheet"_s, 10'000)) << "the schedule sheet did not open";
    ASSERT_TRUE(focusComesTo(u"scheduleStartPlus"_s, 3000)) << focusPath().toStdString();
    const QString firstStart = item(u"scheduleStart"_s)->property("text").toString();
    press(Qt::Key_Return);
    EXPECT_NE(item(u"scheduleStart"_s)->property("text").toString(), firstStart) << "plus did not move the start";
    press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().startsWith(u"scheduleChip"_s)) << focusPath().toStdString();
    if (!moveTo(u"scheduleChip3600"_s, Qt::Key_Right, 6)) {
        ASSERT_TRUE(moveTo(u"scheduleChip3600"_s, Qt::Key_Left, 6)) << focusPath().toStdString();
    }
    press(Qt::Key_Return);
    click(u"scheduleCustom"_s);
    ASSERT_TRUE(shows(u"scheduleEndPlus"_s, 3'000));
    click(u"scheduleEndPlus"_s);
    EXPECT_EQ(item(u"scheduleLength"_s)->property("text").toString(), u"1h 5m"_s);
    threeShots(u"schedule_sheet"_s);
    window->resize(1920, 1080);
    click(u"scheduleSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"scheduleSheet"_s); }, 10'000)) << "the booking did not close the sheet";
    ASSERT_TRUE(shows(u"scaffoldSnack"_s, 5'000)) << "the booking said nothing";

    // The guides' booking: the programme starts in two seconds.
    state::RecordingOrder order{.title = u"Loopback One"_s,
                                .url = url,
                                .playlistId = QString(),
                                .channelId = u"1"_s,
                                .adult = false,
                                .start = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).addSecs(2),
                                .end = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).addSecs(240)};
    ASSERT_TRUE(await(state::bookRecording(cells(), order))) << "the recorder refused the booking";
    ASSERT_TRUE(waitUntil([&] { return recordings::PcRecorder::instance().runningCount() == 1; }, 20'000))
        << "the booking did not start";
    ASSERT_TRUE(waitUntil([&] { return requests >= 2; }, 20'000));

    // The recordings page while it records.
    auto openPage = cells().read(state::openRecordingsPageProvider);
    auto pageShown = openPage();
    ASSERT_TRUE(shows(u"recordingsPage"_s, 10'000));
    ASSERT_TRUE(waitUntil([&] { return screen() && screen()->body() == u"list"_s; }, 10'000));
    RecordingsScreenState* s = screen();
    // The page's fresh read of the schedule lets the recording bar adopt the running booking as a
    // record-now: a banner with its stop button and no booked row for it; the later booking stays
    // booked.
    ASSERT_TRUE(waitUntil([&] { return s->activeRows().count() == 1 && s->recordingRows().count() == 2; }, 10'000))
        << s->activeRows().count() << " running, " << s->recordingRows().count() << " files";
    ASSERT_TRUE(waitUntil([&] { return s->scheduledRows().count() == 1; }, 10'000)) << s->scheduledRows().count();
    EXPECT_FALSE(s->scheduledRows().at(0).running);
    EXPECT_NE(s->bannerKind(), u"hidden"_s);
    // The banner is drawn a few frames after the state has its row.
    ASSERT_TRUE(laysOut(u"recordingStop"_s, 10'000));
    // The page seats its focus on a row, or on Back when the rows came after it opened; from Back
    // the banner's stop lies to the right.
    if (!moveTo(u"recordingStop"_s, Qt::Key_Up, 6)) {
        ASSERT_TRUE(moveTo(u"recordingStop"_s, Qt::Key_Right, 4)) << focusPath().toStdString();
    }
    const QString growing = s->recordingRows().at(0).title;
    EXPECT_TRUE(growing.startsWith(u"Loopback One_"_s)) << growing.toStdString();
    threeShots(u"page_recording"_s);
    window->resize(1920, 1080);

    // Keys: down to the growing file's play area and OK plays it from the disk while it grows.
    QQuickItem* growingRow = rowTitled(u"recordingRow"_s, growing);
    ASSERT_NE(growingRow, nullptr);
    for (int i = 0; i < 8 && !focused(growingRow); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focused(growingRow)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(partOf(growingRow, u"recordingPlay"_s), Qt::Key_Left, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"playerScreen"_s, 10'000)) << "the recording did not open in the player";
    features::player::PlayerScreenState* player = presenter->current();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->playable().url().endsWith(u".ts"_s));
    ASSERT_TRUE(waitUntil([&] { return player->engine()->positionMs() > 1000; }, 30'000)) << "nothing played";
    release.open();
    ASSERT_TRUE(waitUntil(
        [&] { return QFileInfo(videos.path() + u"/TarvoTV/"_s + growing + u".ts"_s).size() >= qint64(body.size()); },
        30'000))
        << "the file did not grow";
    shot(u"playing_growing_1920"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"playerScreen"_s); }, 10'000));
    ASSERT_TRUE(shows(u"recordingsPage"_s, 5'000));

    // Mouse: the banner's stop button stops the capture and says so.
    ASSERT_TRUE(laysOut(u"recordingStop"_s, 10'000));
    click(u"recordingStop"_s);
    ASSERT_TRUE(waitUntil([&] { return recordings::PcRecorder::instance().runningCount() == 0; }, 20'000))
        << "the stop button did not stop the recording";
    ASSERT_TRUE(waitUntil([&] { return s->activeRows().count() == 0; }, 10'000));
    EXPECT_TRUE(shows(u"recordingsSnack"_s, 5'000)) << "the stop said nothing";

    // Mouse: the later booking's card asks whether to cancel it; yes cancels it.
    QQuickItem* laterCard = rowTitled(u"scheduledRecordingCard"_s, u"Loopback One"_s);
    ASSERT_NE(laterCard, nullptr);
    click(laterCard, u"later booking"_s);
    answerDialog(true);
    ASSERT_TRUE(waitUntil([&] { return s->scheduledRows().count() == 0; }, 10'000)) << "the booking is still listed";

    // Mouse: keep the new recording.
    growingRow = rowTitled(u"recordingRow"_s, growing);
    ASSERT_NE(growingRow, nullptr);
    const bool keptBefore = s->recordingRows().at(0).kept;
    click(partOf(growingRow, u"recordingKeep"_s), u"keep"_s);
    ASSERT_TRUE(waitUntil([&] { return s->recordingRows().at(0).kept != keptBefore; }, 10'000));
    if (!s->recordingRows().at(0).kept) {
        click(partOf(growingRow, u"recordingKeep"_s), u"keep"_s);
        ASSERT_TRUE(waitUntil([&] { return s->recordingRows().at(0).kept; }, 10'000));
    }
    EXPECT_TRUE(cells().read(state::keptRecordingsProvider).value()->contains(s->recordingRows().at(0).path));

    // Keys: the older recording's delete button, OK, then the dialog's delete (once the list has
    // settled after the bookings went, as a person would look first).
    settle(500);
    QQuickItem* olderRow = rowTitled(u"recordingRow"_s, u"Old show_2026-01-02_2000"_s);
    ASSERT_NE(olderRow, nullptr);
    for (int i = 0; i < 8 && !focused(olderRow); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focused(olderRow)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(partOf(olderRow, u"recordingDelete"_s), Qt::Key_Right, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"manageConfirmDialog"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(older); }, 10'000)) << "the older recording is still there";
    ASSERT_TRUE(waitUntil([&] { return s->recordingRows().count() == 1; }, 10'000));
    threeShots(u"page_after"_s);

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"recordingsPage"_s); }, 5'000)) << "Back leaves the page";
}

} // namespace
