/*
 * Checks how a playlist's health verdict is reached, first through the two plain functions and
 * then through the cells that feed them. The table tests pass every input directly to
 * judgePlaylistHealth and playlistExpired. The HealthCells tests put a fake playlist access and a
 * fake status service into a container, set the playlists and wait for the verdict to settle.
 * Throughout, call counts matter as much as verdicts, since the status service is to be asked only
 * when the provider is silent and nothing else has decided.
 */
#include "state/health/PlaylistHealth.h"

#include "core/utils/Clock.h"
#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

using Lists = AsyncValue<std::vector<db::Playlist>>;
using Account = AsyncValue<std::optional<XtreamAccount>>;
using Remembered = AsyncValue<std::optional<qint64>>;
using Reach = AsyncValue<bool>;
using Status = AsyncValue<ServicePlaylistStatus>;

// exp_date is given as text in epoch seconds. Without a value the key is left out altogether,
// which the expiry table tests separately from a date of 0.
XtreamAccount accountExpiring(std::optional<qint64> expEpoch) {
    QVariantMap info{{"username", "user"}};
    if (expEpoch) info.insert("exp_date", QString::number(*expEpoch));
    return XtreamAccount(info);
}

ServicePlaylistStatus status(QString text) { return ServicePlaylistStatus{std::nullopt, std::move(text)}; }

struct FakeStatusService : PlaylistStatusService {
    std::optional<ServicePlaylistStatus> answer; // none: the call throws
    int calls{0};
    QCoro::Task<ServicePlaylistStatus> playlistStatus(bool) override {
        // Counted before the throw, so a failed call still shows up as one call. As this is a
        // coroutine, the exception reaches the caller when the task is awaited.
        ++calls;
        if (!answer) throw std::runtime_error("offline");
        co_return *answer;
    }
};

} // namespace

TEST(PlaylistHealth, VerdictTakesTheFirstMatchingRule) {
    const Lists one = Lists::ofData({test::playlistRow("a", true)});
    struct Case {
        const char* name;
        Lists lists;
        bool expired, refused;
        Reach reach;
        Status service;
        PlaylistHealth expected;
    };
    // The rows follow the order of the rules: no loaded playlist gives Ok, then expired, then
    // refused. After that, anything but a known `false` for reachability gives Ok, even when the
    // service says "expired". For a silent provider, only "expired" from the service turns
    // Unreachable into Expired.
    const Case cases[] = {
        {"no playlists", Lists::ofData({}), true, true, Reach::ofData(false), Status::ofData(status("expired")),
         PlaylistHealth::Ok},
        {"list loading", Lists::loading(), true, false, Reach::ofData(false), Status::ofData({}), PlaylistHealth::Ok},
        {"expired beats refused", one, true, true, Reach::ofData(true), Status::ofData({}), PlaylistHealth::Expired},
        {"refused", one, false, true, Reach::ofData(true), Status::ofData({}), PlaylistHealth::Refused},
        {"reachable", one, false, false, Reach::ofData(true), Status::ofData(status("expired")), PlaylistHealth::Ok},
        {"reachability loading", one, false, false, Reach::loading(), Status::ofData(status("expired")),
         PlaylistHealth::Ok},
        {"reachability failed", one, false, false, Reach::ofError("x"), Status::ofData(status("expired")),
         PlaylistHealth::Ok},
        {"silent, service expired", one, false, false, Reach::ofData(false), Status::ofData(status("expired")),
         PlaylistHealth::Expired},
        {"silent, service active", one, false, false, Reach::ofData(false), Status::ofData(status("active")),
         PlaylistHealth::Unreachable},
        {"silent, service unknown", one, false, false, Reach::ofData(false), Status::ofData({}),
         PlaylistHealth::Unreachable},
        {"silent, service loading", one, false, false, Reach::ofData(false), Status::loading(),
         PlaylistHealth::Unreachable},
    };
    for (const auto& c : cases) {
        bool statusAsked = false;
        // The inputs are callables, so an input that no rule reaches is never fetched. The
        // explicit reference return types hand out the case's own objects; without them the
        // lambdas would return copies.
        const HealthInputs in{[&]() -> const Lists& { return c.lists; }, [&] { return c.expired; },
                              [&] { return c.refused; }, [&]() -> const Reach& { return c.reach; },
                              [&]() -> const Status& {
                                  statusAsked = true;
                                  return c.service;
                              }};
        EXPECT_EQ(judgePlaylistHealth(in), c.expected) << c.name;
        // The service is consulted only for a provider known to be silent.
        EXPECT_EQ(statusAsked,
                  c.expected == PlaylistHealth::Unreachable || std::string(c.name) == "silent, service expired")
            << c.name;
    }
}

TEST(PlaylistHealth, ExpiryComesFromTheAccountElseTheRememberedDate) {
    const qint64 now = 1'760'000'000'000;
    // The current time is passed in milliseconds but expiry dates are in seconds, so the cases are
    // built around 1'760'000'000.
    const qint64 nowS = now / 1000;
    const Lists one = Lists::ofData({test::playlistRow("a", true)});
    struct Case {
        const char* name;
        Lists lists;
        Account account;
        Remembered remembered;
        bool expected;
    };
    // The comparison is strict: nowS - 1 has expired, nowS has not, and 0 means no expiry at all.
    // Once account data is there, it alone decides, even without a date. The remembered date is
    // used when the account is empty, loading or failed.
    const Case cases[] = {
        {"exp_date one second past", one, Account::ofData(accountExpiring(nowS - 1)), Remembered::ofData({}), true},
        {"exp_date now", one, Account::ofData(accountExpiring(nowS)), Remembered::ofData({}), false},
        {"exp_date 0", one, Account::ofData(accountExpiring(0)), Remembered::ofData(nowS - 100), false},
        {"account without exp_date ignores the remembered one", one, Account::ofData(accountExpiring(std::nullopt)),
         Remembered::ofData(nowS - 100), false},
        {"no account: remembered past", one, Account::ofData(std::nullopt), Remembered::ofData(nowS - 100), true},
        {"account loading: remembered past", one, Account::loading(), Remembered::ofData(nowS - 100), true},
        {"remembered future", one, Account::ofError("x"), Remembered::ofData(nowS + 100), false},
        {"no playlists", Lists::ofData({}), Account::ofData(accountExpiring(nowS - 1)), Remembered::ofData({}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(playlistExpired(c.lists, c.account, c.remembered, now), c.expected) << c.name;
}

// Runs the real health cells with both outside sources replaced. The overrides are made in SetUp,
// before any cell is read.
class HealthCells : public ::testing::Test {
protected:
    void SetUp() override {
        fx.container.overrideWith(playlistAccessProvider, [this](Ref&) {
            // The fixture owns `access`, so the shared_ptr gets a deleter that does nothing; the
            // default one would delete a member object.
            return std::shared_ptr<PlaylistAccess>(&access, [](PlaylistAccess*) {});
        });
        fx.container.overrideWith(playlistStatusServiceProvider,
                                  [this](Ref&) -> PlaylistStatusService* { return &service; });
    }
    PlaylistHealth settledHealth() { return settle(fx.container); }

public:
    // Waits for the verdict's inputs without asking for any the verdict does not need.
    static PlaylistHealth settle(Container& k) {
        EXPECT_TRUE(waitUntil([&] {
            return !k.read(activePlaylistAccountProvider).isLoading() &&
                   !k.read(providerReachableProvider).isLoading() && !k.read(rememberedExpiryProvider).isLoading();
        }));
        (void)k.read(playlistHealthProvider);
        // A build count above 0 shows that reading the verdict asked for the status. Reading the
        // status unconditionally here could itself start the service call and spoil the tests that
        // expect 0 calls.
        auto& status = k.cell(serverPlaylistStatusProvider);
        if (status.buildCount() > 0) {
            // While the status is loading the verdict is Unreachable, so without this wait a later
            // "expired" would be missed.
            EXPECT_TRUE(waitUntil([&] { return !status.get().isLoading(); }));
        }
        return k.read(playlistHealthProvider);
    }

protected:
    test::FakePlaylistAccess access;
    FakeStatusService service;
    // Declared after the two fakes and therefore destroyed before them, so the container does not
    // outlive what its overrides point to.
    test::StateFixture fx;
};

TEST_F(HealthCells, AnAccountExpiredASecondAgoIsExpiredAndItsDateIsRemembered) {
    const qint64 past = Clock::instance().nowSeconds() - 1;
    // The second field of the probe is the refused flag: false here, true in the refused-login
    // test.
    access.probes.insert("a", AccountProbe{accountExpiring(past), false});
    fx.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001")});
    EXPECT_EQ(settledHealth(), PlaylistHealth::Expired);
    EXPECT_TRUE(fx.container.read(playlistUnusableProvider));
    // The date is stored as a number in epoch seconds, which a double holds exactly.
    EXPECT_EQ(fx.prefs->value(kLastExpiryPrefKey("a"))->toDouble(), double(past));
    EXPECT_EQ(service.calls, 0);
}

TEST_F(HealthCells, ASilentProviderIsJudgedByTheRememberedDateThenTheService) {
    struct Case {
        const char* name;
        std::optional<qint64> remembered; // seconds from now
        std::optional<ServicePlaylistStatus> service;
        PlaylistHealth expected;
        int serviceCalls;
    };
    // In the first row both the remembered date and the service would say Expired; the 0 calls
    // prove that the date decided. In the last row the service throws, which counts as one call
    // and leaves the verdict at Unreachable.
    const Case cases[] = {
        {"remembered past: the service is not asked", -60, status("expired"), PlaylistHealth::Expired, 0},
        {"service expired", std::nullopt, status("expired"), PlaylistHealth::Expired, 1},
        {"service active", std::nullopt, status("active"), PlaylistHealth::Unreachable, 1},
        {"service failed", std::nullopt, std::nullopt, PlaylistHealth::Unreachable, 1},
    };
    for (const auto& c : cases) {
        // Fresh fakes and a fresh container for each case, so no remembered date, cell value or
        // call count carries over. The fakes come before `local` so that they outlive its
        // container.
        test::FakePlaylistAccess silent;
        FakeStatusService svc;
        svc.answer = c.service;
        test::StateFixture local;
        local.container.overrideWith(playlistAccessProvider, [&silent](Ref&) {
            return std::shared_ptr<PlaylistAccess>(&silent, [](PlaylistAccess*) {});
        });
        local.container.overrideWith(playlistStatusServiceProvider,
                                     [&svc](Ref&) -> PlaylistStatusService* { return &svc; });
        silent.reachable.insert("a", false);
        // The date is written before the cells are first read, so the remembered expiry is there
        // when the verdict is formed.
        if (c.remembered)
            local.prefs->setValue(kLastExpiryPrefKey("a"), double(Clock::instance().nowSeconds() + *c.remembered));
        local.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001")});
        EXPECT_EQ(settle(local.container), c.expected) << c.name;
        EXPECT_EQ(svc.calls, c.serviceCalls) << c.name;
    }
}

TEST_F(HealthCells, ARefusedLoginWithAFutureExpiryIsRefused) {
    // The expiry lies a day ahead (86'400 seconds), so the expired rule, which comes before
    // refused, cannot match.
    access.probes.insert("a", AccountProbe{accountExpiring(Clock::instance().nowSeconds() + 86'400), true});
    fx.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001")});
    EXPECT_EQ(settledHealth(), PlaylistHealth::Refused);
    EXPECT_TRUE(fx.container.read(playlistUnusableProvider));
}

TEST_F(HealthCells, NoPlaylistIsHealthyAndReachable) {
    fx.setPlaylists({});
    EXPECT_EQ(settledHealth(), PlaylistHealth::Ok);
    EXPECT_FALSE(fx.container.read(playlistUnusableProvider));
    // The value can be dereferenced because settledHealth has waited for the reachability to
    // finish loading. It is true although no provider was contacted, as the zero counts below
    // show.
    EXPECT_TRUE(*fx.container.read(providerReachableProvider).value());
    EXPECT_EQ(access.probeCalls, 0);
    EXPECT_EQ(access.reachCalls, 0);
}

TEST_F(HealthCells, APublicLineIsAnAddressWithoutAUser) {
    auto m3u = test::playlistRow("m");
    m3u.type = "m3u";
    access.rows.insert("m", m3u);
    // User and password are empty, and the address has a space at both ends, which must not stop
    // it from counting as an address.
    access.creds.insert("m", XtreamCreds{{}, {}, QStringLiteral(" http://127.0.0.1:8003/lists/all.m3u ")});
    auto xtream = test::playlistRow("x", false, "http://127.0.0.1:8004");
    access.rows.insert("x", xtream);
    access.logins.insert("x", XtreamConfig{"http://127.0.0.1:8004", "pass", "user"});

    const auto isPublic = [&](const QString& id) {
        // The provider keeps a cell per playlist id. An unknown id has to settle on data too,
        // otherwise the wait for "missing" would time out.
        auto& cell = fx.container.cell(playlistIsPublicProvider, id);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        return cell.get().value() && *cell.get().value();
    };
    EXPECT_TRUE(isPublic("m"));
    EXPECT_FALSE(isPublic("x"));
    EXPECT_FALSE(isPublic("missing"));
}
