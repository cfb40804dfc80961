/*
 * Runs the service client against a fake HTTP service and checks both directions: what the calls
 * put on the wire, and what they make of oddly typed, refused, late or missing answers. The
 * fixture starts the fake, points a client at its address and registers a device whose key travels
 * in the LinkInfo. A test usually sets an answer, awaits the call and then reads the result or the
 * fake's log. An answer set for an endpoint stays until it is replaced, so the order of steps
 * inside a test matters. Tests about secrets, headers and lifetime build their own client.
 */
#include "data/api/TarvonetApi.h"
#include "data/api/TarvonetReaders.h"
#include "data/api/TarvonetSeams.h"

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

// Used by the fixture and by the tests without it. The key that belongs to it is not fixed here:
// the fake returns one when the device is registered.
const QString kDevice = u"0123456789AB"_s;

// Runs a call to its end; the failure's text when it threw.
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::string* error) {
    // The catch has to sit inside the coroutine, around the co_await, because that is where the
    // call's exception comes out. The error pointer stays valid since failureOf waits for this
    // coroutine before its own string goes away.
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        *error = e.what();
    }
}
// Runs the call to its end and drops its result. An empty text means that nothing was thrown, so
// tests compare with "" to ask whether a call failed, or search the text for the reason.
template <typename T>
std::string failureOf(QCoro::Task<T>&& task) {
    std::string error;
    QCoro::waitFor(settle(std::move(task), &error));
    return error;
}

// Keeps the typed error that failureOf would flatten to text. A successful claim leaves out empty,
// and an exception other than LinkFailure passes on to whoever waits for this task.
QCoro::Task<> claimInto(TarvonetApi* api, LinkInfo link, std::optional<LinkError>* out) {
    try {
        QCoro::Task<QString> claiming = api->linkClaim(link, u"C1"_s, u"1234"_s);
        co_await std::move(claiming);
    } catch (const LinkFailure& f) {
        *out = f.error();
    }
}

struct ServiceFixture : ::testing::Test {
    // The order of these members matters. They are built from top to bottom, so the fake is
    // running before the client asks for its address and before the device is registered. They are
    // destroyed in reverse, so the client goes before the service it talks to.
    FakeTarvonetService fake;
    TarvonetApi api{fake.baseUrl()};
    LinkInfo link{kDevice, fake.registerDevice(kDevice)};

    // Gives the latest exchange on an endpoint. EXPECT records a failure without ending the test,
    // so an empty log still has to return something: an empty exchange, since back() on an empty
    // container is undefined.
    FakeTarvonetService::Exchange lastOf(const std::string& endpoint) {
        const auto all = fake.log(endpoint);
        EXPECT_FALSE(all.empty()) << endpoint;
        return all.empty() ? FakeTarvonetService::Exchange{} : all.back();
    }
};

using Order = std::vector<std::string>;
// The order is part of the check: in a POST body the identity pair comes first, and idAnd appends
// the call's own fields after it.
const Order kId{"device_id", "device_key"};
Order idAnd(Order rest) {
    Order o = kId;
    o.insert(o.end(), rest.begin(), rest.end());
    return o;
}

} // namespace

// One row per operation: what goes out, in which order, and where the identity travels.
TEST_F(ServiceFixture, EveryOperationSendsItsFieldsInOrderWithTheIdentityInItsPlace) {
    // The operation is filled in for rows whose body carries a method or action field, and stays
    // empty for the others. The client and the link come in as arguments of the call.
    struct Row {
        const char* what;
        std::function<QCoro::Task<>(TarvonetApi&, LinkInfo)> call;
        std::string endpoint;
        std::string verb;
        std::string operation;
        Order order; // for a GET: the query's keys (any order)
        // One of "header", "body" or "none". The sync row is the one with "header": as a GET it
        // has no body, so its query holds the device id and the key travels apart from it.
        std::string identityIn;
    };
    // Drops the result, so that calls with different return types fit into one std::function, and
    // swallows failures, because this test judges what was sent and not whether the fake's answer
    // pleased the call. The task is a parameter, so it is moved into this coroutine's frame and
    // outlives the row's lambda.
    auto run = [](auto task) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
    };
    HistoryPushRow row{u"p1"_s, u"movie"_s, u"42"_s};
    row.watchedAtMs = 1'700'000'000'999;
    // The empty fourth text leaves no key between title and extra in the expected order, while the
    // empty extra object is still sent.
    const ShareContent share{u"movie"_s, u"42"_s, u"Dune"_s, QString(), QJsonObject{}};
    const std::vector<Row> rows{
        {"register",
         [&](auto& a, auto) { return run(a.registerDevice(kDevice, u"1.0"_s, u"wifi"_s, u"ab"_s)); },
         "register",
         "POST",
         "",
         {"device_id", "platform", "app_version", "hardware_id", "conn"},
         "none"},
        {"sync", [&](auto& a, auto l) { return run(a.sync(l)); }, "sync", "GET", "", {"device_id"}, "header"},
        {"push playlists",
         [&](auto& a, auto l) {
             return run(a.pushPlaylists(l, QJsonArray{QJsonObject{{u"local_id"_s, u"x"_s}, {u"name"_s, u"A"_s}}}));
         },
         "playlists", "POST", "push", idAnd({"method", "playlists"}), "body"},
        {"update playlist",
         [&](auto& a, auto l) {
             // A std::nullopt argument leaves no key behind, but an empty text does. The expected
             // order therefore has password, given as "", and lacks username and the two fields
             // after the password.
             return run(a.updatePlaylist(l, 100, u"A"_s, u"http://s"_s, std::nullopt, u""_s, std::nullopt, std::nullopt,
                                         u"1234"_s));
         },
         "playlists", "POST", "update", idAnd({"method", "id", "name", "server_url", "password", "pin"}), "body"},
        {"playlist pin", [&](auto& a, auto l) { return run(a.checkPlaylistPin(l, u"100"_s, u"99"_s)); },
         "playlist-secret", "POST", "", idAnd({"id", "pin"}), "body"},
        {"delete playlist", [&](auto& a, auto l) { return run(a.deletePlaylist(l, 100, QString())); }, "playlists",
         "POST", "delete", idAnd({"method", "id"}), "body"},
        {"device playlists",
         [&](auto& a, auto l) {
             // No target is passed here, yet the body must still carry target_device_id, and ahead
             // of the playlist ids.
             return run(a.setDevicePlaylists(l, {1, 2}));
         },
         "device-playlists", "POST", "", idAnd({"target_device_id", "playlist_ids"}), "body"},
        {"playlist status", [&](auto& a, auto l) { return run(a.playlistStatus(l, true)); }, "playlist-status", "POST",
         "", idAnd({"force"}), "body"},
        {"link list", [&](auto& a, auto l) { return run(a.linkList(l)); }, "device-link", "POST", "list",
         idAnd({"action"}), "body"},
        {"link code", [&](auto& a, auto l) { return run(a.linkCode(l, true)); }, "device-link", "POST", "code_new",
         idAnd({"action"}), "body"},
        {"link claim", [&](auto& a, auto l) { return run(a.linkClaim(l, u"C"_s, u"1"_s)); }, "device-link", "POST",
         "claim", idAnd({"action", "code", "pin"}), "body"},
        {"unlink", [&](auto& a, auto l) { return run(a.linkRemove(l, u"OTHER"_s)); }, "device-link", "POST", "unlink",
         idAnd({"action", "other_device"}), "body"},
        {"devices", [&](auto& a, auto l) { return run(a.accountDevices(l)); }, "devices", "POST", "", kId, "body"},
        {"rename", [&](auto& a, auto l) { return run(a.renameDevice(l, u"Den"_s)); }, "device-rename", "POST", "",
         idAnd({"name"}), "body"},
        {"stamp", [&](auto& a, auto l) { return run(a.syncStamp(l)); }, "device-sync", "POST", "stamp",
         idAnd({"action"}), "body"},
        {"pull", [&](auto& a, auto l) { return run(a.syncPull(l)); }, "device-sync", "POST", "pull", idAnd({"action"}),
         "body"},
        {"push",
         [&](auto& a, auto l) {
             return run(a.syncPush(l, QJsonObject{{u"favourites"_s, QJsonArray{}}}));
         },
         "device-sync", "POST", "push", idAnd({"action", "state"}), "body"},
        {"styles",
         [&](auto& a, auto l) {
             return run(a.pushPlaylistStyles(l, {{u"p"_s, PlaylistStyle{3, {}, u"N"_s}}}));
         },
         "device-sync", "POST", "playlist_style", idAnd({"action", "styles"}), "body"},
        {"take over playlists", [&](auto& a, auto l) { return run(a.syncPlaylists(l)); }, "device-sync", "POST",
         "playlists", idAnd({"action"}), "body"},
        {"remove", [&](auto& a, auto l) { return run(a.syncRemove(l, u"favourite"_s, QJsonArray{QJsonObject{}})); },
         "device-remove", "POST", "remove", idAnd({"action", "kind", "items"}), "body"},
        {"deletions", [&](auto& a, auto l) { return run(a.syncDeletions(l, 5)); }, "device-remove", "POST", "since",
         idAnd({"action", "cursor"}), "body"},
        {"history pull", [&](auto& a, auto l) { return run(a.pullHistory(l)); }, "history", "POST", "pull",
         idAnd({"action"}), "body"},
        {"history push", [&](auto& a, auto l) { return run(a.pushHistory(l, {row})); }, "history", "POST", "push",
         idAnd({"action", "rows"}), "body"},
        {"line busy", [&](auto& a, auto l) { return run(a.lineBusy(l, u"line"_s, true, true)); }, "line-busy", "POST",
         "", idAnd({"recovering", "probing", "line_key"}), "body"},
        {"switch", [&](auto& a, auto l) { return run(a.switchRequest(l)); }, "switch-request", "POST", "", kId, "body"},
        {"stop recordings", [&](auto& a, auto l) { return run(a.stopOtherRecordings(l)); }, "stop-recording", "POST",
         "", kId, "body"},
        {"orders", [&](auto& a, auto l) { return run(a.recordingStopOrdered(l)); }, "recording-orders", "POST", "", kId,
         "body"},
        {"friends", [&](auto& a, auto l) { return run(a.friendsList(l)); }, "friends", "POST", "list",
         idAnd({"method"}), "body"},
        {"friend request",
         [&](auto& a, auto l) { return run(a.requestFriend(l, u"tarvo-tv-x"_s, u"Me"_s, std::nullopt)); }, "friends",
         "POST", "request", idAnd({"method", "code", "alias"}), "body"},
        {"friend names", [&](auto& a, auto l) { return run(a.setFriendNames(l, u"c"_s, u""_s, u""_s)); }, "friends",
         "POST", "alias_set", idAnd({"method", "code", "alias", "nickname"}), "body"},
        {"share", [&](auto& a, auto l) { return run(a.shareContent(l, share, {u"c"_s}, u" hi "_s)); }, "friends",
         "POST", "share_send", idAnd({"method", "to", "kind", "ref_id", "title", "extra", "note"}), "body"},
        {"inbox", [&](auto& a, auto l) { return run(a.shareInbox(l)); }, "friends", "POST", "share_inbox",
         idAnd({"method", "limit"}), "body"},
        {"seen",
         [&](auto& a, auto l) {
             return run(a.markSharesSeen(l, {1, 2}));
         },
         "friends", "POST", "share_seen", idAnd({"method", "ids"}), "body"},
        {"report play", [&](auto& a, auto l) { return run(a.reportPlay(l, u"Dune"_s)); }, "report-play", "POST", "",
         idAnd({"title", "type"}), "body"},
        {"top titles",
         [&](auto& a, auto) { return run(a.topTitles(u"panel.example"_s)); },
         "top10",
         "GET",
         "",
         {"limit", "panel", "type"},
         "none"},
        {"pooled guide",
         [&](auto& a, auto l) {
             // The hours field is expected although no argument names it, so the call has to
             // supply a default of its own.
             return run(a.pooledEpg(l, {PooledChannel{u"1"_s, QString(), u"One"_s}}));
         },
         "epg", "POST", "", idAnd({"channels", "hours"}), "body"},
        {"logos",
         [&](auto& a, auto) {
             // The lookup of logos carries neither device id nor key: channels is the single field
             // expected in its body.
             return run(a.channelLogos({ChannelLogoRequest{{}, u"one"_s, u"One"_s}}));
         },
         "logo",
         "POST",
         "",
         {"channels"},
         "none"},
        {"delete device", [&](auto& a, auto l) { return run(a.deleteDevice(l)); }, "delete-device", "POST", "", kId,
         "body"},
    };
    for (const Row& r : rows) {
        // Emptied before each row, so that the size check below proves the call made exactly one
        // request, without a retry or a preparing call beside it.
        fake.clearLog();
        await(r.call(api, link));
        const auto sent = fake.log();
        ASSERT_EQ(sent.size(), 1u) << r.what;
        const auto& e = sent.front();
        EXPECT_EQ(e.endpoint, r.endpoint) << r.what;
        EXPECT_EQ(e.verb, r.verb) << r.what;
        EXPECT_EQ(e.operation, r.operation) << r.what;
        EXPECT_EQ(e.identityIn, r.identityIn) << r.what;
        // A 401 would mean that the identity travelled in the right place but with the wrong
        // values. Other error statuses are tolerated, as some rows name things the fake may not
        // know.
        EXPECT_NE(e.status, 401) << r.what << ": the service took the identity";
        // The order of a body is recorded separately and compared as it was sent. Query fields are
        // read back from a QJsonObject, which iterates sorted by key, so a GET row lists its keys
        // alphabetically: limit, panel, type.
        if (r.verb == "POST") {
            EXPECT_EQ(e.order, r.order) << r.what;
        } else {
            Order keys;
            for (auto it = e.fields.begin(); it != e.fields.end(); ++it) keys.push_back(it.key().toStdString());
            EXPECT_EQ(keys, r.order) << r.what;
        }
        // The key never rides in an address.
        EXPECT_EQ(e.query.find("key"), std::string::npos) << r.what;
    }
}

TEST_F(ServiceFixture, ValuesGoOutInTheirJsonTypes) {
    HistoryPushRow row{u"p1"_s, u"movie"_s, u"42"_s};
    // The 999 milliseconds tell truncation from rounding: cut to seconds this is 1700000000,
    // rounded it would be 1700000001.
    row.watchedAtMs = 1'700'000'000'999;
    row.completed = true;
    await(api.pushHistory(link, {row}));
    const QJsonObject sentRow = lastOf("history").fields.value(u"rows").toArray().at(0).toObject();
    EXPECT_EQ(sentRow.value(u"watched_at"), QJsonValue(1'700'000'000)) << "seconds, truncated";
    EXPECT_EQ(sentRow.value(u"completed"), QJsonValue(true));
    EXPECT_FALSE(sentRow.contains(u"series_id")) << "optional fields without a value are left out";

    // The third argument is what switches probing on; the fourth, false here, belongs to
    // recovering.
    await(api.lineBusy(link, u"line"_s, true, false));
    EXPECT_EQ(lastOf("line-busy").fields.value(u"probing"), QJsonValue(1)) << "this flag is the number 1";

    // A style without any value is still sent. Its colour and icon go out as explicit nulls, while
    // the name's key is left out. isNull is false for a missing key, so these checks do tell null
    // from absent.
    await(api.pushPlaylistStyles(link, {{u"p"_s, PlaylistStyle{{}, {}, {}}}}));
    const QJsonObject style = lastOf("device-sync").fields.value(u"styles").toObject().value(u"p").toObject();
    EXPECT_TRUE(style.value(u"colour").isNull());
    EXPECT_TRUE(style.value(u"icon").isNull());
    EXPECT_FALSE(style.contains(u"name"));

    // No playlist 7 on the service: the call fails, and what it sent is still seen.
    (void)failureOf(
        api.updatePlaylist(link, 7, u"A"_s, std::nullopt, u""_s, std::nullopt, std::nullopt, std::nullopt, {}));
    const QJsonObject update = lastOf("playlists").fields;
    EXPECT_EQ(update.value(u"id"), QJsonValue(7)) << "the service id as a number";
    EXPECT_EQ(update.value(u"username"), QJsonValue(u""_s)) << "an empty text given is still sent";

    await(api.checkPlaylistPin(link, u"7"_s, QString()));
    EXPECT_EQ(lastOf("playlist-secret").fields.value(u"id"), QJsonValue(u"7"_s)) << "here the id is text";

    // Calls with nothing to send send nothing.
    fake.clearLog();
    EXPECT_EQ(await(api.pushPlaylists(link, {})), 0);
    EXPECT_EQ(await(api.syncRemove(link, u"favourite"_s, {})), 0);
    EXPECT_EQ(await(api.pushHistory(link, {})), 0);
    EXPECT_EQ(await(api.pushPlaylistStyles(link, {})), 0);
    // No recipients, an id of 0 and a logo request without its key also count as nothing to send.
    // The check of the log at the end covers the whole group, so a request from any one of these
    // calls would fail it.
    EXPECT_EQ(await(api.shareContent(link, ShareContent{}, {}, u"x"_s)), 0);
    await(api.reportShareOpened(link, 0));
    EXPECT_TRUE(await(api.pooledEpg(link, {})).isEmpty());
    EXPECT_TRUE(await(api.channelLogos({ChannelLogoRequest{{}, QString(), u"No key"_s}})).isEmpty());
    EXPECT_TRUE(fake.log().empty());
}

TEST(TarvonetReaders, LooseAndStrictFieldsReadAsTheServiceMeansThem) {
    // A text is tried as JSON and counts when it holds an object. So "[]" and "null" sent as text
    // end up as an empty map, just like prose, a real array or a number, and the caller needs no
    // error path for them.
    for (const QJsonValue& body : {QJsonValue(u"[]"_s), QJsonValue(u"null"_s), QJsonValue(u""_s),
                                   QJsonValue(u"Service unavailable"_s), QJsonValue(QJsonArray{1}), QJsonValue(3)})
        EXPECT_TRUE(asMap(body).isEmpty()) << textOf(body).toStdString();
    EXPECT_EQ(asMap(QJsonValue(u"{\"a\":1}"_s)).value(u"a"), QJsonValue(1)) << "JSON sent as text";

    // There are two readings of truth. exactlyTrue refuses 1 and the text "true", while asBool
    // accepts both, and also "yes", ignoring case and surrounding spaces. Swapping one for the
    // other changes what an odd answer means.
    EXPECT_FALSE(exactlyTrue(QJsonValue(1)));
    EXPECT_FALSE(exactlyTrue(QJsonValue(u"true"_s)));
    EXPECT_TRUE(exactlyTrue(QJsonValue(true)));
    for (const QJsonValue& yes : {QJsonValue(true), QJsonValue(u" Yes "_s), QJsonValue(1), QJsonValue(u"TRUE"_s)})
        EXPECT_TRUE(asBool(yes)) << textOf(yes).toStdString();
    for (const QJsonValue& no : {QJsonValue(false), QJsonValue(u"no"_s), QJsonValue(0), QJsonValue()})
        EXPECT_FALSE(asBool(no));

    // One object separates the number readers. strictNumber cuts 3.9 to 3, gives nothing for a
    // missing key and throws on text. lenientNumber gives nothing for text, and intOrParsed reads
    // "3" as 3 and "x" as 0.
    const QJsonObject o{{u"n"_s, 3.9}, {u"t"_s, u"3"_s}, {u"x"_s, u"x"_s}};
    EXPECT_EQ(strictNumber(o, u"n"_s), 3);
    EXPECT_EQ(strictNumber(o, u"missing"_s), std::nullopt);
    EXPECT_THROW((void)strictNumber(o, u"t"_s), TypeFailure) << "a number sent as text fails";
    EXPECT_EQ(lenientNumber(o.value(u"t")), std::nullopt);
    EXPECT_EQ(intOrParsed(o.value(u"t")), 3);
    EXPECT_EQ(intOrParsed(o.value(u"x")), 0);
    // The cut goes toward zero: -2.7 becomes -2, where rounding down would give -3.
    EXPECT_EQ(asInt(QJsonValue(-2.7)), -2);
    // For str a blank text is no value. textOr instead turns a number into its text and uses the
    // default when the value is undefined or null.
    EXPECT_EQ(str(QJsonValue(u"  "_s)), std::nullopt);
    EXPECT_EQ(textOr(QJsonValue(12), u"d"_s), u"12"_s);
    EXPECT_EQ(textOr(QJsonValue(QJsonValue::Undefined), u"d"_s), u"d"_s);
    EXPECT_EQ(textOr(QJsonValue(QJsonValue::Null), u"d"_s), u"d"_s) << "null is no value";
}

TEST_F(ServiceFixture, AnswersAreReadFieldByField) {
    fake.answerAlways("history", FakeResponse::json(R"({"rows":[{"position_secs":5},{"position_secs":"10"}]})"));
    EXPECT_NE(failureOf(api.pullHistory(link)), "") << "one text in a strict number fails the whole pull";

    fake.answerAlways("device-link", FakeResponse::json(R"({"ok":1})"));
    EXPECT_FALSE(await(api.linkRemove(link, u"X"_s))) << "\"ok\": 1 is not true";

    // Mixes entries that are dropped with entries that are filled up. In playlists the number 3
    // goes, while the empty object stays and gets defaults, so three become two. In
    // account_playlists the entry with the empty id goes, so four become three.
    fake.answerAlways("sync", FakeResponse::json(
                                  R"({"linked":"yes","playlists":[3,{"name":"  ","type":"M3U"},{}],
                                      "account_playlists":[{"id":"1","enabled":0},{"id":"2"},{"id":""},{"id":"3","enabled":"no"}]})"));
    const SyncResponse sync = await(api.sync(link));
    EXPECT_TRUE(sync.linked);
    EXPECT_EQ(sync.deviceLimit, std::nullopt) << "the service said nothing of a limit";
    ASSERT_EQ(sync.playlists.size(), 2);
    EXPECT_EQ(sync.playlists[0].name, u"Playlist"_s);
    EXPECT_EQ(sync.playlists[0].type, u"m3u"_s);
    EXPECT_EQ(sync.playlists[1].type, u"xtream"_s);
    ASSERT_EQ(sync.accountPlaylists.size(), 3);
    // A missing enabled means on. The number 0 and the text "no" both switch it off, so this field
    // is read loosely.
    EXPECT_FALSE(sync.accountPlaylists[0].enabled);
    EXPECT_TRUE(sync.accountPlaylists[1].enabled);
    EXPECT_FALSE(sync.accountPlaylists[2].enabled);

    // The lines may come as one comma-separated text or as an array. Both forms are trimmed and
    // lose their blank or null entries. The stop flag is strict: 1 does not order a stop, true
    // does.
    fake.answerAlways("recording-orders", FakeResponse::json(R"({"lines":" a , ,b ","stop":1})"));
    EXPECT_EQ(await(api.recordingStopOrdered(link)), (RecordingOrders{{u"a"_s, u"b"_s}, false}));
    fake.answerAlways("recording-orders", FakeResponse::json(R"({"lines":[null," c "],"stop":true})"));
    EXPECT_EQ(await(api.recordingStopOrdered(link)), (RecordingOrders{{u"c"_s}, true}));

    // A title may be a plain text or the title of an object. The empty text, the object that has
    // just a name and the number 7 are skipped, so the number is not turned into a title.
    fake.answerAlways("top10",
                      FakeResponse::json(R"({"titles":[" Wonka (2023) ",{"title":"Dune"},"",{"name":"x"},7]})"));
    EXPECT_EQ(await(api.topTitles(std::nullopt)), (QStringList{u"Wonka (2023)"_s, u"Dune"_s}));

    fake.answerAlways("device-remove", FakeResponse::json(R"({"deletions":[{"kind":"group"},4]})"));
    // Falling back to the cursor that was sent lets a caller who stores the result keep its place.
    const DeletionPage page = await(api.syncDeletions(link, 17));
    EXPECT_EQ(page.cursor, 17) << "no cursor in the answer: the one sent";
    EXPECT_EQ(page.deletions.size(), 1);

    // The empty target of "a" is dropped. In style "p" the colour is no number and becomes absent
    // without harming the icon beside it, while "q" is no object and is left out whole.
    fake.answerAlways("device-sync", FakeResponse::json(R"({"playlist_canonical":{"a":"","b":"c"},
                                                            "playlist_style":{"p":{"colour":"red","icon":4},"q":3}})"));
    const RemoteSyncState state = await(api.syncPull(link));
    EXPECT_EQ(state.canonicalPlaylistIds, (QHash<QString, QString>{{u"b"_s, u"c"_s}}));
    EXPECT_EQ(state.playlistStyles.value(u"p"_s), (PlaylistStyle{std::nullopt, 4, std::nullopt}));
    EXPECT_FALSE(state.playlistStyles.contains(u"q"_s));

    // The same answer is read in two ways. Both calls accept the count sent as text; they part
    // when ok is false, where the second one must give no inbox at all.
    fake.answerAlways("friends", FakeResponse::json(R"({"ok":true,"unseen":"2"})"));
    EXPECT_EQ(await(api.shareInbox(link)), (ShareInbox{{}, 2}));
    EXPECT_EQ(await(api.shareInboxIfAnswered(link)), std::optional(ShareInbox{{}, 2}));
    fake.answerAlways("friends", FakeResponse::json(R"({"ok":false,"unseen":2})"));
    EXPECT_EQ(await(api.shareInboxIfAnswered(link)), std::nullopt) << "not answered: not an empty inbox";
    // The refusal decides before the count: ok is false, so the 3 is ignored and nothing counts as
    // sent.
    fake.answerAlways("friends", FakeResponse::json(R"({"ok":false,"sent":3})"));
    EXPECT_EQ(await(api.shareContent(link, ShareContent{}, {u"c"_s}, {})), 0);
    // An accepted request whose answer holds no text gives a present but empty text. An answer
    // without ok gives nullopt. Callers must therefore test the optional and not whether the text
    // is empty.
    fake.answerAlways("friends", FakeResponse::json(R"({"ok":true})"));
    EXPECT_EQ(await(api.requestFriend(link, u"c"_s, {}, {})), std::optional<QString>(u""_s));
    fake.answerAlways("friends", FakeResponse::json(R"({})"));
    EXPECT_EQ(await(api.requestFriend(link, u"c"_s, {}, {})), std::nullopt);

    fake.answerAlways("device-link", FakeResponse::json(R"({"code":"C1"})"));
    EXPECT_EQ(await(api.linkCode(link, false)), std::nullopt) << "a code without its PIN is none";

    // Bodies that are no object, whatever type the server declares, read as an empty answer.
    for (const FakeResponse& body : {FakeResponse::json("[]"), FakeResponse::json("null"), FakeResponse::json(""),
                                     FakeResponse::text("Service unavailable"), FakeResponse::text("{\"devices\":")}) {
        // The last of these bodies is cut off in the middle, so text that begins like an object
        // but does not parse is covered too.
        fake.answerAlways("devices", body);
        EXPECT_TRUE(await(api.accountDevices(link)).isEmpty()) << body.body;
    }
    fake.answerAlways("devices", FakeResponse::text(R"({"devices":[{"is_self":"true"}]})"));
    const auto devices = await(api.accountDevices(link));
    ASSERT_EQ(devices.size(), 1) << "JSON sent as text is still read";
    EXPECT_EQ(devices[0].name, u"Device"_s);
    EXPECT_FALSE(devices[0].isSelf) << "\"true\" as text is not true";
}

TEST_F(ServiceFixture, TheOlderSeamsReachTheServiceThroughTheClient) {
    // The adapters below take the client as a shared pointer, so both can sit on one client. The
    // fixture's client is a plain member and cannot be shared that way.
    auto shared = std::make_shared<TarvonetApi>(fake.baseUrl());
    // The bare 3 at the end is no programme and must be dropped. No guide is set for channel 8,
    // which is asked for below and must then be missing from the result, not present with an empty
    // list.
    fake.setGuide(u"7"_s, QJsonArray{QJsonObject{{u"t"_s, u"News"_s}, {u"s"_s, 1}, {u"e"_s, 2}}, 3});
    ServicePooledGuide guide(shared);
    const auto programmes = await(
        guide.pooledEpg(link.deviceId, link.deviceKey,
                        QJsonArray{QJsonObject{{u"sid"_s, u"7"_s}, {u"id"_s, u""_s}, {u"name"_s, u"Seven"_s}},
                                   QJsonObject{{u"sid"_s, u"8"_s}, {u"id"_s, u"eight.uk"_s}, {u"name"_s, u"Eight"_s}}},
                        48));
    EXPECT_EQ(programmes.keys(), QList<QString>{u"7"_s});
    EXPECT_EQ(programmes.value(u"7"_s).size(), 1) << "only the programme objects";
    const auto sent = lastOf("epg");
    EXPECT_EQ(sent.identityIn, "body");
    EXPECT_EQ(sent.fields.value(u"hours"), QJsonValue(48));

    fake.setLogo(u"bbc one"_s, u"http://logo/bbc.png"_s, false);
    ServiceChannelLogos logos(shared);
    // The answer is keyed by the query's second field, "bbc one", and not by its id or its display
    // name.
    const auto found = await(logos.channelLogos({ChannelLogoQuery{u"BBC1.uk"_s, u"bbc one"_s, u"BBC One"_s}}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(u"bbc one"_s).u, u"http://logo/bbc.png"_s);
    fake.answerAlways("logo", FakeResponse::json("{}", 503));
    EXPECT_EQ(await(logos.channelLogos({ChannelLogoQuery{{}, u"bbc one"_s, u"BBC One"_s}})), std::nullopt)
        << "not answered, so the cache asks again later";
}

TEST_F(ServiceFixture, FailuresPassOnOrBecomeTheMethodsOwnValues) {
    fake.answerAlways("devices", FakeResponse::json(R"({"devices":[{"name":"x"}]})", 500));
    EXPECT_NE(failureOf(api.accountDevices(link)), "") << "a 500 fails, its body unread";

    // For this call two statuses are answers and not errors: 403 gives {false, true} and 404 gives
    // {true, false}. Another failing status, such as the 500 below, still throws.
    for (const auto& [status, expected] :
         std::vector<std::pair<int, PinCheck>>{{403, {false, true}}, {404, {true, false}}}) {
        fake.answerAlways("playlist-secret", FakeResponse::json("{}", status));
        EXPECT_EQ(await(api.checkPlaylistPin(link, u"7"_s, QString())), expected) << status;
    }
    fake.answerAlways("playlist-secret", FakeResponse::json("{}", 500));
    EXPECT_NE(failureOf(api.checkPlaylistPin(link, u"7"_s, QString())), "");

    // From here on come methods that absorb a failure into a value of their own: false, 0, empty
    // orders or an empty map. Their callers cannot tell that value from a real answer.
    fake.answerAlways("delete-device", FakeResponse::json("{}", 502));
    EXPECT_FALSE(await(api.deleteDevice(link)));
    fake.answerAlways("stop-recording", FakeResponse::json(R"({"stopped":"2"})"));
    EXPECT_EQ(await(api.stopOtherRecordings(link)), 0) << "a text count is a failure, and a failure is 0";
    fake.answerAlways("recording-orders", FakeResponse::json("{}", 500));
    EXPECT_EQ(await(api.recordingStopOrdered(link)), RecordingOrders{});
    // The body holds a usable logo, so an empty result proves that the 500 is judged by its
    // status. channelLogos hides this failure, while askChannelLogos reports it as nullopt.
    fake.answerAlways("logo", FakeResponse::json(R"({"logos":{"one":{"u":"x"}}})", 500));
    EXPECT_TRUE(await(api.channelLogos({ChannelLogoRequest{{}, u"one"_s, u"One"_s}})).isEmpty());
    EXPECT_EQ(await(api.askChannelLogos({ChannelLogoRequest{{}, u"one"_s, u"One"_s}})), std::nullopt);

    // A claim's refusal by status and error text; the text decides before a 404.
    struct Claim {
        int status;
        const char* error;
        LinkError expected;
    };
    // With 429 the status wins instead: the text says invalid_code, yet the result is
    // tooManyAttempts. With 400 the text tells the two cases apart, and a 500 without a text
    // becomes network.
    for (const Claim& c :
         {Claim{404, "same_device", LinkError::sameDevice}, Claim{429, "invalid_code", LinkError::tooManyAttempts},
          Claim{404, "", LinkError::invalidCode}, Claim{400, "too_many_links", LinkError::tooManyLinks},
          Claim{400, "too_many_attempts", LinkError::tooManyAttempts}, Claim{500, "", LinkError::network}}) {
        const std::string body = std::string(R"({"error":")") + c.error + "\"}";
        fake.answerAlways("device-link", FakeResponse::json(body, c.status));
        // New for each row, so an earlier error cannot carry over. A claim that wrongly succeeded
        // would leave it empty and fail the comparison.
        std::optional<LinkError> got;
        QCoro::waitFor(claimInto(&api, link, &got));
        EXPECT_EQ(got, c.expected) << c.status << " " << c.error;
    }
}

TEST_F(ServiceFixture, ASilentServiceEndsEachCallAtItsTimeOutOnTheClock) {
    // Set up before either call starts, so that their time-outs are counted on this clock and the
    // test moves time by hand instead of waiting for it.
    ScopedFakeClock clock;
    // Both delays are far longer than the bound checked at the end, so a late answer cannot end
    // the calls before their time-outs do.
    fake.delay("switch-request", 120'000);
    fake.delay("stop-recording", 120'000);
    std::string error;
    bool switchDone = false;
    // Everything the coroutine needs comes in as a parameter, which lives in its frame; captures
    // would live in the lambda object. The done flag is set after success and after a
    // RequestError, and the wait below depends on it.
    auto asking = [](TarvonetApi* a, LinkInfo l, std::string* out, bool* done) -> QCoro::Task<> {
        try {
            QCoro::Task<SwitchRequest> t = a->switchRequest(l);
            co_await std::move(t);
        } catch (const RequestError& e) {
            *out = e.kind() == FailureKind::timeout ? "timeout" : e.what();
        }
        *done = true;
    };
    // A QCoro task starts running when it is created, so this call and the next are both under way
    // before the test waits for either.
    auto task = asking(&api, link, &error, &switchDone);
    qint64 stopped = -1;
    auto stopping = [](TarvonetApi* a, LinkInfo l, qint64* out) -> QCoro::Task<> {
        QCoro::Task<qint64> t = a->stopOtherRecordings(l);
        *out = co_await std::move(t);
    };
    auto stopTask = stopping(&api, link, &stopped);
    // The clock must not move before both requests have reached the server. Otherwise a call could
    // time out while still being sent, and the test would no longer cover a service that took the
    // request and stayed silent.
    ASSERT_TRUE(waitUntil([&] { return fake.server().totalHits() == 2; }));
    // Lets work queued by the sending finish while the clock still stands still.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    clock->advance(14'000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(switchDone) << "the request is sent and the answer is still in its time";
    // Steps of one second find each call's limit without naming it here; the last check just
    // bounds the total. Since stopped begins at -1, a 0 from an absorbed failure counts as
    // finished.
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(1'000);
        return switchDone && stopped >= 0;
    }));
    EXPECT_EQ(error, "timeout");
    EXPECT_EQ(stopped, 0) << "a method that absorbs failures gives its value on a time-out too";
    EXPECT_LE(clock->monotonicMs(), 45'000);
    fake.server().stop();
}

TEST_F(ServiceFixture, RemovalsGoInSlicesOf200AndCountOnlyWhenAllArrived) {
    auto shared = std::make_shared<TarvonetApi>(fake.baseUrl());
    QJsonArray items;
    // 450 items make two full slices and a rest of 50. Each content_id is the item's index, so the
    // second slice must begin with "200": a gap or an overlap at the cut would show there.
    for (int i = 0; i < 450; ++i) items.append(QJsonObject{{u"content_id"_s, QString::number(i)}});
    EXPECT_EQ(await(removeInSlices(shared, link, u"favourite"_s, items)), 450);
    std::vector<qsizetype> sizes;
    for (const auto& e : fake.log("device-remove")) sizes.push_back(e.fields.value(u"items").toArray().size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{200, 200, 50}));
    EXPECT_EQ(fake.log("device-remove")[1].fields.value(u"items").toArray().at(0).toObject().value(u"content_id"),
              QJsonValue(u"200"_s))
        << "in queue order";

    fake.clearLog();
    // The first request gets the fake's normal answer and the second gets a 503. Although 200
    // items arrived, the result is nullopt and not 200, so a caller cannot take a part for the
    // whole.
    fake.script("device-remove", {std::nullopt, FakeResponse::json("{}", 503)});
    EXPECT_EQ(await(removeInSlices(shared, link, u"favourite"_s, items)), std::nullopt);
    EXPECT_EQ(fake.log("device-remove").size(), 2u) << "nothing after the failed slice";

    fake.clearLog();
    // Having nothing to remove is a success that counts 0, while a link without a device key is a
    // failure even though there are items. Neither may reach the service.
    EXPECT_EQ(await(removeInSlices(shared, link, u"favourite"_s, {})), 0);
    EXPECT_EQ(await(removeInSlices(shared, LinkInfo{kDevice, {}}, u"favourite"_s, items)), std::nullopt);
    EXPECT_TRUE(fake.log().empty());
}

TEST_F(ServiceFixture, LogosAskForAtMost400AndReadTheLightBackingFlag) {
    QList<ChannelLogoRequest> asked;
    // 450 requests exceed the limit by 50. The id is padded and in mixed case on purpose: " BBC.uk
    // " has to go out as "bbc.uk".
    for (int i = 0; i < 450; ++i) asked.append(ChannelLogoRequest{u" BBC.uk "_s, u"c"_s + QString::number(i), u"C"_s});
    fake.setLogo(u"c1"_s, u"http://logo/1.png"_s, true);
    fake.setLogo(u"c2"_s, u"http://logo/2.png"_s, false);
    const auto logos = await(api.channelLogos(asked));
    const QJsonArray sent = lastOf("logo").fields.value(u"channels").toArray();
    EXPECT_EQ(sent.size(), 400);
    EXPECT_EQ(sent.at(0).toObject().value(u"id"), QJsonValue(u"bbc.uk"_s));
    EXPECT_EQ(logos.value(u"c1"_s), (ChannelLogo{u"http://logo/1.png"_s, true}));
    EXPECT_EQ(logos.value(u"c2"_s), (ChannelLogo{u"http://logo/2.png"_s, false}));
}

TEST(TarvonetSecrets, PasswordsAndPinsGoOnlyOverTlsOrToThisMachine) {
    // Plain HTTP is refused for another host but allowed for the loopback address, where the
    // request does not leave this machine.
    EXPECT_TRUE(secretsMayGoTo(QUrl(u"https://service.example/api/x.php"_s)));
    EXPECT_TRUE(secretsMayGoTo(QUrl(u"http://127.0.0.1:9/api/x.php"_s)));
    EXPECT_FALSE(secretsMayGoTo(QUrl(u"http://service.example/api/x.php"_s)));

    // Refused before anything leaves: a plain-HTTP address of another machine.
    TarvonetApi api(u"http://192.0.2.1:9"_s);
    const LinkInfo link{kDevice, u"k"_s};
    // The message is searched for "TLS" because a plain connection failure would also throw, and
    // it must not pass for a refusal.
    EXPECT_NE(failureOf(api.updatePlaylist(link, 1, u"A"_s, {}, {}, u"secret"_s, {}, {}, {})).find("TLS"),
              std::string::npos);
    EXPECT_NE(failureOf(api.checkPlaylistPin(link, u"1"_s, u"1234"_s)).find("TLS"), std::string::npos);
    EXPECT_NE(failureOf(api.pushPlaylists(link, QJsonArray{QJsonObject{{u"password"_s, u"p"_s}}})).find("TLS"),
              std::string::npos);
    // An M3U address with the login in it is a password too.
    EXPECT_NE(
        failureOf(api.pushPlaylists(link, QJsonArray{QJsonObject{
                                              {u"m3u_url"_s, u"http://p.example/get.php?username=u&password=p"_s}}}))
            .find("TLS"),
        std::string::npos);
    // Here the login sits in the user part of the address and not in its query, and it counts as a
    // secret as well.
    EXPECT_NE(failureOf(api.updatePlaylist(link, 1, u"A"_s, {}, {}, {}, u"http://u:p@p.example/list.m3u"_s, {}, {}))
                  .find("TLS"),
              std::string::npos);
}

TEST(TarvonetTopTitles, AskForThePanelsFilmsWithNothingAboutTheDevice) {
    FakeTarvonetService fake;
    TarvonetApi api(fake.baseUrl());
    // Three of the six entries are usable. Texts and titles of objects are trimmed and keep their
    // order, while a blank title, an empty text and an object with no title key are skipped.
    fake.setTopTitles(QJsonArray{QJsonObject{{u"title"_s, u"  Oppenheimer (2023) "_s}}, u"Dune: Part Two (2024)"_s,
                                 QJsonObject{{u"title"_s, u"   "_s}}, u""_s, QJsonObject{{u"name"_s, u"No title"_s}},
                                 u"Wonka (2023)"_s});
    EXPECT_EQ(await(api.topTitles(u"panel.example.com"_s)),
              (QStringList{u"Oppenheimer (2023)"_s, u"Dune: Part Two (2024)"_s, u"Wonka (2023)"_s}));
    (void)await(api.topTitles(std::nullopt));

    // Read from the server's raw requests, since the check needs the headers as well as the
    // parameters.
    const auto sent = fake.server().requests();
    ASSERT_EQ(sent.size(), 2u);
    // The whole map is compared and not single keys, so an added parameter that told something
    // about the device would fail here.
    EXPECT_EQ(sent[0].params,
              (std::map<std::string, std::string>{{"type", "movie"}, {"limit", "30"}, {"panel", "panel.example.com"}}));
    EXPECT_EQ(sent[1].params, (std::map<std::string, std::string>{{"type", "movie"}, {"limit", "30"}}))
        << "no panel parameter without a known host";
    for (const RecordedRequest& r : sent) {
        // The user agent names the application and nothing more. The other three headers are the
        // ones that could tie the request to a user or a device.
        EXPECT_EQ(r.header("user-agent"), "TarvoTVPro/1.0");
        EXPECT_EQ(r.header("authorization"), "");
        EXPECT_EQ(r.header("cookie"), "");
        EXPECT_EQ(r.header("x-device-key"), "");
    }

    // Failures reach the caller (the trending cell falls back to what was watched most).
    const std::vector<std::pair<const char*, FakeResponse>> failures{
        {"server error", FakeResponse::json(R"j({"titles":["Wonka (2023)"]})j", 500)},
        {"not found", FakeResponse::json(R"j({"titles":["Wonka (2023)"]})j", 404)},
    };
    // Both bodies hold a valid list, so the failure has to come from the status.
    for (const auto& [what, response] : failures) {
        fake.answerAlways("top10", response);
        EXPECT_NE(failureOf(api.topTitles(u"panel.example.com"_s)), "") << what;
    }
    // Answers that are no title list read as none.
    const std::vector<std::pair<const char*, FakeResponse>> empties{
        {"not JSON", FakeResponse::text("<html>Wonka (2023)</html>")},
        {"a list, not an object", FakeResponse::json(R"j(["Wonka (2023)"])j")},
        {"titles not a list", FakeResponse::json(R"j({"titles":"Wonka (2023)"})j")},
    };
    // Each of these bodies contains a film title in the wrong place, so a reader that searched
    // more loosely would return something here.
    for (const auto& [what, response] : empties) {
        fake.answerAlways("top10", response);
        EXPECT_TRUE(await(api.topTitles(u"panel.example.com"_s)).isEmpty()) << what;
    }
}

// A client that goes while its request is out (its container torn down) ends the call with a
// connection failure instead of reading the reply that went with it.
TEST(TarvonetLifetime, AClientGoneWhileARequestIsOutEndsTheCallAsNoConnection) {
    FakeTarvonetService fake;
    // Holds the answer back so that the client can be destroyed while the request is still open.
    fake.delay("devices", 300);
    const LinkInfo link{kDevice, fake.registerDevice(kDevice)};
    // Held by pointer so that the test can end the client's life in the middle of a call.
    auto api = std::make_unique<TarvonetApi>(fake.baseUrl());
    std::string error;
    bool done = false;
    // The task moves into this coroutine's frame and so lives on after the client is gone. A
    // RequestError of another kind leaves its own text in out, which makes a failing comparison
    // readable.
    auto settling = [](QCoro::Task<QList<AccountDevice>> task, std::string* out, bool* finished) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const RequestError& e) {
            *out = e.kind() == FailureKind::connection ? "connection" : e.what();
        }
        *finished = true;
    };
    // The call runs from here to its first suspension, and the pass of the event loop after it
    // lets the request get on its way.
    auto running = settling(api->accountDevices(link), &error, &done);
    QCoreApplication::processEvents();
    // The call is still suspended at this point. When it resumes, the client's members and the
    // reply are gone, so it has to notice this before touching them and end with a connection
    // failure.
    api.reset();
    ASSERT_TRUE(waitUntil([&] { return done; }, 5'000));
    EXPECT_EQ(error, "connection");
}
