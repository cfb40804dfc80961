// The gateway's calls beyond registration, against the whole-service fake: what each answers
// without a device key and when the service fails (its neutral value, or the failure for the few
// that pass it on), the device's name kept as the service stored it, the key forgotten with the
// device's data, playlists tombstoned and deleted on the account, the set of playlists switched on
// here, linked devices' playlists taken over, and the wait for other devices' recorders.
#include "data/repositories/TarvonetRepository.h"

#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "data/domain/StreamUrl.h"

#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

using namespace tarvo;
using namespace tarvo::tarvonet;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// One hardware id serves both the gateway's environment and the device repository, so the two
// identify the same machine, and neither depends on the computer that runs the tests.
const QString kMachine = u"5f3a0c1e9b2d4a6c8e0f1a2b3c4d5e6f"_s;

// What a call ended with: its result in words, or that it threw.
template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::function<std::string(const T&)> describe, std::string* out) {
    // Handlers are tried in order, so the two specific ones stand before std::exception. A
    // RequestError becomes fixed words, which keeps its message out of the expected values, while
    // a LinkFailure keeps its own text because the table compares it.
    try {
        T value = co_await std::move(task);
        *out = describe(value);
    } catch (const LinkFailure& f) {
        *out = std::string("throws ") + f.what();
    } catch (const RequestError&) {
        *out = "throws request error";
    } catch (const std::exception& e) {
        *out = std::string("throws ") + e.what();
    }
}
// With no value to describe, the result is just "done" or "throws". The exception ends here, so
// the caller compares words and needs no handler of its own.
QCoro::Task<> settleVoid(QCoro::Task<> task, std::string* out) {
    try {
        co_await std::move(task);
        *out = "done";
    } catch (...) {
        *out = "throws";
    }
}
// Blocks until the task has settled, which is why handing the coroutine a pointer to a local is
// sound. Callers have to name T: it can't be deduced from a lambda passed where a std::function is
// expected.
template <typename T>
std::string outcome(QCoro::Task<T>&& task, std::function<std::string(const T&)> describe) {
    std::string out;
    QCoro::waitFor(settleInto<T>(std::move(task), std::move(describe), &out));
    return out;
}
// Chosen for calls without a result, as in outcome(r.reportPlay(...)). Calls that name T go to the
// template above.
std::string outcome(QCoro::Task<>&& task) {
    std::string out;
    QCoro::waitFor(settleVoid(std::move(task), &out));
    return out;
}

// The quotes make an empty string visible in a result, as in free 0"".
std::string text(const QString& s) { return "\"" + s.toStdString() + "\""; }

// Each test gets its own service, secure store and database. The gateway is built along with the
// fixture's members, so it exists before SetUp installs the preferences.
class TarvonetCallsTest : public ::testing::Test {
protected:
    // The device name is reached through static calls and so outlives a single test. It is
    // remembered here and put back in TearDown.
    void SetUp() override {
        Preferences::setInstance(prefs.get());
        m_name = MyDeviceName::listenable()->value();
    }
    // The order matters: the gateway goes first, then the name is restored while the test's
    // preferences are still installed, and only then are they withdrawn, before the fixture
    // destroys them.
    void TearDown() override {
        repo.reset();
        await(MyDeviceName::set(m_name, true));
        Preferences::setInstance(nullptr);
    }

    // A new gateway over the same service, store and database. What was stored, such as the device
    // key, carries over from the previous gateway, but nothing that one held in memory does.
    std::shared_ptr<TarvonetRepository> make() {
        ServiceEnvironment env;
        // Fixed answers keep the real network and hardware of the test machine out of the results.
        env.connectionKinds = [] { return QStringList{u"ethernet"_s}; };
        env.hardwareId = [] { return std::optional(kMachine); };
        return std::make_shared<TarvonetRepository>(std::make_shared<TarvonetApi>(fake.baseUrl()), devices, database,
                                                    store, nullptr, env);
    }
    // The id under which the fake service knows this device, as used with fake.device().
    QString deviceId() { return await(devices->getOrCreateRawId()); }
    void addPlaylist(const QString& id, const QString& type) {
        await(database->upsertPlaylist(db::PlaylistsCompanion::insert(id, u"List "_s + id, type, 1, {}, {}, {}, true)));
    }
    QStringList tombstones() {
        // Reads the stored JSON array directly, so the tests check what was persisted and not what
        // the gateway remembers. If nothing was stored the parse yields an empty array, and the
        // list is empty.
        const auto stored = await(store.read(kDeletedPlaylistsKey));
        QStringList out;
        for (const QJsonValue& v : QJsonDocument::fromJson(stored.value_or(QString()).toUtf8()).array())
            out.append(v.toString());
        return out;
    }

    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    FakeTarvonetService fake;
    std::shared_ptr<MemorySecureBackend> backend = std::make_shared<MemorySecureBackend>();
    SerialSecureStorage store{backend};
    // Works on the same store as the gateway, so deviceId() and the gateway's registration agree
    // on one id.
    std::shared_ptr<DeviceRepository> devices = std::make_shared<DeviceRepository>(
        store, [] { return std::optional(kMachine); });
    // Held in memory, so each test starts without playlists and leaves no file behind.
    std::shared_ptr<db::AppDatabase> database = std::make_shared<db::AppDatabase>(
        db::AppDatabase::Options{u":memory:"_s});
    // Must stay below the fields above: members are initialised in the order they are declared,
    // and make() already reads the service, devices, database and store.
    std::shared_ptr<TarvonetRepository> repo = make();

private:
    QString m_name;
};

// One call of the gateway, described by what it answered.
struct Call {
    const char* what;
    // The endpoint that is made to fail in the second pass, and that must then appear in the
    // service's log.
    std::string endpoint;
    // Takes the gateway as an argument because the test replaces it between rows.
    std::function<std::string(TarvonetRepository&)> run;
    // The expected words when registration yields no key.
    std::string withoutKey;
    // The expected words when the device is registered but the endpoint answers an error status.
    std::string onFailure;
};

// The table that both passes of the first test walk through. Its lambdas capture by copy, since
// they run after this function has returned and its locals are gone. A new gateway call belongs
// here with both of its expected results.
std::vector<Call> everyCall() {
    auto flag = [](const bool& b) { return std::string(b ? "true" : "false"); };
    auto count = [](const qint64& n) { return std::to_string(n); };
    // Keeps a missing number ("none") apart from a real zero ("0").
    auto maybeCount = [](const std::optional<qint64>& n) { return n ? std::to_string(*n) : std::string("none"); };
    auto size = [](const auto& list) { return std::to_string(list.size()) + " items"; };
    const QJsonArray items{QJsonObject{{u"content_id"_s, u"1"_s}}};
    return {
        {"stamp", "device-sync", [=](auto& r) { return outcome<std::optional<qint64>>(r.syncStamp(), maybeCount); },
         "none", "none"},
        {"push state", "device-sync", [=](auto& r) { return outcome<bool>(r.syncPushState(QJsonObject{}), flag); },
         "false", "false"},
        {"take over playlists", "device-sync",
         [=](auto& r) { return outcome<QStringList>(r.syncPlaylistsFromLinked(), size); }, "0 items", "0 items"},
        {"remove", "device-remove",
         [=](auto& r) { return outcome<std::optional<qint64>>(r.syncRemove(u"favourite"_s, items), maybeCount); },
         "none", "none"},
        {"deletions", "device-remove",
         [=](auto& r) {
             return outcome<std::optional<DeletionPage>>(
                 r.syncDeletions(3), [](const auto& p) { return p ? std::string("a page") : std::string("none"); });
         },
         "none", "none"},
        {"devices", "devices", [=](auto& r) { return outcome<QList<AccountDevice>>(r.accountDevices(), size); },
         "0 items", "0 items"},
        {"rename", "device-rename",
         [=](auto& r) {
             // One of the rows whose two results differ: without a key the rename quietly gives
             // nothing, but a failing service is passed on, so the caller can tell that the name
             // was not stored.
             return outcome<std::optional<QString>>(r.renameThisDevice(u"Den"_s),
                                                    [](const auto& n) { return n ? text(*n) : std::string("none"); });
         },
         "none", "throws request error"},
        {"delete data", "delete-device", [=](auto& r) { return outcome<bool>(r.deleteAllData(), flag); }, "false",
         "false"},
        {"playlist pin", "playlist-secret",
         [=](auto& r) {
             // Without a key the check answers ok and unprotected. A service failure is thrown
             // instead, so it can't be mistaken for either a right or a wrong pin.
             return outcome<PinCheck>(r.checkPlaylistPin(u"tarvonet-7"_s), [](const PinCheck& c) {
                 return std::string(c.ok ? "ok" : "refused") + (c.isProtected ? " protected" : "");
             });
         },
         "ok", "throws request error"},
        {"library", "sync", [=](auto& r) { return outcome<QList<LibraryEntry>>(r.accountLibrary(), size); }, "0 items",
         "0 items"},
        {"link code", "device-link",
         [=](auto& r) {
             return outcome<std::optional<LinkCode>>(r.deviceLinkCode(true),
                                                     [](const auto& c) { return c ? c->code.toStdString() : "none"; });
         },
         "none", "throws request error"},
        {"claim", "device-link",
         [=](auto& r) {
             // A claim has no neutral value: both passes expect the same LinkFailure, and the text
             // after "throws" is its what().
             return outcome<QString>(r.deviceLinkClaim(u"C1"_s, u"1234"_s), [](const QString& n) { return text(n); });
         },
         "throws LinkFailure(LinkError.network)", "throws LinkFailure(LinkError.network)"},
        {"unlink", "device-link", [=](auto& r) { return outcome<bool>(r.deviceUnlink(u"OTHER"_s), flag); }, "false",
         "false"},
        {"switch", "switch-request",
         [=](auto& r) {
             // All three fields go into the words, so the neutral answer free 0"" means free,
             // request 0 and an empty target name.
             return outcome<SwitchRequest>(r.switchRequest(), [](const SwitchRequest& s) {
                 return std::string(s.free ? "free " : "busy ") + std::to_string(s.requestId) + text(s.targetName);
             });
         },
         "free 0\"\"", "free 0\"\""},
        {"stop recordings", "stop-recording", [=](auto& r) { return outcome<qint64>(r.stopOtherRecordings(), count); },
         "0", "0"},
        {"stop orders", "recording-orders",
         [=](auto& r) {
             // The neutral answer is no lines and no order to stop, so an unreachable service
             // never ends a recording.
             return outcome<RecordingOrders>(r.recordingStopOrdered(), [](const RecordingOrders& o) {
                 return std::to_string(o.lines.size()) + (o.stop ? " stop" : " go on");
             });
         },
         "0 go on", "0 go on"},
        {"report play", "report-play", [=](auto& r) { return outcome(r.reportPlay(u" Dune "_s)); }, "done", "done"},
        {"share", "friends",
         [=](auto& r) {
             return outcome<qint64>(r.shareContent(ShareContent{u"movie"_s, u"1"_s, u"Dune"_s}, {u"c"_s}, {}), count);
         },
         "0", "0"},
        {"sent shares", "friends", [=](auto& r) { return outcome<QList<SentShare>>(r.sentShares(), size); }, "0 items",
         "0 items"},
        {"share opened", "friends", [=](auto& r) { return outcome(r.reportShareOpened(5)); }, "done", "done"},
        {"share deleted", "friends", [=](auto& r) { return outcome(r.deleteShare(5)); }, "done", "done"},
        {"shares seen", "friends", [=](auto& r) { return outcome(r.markSharesSeen({5})); }, "done", "done"},
        {"lookup", "friends",
         [=](auto& r) {
             return outcome<std::optional<FriendLookup>>(r.lookupFriend(u"c"_s),
                                                         [](const auto& l) { return l ? "found" : "none"; });
         },
         "none", "none"},
        {"request", "friends",
         [=](auto& r) {
             return outcome<std::optional<QString>>(r.requestFriend(u"c"_s, {}, {}),
                                                    [](const auto& s) { return s ? text(*s) : std::string("none"); });
         },
         "none", "none"},
        {"respond", "friends", [=](auto& r) { return outcome<bool>(r.respondFriend(u"c"_s, true), flag); }, "false",
         "false"},
        {"remove friend", "friends", [=](auto& r) { return outcome<bool>(r.removeFriend(u"c"_s), flag); }, "false",
         "false"},
        {"friend names", "friends",
         [=](auto& r) { return outcome<bool>(r.setFriendNames(u"c"_s, u"a"_s, u"n"_s), flag); }, "false", "false"},
        {"my profile", "friends",
         [=](auto& r) {
             return outcome<std::optional<FriendProfile>>(r.myFriendProfile(),
                                                          [](const auto& p) { return p ? "a profile" : "none"; });
         },
         "none", "none"},
        {"my name", "friends",
         [=](auto& r) {
             return outcome<std::optional<FriendProfile>>(r.setFriendName(u"Me"_s),
                                                          [](const auto& p) { return p ? "a profile" : "none"; });
         },
         "none", "none"},
    };
}

} // namespace

// Two passes over the same table: first with a service that hands out an empty key, then with a
// registered device whose endpoints fail one at a time.
TEST_F(TarvonetCallsTest, EveryCallGivesItsNeutralValueWithoutAKeyAndWhenTheServiceFails) {
    // The service gives no key: nothing but registration is asked.
    fake.answerAlways("register", FakeResponse::json(R"({"device_key":""})"));
    for (const Call& c : everyCall()) {
        fake.clearLog();
        repo = make(); // a fresh gateway, without the back-off of the last one
        EXPECT_EQ(c.run(*repo), c.withoutKey) << c.what;
        // An empty log passes too: a call may ask nothing at all, but whatever it does ask has to
        // be a registration.
        for (const auto& e : fake.log()) EXPECT_EQ(e.endpoint, "register") << c.what;
    }

    // Registered, and every endpoint answers an error status.
    fake.script("register", {});
    // The empty script lifts the standing empty-key answer, and a new gateway starts without the
    // refusals met in the first pass. The assertion below stops the test if registration still
    // gives no key.
    repo = make();
    ASSERT_TRUE(await(repo->ensureRegistered()).registered());
    for (const Call& c : everyCall()) {
        fake.clearLog();
        // The body claims ok while the status is 503, so a call that read only the body would
        // report success. The status has to decide.
        fake.answerAlways(c.endpoint, FakeResponse::json(R"({"ok":true,"error":"down"})", 503));
        EXPECT_EQ(c.run(*repo), c.onFailure) << c.what;
        // Many rows expect the same words in both passes, so the log is what shows that the value
        // came from a failed request and not from a call that never went out.
        EXPECT_FALSE(fake.log(c.endpoint).empty()) << c.what << ": the service was asked";
        // Lifts the failure again, so that the next row meets only its own failing endpoint.
        fake.script(c.endpoint, {});
    }
}

TEST_F(TarvonetCallsTest, TheNameTheServiceStoredBecomesTheDevicesOwnAnEmptyOneToo) {
    await(MyDeviceName::set(u"Kitchen"_s));
    // Three forms are checked: the returned name and the one on the service keep their spaces,
    // while the device's own name is trimmed to "Den".
    EXPECT_EQ(await(repo->renameThisDevice(u"  Den "_s)), std::optional(u"  Den "_s)) << "sent and kept as typed";
    EXPECT_EQ(MyDeviceName::listenable()->value(), u"Den"_s);
    EXPECT_EQ(fake.device(deviceId())->name, u"  Den "_s);

    // The refusal carries a name on purpose: with ok false that name must not be adopted.
    fake.script("device-rename", {FakeResponse::json(R"({"ok":false,"name":"Attic"})")});
    EXPECT_EQ(await(repo->renameThisDevice(u"Attic"_s)), std::nullopt) << "a refusal";
    EXPECT_EQ(MyDeviceName::listenable()->value(), u"Den"_s) << "nothing changes here";

    fake.script("device-rename", {FakeResponse::json(R"({"ok":true})")});
    // An optional holding an empty string is a success without a name, unlike the nullopt of the
    // refusal above.
    EXPECT_EQ(await(repo->renameThisDevice(u"Loft"_s)), std::optional(QString())) << "ok without a name";
    EXPECT_EQ(MyDeviceName::listenable()->value(), QString()) << "cleared: other rooms see the model name";
}

TEST_F(TarvonetCallsTest, DeletingTheDevicesDataForgetsItsKeySoTheNextCallRegistersAgain) {
    ASSERT_TRUE(await(repo->ensureRegistered()).registered());
    // The scripted answer serves one request only, so the second delete below gets the fake's
    // normal reply.
    fake.script("delete-device", {FakeResponse::json(R"({"ok":1})")});
    EXPECT_FALSE(await(repo->deleteAllData())) << "\"ok\": 1 is no yes";
    // The key goes only after a confirmed deletion. Dropping it here would leave the device's data
    // on the service while this device had lost its access to it.
    EXPECT_TRUE(await(store.read(kDeviceKeyKey)).has_value());

    EXPECT_TRUE(await(repo->deleteAllData()));
    EXPECT_FALSE(await(store.read(kDeviceKeyKey)).has_value());
    // Still the first registration: both deletions went out under the same key, and forgetting it
    // does not itself register. The new registration comes with the next call that needs a key.
    EXPECT_EQ(fake.log("register").size(), 1u);
    (void)await(repo->accountDevices());
    EXPECT_EQ(fake.log("register").size(), 2u);
}

TEST_F(TarvonetCallsTest, AForgottenPlaylistIsTombstonedAndDeletedOnTheAccountUnderItsServiceId) {
    // The link is kept so that the test can talk to the service directly as this device, beside
    // the gateway.
    const LinkInfo link = await(repo->ensureRegistered());
    // This device's own playlist went up under its local id; the service numbered it.
    await(TarvonetApi(fake.baseUrl())
              .pushPlaylists(link, QJsonArray{QJsonObject{{u"local_id"_s, u"own-1"_s}, {u"name"_s, u"Mine"_s}},
                                              QJsonObject{{u"local_id"_s, u"elsewhere"_s}, {u"name"_s, u"B"_s}}}));
    // The service's number is read back instead of assumed. Index 0 is own-1, which was pushed
    // first.
    const QString ownServiceId = await(TarvonetApi(fake.baseUrl()).sync(link)).playlists.at(0).id;

    await(repo->forgetPlaylist(u"own-1"_s, u"1234"_s));
    const auto deletes = fake.log("playlists");
    ASSERT_EQ(deletes.back().operation, "delete");
    // The number goes out as a JSON number although the sync delivers it as text.
    EXPECT_EQ(deletes.back().fields.value(u"id"), QJsonValue(ownServiceId.toLongLong())) << "found by its local id";
    EXPECT_EQ(deletes.back().fields.value(u"pin").toString(), u"1234"_s);

    // Cleared so that the checks below, including the one that no sync took place, see only the
    // second call.
    fake.clearLog();
    await(repo->forgetPlaylist(u"tarvonet-55"_s));
    ASSERT_EQ(fake.log("playlists").size(), 1u);
    EXPECT_EQ(fake.log("playlists").front().fields.value(u"id"), QJsonValue(55)) << "a copy names its number";
    EXPECT_FALSE(fake.log("playlists").front().fields.contains(u"pin"));
    // The id tarvonet-55 already holds the number 55, so no lookup on the account is needed,
    // unlike for own-1.
    EXPECT_TRUE(fake.log("sync").empty());
    // An own playlist leaves its local id, a copy leaves both its bare number and its prefixed id.
    // The comparison is ordered: 55 stands before own-1 although it was forgotten later.
    EXPECT_EQ(tombstones(), (QStringList{u"55"_s, u"own-1"_s, u"tarvonet-55"_s}));

    // When the service fails the tombstone still holds.
    fake.answerAlways("playlists", FakeResponse::json("{}", 503));
    await(repo->forgetPlaylist(u"tarvonet-56"_s));
    // Shows that the delete really was sent and refused, so the tombstone checked next was not the
    // result of a success.
    EXPECT_EQ(fake.log("playlists").back().status, 503);
    EXPECT_TRUE(tombstones().contains(u"tarvonet-56"_s));
}

// The service receives the complete set and not a single change. With a and b on, switching a off
// sends [b], and switching it on again sends [a, b].
TEST_F(TarvonetCallsTest, APlaylistSwitchedOnOrOffSendsTheWholeSetThatStaysOn) {
    const LinkInfo link = await(repo->ensureRegistered());
    await(TarvonetApi(fake.baseUrl())
              .pushPlaylists(link, QJsonArray{QJsonObject{{u"local_id"_s, u"a"_s}, {u"name"_s, u"A"_s}},
                                              QJsonObject{{u"local_id"_s, u"b"_s}, {u"name"_s, u"B"_s}}}));
    const auto library = await(repo->accountLibrary());
    // Guards the two index accesses that follow.
    ASSERT_EQ(library.size(), 2);
    const QString a = library[0].id, b = library[1].id;

    EXPECT_TRUE(await(repo->setPlaylistEnabledHere(a, false)));
    EXPECT_EQ(fake.log("device-playlists").back().fields.value(u"playlist_ids"), QJsonValue(QJsonArray{b.toInt()}));
    fake.clearLog();
    // An empty set is never sent: the call answers false before anything reaches the service.
    EXPECT_FALSE(await(repo->setPlaylistEnabledHere(b, false))) << "the only one left on";
    EXPECT_TRUE(fake.log("device-playlists").empty());
    EXPECT_TRUE(await(repo->setPlaylistEnabledHere(a, true)));
    // That b is still in the set also shows that the refused switch above changed nothing.
    EXPECT_EQ(fake.log("device-playlists").back().fields.value(u"playlist_ids"),
              QJsonValue(QJsonArray{a.toInt(), b.toInt()}));
}

TEST_F(TarvonetCallsTest, PlaylistsTakenOverFromLinkedDevicesAreHereBeforeTheNamesComeBack) {
    ASSERT_TRUE(await(repo->ensureRegistered()).registered());
    fake.script("device-sync", {FakeResponse::json(R"({"added":[]})")});
    EXPECT_TRUE(await(repo->syncPlaylistsFromLinked()).isEmpty());
    EXPECT_TRUE(fake.log("sync").empty()) << "nothing came, nothing to reconcile";

    // Another device's playlist on the account; the service says it was added here.
    const QString other = u"FEDCBA987654"_s;
    // The second device exists only on the service. Its key lets the test push a playlist in that
    // device's name.
    const QString otherKey = fake.registerDevice(other);
    await(TarvonetApi(fake.baseUrl())
              .pushPlaylists(LinkInfo{other, otherKey},
                             QJsonArray{QJsonObject{{u"local_id"_s, u"x"_s}, {u"name"_s, u"Lounge"_s}}}));
    fake.script("device-sync", {FakeResponse::json(R"({"added":["Lounge"]})")});
    EXPECT_EQ(await(repo->syncPlaylistsFromLinked()), QStringList{u"Lounge"_s});
    // The log was not cleared in this test, so this one sync belongs to the takeover that brought
    // a name.
    EXPECT_EQ(fake.log("sync").size(), 1u);
    const auto local = await(database->allPlaylists());
    // Read straight after the call returned, so the row must have been written before the names
    // were handed back.
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local.front().name, u"Lounge"_s);
    // The playlist is stored as a copy from the account, not as one of this device's own.
    EXPECT_TRUE(local.front().id.startsWith(kCopyPrefix));
}

TEST_F(TarvonetCallsTest, WaitingForOtherRecordersProbesUntilTheLineIsFreeForAtMost14Seconds) {
    // Time stands still unless the test advances it, so the full wait costs no real seconds.
    ScopedFakeClock clock;
    addPlaylist(u"p1"_s, u"xtream"_s);
    // The lambda fills in the server address alone. The login is not part of this patch and goes
    // to the secure store below.
    await(database->patchPlaylist(u"p1"_s, [] {
        db::PlaylistsCompanion patch;
        patch.serverUrl = u"http://panel.example:8080"_s;
        return patch;
    }()));
    await(store.write(PlaylistRepository::secretKey(u"p1"_s), uR"({"username":"viewer","password":"pw"})"_s));
    ASSERT_TRUE(await(repo->ensureRegistered()).registered());
    const auto recording = FakeResponse::json(R"({"busy":true,"recording":"Match","watcher":"Den"})");

    struct Case {
        const char* what;
        std::vector<std::optional<FakeResponse>> answers;
        bool always; // the last answer stands for every later probe
        bool expected;
        size_t probes; // at least
    };
    // In the first case two busy answers are used up and the third probe meets the fake's normal
    // reply, so exactly 3 probes give true. A failed probe must not count as a free line, so the
    // second case ends with false.
    const Case cases[] = {
        {"stops after two probes", {recording, recording}, false, true, 3},
        {"a probe that fails", {FakeResponse::json("{}", 500)}, true, false, 1},
        {"never stops", {recording}, true, false, 19},
    };
    for (const Case& c : cases) {
        fake.clearLog();
        if (c.always) fake.answerAlways("line-busy", *c.answers.back());
        else fake.script("line-busy", c.answers);
        bool done = false, result = false;
        // The gateway and both pointers are passed as parameters because those are copied into the
        // coroutine's frame. Captures would live in the temporary lambda and be gone by the time
        // the coroutine resumes.
        auto waiting = [](std::shared_ptr<TarvonetRepository> r, bool* out, bool* finished) -> QCoro::Task<> {
            QCoro::Task<bool> w = r->waitForRecordersToStop(u"p1"_s);
            *out = co_await std::move(w);
            *finished = true;
        }(repo, &result, &done);
        const qint64 start = clock->monotonicMs();
        // The clock moves only over the pauses between probes, never under a request in flight
        // (whose time-outs run on it too).
        ASSERT_TRUE(waitUntil([&] {
            // A timer due within one probe pause is jumped to at once. With none due, or only a
            // later one, the clock stays put and the event loop gets time to deliver the reply.
            // Once done, time stops, so the elapsed time below covers the wait alone.
            const qint64 due = clock->nextDueInMs();
            if (!done && due >= 0 && due <= TarvonetRepository::kRecorderStopProbeMs) clock->advance(due);
            return done;
        })) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_GE(fake.log("line-busy").size(), c.probes) << c.what;
        // Measured on the fake clock: at most 14,700 ms may pass, which is 14 seconds and 700 ms
        // of slack.
        EXPECT_LE(clock->monotonicMs() - start, 14'000 + 700) << c.what;
        // With scripted answers the count must match exactly, since one probe more would mean
        // asking on after the line was free. Under a standing answer only the lower bound holds.
        if (!c.always) EXPECT_EQ(fake.log("line-busy").size(), c.probes) << c.what;
        // Otherwise a standing answer would remain in force after its case.
        fake.script("line-busy", {});
    }
}
