// The presence report: its fields in the service's order with the rules for leaving each out, and
// the answer's instructions, followed only when the answer came over TLS from the service itself.
#include "data/repositories/TarvonetRepository.h"

#include "core/DesktopExit.h"
#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>

using namespace tarvo;
using namespace tarvo::tarvonet;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

using Keys = std::vector<std::string>;

// Walks the fields in the order they will be sent and drops the values, so comparing the result
// with an expected list checks order, presence and absence in one step.
Keys keysOf(const Fields& fields) {
    Keys out;
    for (const auto& [key, value] : fields.items()) out.push_back(key.toStdString());
    return out;
}

// A repository on the fake service, registered, with the fake's certificate trusted while it lives.
struct ReportRig {
    // The default TLS configuration has to trust the fake's certificate before registration, which
    // is the first request to the fake. Adding it to a copy of the original leaves the usual
    // authorities in place.
    explicit ReportRig(bool https) : fake(FakeHttpServer::Options{.https = https}) {
        QSslConfiguration conf = original;
        conf.addCaCertificates(QSslCertificate::fromData(fake.server().certificatePem()));
        QSslConfiguration::setDefaultConfiguration(conf);
        ServiceEnvironment env;
        // Fixed answers stand in for the machine's own facts, so a test can recognise them in the
        // sent report: build 412, the wired connection and the delivery error text.
        env.appBuild = [] { return 412; };
        env.connectionKinds = [] { return QStringList{u"ethernet"_s}; };
        env.deliveryFailure = [] { return std::optional(u"delivery cdn.example: timed out"_s); };
        repo = std::make_unique<TarvonetRepository>(std::make_shared<TarvonetApi>(fake.baseUrl()), devices, database,
                                                    store, nullptr, env);
        // Registered before the case: the registration's own answer names the device too.
        (void)await(repo->ensureRegistered());
        // Set last, so each test starts from "Den" whatever name the registration left behind.
        await(MyDeviceName::set(u"Den"_s));
    }
    // The default configuration belongs to the whole process; without this, later tests would go
    // on trusting the fake's certificate.
    ~ReportRig() { QSslConfiguration::setDefaultConfiguration(original); }

    // Gives the fields of the newest heartbeat the fake has logged, or an empty object when there
    // is none, since back() on an empty log is undefined.
    QJsonObject lastReport() {
        const auto all = fake.log("heartbeat");
        return all.empty() ? QJsonObject{} : all.back().fields;
    }

    // Captured by its initializer before the constructor body changes the default, so the
    // destructor has the untouched configuration to put back.
    QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    FakeTarvonetService fake;
    std::shared_ptr<MemorySecureBackend> backend = std::make_shared<MemorySecureBackend>();
    // Members are built in declaration order: the store needs the backend and the device
    // repository needs the store. Destruction runs in reverse, so the repository goes before
    // everything it was built on.
    SerialSecureStorage store{backend};
    std::shared_ptr<DeviceRepository> devices = std::make_shared<DeviceRepository>(
        store, [] { return std::optional(u"22222222222222222222222222222222"_s); });
    std::shared_ptr<db::AppDatabase> database = std::make_shared<db::AppDatabase>(
        db::AppDatabase::Options{u":memory:"_s});
    std::unique_ptr<TarvonetRepository> repo;
};

// The device name, the beta flag and the preferences instance are shared by the process. The
// fixture remembers the name, starts with beta off and undoes the changes, so neither the tests
// here nor later ones depend on run order.
class HeartbeatAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::setInstance(prefs.get());
        m_name = MyDeviceName::listenable()->value();
        await(BetaFlag::set(false));
    }
    void TearDown() override {
        await(BetaFlag::set(false));
        await(MyDeviceName::set(m_name, true));
        // Cleared only after the flag and name are restored, and before the member that owns the
        // preferences is destroyed, so the global pointer never outlives its object.
        Preferences::setInstance(nullptr);
    }
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();

private:
    QString m_name;
};

} // namespace

TEST(HeartbeatFields, EachFieldGoesInItsPlaceOrStaysOutByItsRule) {
    const LinkInfo link{u"0123456789AB"_s, u"k"_s};
    HeartbeatReport bare;
    // Seven keys go out even when the report holds nothing: the two from the link, and five whose
    // place is kept although no value was given.
    EXPECT_EQ(keysOf(TarvonetApi::heartbeatFields(link, bare)),
              (Keys{"device_id", "device_key", "playlist", "line_key", "line_scope", "recording_line_key", "screen"}));

    HeartbeatReport full;
    full.appBuild = 7;
    full.watching = u"News"_s;
    full.recording = u"Match"_s;
    full.playlist = u"Home · panel.example"_s;
    full.lineKey = u"k1"_s;
    full.lineScope = u"line"_s;
    full.recordingLineKey = u"k2"_s;
    full.recordingLineKeys = {u"k2"_s, u"k3"_s};
    full.playlistExpires = 1'900'000'000;
    full.screen = u"Live TV"_s;
    full.connection = u"wifi"_s;
    full.downKbps = 48'300;
    full.rttMs = 21;
    full.playlistHealth = u"refused"_s;
    full.probeError = u"auth"_s;
    full.lastDeliveryError = u"delivery h: dns"_s;
    // Zero is a real figure here: with a title being watched, both stall fields are still expected
    // in the list below. The free space of 0 is likewise sent.
    full.stalls = 0;
    full.stalledMs = 0;
    full.make = u"Windows"_s;
    full.model = u"PC"_s;
    full.freeMb = 0;
    const Fields fields = TarvonetApi::heartbeatFields(link, full);
    EXPECT_EQ(keysOf(fields), (Keys{"device_id",
                                    "device_key",
                                    "app_build",
                                    "watching",
                                    "recording",
                                    "playlist",
                                    "line_key",
                                    "line_scope",
                                    "recording_line_key",
                                    "recording_line_keys",
                                    "playlist_expires",
                                    "screen",
                                    "conn",
                                    "down_kbps",
                                    "rtt_ms",
                                    "playlist_health",
                                    "probe_error",
                                    "last_error",
                                    "last_error_kind",
                                    "stalls",
                                    "stalled_ms",
                                    "make",
                                    "model",
                                    "free_mb"}));
    // Read back from the JSON text to check values, not only names. The two recording keys travel
    // as one comma-joined string, and the error kind matches the first word of "delivery h: dns".
    const QJsonObject body = QJsonDocument::fromJson(fields.toJson()).object();
    EXPECT_EQ(body.value(u"recording_line_keys").toString(), u"k2,k3"_s);
    EXPECT_EQ(body.value(u"last_error_kind").toString(), u"delivery"_s);

    // Watching given but empty: no title, the stall figures still; none of them without it.
    HeartbeatReport emptyTitle = bare;
    // The optional holds a null string, which differs from holding nothing: it still counts as
    // watching.
    emptyTitle.watching = QString();
    emptyTitle.stalls = 2;
    emptyTitle.stalledMs = 900;
    const Keys withStalls = keysOf(TarvonetApi::heartbeatFields(link, emptyTitle));
    EXPECT_EQ(std::count(withStalls.begin(), withStalls.end(), "watching"), 0);
    EXPECT_EQ(std::count(withStalls.begin(), withStalls.end(), "stalls"), 1);
    // Copied with its stall figures of 2 and 900, so the missing title alone explains why they
    // disappear.
    HeartbeatReport notWatching = emptyTitle;
    notWatching.watching.reset();
    const Keys noStalls = keysOf(TarvonetApi::heartbeatFields(link, notWatching));
    EXPECT_EQ(std::count(noStalls.begin(), noStalls.end(), "stalls"), 0);

    // A probe error goes only with a health name; an expiry of 0 and a negative free figure stay out.
    HeartbeatReport lone = bare;
    lone.probeError = u"auth"_s;
    lone.freeMb = -1;
    EXPECT_EQ(keysOf(TarvonetApi::heartbeatFields(link, lone)), keysOf(TarvonetApi::heartbeatFields(link, bare)));
}

TEST_F(HeartbeatAnswerTest, TheServicesInstructionsAreFollowedAsTheyAreWritten) {
    ReportRig rig(true);
    struct Case {
        const char* answer;
        bool speedTest;
        int closes;
        bool beta;
        QString name;
    };
    // The cases share one rig and run in order, so state carries over. The third turns beta on and
    // the fourth, with "true" as a string, leaves it off; "Attic" from the fifth must survive the
    // last two. The number 1 does not close the app, only a JSON true does.
    const Case cases[] = {
        {R"({"close_app":1})", false, 0, false, u"Den"_s},
        {R"({"close_app":true})", false, 1, false, u"Den"_s},
        {R"({"device_name":null,"beta":true})", false, 0, true, u"Den"_s},
        {R"({"beta":"true","device_name":"  "})", false, 0, false, u"Den"_s},
        {R"({"device_name":"Attic","run_speedtest":true})", true, 0, false, u"Attic"_s},
        {R"({"run_speedtest":"true"})", false, 0, false, u"Attic"_s},
        {R"(not json)", false, 0, false, u"Attic"_s},
    };
    for (const Case& c : cases) {
        rig.fake.script("heartbeat", {FakeResponse::json(c.answer)});
        // The close counter lives in a shared instance and is not reset here, so each case checks
        // how far it moved.
        const int closesBefore = RemoteClose::instance()->requested();
        EXPECT_EQ(await(rig.repo->heartbeat({})), c.speedTest) << c.answer;
        EXPECT_EQ(RemoteClose::instance()->requested() - closesBefore, c.closes) << c.answer;
        EXPECT_EQ(BetaFlag::enabled(), c.beta) << c.answer;
        EXPECT_EQ(MyDeviceName::listenable()->value(), c.name) << c.answer;
    }
    // What the client adds of its own.
    const QJsonObject sent = rig.lastReport();
    // The heartbeat was called with an empty report, so these values can only have come from the
    // environment functions given to the rig.
    EXPECT_EQ(sent.value(u"app_build").toInt(), 412);
    EXPECT_EQ(sent.value(u"conn").toString(), u"ethernet"_s);
    EXPECT_EQ(sent.value(u"last_error").toString(), u"delivery cdn.example: timed out"_s);
    EXPECT_FALSE(sent.contains(u"free_mb")) << "the PC has no free-storage figure";
}

TEST_F(HeartbeatAnswerTest, AnAnswerThatDidNotComeOverTlsFromTheServiceIsNotObeyed) {
    // Plain HTTP this time, with an answer that carries all four instructions at once, so any one
    // that was followed would show in the checks below.
    ReportRig rig(false);
    rig.fake.answerAlways(
        "heartbeat", FakeResponse::json(R"({"close_app":true,"beta":true,"device_name":"X","run_speedtest":true})"));
    const int closesBefore = RemoteClose::instance()->requested();
    EXPECT_FALSE(await(rig.repo->heartbeat({})));
    EXPECT_EQ(rig.fake.log("heartbeat").size(), 1u) << "the report itself still goes";
    EXPECT_EQ(RemoteClose::instance()->requested(), closesBefore);
    EXPECT_FALSE(BetaFlag::enabled());
    EXPECT_EQ(MyDeviceName::listenable()->value(), u"Den"_s);

    // A redirect away from the service's address is not the service either.
    EXPECT_FALSE(answerIsFromOrigin(QUrl(u"https://svc.example/api/heartbeat.php"_s),
                                    QUrl(u"https://elsewhere.example/api/heartbeat.php"_s)));
    // The port counts as well: an https address without one means 443, so 8443 is another origin.
    EXPECT_FALSE(answerIsFromOrigin(QUrl(u"https://svc.example/api/heartbeat.php"_s),
                                    QUrl(u"https://svc.example:8443/api/heartbeat.php"_s)));
    // Letter case in the host and a spelled-out default port make no difference, so this is still
    // the same origin.
    EXPECT_TRUE(answerIsFromOrigin(QUrl(u"https://svc.example/api/heartbeat.php"_s),
                                   QUrl(u"https://SVC.example:443/api/heartbeat.php"_s)));
}

TEST_F(HeartbeatAnswerTest, ADeviceWithoutAKeySendsNoReport) {
    ReportRig rig(true);
    // The rig registered: the key is forgotten and the service gives none.
    await(rig.store.remove(kDeviceKeyKey));
    rig.fake.answerAlways("register", FakeResponse::json(R"({"device_key":""})"));
    // False is also the result of a normal report that asks for no speed test, so the empty log
    // below is what proves nothing was sent.
    EXPECT_FALSE(await(rig.repo->heartbeat({.watching = u"News"_s})));
    EXPECT_TRUE(rig.fake.log("heartbeat").empty());
}
