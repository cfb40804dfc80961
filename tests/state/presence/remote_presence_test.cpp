// Presence and take-over: which linked devices hold this device's lines (the line's limit, public
// lines, devices that are not live, the history's channel), the 15 s poll against the service
// fake, and the take-over question when presence knows nothing and the line-busy probe decides
// (its 3 s limit on the fake clock).
#include "state/line/RemotePresence.h"

#include "data/domain/StreamUrl.h"
#include "fakes/FakeTarvonetService.h"
#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/health/PlaylistHealth.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Empty texts leave nowWatching and nowRecording unset, while a text of spaces is stored as it is,
// which the Blank device below relies on. No line scope or recording line key is given here; a
// test that needs one sets it on the result.
tarvonet::LinkedDevice presenceDevice(QString name, QString watching, QString lineKey, QString recording = {}) {
    tarvonet::LinkedDevice d;
    d.name = std::move(name);
    d.live = true;
    if (!watching.isEmpty()) d.nowWatching = watching;
    if (!recording.isEmpty()) d.nowRecording = recording;
    d.lineKey = std::move(lineKey);
    return d;
}

// Two playlists with distinct keys: a device on k1 belongs to p1, one on k2 to p2, and another key
// matches neither. The limit argument counts for p1 alone, since p2 is fixed at 1, and the colours
// 3 and 5 show which playlist an entry was matched to.
state::PresenceInputs presenceInputs(QList<tarvonet::LinkedDevice> devices, int activeLimit) {
    return state::PresenceInputs{
        .devices = std::move(devices),
        .keys = {{u"p1"_s, u"k1"_s}, {u"p2"_s, u"k2"_s}},
        .history = {},
        .limitFor = [activeLimit](const QString& id) { return id == u"p1"_s ? activeLimit : 1; },
        .colourOf = [](const QString& id) { return id == u"p1"_s ? 3 : 5; },
        .iconOf = [](const QString&) { return std::optional<int>(); }};
}

QStringList presenceNames(const QList<state::RemotePresence>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.name;
    return out;
}

// The device's own playlists in the database with their logins, and the household on the fake.
class RemotePresenceTest : public ::testing::Test {
protected:
    // The order matters: the clock is replaced before the container is used, the fake's own
    // certificate is accepted before the first https request, and the providers are overridden
    // before the repository that depends on them is read. This device must have registered before
    // Kitchen can be linked to its id.
    void SetUp() override {
        clock.setNowMs(1'800'000'000'000);
        Clock::setInstance(&clock);
        QSslConfiguration conf = m_original;
        conf.addCaCertificates(QSslCertificate::fromData(fake.server().certificatePem()));
        QSslConfiguration::setDefaultConfiguration(conf);
        auto& c = fx.container;
        c.overrideValue(state::secureStorageProvider, store);
        c.overrideValue(state::tarvonetApiProvider, std::make_shared<tarvonet::TarvonetApi>(fake.baseUrl()));
        c.overrideWith(state::activePlaylistAccountProvider,
                       [](std::shared_ptr<state::Ref>) -> QCoro::Task<std::optional<XtreamAccount>> {
                           co_return XtreamAccount(QVariantMap{{u"max_connections"_s, 1}});
                       });
        addPlaylist(u"p1"_s, u"Home"_s, u"http://panel.test:8080"_s, true);
        addPlaylist(u"p2"_s, u"Sports"_s, u"http://other.test:8080"_s, false);
        const auto repository = c.read(state::tarvonetRepositoryProvider);
        me = await(repository->ensureRegistered()).deviceId;
        fake.registerDevice(u"KITCHEN01"_s, u"Kitchen"_s);
        fake.link(me, u"KITCHEN01"_s);
    }
    // The default SSL settings and the clock instance are process-wide. The clock is a member of
    // the fixture, so the pointer has to be cleared before the fixture is destroyed, or later
    // tests would read a dead object.
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(m_original);
        Clock::setInstance(nullptr);
    }
    // Stores a playlist in three places: the cell's list, the database row and the login in secure
    // storage. setPlaylists takes the complete list, hence the growing rows member. The login's
    // user name must stay the same as in keyOf, or a device set up with that key would not match
    // the playlist.
    void addPlaylist(const QString& id, const QString& name, const QString& server, bool active) {
        db::Playlist row = playlistRow(id, active, server);
        row.name = name;
        rows.push_back(row);
        fx.setPlaylists(rows);
        auto database = fx.container.read(state::appDatabaseProvider);
        await(
            database->upsertPlaylist(db::PlaylistsCompanion::insert(id, name, u"xtream"_s, 1, server, {}, {}, active)));
        await(store.write(PlaylistRepository::secretKey(id), uR"({"username":"viewer","password":"pw"})"_s));
    }
    static QString keyOf(const QString& server) { return lineIdFor(server, u"viewer"_s)->key; }
    // The presence list once it holds `count` entries.
    QList<state::RemotePresence> presence(qsizetype count) {
        auto& c = fx.container;
        // A null value means there is no list yet and does not count as empty, so presence(0)
        // waits for a loaded list rather than returning at once.
        EXPECT_TRUE(waitUntil([&] {
            const auto* v = c.read(state::remotePresenceProvider).value();
            return v && v->size() == count;
        }));
        const auto* v = c.read(state::remotePresenceProvider).value();
        return v ? *v : QList<state::RemotePresence>{};
    }
    // Runs the take-over with a dialog that records its question and answers `take`.
    std::optional<bool> takeOver(const QString& playlistId, std::optional<state::PendingLineCheck> check, bool take) {
        // Shared with the coroutine, so a run that outlasts the wait below still writes into
        // living memory.
        auto done = std::make_shared<std::optional<bool>>();
        // A lambda without captures: what the coroutine needs comes in as parameters, which are
        // kept in its frame across suspensions, whereas captures would live in the lambda object.
        auto run = [](QPointer<QObject> ctx, QPointer<state::Container> c, QString id,
                      std::optional<state::PendingLineCheck> pending, state::AskTakeOver ask,
                      std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            auto confirming = state::confirmTakeOverLine(ctx, c, id, std::move(pending), std::move(ask));
            *out = co_await std::move(confirming);
        };
        auto task = run(
            &context, &fx.container, playlistId, std::move(check),
            [this, take](state::TakeOverQuestion q) -> QCoro::Task<bool> {
                // This outer lambda is no coroutine, so it is done with this and take before it
                // returns. The answer goes into the inner coroutine as a parameter and stays valid
                // there.
                asked.append(q);
                return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(take);
            },
            done);
        EXPECT_TRUE(waitUntil([&] { return done->has_value(); }, 20'000));
        // An unfinished run returns an empty optional, which equals neither true nor false, so a
        // comparison with either fails.
        return *done;
    }

    // Members are destroyed in reverse, so the container in fx goes before the store, the fake
    // service and the clock declared above it.
    FakeClock clock;
    QSslConfiguration m_original = QSslConfiguration::defaultConfiguration();
    FakeTarvonetService fake{FakeHttpServer::Options{.https = true}};
    SerialSecureStorage store{std::make_shared<MemorySecureBackend>()};
    StateFixture fx;
    std::vector<db::Playlist> rows;
    QString me;
    QObject context;
    QList<state::TakeOverQuestion> asked;
};

} // namespace

TEST(PresenceEntries, ALineIsHeldOnceItsUsersReachItsLimit) {
    // Two watchers on the active line, whose account allows 2: both are entries.
    const auto both = state::presenceEntriesOf(presenceInputs(
        {presenceDevice(u"Den"_s, u"News"_s, u"k1"_s), presenceDevice(u"Attic"_s, u"Film"_s, u"k1"_s)}, 2));
    EXPECT_EQ(presenceNames(both), (QStringList{u"Attic"_s, u"Den"_s})) << "by name";
    EXPECT_EQ(both.first().playlistId, u"p1"_s);
    EXPECT_EQ(both.first().colourIndex, 3);
    // With only one of them, the line still has room.
    EXPECT_TRUE(state::presenceEntriesOf(presenceInputs({presenceDevice(u"Den"_s, u"News"_s, u"k1"_s)}, 2)).isEmpty());
    // Any user of another playlist's line holds it (limit 1).
    EXPECT_EQ(presenceNames(state::presenceEntriesOf(presenceInputs({presenceDevice(u"Den"_s, u"Cup"_s, u"k2"_s)}, 2))),
              QStringList{u"Den"_s});

    auto notLive = presenceDevice(u"Off"_s, u"News"_s, u"k2"_s);
    notLive.live = false;
    auto open = presenceDevice(u"Open"_s, u"News"_s, u"k2"_s);
    open.lineScope = u" url "_s;
    auto recorder = presenceDevice(u"Zed"_s, u"Other"_s, u"k9"_s, u"Final"_s);
    // Watching goes by lineKey, the recording by recordingLineKey. Here k9 belongs to no playlist,
    // so the device appears once, for its recording on k2.
    recorder.recordingLineKey = u"k2"_s;
    // On k2 the limit is 1, and Zed's recording and Bed's viewing both count, so the line is held.
    // Zed precedes Bed against the alphabet because recordings go first.
    const auto mixed = state::presenceEntriesOf(presenceInputs(
        {notLive, open, presenceDevice(u"Blank"_s, u"  "_s, u"k2"_s), presenceDevice(u"Elsewhere"_s, u"X"_s, u"k7"_s),
         presenceDevice(u"Bed"_s, u"Cup"_s, u"k2"_s), recorder},
        1));
    EXPECT_EQ(presenceNames(mixed), (QStringList{u"Zed"_s, u"Bed"_s}))
        << "not live, public, nothing watched and unknown lines are left out; recordings first";
    EXPECT_TRUE(mixed.first().recording);
    EXPECT_EQ(mixed.first().title, u"Final"_s);
    EXPECT_EQ(mixed.first().lineKey, u"k2"_s) << "a recording's own line key";
}

TEST(PresenceEntries, TheOtherDevicesHistoryNamesTheChannelAndItsAdultFlag) {
    auto in = presenceInputs({presenceDevice(u"Den"_s, u"Late Show"_s, u"k2"_s)}, 1);
    // Both records fit the title once spaces are trimmed, and the film stands first. Taking c7
    // shows that a channel record is wanted, whatever its place in the list; its adult flag goes
    // into the entry.
    in.history = {state::HistoryRecord{
                      .contentId = u"m1"_s, .contentType = u"movie"_s, .playlistId = u"p2"_s, .title = u"Late Show"_s},
                  state::HistoryRecord{.contentId = u"c7"_s,
                                       .contentType = u"channel"_s,
                                       .playlistId = u"p2"_s,
                                       .title = u" Late Show "_s,
                                       .isAdult = true}};
    const auto entries = state::presenceEntriesOf(in);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().contentId, u"c7"_s);
    EXPECT_TRUE(entries.first().adult);
}

TEST(TakeOverQuestion, SentenceHeadingHintAndTheFirstFourFreePlaylists) {
    state::RemotePresence watcher{.name = u"Kitchen"_s, .title = u"News"_s, .playlistId = u"p1"_s};
    auto q = state::takeOverQuestionFor(watcher, false, {u"A"_s, u"B"_s});
    EXPECT_EQ(q.heading, u"Someone else is watching"_s);
    EXPECT_EQ(q.sentence, u"Kitchen is watching News on this playlist."_s);
    EXPECT_EQ(q.hint, u"You can take it over \u2014 that room will stop."_s);
    EXPECT_EQ(q.freeNow, u"Free right now: A, B"_s);
    state::RemotePresence recorder{.name = u"Den"_s, .title = u"XXX Night"_s, .recording = true, .adult = true};
    q = state::takeOverQuestionFor(recorder, true, {});
    EXPECT_EQ(q.heading, u"Recording in another room"_s);
    EXPECT_EQ(q.sentence, u"Den is recording on this playlist."_s) << "an adult title is left out while hidden";
    EXPECT_EQ(q.hint, u"Watching it here will stop that recording, and the part not yet written is lost."_s);
    EXPECT_TRUE(q.freeNow.isEmpty());
    EXPECT_TRUE(q.recording);
    EXPECT_EQ(state::takeOverQuestionFor(recorder, false, {}).sentence,
              u"Den is recording XXX Night on this playlist."_s);
}

TEST_F(RemotePresenceTest, PollsTheDeviceListEvery15SecondsAndAnswersTheQuickChecks) {
    auto& c = fx.container;
    fake.setPresence(u"KITCHEN01"_s, {.nowWatching = u"Match"_s, .lineKey = keyOf(u"http://other.test:8080"_s)});
    const auto entries = presence(1);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, u"Kitchen"_s);
    EXPECT_EQ(entries.first().playlistId, u"p2"_s);
    EXPECT_TRUE(state::lineHeldByAnotherRoom(c, u"p2"_s));
    EXPECT_FALSE(state::lineHeldByAnotherRoom(c, u"p1"_s)) << "another line key, and the local one known";
    EXPECT_TRUE(state::lineHeldByAnotherRoom(c, u"p9"_s)) << "no key known: any entry counts";
    ASSERT_TRUE(state::roomHoldingLine(c, u"p2"_s));
    EXPECT_EQ(state::roomHoldingLine(c, u"p2"_s)->name, u"Kitchen"_s);
    EXPECT_EQ(state::uncontendedPlaylists(c), QStringList{u"p1"_s});

    // Kitchen stops watching after this count is taken, and the change can reach the cells only
    // with the next poll. A higher count would show that one has run early.
    const auto reads = fake.log("device-link").size();
    fake.setPresence(u"KITCHEN01"_s, {});
    clock.advance(14'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.log("device-link").size(), reads) << "not before 15 s";
    // 14,000 + 1,000 ms make the full 15 s; presence(0) then waits for the reply of that poll.
    clock.advance(1'000);
    EXPECT_TRUE(presence(0).isEmpty());
    EXPECT_FALSE(state::lineHeldByAnotherRoom(c, u"p2"_s)) << "an empty list holds nothing";
}

TEST_F(RemotePresenceTest, WithPresenceEmptyTheProbeNamesTheHolderOrLetsPlayAfter3Seconds) {
    auto& c = fx.container;
    (void)presence(0);
    // Busy, named by the probe: Kitchen watches.
    fake.setLineBusy(keyOf(u"http://panel.test:8080"_s), u"Kitchen"_s, QString());
    // No entry holds p1, so the probe is asked. The dialog's no becomes the result.
    EXPECT_EQ(takeOver(u"p1"_s, std::nullopt, false), false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].sentence, u"Kitchen is watching on this playlist."_s);
    EXPECT_EQ(asked[0].heading, u"Someone else is watching"_s);
    EXPECT_EQ(asked[0].freeNow, u"Free right now: Sports"_s);
    EXPECT_EQ(asked[0].holder.colourIndex, -1) << "the accent";

    // A probe started earlier for this playlist is the one awaited; an empty name is another device.
    fake.setLineBusy(keyOf(u"http://panel.test:8080"_s), QString(), u"Cup final"_s);
    // The id is padded with spaces and still matches p1 in the next call, as the request count
    // shows: one probe for the first take-over, one started here and none by the take-over that
    // receives it.
    const auto check = state::startLineCheck(c, u" p1 "_s);
    EXPECT_EQ(takeOver(u"p1"_s, check, true), true);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].sentence, u"Another device is recording Cup final on this playlist."_s);
    EXPECT_EQ(fake.log("line-busy").size(), 2);

    // Free: no question.
    fake.setLineBusy(keyOf(u"http://panel.test:8080"_s), {}, {});
    fake.answerAlways("line-busy", FakeResponse{200, R"({"busy":false})", "application/json"});
    // The dialog would answer no, so true shows that the result did not come from it.
    EXPECT_EQ(takeOver(u"p1"_s, std::nullopt, false), true);
    EXPECT_EQ(asked.size(), 2);

    // A service that holds its answer: after 3 s on the clock the request goes ahead, unasked.
    fake.answerAlways("line-busy", FakeResponse{200, R"({"busy":true,"watcher":"Late"})", "application/json"});
    fake.delay("line-busy", 20'000);
    auto done = std::make_shared<std::optional<bool>>();
    // takeOver would block until the call is finished; here the clock has to move while it is
    // pending, so the coroutine is started separately. Its dialog answers no, which makes a result
    // of true proof that the limit let the request through.
    auto waitFor = [](QPointer<QObject> ctx, QPointer<state::Container> cells,
                      std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        auto confirming = state::confirmTakeOverLine(ctx, cells, u"p1"_s, std::nullopt,
                                                     [](state::TakeOverQuestion) -> QCoro::Task<bool> {
                                                         return []() -> QCoro::Task<bool> { co_return false; }();
                                                     });
        *out = co_await std::move(confirming);
    };
    auto task = waitFor(&context, &c, done);
    // The fourth probe: one for the first take-over, one from startLineCheck, one for the free
    // line and this one. The clock moves only after it has reached the service.
    EXPECT_TRUE(waitUntil([&] { return fake.log("line-busy").size() == 4; }));
    // 2,900 ms leave the call waiting; the further 100 ms complete the 3,000 ms limit.
    clock.advance(2'900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done->has_value());
    clock.advance(100);
    EXPECT_TRUE(waitUntil([&] { return done->has_value(); }, 2'000));
    EXPECT_EQ(*done, true);
    EXPECT_EQ(asked.size(), 2) << "no question";
    // The service may still be holding its delayed answer, so the server is stopped before the
    // fixture is taken down.
    fake.server().stop();
}
