// The playlists, guide-source, clear-history and About flows over real cells, an in-memory
// database, the whole service fake and a loopback XMLTV host; dialogs are answered by a script.
// With the pure rules behind them: the removal warning, the fetch age, the About device id, the
// guide-source id and the other rooms' history removals.
#include "features/settings/ClearHistoryState.h"
#include "features/settings/ContentRules.h"
#include "features/settings/GuideSourcesState.h"
#include "features/settings/PlaylistsStates.h"
#include "features/settings/SystemStates.h"

#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "data/sources/EpgIngest.h"
#include "fakes/FakeTarvonetService.h"
#include "state/StateTestUtil.h"
#include "state/adult/PinLockout.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/live/LiveListSeams.h"
#include "state/settings/SettingsPages.h"
#include "state/sync/CrossDeviceHistory.h"
#include "state/sync/SyncCells.h"
#include "support/FakeHttpServer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <deque>

using namespace tarvo;
using namespace tarvo::features::settings;
using namespace Qt::StringLiterals;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// Expected texts are looked up by key, so most checks follow the wording of the translations and
// do not repeat it.
QString enText(const QString& key) { return i18n::trKey(key); }

// Answers the flow's questions in order and keeps what was asked.
struct AskScript {
    // An empty optional stands for a question that is dismissed without an answer.
    std::deque<std::optional<QString>> answers;
    std::vector<Question> asked;
    // The returned function holds a pointer to this script, so the script must outlive every state
    // that was given it. The tests keep it in ContentWorld, declared before the page.
    AskFn fn() {
        return [this](Question q) -> QCoro::Task<std::optional<QString>> {
            // Kept before an answer is looked for, so questions that find no answer left are
            // counted too.
            asked.push_back(q);
            // Once the answers run out, each further question is dismissed. A flow that asks more
            // often than expected then ends instead of hanging, and the size of the asked list
            // shows it.
            std::optional<QString> a;
            if (!answers.empty()) {
                a = answers.front();
                answers.pop_front();
            }
            co_return a;
        };
    }
};

// A keyring that will not forget playlist logins: a local step of deleting the data fails.
class StubbornKeyring final : public SecureBackend {
public:
    // Plain storage behind the calls; only the removal of a login key fails.
    QMap<QString, QString> values;
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        // Keys outside this prefix are still removed, and deleteAll does not fail, so the error is
        // confined to removing a single playlist's login.
        if (key.startsWith(u"playlist_secret_"_s)) throw SecureStoreError("the keyring refused");
        values.remove(key);
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> readAll() override {
        QMap<QString, QString> copy = values;
        co_return copy;
    }
    QCoro::Task<> deleteAll() override {
        values.clear();
        co_return;
    }
};

// Formatted in UTC, so the fixed "+0000" is right whatever zone the machine is in. For example, 0
// gives "19700101000000 +0000".
std::string contentXmltvTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(u"yyyyMMddHHmmss"_s).toStdString() + " +0000";
}

// The service, the guide host and the container for one test. The two servers are declared before
// the container and so outlive it: cells that are torn down late still have a host that exists.
struct ContentWorld {
    test::FakeTarvonetService service;
    test::FakeHttpServer guides;
    test::StateFixture fx;
    std::shared_ptr<SecureBackend> keyring = std::make_shared<MemorySecureBackend>();
    AskScript script;

    // A store passed in replaces the in-memory keyring; a null one leaves it in place, which lets
    // a caller choose with a single expression.
    explicit ContentWorld(std::shared_ptr<SecureBackend> store = {}) {
        if (store) keyring = std::move(store);
        // Set before any cell is read, so that whatever asks for the address gets the fake's.
        setServiceBaseUrlOverride(service.baseUrl());
        fx.container.overrideValue(state::secureStorageProvider, SerialSecureStorage(keyring));
        // As the app wires them: the other rooms' history and where removals are reported.
        fx.container.overrideWith(state::householdSyncRemoverProvider, [](state::Ref& ref) -> HouseholdSyncRemover* {
            return ref.read(state::serviceHouseholdRemoverProvider).get();
        });
        fx.container.overrideWith(state::crossDeviceHistoryProvider, [](state::Ref& ref) {
            return ref.watch(state::crossDeviceHistoryRowsProvider).state();
        });
    }
    // The override is not tied to this object, so without the reset a later test in the same
    // process would be pointed at a server that has stopped.
    ~ContentWorld() { setServiceBaseUrlOverride({}); }

    db::AppDatabase& db() { return *fx.container.read(state::appDatabaseProvider); }
    // Registers this device with the fake service and returns its link. Tests that need an account
    // call it before they build a page.
    tarvonet::LinkInfo me() { return await(fx.container.read(state::tarvonetRepositoryProvider)->ensureRegistered()); }
    // Puts the playlists in two places, the database and the fixture's own list, because the flows
    // read stored rows while the cells follow the fixture. It returns once the active playlist has
    // reached its cell.
    void addPlaylists(const QStringList& ids, const QString& active) {
        std::vector<db::Playlist> rows;
        for (const QString& id : ids) {
            await(db().upsertPlaylist(db::PlaylistsCompanion::insert(id, u"Playlist "_s + id, u"m3u"_s, id == active)));
            rows.push_back(test::playlistRow(id, id == active));
        }
        // After the inserts, since the row it makes active has to be there.
        await(db().setActivePlaylist(active));
        fx.setPlaylists(rows);
        // A failed ASSERT leaves only this helper, not the test that called it; it is also why the
        // helper returns void.
        ASSERT_TRUE(waitUntil([&] {
            const auto& a = fx.container.read(state::activePlaylistProvider);
            return a.value() && *a.value() && (*a.value())->id == active;
        }));
    }
    // Content ids are the type followed by the index, as in "movie0" and "movie1". A second call
    // with the same type would use the same ids again, so each test adds a type once.
    void addHistory(int count, const QString& type, const QString& playlist) {
        for (int i = 0; i < count; ++i) {
            db::WatchHistoryData row;
            row.profileId = u"default"_s;
            row.contentType = type;
            row.contentId = type + QString::number(i);
            row.playlistId = playlist;
            // Each row gets its own time, one unit after the one before, so the order of the
            // history is definite.
            row.watchedAt = 1'000'000 + i;
            if (type == u"series"_s) row.seriesId = u"s"_s + QString::number(i);
            await(db().upsertHistory(row));
        }
    }
    // The limit is far above the 3,005 rows of the largest test, so the number returned is the
    // full count and not a cut-off page.
    int historyCount() { return int(await(db().recentHistory(u"default"_s, 100'000)).size()); }
};

// Gives an empty text when nothing was said, so a missing message fails the comparison and does
// not read past the end of the spy.
QString lastContentText(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }

} // namespace

// ---- rules ----

TEST(SettingsContentRules, RemovalWarningNamesOnlyWhatIsSaved) {
    const auto tr = [](const QString& k) { return enText(k); };
    // With all counts at zero there is a text of its own, without a list.
    EXPECT_EQ(removeFromDeviceWarning(tr, {}), enText(u"remove_this_device_nothing"_s));

    db::PlaylistDataCounts c;
    // The watchlist count stays at zero, so the expected text has no "My List" line between the
    // others.
    c.favourites = 3;
    c.history = 2;
    c.channels = 5;
    c.groupMembers = 4;
    c.groups = 2;
    EXPECT_EQ(removeFromDeviceWarning(tr, c), enText(u"remove_this_device_warning"_s) +
                                                  u"\n\n3 favourites\n2 in Continue Watching\n5 in Recently Watched\n"
                                                  u"4 items across 2 groups\n\n"_s +
                                                  enText(u"remove_this_device_keeps"_s));

    // The groups line stands with members only, whatever the group count says.
    db::PlaylistDataCounts groupsOnly;
    groupsOnly.groups = 3;
    EXPECT_EQ(removeFromDeviceWarning(tr, groupsOnly), enText(u"remove_this_device_nothing"_s));
    db::PlaylistDataCounts list;
    // A single count is enough to bring back the list.
    list.watchlist = 1;
    EXPECT_TRUE(removeFromDeviceWarning(tr, list).contains(u"\n1 in My List\n"_s));
}

TEST(SettingsContentRules, AgesIdsLinksAndExpiryColours) {
    // A fixed time, so that the ages below can be worked out exactly.
    const qint64 now = 1'700'000'000;
    // Ages round down and change unit at the full hour and the full day: 59 minutes stays in
    // minutes, 60 becomes 1h, 1,439 minutes is still 23h and 86,400 seconds is 1d. A source that
    // was not fetched has no age text.
    const std::vector<std::pair<std::optional<qint64>, QString>> ages{
        {std::nullopt, u""_s},
        {now, u" · 0m ago"_s},
        {now - 59 * 60, u" · 59m ago"_s},
        {now - 60 * 60, u" · 1h ago"_s},
        {now - (24 * 60 - 1) * 60, u" · 23h ago"_s},
        {now - 86'400, u" · 1d ago"_s},
    };
    for (const auto& [fetched, text] : ages) EXPECT_EQ(fetchedAgo(fetched, now), text) << text.toStdString();

    // Twelve characters become three upper-case groups of four.
    EXPECT_EQ(aboutDeviceId(u"a1b2c3d4e5f6"_s), u"A1B2-C3D4-E5F6"_s);

    const std::vector<std::pair<QString, bool>> links{{u"http://a.test/g.xml"_s, true},
                                                      {u"https://a.test/g.xml"_s, true},
                                                      {u"HTTP://a.test/g.xml"_s, false},
                                                      {u"ftp://a.test/g.xml"_s, false},
                                                      {u"a.test/g.xml"_s, false}};
    for (const auto& [address, ok] : links) EXPECT_EQ(isGuideLink(address), ok) << address.toStdString();
    // An address without a host falls back to a general name, so a source is not left unnamed.
    EXPECT_EQ(guideHostOf(u"http://"_s), u"Guide"_s);
    EXPECT_EQ(guideHostOf(u"https://epg.example.org/x.xml"_s), u"epg.example.org"_s);

    // The limit is inclusive: 30 days left is a warning, while 31, or no known expiry, is not.
    EXPECT_EQ(expiryTone({u"x"_s, 30, false}), u"warning"_s);
    EXPECT_EQ(expiryTone({u"x"_s, 31, false}), u"secondary"_s);
    EXPECT_EQ(expiryTone({u"x"_s, std::nullopt, false}), u"secondary"_s);
    // Being expired outranks the number of days, which at 0 would otherwise fall within the
    // warning range.
    EXPECT_EQ(expiryTone({u"x"_s, 0, true}), u"error"_s);
}

TEST(SettingsContentRules, GuideSourceIdsNeverPutTwoAddressesInOneRow) {
    const QString a = u"http://a.test/guide.xml"_s;
    const QString b = u"http://b.test/guide.xml"_s;
    const QString own = epgSourceIdFor(u"p"_s, a);
    // With no rows stored the plain derived id is used.
    EXPECT_EQ(uniqueGuideSourceId(u"p"_s, a, {}), own);
    EXPECT_EQ(uniqueGuideSourceId(u"p"_s, a, {{own, a}}), own) << "the same address keeps its row";
    // Another address already holds the id (a clash of the 30-bit hash): a new, free id.
    const QString moved = uniqueGuideSourceId(u"p"_s, a, {{own, b}});
    // Keeping the id would have written address a over the row that holds address b.
    EXPECT_NE(moved, own);
    EXPECT_TRUE(moved.startsWith(u"epg:p:"_s));
    // Once stored under the new id, adding it again finds that row.
    EXPECT_EQ(uniqueGuideSourceId(u"p"_s, a, {{own, b}, {moved, a}}), moved);
}

TEST(SettingsContentRules, OtherRoomsRemovalsSkipWhatIsHeldEmptyAndOtherKinds) {
    // Matched by kind, content id and playlist; the title m1 below has the same three.
    const std::vector<HistoryRemoval> local{{u"movie"_s, u"m1"_s, u"p"_s, std::nullopt}};
    const QList<state::HistoryRecord> remote{
        {u"m1"_s, u"movie"_s, u"p"_s},          // held locally
        {u"m2"_s, u"movie"_s, u"p"_s},          // new
        {u"m2"_s, u"movie"_s, u"p"_s},          // the same key again
        {u""_s, u"movie"_s, u"p"_s},            // no content id
        {u"c1"_s, u"channel"_s, u"p"_s},        // live, not chosen
        {u"e9"_s, u"series"_s, u"p"_s, u"s9"_s} // a series keeps its series id
    };
    const auto out = otherRoomsHistoryRemovals(remote, false, local, true);
    // Of six records two are left: m1 is held locally, the second m2 repeats the first, one has no
    // id and the channel's kind is not chosen.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].contentId, u"m2"_s);
    EXPECT_FALSE(out[0].seriesId);
    EXPECT_EQ(out[1].seriesId, std::optional(u"s9"_s));
    // With the two choices swapped, only the channel c1 is left.
    EXPECT_EQ(otherRoomsHistoryRemovals(remote, true, local, false).size(), 1u);
}

// ---- guide sources ----

TEST(GuideSources, AddUpdateAndRemoveAgainstAnXmltvHost) {
    ContentWorld w;
    // Programme times are built from the app's own clock, so they lie in the present for the code
    // that loads them.
    const qint64 now = Clock::instance().nowSeconds();
    std::string guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    // Three shows of 1,800 seconds each, back to back, covering now to now + 5,400.
    for (int i = 0; i < 3; ++i)
        guide += "<programme start=\"" + contentXmltvTime(now + i * 1800) + "\" stop=\"" +
                 contentXmltvTime(now + (i + 1) * 1800) + "\" channel=\"news.one\"><title>Show " + std::to_string(i) +
                 "</title></programme>\n";
    guide += "</tv>\n";
    w.guides.route("/guide.xml", test::FakeResponse::text(guide));
    const QString address = QString::fromStdString(w.guides.baseUrl()) + u"/guide.xml"_s;
    w.addPlaylists({u"p"_s}, u"p"_s);

    GuideSourcesState page(&w.fx.container);
    // Set before any flow runs, because the page puts its questions through this function.
    page.setAsk(w.script.fn());
    QSignalSpy messages(&page, &GuideSourcesState::message);
    ASSERT_TRUE(page.hasPlaylist());

    // Not a link: refused, nothing stored, nothing asked for a name.
    w.script.answers = {u"HTTP://127.0.0.1/guide.xml"_s};
    await(page.addTask());
    EXPECT_EQ(lastContentText(messages), enText(u"epg_bad_link"_s));
    // One question means that the flow stopped at the address and did not go on to the name.
    EXPECT_EQ(w.script.asked.size(), 1u);

    // Spaces go; an emptied name falls back to the host the prompt started with.
    w.script.asked.clear();
    // Two answers for two questions: the address with spaces around it, then a name of nothing but
    // blanks.
    w.script.answers = {u"  "_s + address + u" "_s, u"   "_s};
    await(page.addTask());
    ASSERT_EQ(w.script.asked.size(), 2u);
    EXPECT_EQ(w.script.asked[1].initialText, u"127.0.0.1"_s);
    EXPECT_EQ(lastContentText(messages), u"Loaded 3 programmes"_s);
    // The row can be there before its count is, with a subtitle that begins with "Not", so the
    // wait covers both before the exact texts are compared.
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 1 && !page.rows()[0].subtitle.startsWith(u"Not"_s); }));
    EXPECT_EQ(page.rows()[0].label, u"127.0.0.1"_s);
    EXPECT_EQ(page.rows()[0].address, address);
    EXPECT_EQ(page.rows()[0].subtitle, u"3 programmes · 0m ago"_s);
    EXPECT_EQ(w.guides.hits("/guide.xml"), 1);
    // The programmes are the playlist's guide now.
    const auto stored = await(w.db().epgRange(u"news.one"_s, now - 60, now + 7200));
    // The range runs from a minute before the first show to now + 7,200, past the end of the last
    // one at now + 5,400, so all three fall inside it.
    EXPECT_EQ(stored.size(), 3u);

    // The same address again: one row, the new name.
    w.script.answers = {address, u"My guide"_s};
    await(page.addTask());
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 1 && page.rows()[0].label == u"My guide"_s; }));

    // Two quick presses of "Update now" run one update.
    const int before = w.guides.hits("/guide.xml");
    // Both calls are made before any event runs, so the second finds the first still in progress
    // and is dropped.
    page.updateNow();
    page.updateNow();
    // Not being busy would also hold if no update had started, so the hit count has to rise as
    // well.
    ASSERT_TRUE(waitUntil([&] { return !page.busy() && w.guides.hits("/guide.xml") > before; }));
    // Gives a second update, had one been queued, the chance to reach the host before the hits are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.guides.hits("/guide.xml"), before + 1);

    // Close keeps it; Remove takes it away and updates unforced (which skips what is fresh).
    const QString id = page.rows()[0].id;
    w.script.answers = {u"close"_s};
    await(page.openSourceTask(id));
    EXPECT_EQ(page.rows().size(), 1u);
    w.script.answers = {u"remove"_s};
    await(page.openSourceTask(id));
    // No source is left after the removal, so the update that follows has nothing to load, and the
    // message says so.
    ASSERT_TRUE(waitUntil([&] { return page.rows().empty(); }));
    EXPECT_EQ(lastContentText(messages), enText(u"epg_none_loaded"_s));
}

// ---- clear history ----

TEST(ClearHistory, EveryDeletedRowAndTheOtherRoomsAreReportedAndCounted) {
    ContentWorld w;
    // Registered first, so that this device and the kitchen are both known to the service before
    // history is added.
    const tarvonet::LinkInfo link = w.me();
    w.service.registerDevice(u"AAAABBBBCCCC"_s, u"Kitchen"_s);
    // Ten films, remote0 to remote9, whose ids do not occur in the local history.
    for (int i = 0; i < 10; ++i)
        w.service.addHistoryRow(u"AAAABBBBCCCC"_s, {{u"content_type"_s, u"movie"_s},
                                                    {u"content_id"_s, u"remote"_s + QString::number(i)},
                                                    {u"playlist_id"_s, u"p"_s}});
    // The kitchen also watched one of ours: it is reported once.
    w.service.addHistoryRow(
        u"AAAABBBBCCCC"_s,
        {{u"content_type"_s, u"movie"_s}, {u"content_id"_s, u"movie0"_s}, {u"playlist_id"_s, u"p"_s}});
    // Gives movie0 to movie2999. The first is the title the kitchen also watched, so it must not
    // be counted twice.
    w.addHistory(3'000, u"movie"_s, u"p"_s);
    // Live rows, there to show that clearing films and series leaves them alone.
    w.addHistory(5, u"channel"_s, u"p"_s);
    ASSERT_FALSE(link.deviceKey.isEmpty());

    ClearHistoryState flow(&w.fx.container);
    flow.setAsk(w.script.fn());
    QSignalSpy messages(&flow, &ClearHistoryState::message);

    // Cancelled or dismissed: nothing changes.
    for (const std::optional<QString>& answer : {std::optional<QString>(u"cancel"_s), std::optional<QString>()}) {
        // The loop gives one answer that declines and one dismissal; each run asks once, so two
        // questions are on record afterwards.
        w.script.answers = {answer};
        await(flow.run());
    }
    EXPECT_EQ(w.historyCount(), 3'005);
    EXPECT_EQ(messages.count(), 0);

    // A second press while the question is up is ignored.
    w.script.answers = {u"vod"_s};
    QSignalSpy done(&flow, &ClearHistoryState::flowDone);
    flow.start();
    flow.start();
    // The flow reports thousands of removals to the service, so it gets a longer limit than the
    // other waits.
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 20'000));
    // Two from the loop and one from here: the second press did not raise a question of its own.
    EXPECT_EQ(w.script.asked.size(), 3u);
    // 3,000 local films plus the kitchen's 10; its copy of movie0 is already among the local ones.
    EXPECT_EQ(lastContentText(messages), u"Cleared 3010 item(s)"_s);
    EXPECT_EQ(w.historyCount(), 5) << "the live channels stay";
    EXPECT_EQ(w.service.removedCount(), 3'010) << "every deleted row and the other rooms' ones, each once";
}

// ---- the playlists page ----

TEST(PlaylistsPage, PinGateCountsWrongPinsLocksAndSendsDigitsOnly) {
    ContentWorld w;
    (void)w.me();
    // Two kinds of playlist: "tarvonet-7" belongs to the account and "local" was made on this
    // device.
    w.addPlaylists({u"tarvonet-7"_s, u"local"_s}, u"local"_s);
    PlaylistsState page(&w.fx.container);
    page.setAsk(w.script.fn());
    QSignalSpy messages(&page, &PlaylistsState::message);

    // A playlist made on this device has no PIN to ask.
    EXPECT_TRUE(await(page.passPinGate(u"local"_s)));
    EXPECT_TRUE(w.script.asked.empty());

    // The service says the account's playlist needs its PIN; it takes "1234" only.
    w.service.route("/api/playlist-secret.php", [](const test::RecordedRequest& r) {
        // The PIN has to arrive as exactly this piece of JSON, so a stray space or letter in it
        // would be turned down.
        const bool right = r.body.find("\"pin\":\"1234\"") != std::string::npos;
        // The 403 with its flag tells the gate that a PIN is needed or was wrong, as opposed to
        // the service failing.
        return right ? test::FakeResponse::json(R"({"ok":true})")
                     : test::FakeResponse{403, R"({"pin_protected":true})", "application/json"};
    });
    // The space and the letter are dropped, leaving "1234".
    w.script.answers = {u"12 a34"_s};
    const auto passed = await(page.passPinGate(u"tarvonet-7"_s));
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->pin, u"1234"_s) << "only the digits reach the service";

    // Two wrong PINs say so; the third locks; while locked nothing typed is sent.
    w.script.asked.clear();
    // Three wrong PINs, then the right one while locked, then a dismissal that ends the gate.
    w.script.answers = {u"0000"_s, u"1111"_s, u"2222"_s, u"1234"_s, std::nullopt};
    const int sentBefore = w.service.hits("/api/playlist-secret.php");
    EXPECT_FALSE(await(page.passPinGate(u"tarvonet-7"_s)));
    // Being locked does not close the question: the fourth is asked and answered, and only the
    // dismissal of the fifth ends it.
    ASSERT_EQ(w.script.asked.size(), 5u);
    EXPECT_EQ(w.script.asked[0].errorText, u""_s);
    EXPECT_EQ(w.script.asked[1].errorText, enText(u"wrong_pin"_s));
    EXPECT_EQ(w.script.asked[2].errorText, enText(u"wrong_pin"_s));
    // Only the start is compared, because the time left follows it.
    EXPECT_TRUE(w.script.asked[3].errorText.startsWith(enText(u"too_many_attempts_try_again_in"_s)));
    // Three requests carry the wrong PINs and one goes out besides them. The right PIN, entered
    // fourth, adds none.
    EXPECT_EQ(w.service.hits("/api/playlist-secret.php") - sentBefore, 1 + 3)
        << "the PIN typed while locked stayed here";
    EXPECT_TRUE(
        w.fx.container.read(state::pinLockoutProvider).stateFor(playlistPinLockKey(u"tarvonet-7"_s)).isLocked());

    // No answer at all from the service: the gate says so and lets nothing through.
    w.service.route("/api/playlist-secret.php", test::FakeResponse{500, "", "text/plain"});
    // Clears the lock left by the wrong PINs above, so that the gate gets as far as asking the
    // service.
    w.fx.container.read(state::pinLockoutProvider).recordSuccess(playlistPinLockKey(u"tarvonet-7"_s));
    EXPECT_FALSE(await(page.passPinGate(u"tarvonet-7"_s)));
    EXPECT_EQ(lastContentText(messages), enText(u"pin_verify_failed"_s));
}

TEST(PlaylistsPage, RemoveHereOfALocalPlaylistIsRefusedAndDeleteRemovesItsRows) {
    ContentWorld w;
    (void)w.me();
    // The playlist acted on below is b, which is not the active one, so the active playlist stays
    // put throughout.
    w.addPlaylists({u"a"_s, u"b"_s}, u"a"_s);
    w.addHistory(2, u"movie"_s, u"b"_s);
    PlaylistsState page(&w.fx.container);
    page.setAsk(w.script.fn());
    QSignalSpy messages(&page, &PlaylistsState::message);
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 2; }));
    EXPECT_TRUE(page.rows()[0].active);

    // Confirmed, but not on the account: refused, nothing local deleted.
    w.script.answers = {u"yes"_s};
    await(page.actTask(u"b"_s, u"remove_here"_s));
    ASSERT_EQ(w.script.asked.size(), 1u);
    // The question itself tells what would be lost, here the two films saved under b.
    EXPECT_TRUE(w.script.asked[0].body.contains(u"2 in Continue Watching"_s));
    EXPECT_EQ(lastContentText(messages), enText(u"remove_this_device_failed"_s));
    EXPECT_EQ(w.historyCount(), 2);

    // A second press while the first action waits on its question is ignored.
    w.script.asked.clear();
    // Dismissing the question ends the first action without changing anything, so b is still there
    // for the deletion below.
    w.script.answers = {std::nullopt};
    QSignalSpy done(&page, &PlaylistsState::flowDone);
    page.act(u"b"_s, u"remove_here"_s);
    page.act(u"b"_s, u"delete"_s);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1 && !page.actionRunning(); }));
    // Gives the second action, had it been accepted, a turn to put its question before the
    // questions are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.script.asked.size(), 1u);

    // Deleting from the account takes the playlist and what is saved under it.
    w.script.answers = {u"yes"_s};
    await(page.actTask(u"b"_s, u"delete"_s));
    // Both films were saved under b, so none are left once it is gone.
    EXPECT_EQ(w.historyCount(), 0);
    EXPECT_FALSE(await(w.db().playlistById(u"b"_s)));
}

// ---- delete my data ----

TEST(DeleteMyData, RefusalFailureOfALocalStepAndSuccessEachSaySo) {
    // One outcome: what the service and the keyring do, the message expected, and whether the
    // playlists are still stored afterwards.
    struct Case {
        const char* name;
        bool serviceAnswers;
        bool stubbornKeyring;
        QString said;
        bool playlistsLeft;
    };
    // The service comes first: when it refuses, nothing local goes and the playlists stay. When
    // only the keyring fails, they are gone all the same, and the message tells this apart from
    // full success.
    const std::vector<Case> cases{
        {"refused", false, false, enText(u"delete_data_failed"_s), true},
        {"local step failed", true, true, enText(u"delete_data_local_failed"_s), false},
        {"deleted", true, false, enText(u"data_deleted"_s), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, since a deletion in one would empty the next. The null
        // pointer picks the in-memory keyring.
        ContentWorld w(c.stubbornKeyring ? std::make_shared<StubbornKeyring>() : nullptr);
        (void)w.me();
        w.addPlaylists({u"a"_s}, u"a"_s);
        // Gives the keyring a login to remove; its key has the prefix that the stubborn keyring
        // refuses.
        await(w.keyring->write(u"playlist_secret_a"_s, u"{}"_s));
        // Set after the registration, so that only the deletion meets the failing answer.
        if (!c.serviceAnswers) w.service.answerAlways("delete-device", test::FakeResponse{500, "", "text/plain"});
        AboutState about(&w.fx.container);
        about.setAsk(w.script.fn());
        QSignalSpy messages(&about, &AboutState::message);

        w.script.answers = {std::nullopt};
        await(about.deleteMyDataTask());
        EXPECT_EQ(messages.count(), 0) << "declined: nothing happens";

        w.script.answers = {u"yes"_s};
        await(about.deleteMyDataTask());
        // The flag is cleared after a failure as well, so the page is not left looking busy.
        EXPECT_FALSE(about.deleting());
        EXPECT_EQ(lastContentText(messages), c.said);
        EXPECT_EQ(await(w.db().allPlaylists()).empty(), !c.playlistsLeft);
    }
}

TEST(AboutPage, UpdateCheckWithoutAnUpdateAndTheLegalAddresses) {
    ContentWorld w;
    AboutState about(&w.fx.container);
    QSignalSpy messages(&about, &AboutState::message);
    // This build asks for no installer: the check answers that there is nothing newer.
    await(about.checkForUpdatesTask());
    // Two messages in order, one when the check starts and one with its result.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(0).at(0).toString(), enText(u"checking_updates"_s));
    EXPECT_EQ(messages.at(1).at(0).toString(), enText(u"up_to_date"_s));

    QStringList opened;
    // Stands in for the browser: it notes each address and returns false, which the page takes as
    // a failure to open.
    about.setOpenAddress([&](const QString& a) {
        opened << a;
        return false;
    });
    about.openPrivacy();
    about.openTerms();
    // Both addresses are built on the service address in use, here the fake's.
    EXPECT_EQ(opened, QStringList({w.service.baseUrl() + u"/privacy.html"_s, w.service.baseUrl() + u"/terms.html"_s}));
    EXPECT_EQ(lastContentText(messages), enText(u"couldnt_open_browser"_s));
    // The id arrives asynchronously and is empty until then.
    ASSERT_TRUE(waitUntil([&] { return !about.deviceId().isEmpty(); }));
    // Upper-case hex in groups of four joined by hyphens; the last group may be shorter if the
    // length is not a multiple of four.
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{4}(-[0-9A-F]{1,4})*$"_s).match(about.deviceId()).hasMatch())
        << about.deviceId().toStdString();
}
