// Recording now on the real program, which then goes without stopping it: at the next start the
// recorder continues the capture and the live tab's adoption lists it again, with its relay, once;
// the finished recordings list shows its file.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "fakes/FakeTsSource.h"
#include "state/recordings/FinishedRecordings.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingCells.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include <sys/prctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

class RecordingRestartJourney : public AppRootFixture {
protected:
    QTemporaryDir videos;
    // Some packets on each connection, then a silent open line, so the capture keeps running.
    FakeTsSource source{{FakeTsAnswer::stall(188 * 600, 188 * 100'000)}};
    RecordingRestartJourney() { qputenv("XDG_VIDEOS_DIR", videos.path().toUtf8()); }
    ~RecordingRestartJourney() override { qunsetenv("XDG_VIDEOS_DIR"); }
    QList<state::ActiveRecording> listed() { return cells().read(state::activeRecordingsProvider); }
    void TearDown() override {
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }
    FakeEnginePlayers players;
    // A preferences file a case shares with a copy of this program; outlives the case's tear-down.
    std::unique_ptr<Preferences> diskPrefs;
};

// HOME and the XDG folders under `path`, as pointHomeInto does for a folder of its own.
void pointHomeAt(const QString& path) {
    qputenv("HOME", path.toUtf8());
    qputenv("XDG_DATA_HOME", (path + u"/data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (path + u"/config"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (path + u"/cache"_s).toUtf8());
}

} // namespace

// The copy that records, run by the killing case below: the program on the home, preferences
// file and videos folder that case names, recording its stream until it is killed.
TEST_F(RecordingRestartJourney, RecordingCopy) {
    const QString shared = qEnvironmentVariable("TARVO_REC_KILL_HOME");
    if (shared.isEmpty()) GTEST_SKIP() << "only run as the recording copy";
    pointHomeAt(shared);
    qputenv("XDG_VIDEOS_DIR", qgetenv("TARVO_REC_KILL_VIDEOS"));
    diskPrefs = std::make_unique<Preferences>(shared + u"/preferences.json"_s);
    diskPrefs->setValue(u"seen_disclaimer_v1"_s, true);
    Preferences::setInstance(diskPrefs.get());
    start();
    state::Recorder* recorder = cells().read(state::recorderProvider);
    ASSERT_TRUE(await(recorder->startRecordNowRaw(QString(), QString(), u"Loopback One"_s,
                                                  qEnvironmentVariable("TARVO_REC_KILL_STREAM"), false)))
        << recorder->lastFailureKey().toStdString();
    const QString path = listed().value(0).filePath;
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 0; }, 20'000));
    std::cout << "RECORDING " << path.toStdString() << std::endl;
    // Held here until the killing case ends this copy; a copy whose case went away is killed with it.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) std::_Exit(3);
    for (;;) ::pause();
}

// The program is killed (SIGKILL, no exit step) while it records: at the next start the recorder
// takes the capture up again from its stored schedule and the live tab's adoption lists it once.
TEST_F(RecordingRestartJourney, AKilledProgramsRecordingIsAdoptedAtTheNextStart) {
    QTemporaryDir shared;
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVO_REC_KILL_HOME"_s, shared.path());
    env.insert(u"TARVO_REC_KILL_VIDEOS"_s, videos.path());
    env.insert(u"TARVO_REC_KILL_STREAM"_s, source.streamUrl());
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RecordingRestartJourney.RecordingCopy"_s});
    ASSERT_TRUE(copy.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
            out += copy.readAllStandardOutput();
            return out.contains("RECORDING ") || copy.state() == QProcess::NotRunning;
        },
        60'000));
    const qsizetype at = out.indexOf("RECORDING ");
    ASSERT_GE(at, 0) << out.toStdString();
    const QString path = QString::fromUtf8(out.mid(at + 10, out.indexOf('\n', at) - at - 10)).trimmed();
    ::kill(pid_t(copy.processId()), SIGKILL);
    ASSERT_TRUE(copy.waitForFinished(10'000));
    EXPECT_EQ(copy.exitStatus(), QProcess::CrashExit);
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    const qint64 before = QFileInfo(path).size();

    pointHomeAt(shared.path());
    diskPrefs = std::make_unique<Preferences>(shared.filePath(u"preferences.json"_s));
    Preferences::setInstance(diskPrefs.get());
    start();
    await(recordings::PcRecorder::instance().init()); // the start-up step
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > before; }, 20'000))
        << "the recorder did not take the capture up again";
    const auto adopt = cells().read(state::restoreActiveRecordingProvider);
    await(adopt(false));
    await(adopt(false));
    ASSERT_EQ(listed().size(), 1);
    EXPECT_EQ(listed().first().filePath, path);
}

TEST_F(RecordingRestartJourney, ARecordingThatOutlivesTheProgramIsAdoptedAtTheNextStart) {
    start();
    state::Recorder* recorder = cells().read(state::recorderProvider);
    ASSERT_TRUE(await(recorder->startRecordNowRaw(QString(), QString(), u"Loopback One"_s, source.streamUrl(), false)))
        << recorder->lastFailureKey().toStdString();
    ASSERT_EQ(listed().size(), 1);
    const state::ActiveRecording first = listed().first();

    // The program goes as a killed one does: its recorder ends its captures, the schedule stays.
    await(recordings::PcRecorder::instance().dispose());
    root.reset();
    source.setScript({FakeTsAnswer::stall(188 * 600, 188 * 100'000)});
    const qint64 before = QFileInfo(first.filePath).size();

    start();
    await(recordings::PcRecorder::instance().init()); // the start-up step
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(first.filePath).size() > before; }, 20'000))
        << "the recorder did not continue the capture";
    EXPECT_TRUE(listed().isEmpty());
    const auto adopt = cells().read(state::restoreActiveRecordingProvider);
    await(adopt(false));
    await(adopt(false));
    ASSERT_EQ(listed().size(), 1);
    EXPECT_EQ(listed().first().rowId, first.rowId);
    EXPECT_EQ(listed().first().filePath, first.filePath);
    EXPECT_TRUE(listed().first().relayUrl.startsWith(u"http://127.0.0.1:"_s));

    // The recording bar's "watch" opens the player on the relay.
    players.install(cells());
    app::RecordingsSeam* bar = cells().read(app::recordingsSeamProvider);
    const auto row = bar->currentRecording();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->relayUrl, listed().first().relayUrl);
    auto watching = bar->playRelay(*row);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !players.engines.empty() && !players.engines.back()->openUrls.isEmpty() &&
                   players.engines.back()->openUrls.back() == row->relayUrl;
        },
        20'000))
        << "the player did not open the recording";

    // Stopping it from the program leaves its file in the finished recordings.
    recorder = cells().read(state::recorderProvider);
    await(recorder->stopRecordNow(listed().first()));
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::recordingsProvider).hasData(); }, 10'000));
    const auto files = *cells().read(state::recordingsProvider).value();
    const auto it = std::find_if(files.begin(), files.end(), [&](const auto& r) { return r.path == first.filePath; });
    ASSERT_NE(it, files.end());
    EXPECT_TRUE(it->title.startsWith(u"Loopback One_"_s));
    EXPECT_EQ(it->sizeBytes, QFileInfo(first.filePath).size());
}

// Another linked device wants the line back and orders this device's recordings stopped through
// the service: the watchdog's next tick hears the order and finishes the recording.
TEST_F(RecordingRestartJourney, ARecordingStopsWhenTheServiceOrdersIt) {
    start();
    state::Recorder* recorder = cells().read(state::recorderProvider);
    ASSERT_TRUE(await(recorder->startRecordNowRaw(QString(), QString(), u"Loopback One"_s, source.streamUrl(), false)))
        << recorder->lastFailureKey().toStdString();
    ASSERT_EQ(listed().size(), 1);
    const QString path = listed().first().filePath;

    // The watchdog asks on each tick; the first ask registers the device, with no order yet.
    ASSERT_TRUE(waitUntil([&] { return !service.log("recording-orders").empty(); }, 20'000))
        << "the watchdog never asked the service";
    EXPECT_EQ(listed().size(), 1) << "no order, and the capture grows: it keeps recording";
    const QString deviceId = service.log("recording-orders").front().fields.value(u"device_id").toString();
    ASSERT_FALSE(deviceId.isEmpty());
    service.setRecordingOrders(deviceId, QJsonArray{}, true);

    ASSERT_TRUE(waitUntil([&] { return listed().isEmpty(); }, 20'000)) << "the stop order was not obeyed";
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& files = cells().read(state::recordingsProvider);
            return files.hasData() && std::any_of(files.value()->begin(), files.value()->end(),
                                                  [&](const auto& r) { return r.path == path; });
        },
        10'000))
        << "the stopped recording's file is not among the finished ones";
}

// The recording-soon notice finds the booked row's channel in the active playlist by the stream id
// in its address, so "View now" and "Share" have a channel to act on.
TEST_F(RecordingRestartJourney, ABookedRowsStreamAddressLeadsToItsChannel) {
    start();
    addPanelPlaylist();
    app::RecordingsSeam* seam = cells().read(app::recordingsSeamProvider);
    const QString base = panel.base();
    const struct {
        QString address;
        std::optional<QString> name;
    } cases[] = {
        {base + u"/live/viewer/secret/1.ts"_s, u"Channel 1"_s},
        {base + u"/viewer/secret/1"_s, u"Channel 1"_s},
        {base + u"/live/viewer/secret/987654.ts"_s, std::nullopt},
        {base + u"/"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<LiveChannel> channel = await(seam->channelForStream(c.address));
        EXPECT_EQ(channel ? std::optional(channel->name()) : std::nullopt, c.name) << c.address.toStdString();
    }
}
