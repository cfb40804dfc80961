/*
 * Runs the cast service against a fake receiver on loopback, from connecting through launch and
 * load to disconnecting. The socket traffic is real while the service's timeouts run on a fake
 * clock, so a test first waits until a message has reached the receiver and then moves the clock.
 * Replies to loads are scripted beforehand, and the relay and the service browser are replaced by
 * scripted classes. The fixture collects the messages received and the lines logged over a whole
 * test, so indexes and counts span every cast made in it.
 */
#include "player/cast/CastService.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"
#include "fakes/FakeCastReceiver.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::cast;
using tarvo::test::FakeCastReceiver;
using LoadReply = FakeCastReceiver::LoadReply;

namespace {

// QCoro 0.8's waitFor never returns from a task that throws: catch inside a coroutine.
template <typename E>
bool failsWith(QCoro::Task<> task, QString* what = nullptr) {
    // Stays false both when the task succeeds and when it throws another type, so a true result
    // also proves the class of the exception.
    bool caught = false;
    test::await([&]() -> QCoro::Task<> {
        try {
            // Moved into a local so that the task lives in this coroutine's frame for as long as
            // it is awaited.
            auto running = std::move(task);
            co_await std::move(running);
        } catch (const E& e) {
            caught = true;
            if (what) *what = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }());
    return caught;
}

// Runs `task` and notes in `caught` whether it failed with E, for a test that moves the clock
// while it runs.
template <typename E>
QCoro::Task<> noting(QCoro::Task<> task, bool& caught) {
    // The flag is held by reference across suspensions, so the caller's variable must outlive the
    // task. Other exceptions are swallowed and leave the flag unset, which the caller's
    // expectation then reports.
    try {
        auto running = std::move(task);
        co_await std::move(running);
    } catch (const E&) {
        caught = true;
    } catch (...) {
    }
}

const QString kMediaNs = QStringLiteral("urn:x-cast:com.google.cast.media");

// A browser that answers from a list. Signals are emitted inside start() and resolve() themselves,
// so the service has to be connected to them before it calls either.
class ScriptedBrowser final : public CastBrowser {
public:
    QList<ResolvedService> services;
    QString failure;
    bool stopped{false};
    void start(const QString& type) override {
        EXPECT_EQ(type, "_googlecast._tcp");
        // A set failure replaces the results altogether: failed is emitted and no service is
        // announced.
        if (!failure.isEmpty()) {
            Q_EMIT failed(failure);
            return;
        }
        for (const auto& s : services) Q_EMIT found(s.instanceName);
    }
    void resolve(const QString& name) override {
        // There is no break after a match: with two entries named "a", one call emits resolved
        // twice, in list order, as when a device announces itself again.
        for (const auto& s : services)
            if (s.instanceName == name) Q_EMIT resolved(s);
    }
    void stop() override { stopped = true; }
};

// A relay that serves nothing: it records what it was asked to relay, answers at once with a fixed
// address, and reports the segment count a test has chosen.
class ScriptedRelay final : public CastRelayPort {
public:
    // Set before the load. Two let the service use the relay's address; zero makes it turn to the
    // source.
    int segments{2};
    bool up{false};
    int starts{0};
    QUrl source;
    QHostAddress receiver;
    std::optional<bool> live;
    QCoro::Task<std::optional<QUrl>> startRelay(QUrl from, QHostAddress to, bool isLive) override {
        ++starts;
        source = from;
        receiver = to;
        live = isLive;
        up = true;
        co_return QUrl("http://127.0.0.1:9/tok/live.m3u8");
    }
    // Clears the running state but keeps the recorded arguments, so a test can still check them
    // after the service has stopped the relay.
    void stopRelay() override { up = false; }
    [[nodiscard]] bool running() const override { return up; }
    [[nodiscard]] int segmentCount() const override { return segments; }
    [[nodiscard]] int videoPid() const override { return 256; }
};

class CastServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global preferences point at an object this fixture owns, hence the reset in TearDown
        // before it is destroyed.
        Preferences::setInstance(prefs.get());
        log::setSink([this](const QString& line) {
            logged << line;
            if (qEnvironmentVariableIsSet("CAST_TEST_LOG")) fprintf(stderr, "%s\n", qPrintable(line));
        });
    }
    void TearDown() override {
        // The sink writes to a member declared after the service and so destroyed before it.
        // Detaching it here keeps a line logged by the service's destructor from reaching a dead
        // list.
        log::setSink(nullptr);
        Preferences::setInstance(nullptr);
    }

    CastReceiver tv() const { return {"tv-1", "Living Room", "127.0.0.1", receiver.port()}; }

    // Starts a cast and leaves it waiting for the receiver's verdict.
    QCoro::Task<> load(const QString& url, bool live = false, qint64 startMs = 0) {
        // The two texts and the address are neighbouring strings, so swapping them would still
        // compile. The returned task is already running, which lets a test watch the receiver
        // before awaiting it.
        return service.connectAndLoad(tv(), live, startMs, QStringLiteral("sub"), QStringLiteral("Title"), url);
    }
    QList<FakeCastReceiver::Message> loads() const { return receiver.messagesOfType("LOAD"); }
    // The index counts from the start of the test, across reconnects, and must be below the number
    // of loads received so far.
    QJsonObject media(int i) const { return loads().at(i).payload["media"].toObject(); }
    bool logHas(const QString& part) const {
        return std::any_of(logged.begin(), logged.end(), [&](const QString& l) { return l.contains(part); });
    }

    // Declared first, so it exists before the service creates a timer and outlives the service.
    test::ScopedFakeClock clock;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    FakeCastReceiver receiver;
    ScriptedRelay relay;
    QList<ResolvedService> services;
    // The lambda reads the list when a browser is made, not when the fixture is built, so a test
    // can fill it just before discovering. The service keeps a pointer to the relay, which is
    // therefore declared above it.
    CastService service{[this] {
                            auto b = std::make_unique<ScriptedBrowser>();
                            b->services = services;
                            return b;
                        },
                        &relay};
    QStringList logged;
};

TEST_F(CastServiceTest, ConnectsLaunchesAndLoadsUntilPlaying) {
    test::await(load("http://127.0.0.1:1/movie/alice/s3cret/77.mp4", false, 95'700));

    ASSERT_EQ(service.castingDevice(), tv());
    EXPECT_TRUE(service.isConnected());
    // The platform connection, the launch, then the application's own connection and the load.
    QStringList order;
    // Heartbeats depend on a timer and not on the steps of the cast, so they are left out of the
    // order.
    for (const auto& m : receiver.messages())
        if (m.type() != "PING") order << m.destination + ":" + m.type();
    EXPECT_EQ(order, (QStringList{"receiver-0:CONNECT", "receiver-0:LAUNCH", "web-7:CONNECT", "web-7:LOAD"}));
    EXPECT_EQ(receiver.messagesOfType("LAUNCH").at(0).payload["appId"], "CC1AD845");
    // From here on this name is the payload and hides the fixture's method of the same name. The
    // 95'700 ms passed above arrive as 95 seconds.
    const auto load = loads().at(0).payload;
    EXPECT_EQ(load["currentTime"], 95);
    EXPECT_EQ(load["autoplay"], true);
    EXPECT_EQ(media(0)["contentId"], "http://127.0.0.1:1/movie/alice/s3cret/77.mp4");
    EXPECT_EQ(media(0)["contentType"], "video/mp4");
    EXPECT_EQ(media(0)["streamType"], "BUFFERED");
    EXPECT_TRUE(logHas("TRCAST receiver reached PLAYING"));
    // The login travels to the receiver only.
    EXPECT_TRUE(logHas("src=127.0.0.1/…/77.mp4"));
    EXPECT_FALSE(logHas("s3cret"));
}

TEST_F(CastServiceTest, ARefusedLoadFailsWithItsReasonAndLeavesNothingConnected) {
    const std::pair<LoadReply, const char*> cases[] = {
        {LoadReply::LoadFailed, "LOAD_FAILED INVALID_PARAMS"},
        {LoadReply::IdleError, "IDLE/ERROR"},
    };
    // Both rounds use the same service, so the second also shows that a refused cast leaves it
    // able to connect again.
    for (const auto& [reply, reason] : cases) {
        receiver.scriptLoads({reply});
        // Loads from the earlier round are still counted, so the check below compares with this
        // number instead of with 1.
        const int before = int(loads().size());
        QString what;
        EXPECT_TRUE(failsWith<CastLoadException>(load("http://127.0.0.1:1/m/1.mkv"), &what)) << reason;
        EXPECT_EQ(what, QStringLiteral("CastLoadException: ") + reason);
        EXPECT_EQ(loads().size(), before + 1) << "a refused item is not loaded again";
        EXPECT_FALSE(service.castingDevice());
        EXPECT_FALSE(service.connectedDevice());
        EXPECT_FALSE(service.isConnected());
    }
}

TEST_F(CastServiceTest, ASilentReceiverIsReportedAsNotConfirmed) {
    // A finished status of nothing and then silence: no verdict at all.
    for (const LoadReply reply : {LoadReply::Silence, LoadReply::IdleFinished}) {
        receiver.scriptLoads({reply});
        const qsizetype before = loads().size();
        bool unconfirmed = false;
        auto task = noting<CastUnconfirmedException>(load("http://127.0.0.1:1/m/1.mp4"), unconfirmed);
        // The clock may move only once the load has arrived. Moved earlier, it would run into the
        // time allowed for connecting and launching.
        ASSERT_TRUE(test::waitUntil([&] { return loads().size() == before + 1; }));
        // 19 s lies inside the 20 s limit and must change nothing; another 1.1 s makes 20.1 s and
        // ends the wait.
        clock->advance(19'000);
        EXPECT_FALSE(unconfirmed);
        clock->advance(1'100);
        test::await(std::move(task));
        EXPECT_TRUE(unconfirmed);
        EXPECT_FALSE(service.castingDevice());
        EXPECT_FALSE(service.isConnected());
    }
    EXPECT_TRUE(logHas("no verdict in 20s"));
}

TEST_F(CastServiceTest, TheReceiverClosingDuringTheLoadFailsTheCast) {
    receiver.scriptLoads({LoadReply::CloseSocket});
    // A link lost while waiting is a connection error, neither a refusal nor a missing verdict,
    // although a load was already sent.
    EXPECT_TRUE(failsWith<CastConnectionError>(load("http://127.0.0.1:1/m/1.mp4")));
    EXPECT_FALSE(service.castingDevice());
}

TEST_F(CastServiceTest, ConnectionFailures) {
    // Nothing listens.
    QTcpServer closed;
    // Port 0 lets the system choose a free port. Closing the server again leaves a port number
    // that refuses connections.
    closed.listen(QHostAddress::LocalHost, 0);
    const int deadPort = closed.serverPort();
    closed.close();
    EXPECT_TRUE(failsWith<CastConnectionError>(
        service.connectAndLoad({"x", "X", "127.0.0.1", deadPort}, false, 0, {}, {}, "http://h/1")));
    EXPECT_FALSE(service.connectedDevice());

    // The application never comes up: 12 s.
    receiver.setAnswerLaunch(false);
    bool failed = false;
    auto task = noting<CastConnectionError>(load("http://127.0.0.1:1/m/1.mp4"), failed);
    // Wait for the launch request first, so that the 12.1 s below count against the launch and not
    // against connecting.
    ASSERT_TRUE(test::waitUntil([&] { return !receiver.messagesOfType("LAUNCH").isEmpty(); }));
    clock->advance(12'100);
    test::await(std::move(task));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(loads().isEmpty());
    EXPECT_FALSE(service.connectedDevice());
}

TEST_F(CastServiceTest, RefusalsOfOtherRequestsAreIgnoredAndRequestZeroCounts) {
    receiver.scriptLoads({LoadReply::Silence});
    bool refused = false;
    auto task = noting<CastLoadException>(load("http://127.0.0.1:1/m/1.mp4"), refused);
    ASSERT_TRUE(test::waitUntil([&] { return !loads().isEmpty(); }));
    const int awaited = loads().at(0).payload["requestId"].toInt();
    // An id that belongs to no pending load: the refusal must not end this one.
    receiver.sendToSender(kMediaNs, {{"type", "LOAD_FAILED"}, {"requestId", awaited + 5}});
    // The condition never holds, so this merely runs the event loop for a short while, giving a
    // wrongly accepted refusal time to show.
    test::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(refused);
    // Id 0 names no particular request, and a refusal carrying it counts against the pending load.
    receiver.sendToSender(kMediaNs, {{"type", "LOAD_FAILED"}, {"requestId", 0}});
    test::await(std::move(task));
    EXPECT_TRUE(refused);
}

TEST_F(CastServiceTest, LiveTsIsCastInItsHlsFormAfterRedirects) {
    test::FakeHttpServer provider;
    // The cast asks for 5.ts, but the first request is for 5.m3u8, since a live address is changed
    // to its playlist form before redirects are followed.
    provider.route("/live/u/p/5.m3u8", test::FakeResponse::redirect(provider.baseUrl() + "/edge/5.m3u8"));
    provider.route("/edge/5.m3u8", test::FakeResponse::text("#EXTM3U\n"));
    test::await(load(QString::fromStdString(provider.baseUrl()) + "/live/u/p/5.ts", true, 60'000));
    // The receiver is given the address at the end of the redirects, not the one the cast began
    // with.
    EXPECT_EQ(media(0)["contentId"], QString::fromStdString(provider.baseUrl()) + "/edge/5.m3u8");
    EXPECT_EQ(media(0)["streamType"], "LIVE");
    // The 60'000 ms passed in are dropped, as a live stream starts at 0.
    EXPECT_EQ(loads().at(0).payload["currentTime"], 0);
    EXPECT_EQ(provider.requests().at(0).header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
}

TEST_F(CastServiceTest, RedirectsAreFollowedOnlyToHttpAndAtMostFourRequests) {
    test::FakeHttpServer provider;
    const std::string base = provider.baseUrl();
    provider.route("/file.m3u8", test::FakeResponse::redirect("file:///etc/passwd"));
    // The chain is one hop longer than the limit: a, b, c and d are requested, and the fourth
    // answer names e, which is used without a request. That is why its hit count stays 0 at the
    // end.
    provider.route("/a.m3u8", test::FakeResponse::redirect("/b.m3u8"));
    provider.route("/b.m3u8", test::FakeResponse::redirect("/c.m3u8"));
    provider.route("/c.m3u8", test::FakeResponse::redirect("/d.m3u8"));
    provider.route("/d.m3u8", test::FakeResponse::redirect("/e.m3u8"));
    const std::pair<std::string, std::string> cases[] = {
        {"/file.m3u8", "/file.m3u8"}, // never to another scheme
        {"/a.m3u8", "/e.m3u8"},       // the fourth location is taken unasked
        {"/missing.m3u8", "/missing.m3u8"},
    };
    for (const auto& [start, end] : cases) {
        test::await(service.connectAndLoad(tv(), true, 0, {}, {}, QString::fromStdString(base + start)));
        // Loads pile up over the rounds, so the last one belongs to the current case.
        EXPECT_EQ(media(int(loads().size()) - 1)["contentId"], QString::fromStdString(base + end)) << start;
    }
    EXPECT_EQ(provider.hits("/e.m3u8"), 0);
}

TEST_F(CastServiceTest, RelayedLiveIsBufferedAndARefusedRelayFallsBackToTheSource) {
    // The relay is used only with this preference on; the other live tests leave it unset and cast
    // the source directly.
    prefs->setValue(CastService::kRelayPreference, true);
    // Makes the session ids predictable: the relayed load gets 100 and the fallback 101, which the
    // late statuses below depend on.
    receiver.setNextMediaSessionId(100);
    // The first load is refused and the second left unanswered, so the cast is still waiting when
    // the test sends statuses by hand.
    receiver.scriptLoads({LoadReply::IdleError, LoadReply::Silence});
    auto task = load("http://127.0.0.1:1/live/u/p/9.m3u8", true);
    ASSERT_TRUE(test::waitUntil([&] { return loads().size() == 2; }));
    EXPECT_EQ(relay.receiver, QHostAddress("127.0.0.1"));
    EXPECT_EQ(relay.live, true);
    EXPECT_EQ(media(0)["contentId"], "http://127.0.0.1:9/tok/live.m3u8");
    // A relayed channel is announced as BUFFERED although it is live; the fallback to the source
    // is announced as LIVE again.
    EXPECT_EQ(media(0)["streamType"], "BUFFERED");
    EXPECT_EQ(media(1)["contentId"], "http://127.0.0.1:1/live/u/p/9.m3u8");
    EXPECT_EQ(media(1)["streamType"], "LIVE");
    EXPECT_FALSE(relay.running());
    // A late idle status of the relayed media does not fail the second load.
    receiver.sendToSender(
        kMediaNs,
        {{"type", "MEDIA_STATUS"},
         {"status",
          QJsonArray{QJsonObject{{"mediaSessionId", 100}, {"playerState", "IDLE"}, {"idleReason", "ERROR"}}}}});
    // Session 101 is the load being waited for, so this status completes the cast.
    receiver.sendToSender(kMediaNs,
                          {{"type", "MEDIA_STATUS"},
                           {"status", QJsonArray{QJsonObject{{"mediaSessionId", 101}, {"playerState", "PLAYING"}}}}});
    test::await(std::move(task));
    EXPECT_EQ(service.castingDevice(), tv());
    EXPECT_TRUE(logHas("relay stream refused (IDLE/ERROR)"));
}

TEST_F(CastServiceTest, ARelayWithoutSegmentsCastsTheDirectAddress) {
    prefs->setValue(CastService::kRelayPreference, true);
    // The relay still starts and returns an address, but with no segment behind it the service
    // stops it and loads the source, without first sending the relay's address to the receiver.
    relay.segments = 0;
    test::await(load("http://127.0.0.1:1/live/u/p/9.m3u8", true));
    EXPECT_EQ(media(0)["contentId"], "http://127.0.0.1:1/live/u/p/9.m3u8");
    EXPECT_EQ(
        std::count_if(logged.begin(), logged.end(),
                      [](const QString& l) { return l.contains("relay produced nothing (segs=0 videoPid=256)"); }),
        1);
    EXPECT_FALSE(relay.running());
}

TEST_F(CastServiceTest, CastMediaNeedsAConnectedLinkAndDisconnectStopsTheMedia) {
    // Without a link this returns false and does not try to connect, as the count of 0 below
    // confirms.
    EXPECT_FALSE(test::await(service.castMedia(false, 0, {}, {}, "http://h/1.mp4")));
    EXPECT_EQ(receiver.connectionCount(), 0);

    // A blank address is rejected before a connection is opened. Here it throws, while castMedia
    // on a connected link answers an empty address with false.
    EXPECT_TRUE(failsWith<std::invalid_argument>(load(" ")));
    EXPECT_EQ(receiver.connectionCount(), 0) << "nothing is cast to no address";

    test::await(load("http://127.0.0.1:1/m/1.mp4"));
    EXPECT_FALSE(test::await(service.castMedia(false, 0, {}, {}, "")));
    EXPECT_TRUE(test::await(service.castMedia(false, 12'000, {}, QString("Next"), "http://127.0.0.1:1/m/2.mp4")));
    // The call may return before the fake has read the message, so its arrival is waited for
    // separately.
    ASSERT_TRUE(test::waitUntil([&] { return loads().size() == 2; }));
    EXPECT_EQ(media(1)["contentId"], "http://127.0.0.1:1/m/2.mp4");
    EXPECT_EQ(loads().at(1).payload["currentTime"], 12);
    // Request ids keep growing on a link, so an answer to the first load cannot be taken for one
    // to the second.
    EXPECT_GT(loads().at(1).payload["requestId"].toInt(), loads().at(0).payload["requestId"].toInt());

    test::await(service.disconnect());
    EXPECT_FALSE(service.castingDevice());
    // The test counts on CLOSE being sent after STOP: once CLOSE has arrived, the list of STOP
    // messages is complete.
    ASSERT_TRUE(test::waitUntil([&] { return !receiver.messagesOfType("CLOSE").isEmpty(); }));
    const auto stops = receiver.messagesOfType("STOP");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.at(0).payload["mediaSessionId"], 42); // the second load's session
    // STOP goes to the application that plays the media, not to the receiver's platform address.
    EXPECT_EQ(stops.at(0).destination, FakeCastReceiver::kTransport);
}

TEST_F(CastServiceTest, HeartbeatIsAnsweredAndADroppedLinkClearsTheCastingDevice) {
    test::await(load("http://127.0.0.1:1/m/1.mp4"));
    receiver.sendToSender("urn:x-cast:com.google.cast.tp.heartbeat", {{"type", "PING"}});
    ASSERT_TRUE(test::waitUntil([&] { return !receiver.messagesOfType("PONG").isEmpty(); }));
    // Answering a PING is not enough: the service must also send its own, and moving the clock
    // past 5 s brings that timer due.
    clock->advance(5'100);
    ASSERT_TRUE(test::waitUntil([&] { return !receiver.messagesOfType("PING").isEmpty(); }));

    int changes = 0;
    // Connected after the load, so the change that set the device is not counted and the drop
    // alone must give exactly one.
    QObject::connect(&service, &CastService::castingDeviceChanged, [&] { ++changes; });
    receiver.closeConnection();
    ASSERT_TRUE(test::waitUntil([&] { return !service.castingDevice(); }));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(service.isConnected());
    EXPECT_FALSE(test::await(service.castMedia(false, 0, {}, {}, "http://h/2.mp4")));
}

TEST_F(CastServiceTest, AFrameTooLargeForACastMessageDropsTheLink) {
    test::await(load("http://127.0.0.1:1/m/1.mp4"));
    ASSERT_TRUE(service.castingDevice());
    // A length prefix of 16 MiB: nothing is buffered towards it.
    receiver.sendRaw(QByteArray("\x01\x00\x00\x00", 4) + QByteArray(1024, 'x'));
    ASSERT_TRUE(test::waitUntil([&] { return !service.castingDevice(); }));
    EXPECT_FALSE(service.isConnected());
}

TEST_F(CastServiceTest, DiscoveryKeepsFirstPlacesAndSkipsServicesWithoutAddress) {
    // The second "a" replaces the address, port and name of the first but keeps its place, so the
    // result is a, then b. "c" has no address and is left out, and "b" takes its name from md.
    services = {
        {.instanceName = "a", .port = 8009, .addresses = {"10.0.0.5"}, .txt = {{"fn", "Kitchen"}}},
        {.instanceName = "b", .port = 8009, .addresses = {"fe80::2"}, .txt = {{"md", "Google TV"}}},
        {.instanceName = "a", .port = 8010, .addresses = {"10.0.0.6"}, .txt = {{"fn", "Kitchen TV"}}},
        {.instanceName = "c", .port = 8009, .addresses = {}, .txt = {}},
    };
    QList<CastReceiver> found;
    auto task = [&]() -> QCoro::Task<> {
        auto discovering = service.discover();
        found = co_await std::move(discovering);
    }();
    // The scripted browser never says that it has finished, so discovery ends when its time on the
    // clock is over.
    clock->advance(4'000);
    test::await(std::move(task));
    EXPECT_EQ(found, (QList<CastReceiver>{{"a", "Kitchen TV", "10.0.0.6", 8010}, {"b", "Google TV", "fe80::2", 8009}}));
}

TEST(CastServiceDiscovery, ABrowserFailureReachesTheCaller) {
    // This clock is never moved, so discovery can end here through the failure alone, not by
    // running out of time.
    test::ScopedFakeClock clock;
    ScriptedBrowser* made = nullptr;
    CastService service(
        [&made] {
            auto b = std::make_unique<ScriptedBrowser>();
            // The failure is emitted from within start(), so the service has to cope with one that
            // arrives before that call returns.
            b->failure = "daemon not running";
            made = b.get();
            return b;
        },
        nullptr);
    bool failed = false;
    test::await([&]() -> QCoro::Task<> {
        try {
            auto discovering = service.discover();
            co_await std::move(discovering);
        } catch (const std::runtime_error&) {
            failed = true;
        }
    }());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(made && made->stopped);
}

} // namespace
