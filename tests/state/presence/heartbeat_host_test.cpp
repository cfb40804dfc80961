// The heartbeat host against the whole-service fake (over TLS, its certificate trusted) on the
// fake clock: the 60 s and 25 s periods, a report on each change and none while one is out, the
// screen label, the line of what is watched, the recordings' lines, the speed test the service
// asks for, a remote close, and the last report when the app goes.
#include "state/presence/HeartbeatHost.h"

#include "core/DesktopExit.h"
#include "data/domain/StreamUrl.h"
#include "fakes/FakeTarvonetService.h"
#include "state/StateTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/SignalCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/playback/PlayerServices.h"
#include "state/presence/PresenceCells.h"
#include "state/recordings/Recorder.h"
#include "state/shell/ShellCells.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the shell so that an exit the host asks for becomes a count and the test process
// keeps running.
struct CountingShell final : state::ShellSeams {
    int locks{0};
    int exits{0};
    void lockAdult() override { ++locks; }
    void exitApp() override { ++exits; }
};

struct SteadySpeedTest final : SpeedTestService {
    int runs{0};
    QCoro::Task<std::optional<SpeedResult>> measure() override {
        // Nothing is awaited here, so a measurement is finished by the time the call returns. Its
        // figures reach the reports as 48,300 kbps and 21 ms.
        ++runs;
        co_return SpeedResult{48.3, 21};
    }
};

// Runs the host against a real HTTPS exchange but a fake clock: advance() fires the periods, while
// answers arrive in real time and have to be waited for. The host is declared last because it
// works on the container in fx, which must outlive it.
class HeartbeatHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the host is built, so that its timers and time stamps come from the
        // fake clock.
        Clock::setInstance(&clock);
        DesktopExit::reset();
        QSslConfiguration conf = m_original;
        // The fake serves its own certificate, which has to be among the trusted ones before the
        // first request. It is added to a copy of the original configuration, so TearDown can put
        // that one back.
        conf.addCaCertificates(QSslCertificate::fromData(fake.server().certificatePem()));
        QSslConfiguration::setDefaultConfiguration(conf);
        auto& c = fx.container;
        c.overrideValue(state::secureStorageProvider, store);
        c.overrideValue(state::tarvonetApiProvider, std::make_shared<tarvonet::TarvonetApi>(fake.baseUrl()));
        c.overrideValue(state::shellSeamsProvider, static_cast<state::ShellSeams*>(&shell));
        c.overrideValue(state::speedTestServiceProvider, std::static_pointer_cast<SpeedTestService>(speed));
        // The provider is never asked here: health and account are what the test says.
        c.overrideValue(state::playlistHealthProvider, state::PlaylistHealth::Ok);
        c.overrideWith(state::activePlaylistAccountProvider,
                       [](std::shared_ptr<state::Ref>) -> QCoro::Task<std::optional<XtreamAccount>> {
                           // This expiry is the one the reports are expected to carry as
                           // playlist_expires.
                           co_return XtreamAccount(QVariantMap{{u"exp_date"_s, u"1900000000"_s}});
                       });
        // Built after all overrides are in place, but not started: each test calls start() itself,
        // so it decides when the first period begins.
        host = std::make_unique<state::HeartbeatHost>(c);
    }
    void TearDown() override {
        // The host goes first, while the clock, the container and the fake service it uses are
        // still there. The process-wide settings are undone after that.
        host.reset();
        DesktopExit::reset();
        QSslConfiguration::setDefaultConfiguration(m_original);
        Clock::setInstance(nullptr);
    }

    // Reports so far, once the one in flight (if any) has been answered.
    std::vector<QJsonObject> reports() {
        // Waiting for pinging() to end makes the log complete, whether or not a report was under
        // way. If the wait runs out the test is marked as failed, but the log so far is still
        // returned.
        EXPECT_TRUE(waitUntil([&] { return !host->pinging(); }, 10'000));
        std::vector<QJsonObject> out;
        for (const auto& e : fake.log("heartbeat")) out.push_back(e.fields);
        return out;
    }
    QJsonObject last() {
        const auto all = reports();
        // With no report yet this is an empty object, in which every field is absent. Tests that
        // expect a missing field therefore check the number of reports first.
        return all.empty() ? QJsonObject{} : all.back();
    }
    void watch(const QString& title, std::optional<QString> playlistId = {}, qint64 agoMs = 0) {
        // The stamp can be set back by agoMs to act out a title that was left on and is no longer
        // renewed.
        fx.container.set(state::nowWatchingProvider,
                         std::optional(state::NowWatching{title, clock.nowMs() - agoMs, std::move(playlistId)}));
    }
    // A playlist in the list and in the database, with its login.
    void addPlaylist(const QString& id, const QString& name, const QString& server, bool active) {
        // The list cell, the database and the secure storage are filled alike, since the list
        // gives the playlist and the storage its login. Rows are collected because setPlaylists()
        // takes the whole list, so a second call adds to the first.
        db::Playlist row = playlistRow(id, active, server);
        row.name = name;
        rows.push_back(row);
        fx.setPlaylists(rows);
        auto database = fx.container.read(state::appDatabaseProvider);
        await(
            database->upsertPlaylist(db::PlaylistsCompanion::insert(id, name, u"xtream"_s, 1, server, {}, {}, active)));
        await(store.write(PlaylistRepository::secretKey(id), uR"({"username":"viewer","password":"pw"})"_s));
    }

    FakeClock clock;
    // Read when the fixture is constructed, before SetUp changes the default configuration.
    QSslConfiguration m_original = QSslConfiguration::defaultConfiguration();
    FakeTarvonetService fake{FakeHttpServer::Options{.https = true}};
    SerialSecureStorage store{std::make_shared<MemorySecureBackend>()};
    CountingShell shell;
    std::shared_ptr<SteadySpeedTest> speed = std::make_shared<SteadySpeedTest>();
    StateFixture fx;
    std::vector<db::Playlist> rows;
    std::unique_ptr<state::HeartbeatHost> host;
};

} // namespace

TEST_F(HeartbeatHostTest, ReportsEveryMinuteThenEvery25SecondsWhileSomethingIsWatched) {
    host->start();
    EXPECT_EQ(host->periodMs(), 60'000);
    // One second short of the 60 s period, so the next step of 1,000 ms is what sends the first
    // report.
    clock.advance(59'000);
    EXPECT_TRUE(reports().empty()) << "nothing goes out at start";
    clock.advance(1'000);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_FALSE(last().contains(u"watching"));

    watch(u"Evening news"_s);
    ASSERT_EQ(reports().size(), 2u) << "a new title is reported at once";
    EXPECT_EQ(last().value(u"watching").toString(), u"Evening news"_s);
    // Watching also restarts the timer with the short period: the next two reports come after 25 s
    // each.
    EXPECT_EQ(host->periodMs(), 25'000);
    clock.advance(25'000);
    EXPECT_EQ(reports().size(), 3u);
    clock.advance(25'000);
    EXPECT_EQ(reports().size(), 4u);

    fx.container.set(state::nowWatchingProvider, std::optional<state::NowWatching>());
    EXPECT_EQ(reports().size(), 5u);
    EXPECT_FALSE(last().contains(u"watching"));
    EXPECT_EQ(host->periodMs(), 60'000);
    // After watching ends, 25 s bring nothing, and another 35 s complete the 60 s. So the long
    // period is counted from the moment the title was cleared.
    clock.advance(25'000);
    EXPECT_EQ(reports().size(), 5u);
    clock.advance(35'000);
    EXPECT_EQ(reports().size(), 6u);
}

TEST_F(HeartbeatHostTest, AStaleStampIsReportedAsNothingWatchedButKeepsTheShortPeriod) {
    host->start();
    // A stamp 101 s old is too old for the title to be reported. The period depends only on a
    // title being set, so it is still the short one.
    watch(u"Left on"_s, std::nullopt, 101'000);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_FALSE(last().contains(u"watching"));
    EXPECT_EQ(host->periodMs(), 25'000);
}

TEST_F(HeartbeatHostTest, AChangeWhileAReportIsOutSendsNothingMore) {
    host->start();
    // The delayed answer keeps the first report out while the two changes below are made.
    fake.delay("heartbeat", 400);
    fx.container.set(state::currentActivityProvider, std::optional(u"Movies"_s));
    ASSERT_TRUE(host->pinging());
    fx.container.set(state::currentActivityProvider, std::optional(u"Series"_s));
    watch(u"A film"_s);
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    // The report was put together before the second change, so it still says Movies. The changes
    // made meanwhile are not queued: the count stays at 1 after the answer.
    EXPECT_EQ(sent.front().value(u"screen").toString(), u"Movies"_s);
    // The next change is reported again.
    fake.delay("heartbeat", 0);
    fx.container.set(state::currentActivityProvider, std::optional(u"Search"_s));
    EXPECT_EQ(reports().size(), 2u);
}

// A recording wins over everything else. Home turns into Idle only after more than 120,000 ms
// without input and with nothing watched: 120,000 still reads Home, 121,000 reads Idle. Settings
// keeps its name even after 600,000 ms, and with no activity at all the label is empty until the
// idle limit is passed.
TEST(HeartbeatScreenLabel, RecordingFirstThenTheActivityThenIdle) {
    struct Case {
        QString recording;
        std::optional<QString> activity;
        bool watching;
        qint64 idleMs;
        QString label;
    };
    const Case cases[] = {
        {u"Match"_s, u"Settings"_s, true, 0, u"● Recording: Match"_s},
        {{}, u"Settings"_s, false, 600'000, u"Settings"_s},
        {{}, u"Home"_s, false, 121'000, u"Idle"_s},
        {{}, u"Home"_s, false, 120'000, u"Home"_s},
        {{}, u"Home"_s, true, 600'000, u"Home"_s},
        {{}, std::nullopt, false, 600'000, u"Idle"_s},
        {{}, std::nullopt, false, 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state::HeartbeatHost::screenLabel(c.recording, c.activity, c.watching, c.idleMs), c.label)
            << c.label.toStdString();
    // The host is found with or without a scheme; the port and the path are dropped, and no
    // address gives an empty text.
    EXPECT_EQ(state::HeartbeatHost::hostOf(u"10.0.0.5:8080"_s), u"10.0.0.5"_s);
    EXPECT_EQ(state::HeartbeatHost::hostOf(u"https://panel.example/"_s), u"panel.example"_s);
    EXPECT_EQ(state::HeartbeatHost::hostOf(std::nullopt), QString());
}

TEST_F(HeartbeatHostTest, TheLineOfWhatIsWatchedAndOfTheRecordingsIsReported) {
    addPlaylist(u"a"_s, u"Home"_s, u"10.0.0.5:8080"_s, true);
    addPlaylist(u"b"_s, u"Cabin"_s, u"http://cabin.example:80"_s, false);
    host->start();
    // Puts the last input at the present fake time, so the idle time starts from zero.
    fx.container.set(state::lastInteractionAtProvider, QDateTime::fromMSecsSinceEpoch(clock.nowMs()));

    watch(u"Cabin news"_s, u"b"_s);
    QJsonObject sent = last();
    // The expected key is worked out from the server address and the username that addPlaylist()
    // stored, so a report that took the active playlist's line would not match.
    const std::optional<LineId> cabin = lineIdFor(u"http://cabin.example:80"_s, u"viewer"_s);
    ASSERT_TRUE(cabin);
    EXPECT_EQ(sent.value(u"playlist").toString(), u"Cabin · cabin.example"_s);
    EXPECT_EQ(sent.value(u"line_key").toString(), cabin->key);
    EXPECT_EQ(sent.value(u"line_scope").toString(), cabin->scope);
    EXPECT_EQ(sent.value(u"playlist_expires").toInteger(), 1'900'000'000);
    EXPECT_EQ(sent.value(u"playlist_health").toString(), u"ok"_s);

    // A playlist that is gone: the active one's line.
    watch(u"Gone"_s, u"nowhere"_s);
    EXPECT_EQ(last().value(u"playlist").toString(), u"Home · 10.0.0.5"_s);

    // Two recordings on one line: one key; the screen names the recording.
    state::ActiveRecording first{1, u"s1"_s, u"Match"_s, u"a"_s};
    state::ActiveRecording second{2, u"s2"_s, u"Film"_s, u"a"_s};
    // Both recordings are on playlist "a", so the field for all keys holds that one key once and
    // not twice.
    fx.container.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{first, second});
    sent = last();
    const std::optional<LineId> home = lineIdFor(u"10.0.0.5:8080"_s, u"viewer"_s);
    ASSERT_TRUE(home);
    EXPECT_EQ(sent.value(u"recording").toString(), u"Match"_s);
    EXPECT_EQ(sent.value(u"screen").toString(), u"● Recording: Match"_s);
    EXPECT_EQ(sent.value(u"recording_line_key").toString(), home->key);
    EXPECT_EQ(sent.value(u"recording_line_keys").toString(), home->key);
    const size_t withRecordings = reports().size();
    // Going from two recordings to one leaves a recording running, which is no reason to report.
    // Only the step to an empty list below adds a report.
    fx.container.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{second});
    EXPECT_EQ(reports().size(), withRecordings) << "one recording for another sends nothing";
    fx.container.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{});
    EXPECT_EQ(reports().size(), withRecordings + 1);
}

TEST_F(HeartbeatHostTest, ASpeedTestTheServiceAsksForRunsOnceAndIsReportedOnce) {
    // Both answers ask for a speed test. The first starts it and its result goes out in a second
    // report; the request in the answer to that one must not start another, or the two would feed
    // each other.
    fake.script("heartbeat",
                {FakeResponse::json(R"({"run_speedtest":true})"), FakeResponse::json(R"({"run_speedtest":true})")});
    host->start();
    fx.container.set(state::currentActivityProvider, std::optional(u"Settings"_s));
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(speed->runs, 1);
    EXPECT_FALSE(sent[0].contains(u"down_kbps"));
    // The measured 48.3 is multiplied by 1,000 for this field.
    EXPECT_EQ(sent[1].value(u"down_kbps").toInteger(), 48'300);
    EXPECT_EQ(sent[1].value(u"rtt_ms").toInteger(), 21);
    EXPECT_FALSE(sent[1].contains(u"playlist_health")) << "the second report carries no health";
    ASSERT_TRUE(fx.container.read(state::connStatsProvider));
    // Later reports carry the figures.
    clock.advance(60'000);
    EXPECT_EQ(last().value(u"down_kbps").toInteger(), 48'300);
    EXPECT_EQ(speed->runs, 1);
}

TEST_F(HeartbeatHostTest, ARemoteCloseEndsAnIdleAppButAsksAViewerFirst) {
    host->start();
    RemoteClose::request();
    // With nothing watched the request goes straight through to the shell's exit.
    EXPECT_EQ(shell.exits, 1);

    watch(u"The end of a film"_s);
    (void)reports();
    // The question is asked by raising a number in a cell, so the test compares with the value
    // before the request instead of expecting a fixed one.
    const int questions = fx.container.read(state::exitQuestionRequestProvider);
    RemoteClose::request();
    EXPECT_EQ(shell.exits, 1) << "closed under a viewer without a word";
    EXPECT_EQ(fx.container.read(state::exitQuestionRequestProvider), questions + 1);
}

TEST_F(HeartbeatHostTest, GoingAwaySendsOneLastReportOnlyWhenSomethingWasWatched) {
    host->start();
    // Nothing was watched, so detaching sends no last report. It also stops the timer: two full
    // periods pass without one.
    host->detach();
    clock.advance(120'000);
    EXPECT_TRUE(reports().empty());

    // The new host is constructed before the assignment destroys the old one. The old one is
    // already detached by then, so only the new one reports.
    host = std::make_unique<state::HeartbeatHost>(fx.container);
    host->start();
    watch(u"Late film"_s);
    ASSERT_EQ(reports().size(), 1u);
    // The app's close runs the host's step.
    QCoro::Task<ExitAnswer> closing = DesktopExit::handleExitRequest();
    // Waits for the last report itself to be logged, since it belongs to the exit step and the
    // count is what matters here.
    ASSERT_TRUE(waitUntil([&] { return fake.log("heartbeat").size() == 2; }, 10'000));
    const QJsonObject goodbye = fake.log("heartbeat").back().fields;
    // The last report clears both the title and the screen, and the cell is emptied as well, so
    // nothing is left looking watched.
    EXPECT_FALSE(goodbye.contains(u"watching"));
    EXPECT_EQ(goodbye.value(u"screen").toString(), QString());
    EXPECT_FALSE(fx.container.read(state::nowWatchingProvider));
    clock.advance(60'000);
    EXPECT_EQ(fake.log("heartbeat").size(), 2u) << "the timer stopped";
    (void)closing;
}
