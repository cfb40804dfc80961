// Recording a live channel from the player on the real program: the recorder captures the
// loopback channel into its recordings folder, the player switches to the timeshift relay and
// plays the recording while it still grows, seeks back 10 s within it, and stopping brings the
// channel back live with the whole stream saved.

#include "PlayerOnScreen.h"
#include "features/recordings/pc/PcKeepAwake.h"
#include "features/recordings/pc/PcRecorder.h"
#include "state/recordings/Recorder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace tarvo;
using namespace tarvo::test;

class RecordingOnScreen : public PlayerOnScreen {
protected:
    QTemporaryDir videos;
    // The recordings folder is the videos folder's "TarvoTV"; it is read once, when the recorder
    // first looks for it, so it is set before the program starts.
    RecordingOnScreen() { qputenv("XDG_VIDEOS_DIR", videos.path().toUtf8()); }
    ~RecordingOnScreen() override { qunsetenv("XDG_VIDEOS_DIR"); }
};

TEST_F(RecordingOnScreen, ALiveChannelRecordedFromThePlayerPlaysFromItsGrowingFileAndSeeksBack) {
    showScaffoldWithPlayer();
    recordings::PcRecorder::instance().setKeepAwake(std::make_shared<recordings::PcNoKeepAwake>());

    QFile clip(media::mpegTs({.seconds = 40, .height = 360}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    // The channel as the recorder meets it: a first connection with the first 20 s, then one that
    // waits until the test lets it give the rest (so the file grows while the relay plays it),
    // then refusals.
    const std::size_t half = body.size() / 2 / 188 * 188;
    std::atomic<bool> recorderPhase{false};
    std::atomic<int> recorderRequests{0};
    std::atomic<bool> release{false};
    FakeHttpServer stream;
    stream.route("/live/viewer/secret/1.ts", [&](const RecordedRequest&) {
        if (!recorderPhase) return FakeResponse{.body = body, .contentType = "video/mp2t"};
        const int n = ++recorderRequests;
        if (n == 1) return FakeResponse{.body = body.substr(0, half), .contentType = "video/mp2t"};
        if (n == 2) {
            for (int i = 0; i < 600 && !release && !stream.stopping(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return FakeResponse{.body = body.substr(half), .contentType = "video/mp2t"};
        }
        return FakeResponse::text("gone", 503);
    });
    play(stream, "/live/viewer/secret/1.ts", u"Loopback One"_s, playback::PlayKind::Live);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 1000; }, 20'000)) << "nothing played";

    recorderPhase = true;
    auto toggling = screen->recording()->toggleRecording();
    const auto running = [&] { return cells().read(state::activeRecordingsProvider); };
    ASSERT_TRUE(waitUntil([&] { return running().size() == 1; }, 30'000)) << "the recording did not start";
    const state::ActiveRecording recording = running().first();
    EXPECT_TRUE(recording.relayUrl.startsWith(u"http://127.0.0.1:"_s));
    EXPECT_TRUE(recording.filePath.startsWith(videos.path() + u"/TarvoTV/"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->playable().url() == recording.relayUrl; }, 20'000))
        << "the player did not switch to the recording";
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 2000 && pictureShown(); }, 30'000))
        << "the recording did not play through the relay";
    shots(u"recording_relay"_s);

    release = true; // the file grows under the playing relay
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(recording.filePath).size() >= qint64(body.size()); }, 30'000));
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 22'000; }, 60'000))
        << "playback stopped at the end of the first half";
    EXPECT_FALSE(screen->hasError());
    shots(u"recording_relay_grown"_s);

    const qint64 before = screen->engine()->positionMs();
    auto seeking = screen->engine()->seek(before - 10'000);
    ASSERT_TRUE(waitUntil(
        [&] {
            const qint64 at = screen->engine()->positionMs();
            return at < before - 7'000 && at > before - 13'000;
        },
        20'000))
        << "the seek back did not land 10 s earlier";
    ASSERT_TRUE(waitUntil([&] { return pictureShown(); }, 10'000));
    shots(u"recording_relay_seek_back"_s);

    // Stopping saves the stream and the channel plays live again.
    auto stopping = screen->recording()->toggleRecording();
    ASSERT_TRUE(waitUntil([&] { return running().isEmpty(); }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return recordings::PcRecorder::instance().runningCount() == 0; }, 20'000));
    EXPECT_EQ(QFileInfo(recording.filePath).size(), qint64(body.size()));
    ASSERT_TRUE(waitUntil([&] { return screen->playable().url().startsWith(stream.baseUrl().c_str()); }, 20'000));
    EXPECT_EQ(QDir(videos.path() + u"/TarvoTV"_s).entryList({u"*.ts"_s}, QDir::Files).size(), 1);
}

} // namespace
