// The service gateway against the whole-service fake: one registration for callers that arrive
// together, a back-off while the service gives no key, the neutral answers of the wrappers, the
// connection kind and the public-playlist test of the line check.
#include "data/repositories/TarvonetRepository.h"

#include "data/domain/StreamUrl.h"

#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace tarvo;
using namespace tarvo::tarvonet;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

const QString kMachine = u"5f3a0c1e9b2d4a6c8e0f1a2b3c4d5e6f"_s;

struct Identified {
    std::optional<LinkInfo> link;
    std::string error;
};

QCoro::Task<> identify(TarvonetRepository* repo, Identified* out) {
    try {
        QCoro::Task<LinkInfo> asking = repo->ensureRegistered();
        out->link = co_await std::move(asking);
    } catch (const std::exception& e) {
        out->error = e.what();
    }
}

QCoro::Task<> both(QCoro::Task<> a, QCoro::Task<> b) {
    co_await std::move(a);
    co_await std::move(b);
}

class TarvonetRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override {
        repo.reset();
        Clock::setInstance(nullptr);
    }

    std::unique_ptr<TarvonetRepository> make() {
        ServiceEnvironment env;
        env.appVersion = [] { return u"2.4.0"_s; };
        env.connectionKinds = [] { return QStringList{u"vpn"_s, u"wifi"_s}; };
        env.hardwareId = [] { return std::optional(kMachine); };
        return std::make_unique<TarvonetRepository>(std::make_shared<TarvonetApi>(fake.baseUrl()), devices, database,
                                                    store, nullptr, env);
    }
    Identified identifyNow() {
        Identified out;
        await(identify(repo.get(), &out));
        return out;
    }
    int registers() const { return static_cast<int>(fake.log("register").size()); }
    void addPlaylist(const QString& id, const QString& secret, bool active = true) {
        await(database->upsertPlaylist(db::PlaylistsCompanion::insert(id, u"List"_s, u"m3u"_s, 1, {}, {}, {}, active)));
        await(store.write(PlaylistRepository::secretKey(id), secret));
    }

    FakeClock clock;
    FakeTarvonetService fake;
    std::shared_ptr<MemorySecureBackend> backend = std::make_shared<MemorySecureBackend>();
    SerialSecureStorage store{backend};
    std::shared_ptr<DeviceRepository> devices = std::make_shared<DeviceRepository>(
        store, [] { return std::optional(kMachine); });
    std::shared_ptr<db::AppDatabase> database = std::make_shared<db::AppDatabase>(
        db::AppDatabase::Options{u":memory:"_s});
    std::unique_ptr<TarvonetRepository> repo = make();
};

} // namespace

TEST_F(TarvonetRepositoryTest, CallersThatArriveTogetherShareOneRegistrationAndItsKey) {
    fake.delay("register", 200);
    Identified first;
    Identified second;
    await(both(identify(repo.get(), &first), identify(repo.get(), &second)));
    ASSERT_TRUE(first.link && second.link) << first.error << second.error;
    EXPECT_EQ(*first.link, *second.link);
    EXPECT_TRUE(first.link->registered());
    EXPECT_EQ(registers(), 1);

    // What registration told the service, and that the key is kept for the next start.
    const auto sent = fake.log("register").front().fields;
    EXPECT_EQ(sent.value(u"app_version").toString(), u"2.4.0"_s);
    EXPECT_EQ(sent.value(u"conn").toString(), u"wifi"_s);
    EXPECT_EQ(sent.value(u"hardware_id").toString(), kMachine);
    EXPECT_EQ(backend->values().value(kDeviceKeyKey), first.link->deviceKey);
    EXPECT_EQ(identifyNow().link, first.link);
    EXPECT_EQ(registers(), 1);
}

TEST_F(TarvonetRepositoryTest, AServiceThatGivesNoKeyIsAskedAgainOnlyAfterAGrowingWait) {
    fake.answerAlways("register", FakeResponse::json(R"({"device_key":""})"));
    ASSERT_TRUE(identifyNow().link);
    EXPECT_FALSE(identifyNow().link->registered());
    // The wrappers see an unregistered device: their empty values, and nothing asked.
    EXPECT_TRUE(await(repo->deviceLinkList()).isEmpty());
    EXPECT_EQ(await(repo->playlistStatus(false)).status, u"unknown"_s);
    EXPECT_TRUE(fake.log("device-link").empty());
    EXPECT_EQ(registers(), 1) << "registered again on every call";
    EXPECT_FALSE(backend->values().contains(kDeviceKeyKey));

    const qint64 first = TarvonetRepository::kEmptyKeyBackoffMs;
    clock.advance(first);
    (void)identifyNow();
    EXPECT_EQ(registers(), 2);
    clock.advance(first); // the wait doubled
    (void)identifyNow();
    EXPECT_EQ(registers(), 2);
    clock.advance(first);
    fake.script("register", {}); // the service gives keys again
    const Identified now = identifyNow();
    EXPECT_EQ(registers(), 3);
    ASSERT_TRUE(now.link);
    EXPECT_TRUE(now.link->registered());
    EXPECT_EQ(backend->values().value(kDeviceKeyKey), now.link->deviceKey);
}

TEST_F(TarvonetRepositoryTest, AFailedRegistrationFailsEveryWaitingCallerAndTheNextCallTriesAgain) {
    fake.script("register", {FakeResponse::json(R"({"error":"busy"})", 503)});
    fake.delay("register", 200);
    Identified first;
    Identified second;
    await(both(identify(repo.get(), &first), identify(repo.get(), &second)));
    EXPECT_FALSE(first.link);
    EXPECT_FALSE(second.link);
    EXPECT_NE(first.error.find("503"), std::string::npos) << first.error;
    EXPECT_EQ(first.error, second.error);
    EXPECT_EQ(registers(), 1);
    // The wrappers turn the failure into their empty values.
    EXPECT_TRUE(await(repo->pullHistory()).isEmpty());
    EXPECT_EQ(registers(), 2);
    EXPECT_TRUE(identifyNow().link->registered());
}

TEST(TarvonetConnectionKind, TheStrongestKnownKindWinsElseTheFirstReported) {
    const std::pair<QStringList, std::optional<QString>> cases[] = {
        {{u"vpn"_s, u"wifi"_s}, u"wifi"_s},
        {{u"mobile"_s, u"ethernet"_s}, u"ethernet"_s},
        {{u"none"_s}, u"none"_s},
        {{u"bluetooth"_s, u"vpn"_s}, u"bluetooth"_s},
        {{}, std::nullopt},
        {{u"none"_s, u"mobile"_s}, u"mobile"_s},
    };
    for (const auto& [kinds, expected] : cases)
        EXPECT_EQ(TarvonetRepository::connectionKindOf(kinds), expected) << kinds.join(u',').toStdString();
}

TEST_F(TarvonetRepositoryTest, APublicM3uLineIsNeverAskedAboutAndOneWithALoginIs) {
    struct Case {
        const char* what;
        QString secret;
        bool asked;
    };
    const Case cases[] = {
        {"public .m3u8", uR"({"username":"","password":"","m3uUrl":"http://free.example/tv/list.m3u8"})"_s, false},
        {"public .M3U", uR"({"username":" ","password":"","m3uUrl":"http://free.example/LIST.M3U?x=1"})"_s, false},
        {"user in the query", uR"({"username":"","password":"","m3uUrl":"http://p.example/get.m3u8?username=a"})"_s,
         true},
        {"an Xtream login", uR"({"username":"viewer","password":"pw"})"_s, true},
        {"not a list address", uR"({"username":"","password":"","m3uUrl":"http://p.example/tv/get.php"})"_s, true},
    };
    for (const Case& c : cases) {
        fake.clearLog();
        addPlaylist(u"p1"_s, c.secret);
        const LineBusy answer = await(repo->lineBusy(u"p1"_s));
        EXPECT_FALSE(answer.busy) << c.what;
        EXPECT_EQ(!fake.log("line-busy").empty(), c.asked) << c.what;
    }
}

TEST_F(TarvonetRepositoryTest, AnotherDevicesLineIsReportedBusy) {
    addPlaylist(u"p1"_s, uR"({"username":"viewer","password":"pw"})"_s);
    await(database->patchPlaylist(u"p1"_s, [] {
        db::PlaylistsCompanion patch;
        patch.type = u"xtream"_s;
        patch.serverUrl = u"http://panel.example:8080"_s;
        return patch;
    }()));
    const std::optional<LineId> line = lineIdFor(u"http://panel.example:8080"_s, u"viewer"_s);
    ASSERT_TRUE(line);
    fake.setLineBusy(line->key, u"Bedroom"_s, QString());
    const LineBusy answer = await(repo->lineBusy(u"p1"_s, true));
    EXPECT_TRUE(answer.busy);
    EXPECT_EQ(answer.watcher, std::optional(u"Bedroom"_s));
    EXPECT_EQ(fake.log("line-busy").back().fields.value(u"line_key").toString(), line->key);
}

TEST_F(TarvonetRepositoryTest, NoHistoryToPushAsksNothingNotEvenARegistration) {
    EXPECT_EQ(await(repo->pushHistory({})), 0);
    EXPECT_TRUE(fake.log().empty());
}
