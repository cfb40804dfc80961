// The two linking pages' states over a container of real cells and the whole service fake: this
// device's code and PIN, claims the service refuses (each with its own message), linking two
// registered devices (and the one reached through the other) and unlinking them, the watching line's adult rule, the
// manual sync's wait and message; and the pure rules (device id form, the account page's address, the typed code).
#include "features/devices/DeviceLinkRules.h"
#include "features/devices/LinkDeviceState.h"
#include "features/devices/LinkedDevicesState.h"

#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "data/api/TarvonetApi.h"
#include "fakes/FakeTarvonetService.h"
#include "state/StateTestUtil.h"
#include "state/account/LinkPages.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "support/FakeClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::devices;
using namespace Qt::StringLiterals;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// The service is declared before the container fixture, so it is destroyed after it and is still
// there while the cells shut down.
struct World {
    test::FakeTarvonetService service;
    test::StateFixture fx;

    World() {
        // Set before a test reads the repository, so registration and everything after it go to
        // the fake.
        setServiceBaseUrlOverride(service.baseUrl());
        // Keeps the device's identity in memory, so each World starts with an empty store and
        // nothing reaches the system's real one.
        fx.container.overrideValue(state::secureStorageProvider,
                                   SerialSecureStorage(std::make_shared<MemorySecureBackend>()));
    }
    // The override outlives the object that set it, so it is cleared here; otherwise a later test
    // would call a server that is gone.
    ~World() { setServiceBaseUrlOverride({}); }

    // Tests call this before opening a page, so that this device already has its id and key at the
    // service.
    tarvonet::LinkInfo me() { return await(fx.container.read(state::tarvonetRepositoryProvider)->ensureRegistered()); }
    // Another device of the household, registered with its own code.
    tarvonet::LinkCode other(const QString& id, const QString& name) {
        // The code is requested with the other device's id and key through a separate client, so
        // this container's repository stays out of it.
        const QString key = service.registerDevice(id, name);
        tarvonet::TarvonetApi api(service.baseUrl());
        return *await(api.linkCode(tarvonet::LinkInfo{id, key}, false));
    }
    // Returns once the first load has ended, so rows and code can be read at once. The page points
    // into the container, so it has to be declared after the World.
    std::unique_ptr<LinkedDevicesState> page() {
        auto p = std::make_unique<LinkedDevicesState>(&fx.container);
        EXPECT_TRUE(waitUntil([&] { return !p->loading(); }));
        return p;
    }
    // The same endpoint carries other operations such as unlink, so the log is filtered. The
    // result is a copy that later requests do not change.
    std::vector<test::FakeTarvonetService::Exchange> claims() {
        std::vector<test::FakeTarvonetService::Exchange> out;
        for (const auto& e : service.log("device-link"))
            if (e.operation == "claim") out.push_back(e);
        return out;
    }
};

// Gives an empty string when nothing was sent, so a missing message shows up as a failed
// comparison and not as a read past the end.
QString lastMessage(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }

} // namespace

TEST(LinkedDevices, ShowsOwnCodeAndCopiesCodeTwoSpacesPin) {
    World w;
    (void)w.me();
    auto page = w.page();
    ASSERT_TRUE(page->hasCode());
    EXPECT_FALSE(page->code().isEmpty());
    EXPECT_FALSE(page->pin().isEmpty());
    QSignalSpy messages(page.get(), &LinkedDevicesState::message);
    page->copyCode();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->code() + u"  "_s + page->pin());
    EXPECT_EQ(lastMessage(messages), u"Code copied"_s);

    // A cancelled question sends nothing; a confirmed one gives a new pair.
    const QString before = page->code();
    // The length of the log is the proof that a declined question makes no request; an unchanged
    // code alone would not show it.
    const auto asked = w.service.log("device-link").size();
    // The argument stands for the user's answer to the confirmation.
    await(page->newCodeTask(false));
    EXPECT_EQ(page->code(), before);
    EXPECT_EQ(w.service.log("device-link").size(), asked);
    await(page->newCodeTask(true));
    EXPECT_NE(page->code(), before);
}

TEST(LinkedDevices, RefusedClaimsShowTheirMessagesAndKeepNothingSent) {
    World w;
    (void)w.me();
    auto page = w.page();
    QSignalSpy messages(page.get(), &LinkedDevicesState::message);
    // Watches for success across all refusals; it must stay silent, because this signal is what
    // would let the typed input go.
    QSignalSpy linked(page.get(), &LinkedDevicesState::linked);

    struct Case {
        int status;
        const char* error;
        QString shown;
    };
    // A 429 gets its message from the status, whatever the error says. A 404 is split by its error
    // text, with an empty one meaning a wrong code or PIN, and a 500 reads as no connection.
    const std::vector<Case> cases{
        {429, "whatever", u"Too many tries. Wait a little and try again."_s},
        {404, "same_device", u"That is this device’s own code."_s},
        {404, "", u"That code or PIN is not right."_s},
        {404, "too_many_links", u"That device already has as many links as it can hold."_s},
        {500, "", u"No connection — try again in a moment."_s},
    };
    for (const Case& c : cases) {
        // One scripted answer for the one claim that follows.
        w.service.script("device-link", {test::FakeResponse{c.status, std::string(R"({"error":")") + c.error + R"("})",
                                                            "application/json"}});
        await(page->claimTask(u"ab-12 3"_s, u"1 2 3 4"_s));
        EXPECT_EQ(lastMessage(messages), c.shown) << c.status << " " << c.error;
        // A refusal has to release the page as a success does, or no further try could be made.
        EXPECT_FALSE(page->busy());
    }
    EXPECT_EQ(linked.count(), 0) << "the typed code and PIN stay";
    // The typed code is cleaned before it is sent.
    const auto sent = w.claims();
    // One request per case also shows that a refused claim is not repeated by itself. The
    // assertion guards front() below.
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent.front().fields.value(u"code").toString(), u"AB123"_s);
    EXPECT_EQ(sent.front().fields.value(u"pin").toString(), u"1234"_s);

    // Letters only and no PIN: asked for both, nothing sent.
    await(page->claimTask(u"ABC"_s, u" - "_s));
    // The PIN " - " cleans to nothing, so the check has to run on the cleaned text and not on what
    // was typed.
    EXPECT_EQ(lastMessage(messages), u"Enter both the code and the PIN."_s);
    EXPECT_EQ(w.claims().size(), cases.size());
}

TEST(LinkedDevices, LinksAnotherDeviceListsItAndUnlinksIt) {
    World w;
    const auto me = w.me();
    const auto kitchen = w.other(u"BBBBBBBBBBBB"_s, u"Kitchen"_s);
    // The kitchen is already linked to the bedroom, which this device then reaches through it.
    w.service.registerDevice(u"EEEEEEEEEEEE"_s, u"Bedroom"_s);
    w.service.link(u"BBBBBBBBBBBB"_s, u"EEEEEEEEEEEE"_s);
    auto page = w.page();
    QSignalSpy messages(page.get(), &LinkedDevicesState::message);
    QSignalSpy linked(page.get(), &LinkedDevicesState::linked);
    EXPECT_TRUE(page->rows().empty());

    // Typed in lower case on purpose; the claim still matches because the input is put into
    // capitals first.
    await(page->claimTask(kitchen.code.toLower(), kitchen.pin));
    EXPECT_EQ(lastMessage(messages), u"Linked to Kitchen"_s);
    EXPECT_EQ(linked.count(), 1);
    // One claim brings two rows: the kitchen, and the bedroom that was linked to it beforehand.
    ASSERT_EQ(page->rows().size(), 2u);
    EXPECT_EQ(page->rows()[0].name, u"Kitchen"_s);
    EXPECT_TRUE(page->rows()[0].direct);
    EXPECT_EQ(page->rows()[1].name, u"Bedroom"_s);
    EXPECT_FALSE(page->rows()[1].direct) << "linked through the kitchen, not with this device";

    // A cancelled unlink keeps the link; a confirmed one ends it on the service and in the list,
    // and with it the device reached through it.
    await(page->unlinkTask(u"BBBBBBBBBBBB"_s, u"Kitchen"_s, false));
    EXPECT_EQ(page->rows().size(), 2u);
    await(page->unlinkTask(u"BBBBBBBBBBBB"_s, u"Kitchen"_s, true));
    EXPECT_TRUE(page->rows().empty());
    EXPECT_FALSE(page->busy());
    // An empty list could come from the page alone, so the service's log is searched as well. The
    // entry must name the kitchen as the other device and this one as the sender.
    bool unlinked = false;
    for (const auto& e : w.service.log("device-link"))
        if (e.operation == "unlink" && e.fields.value(u"other_device").toString() == u"BBBBBBBBBBBB"_s &&
            e.fields.value(u"device_id").toString() == me.deviceId)
            unlinked = true;
    EXPECT_TRUE(unlinked);
}

TEST(LinkedDevices, WatchingLineHidesAdultTitlesWhileAdultContentIsHidden) {
    World w;
    const auto me = w.me();
    w.service.registerDevice(u"CCCCCCCCCCCC"_s, u"Den"_s);
    w.service.registerDevice(u"DDDDDDDDDDDD"_s, u"Hall"_s);
    w.service.link(me.deviceId, u"CCCCCCCCCCCC"_s);
    w.service.link(me.deviceId, u"DDDDDDDDDDDD"_s);
    w.service.setNowWatching(u"CCCCCCCCCCCC"_s, u"XXX Hot Night"_s);
    w.service.setNowWatching(u"DDDDDDDDDDDD"_s, u"NF - Up"_s);
    auto page = w.page();
    // The rows are checked by position below, Den first and Hall second, so the size is asserted
    // before indexing.
    ASSERT_EQ(page->rows().size(), 2u);
    EXPECT_EQ(page->rows()[0].watching, QString()) << "hidden without an unlock";
    // The short prefix NF is written out in the line.
    EXPECT_EQ(page->rows()[1].watching, u"Watching Netflix - Up"_s);
    // Another language while the page is open: the line is said in it.
    auto& locale = i18n::LocaleController::instance();
    // The controller is shared by the whole process, so the language is put back to English before
    // the test ends; other tests compare English texts.
    locale.setLanguage(u"de"_s);
    // The German wording is not fixed here, only that the line changed and still contains the
    // title.
    EXPECT_NE(page->rows()[1].watching, u"Watching Netflix - Up"_s);
    EXPECT_TRUE(page->rows()[1].watching.contains(u"Netflix - Up"_s)) << page->rows()[1].watching.toStdString();
    locale.setLanguage(u"en"_s);
    EXPECT_EQ(page->rows()[1].watching, u"Watching Netflix - Up"_s);
    // The rule itself, both ways:
    EXPECT_TRUE(showsWatching(u"XXX Hot Night"_s, true));
    EXPECT_FALSE(showsWatching(u"XXX Hot Night"_s, false));
    // A blank title gives no line even where adult titles may be shown.
    EXPECT_FALSE(showsWatching(u"  "_s, true));
    // The second argument lists channel titles. A title found there skips the prefix rewrite that
    // turned the same text into Netflix above.
    EXPECT_EQ(watchingTitle(u"NF - Up"_s, {u"NF - Up"_s}), u"NF - Up"_s) << "a channel title is shown as sent";
}

TEST(LinkedDevices, SyncNowWaitsForARunningPassThenReportsTheManualOne) {
    // Put in place before the World, so the page's waits run on this clock and pass only when the
    // test advances it.
    test::ScopedFakeClock clock;
    World w;
    (void)w.me();
    // The counters are shared pointers because the lambdas live on in the container, while the
    // test reads and resets the same values.
    auto looks = std::make_shared<int>(0);
    auto runs = std::make_shared<int>(0);
    // Looks 0, 1 and 2 report a running pass and the fourth reports none, so the page must wait
    // three times before its own run.
    auto busyLooks = std::make_shared<int>(3);
    state::ManualSyncOutcome outcome{2, 1, 0, 3, true, {u"Home"_s}};
    w.fx.container.overrideValue(state::manualSyncProvider,
                                 state::ManualSync{[looks, busyLooks] { return (*looks)++ < *busyLooks; },
                                                   [runs, outcome]() -> QCoro::Task<state::ManualSyncOutcome> {
                                                       ++*runs;
                                                       co_return outcome;
                                                   }});
    auto page = w.page();
    QSignalSpy messages(page.get(), &LinkedDevicesState::message);
    QSignalSpy done(page.get(), &LinkedDevicesState::flowDone);

    // Returns while the wait is still pending, which is why busy and the untouched run counter can
    // be checked straight after.
    page->syncNow();
    EXPECT_TRUE(page->busy());
    EXPECT_EQ(*runs, 0) << "waits while the other pass runs";
    // Each poll moves the clock by one wait step, so the page gets to look again without any real
    // delay.
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(LinkedDevicesState::kSyncWaitStepMs);
        return done.count() == 1;
    }));
    EXPECT_EQ(*runs, 1);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(lastMessage(messages),
              u"Synced — 3 added  Added playlist: Home  3 skipped (playlist not on this device)"_s);

    // A pass still running after the longest wait: no manual run, no connection.
    *looks = 0;
    *busyLooks = 1000;
    page->syncNow();
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(LinkedDevicesState::kSyncWaitStepMs);
        // Giving up also ends the flow with a signal; without it the page would look stuck.
        return done.count() == 2;
    }));
    EXPECT_EQ(*runs, 1);
    // The total number of looks before giving up is one more than the constant. A change to the
    // waiting loop's bounds shows here.
    EXPECT_EQ(*looks, LinkedDevicesState::kSyncWaitLooks + 1);
    EXPECT_EQ(lastMessage(messages), u"No connection — try again in a moment."_s);
}

TEST(LinkDevice, ShowsIdentityStatusAndTheAccountAddress) {
    World w;
    const auto me = w.me();
    LinkDeviceState page(&w.fx.container);
    // Identity and link status settle separately, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return page.phase() == u"ready"_s && page.status() != u"checking"_s; }));
    EXPECT_EQ(page.deviceId(), formatDeviceId(me.deviceId));
    EXPECT_EQ(page.deviceKey(), me.deviceKey);
    // The shown address is bare, while the one to open carries the device id in its query.
    EXPECT_EQ(page.accountAddressShown(), w.service.baseUrl() + u"/account/"_s);
    EXPECT_TRUE(page.accountAddress().startsWith(w.service.baseUrl() + u"/account/?device_id="_s + me.deviceId));
    QSignalSpy messages(&page, &LinkDeviceState::message);
    // The first argument is the label used in the message; only the second goes to the clipboard.
    page.copy(u"Device ID"_s, page.deviceId());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.deviceId());
    EXPECT_EQ(lastMessage(messages), u"Device ID copied"_s);
    page.copy(u"Device Key"_s, QString());
    EXPECT_EQ(messages.count(), 1) << "nothing to copy, nothing said";
    EXPECT_EQ(page.status(), u"notLinked"_s);

    // Linked: active with the account's limit. The service then out of reach: still active, as
    // the last answer said, but the limit is no longer known.
    w.service.registerDevice(u"BBBBBBBBBBBB"_s, u"Kitchen"_s);
    w.service.link(me.deviceId, u"BBBBBBBBBBBB"_s);
    // Created after the first status has settled, so its count covers only the refreshes below.
    QSignalSpy settled(&page, &LinkDeviceState::settled);
    page.refreshStatus();
    ASSERT_TRUE(waitUntil([&] { return settled.count() == 1; }));
    EXPECT_EQ(page.status(), u"active"_s);
    EXPECT_EQ(page.deviceLimit(), 5);
    // This answer stays in force until it is replaced, so a repeated request would fail as well.
    w.service.answerAlways("sync", test::FakeResponse::json(R"({"error":"down"})", 503));
    page.refreshStatus();
    ASSERT_TRUE(waitUntil([&] { return settled.count() == 2; }));
    EXPECT_EQ(page.status(), u"active"_s);
    // -1 stands for an unknown limit. The status is kept over a failure, but the earlier 5 is not.
    EXPECT_EQ(page.deviceLimit(), -1);
    // A real answer that says unlinked does replace the remembered status, unlike the failure
    // before it.
    w.service.answerAlways("sync", test::FakeResponse::json(R"({"linked":false})"));
    page.refreshStatus();
    ASSERT_TRUE(waitUntil([&] { return settled.count() == 3; }));
    EXPECT_EQ(page.status(), u"notLinked"_s);
}

TEST(DeviceLinkRules, FormsOfTheIdTheAddressAndTheTypedCode) {
    EXPECT_EQ(formatDeviceId(u"ab12cd34ef56"_s), u"AB:12:CD:34:EF:56"_s);
    // In the query + becomes %2B, / becomes %2F and = becomes %3D. A bare plus would commonly be
    // read as a space and spoil the key.
    EXPECT_EQ(accountPageAddress(u"https://svc"_s, {u"AB12CD34EF56"_s, u"k+y/z="_s}),
              u"https://svc/account/?device_id=AB12CD34EF56&key=k%2By%2Fz%3D"_s);
    EXPECT_EQ(accountPageAddress(u"https://svc"_s, {u"AB12CD34EF56"_s, {}}),
              u"https://svc/account/?device_id=AB12CD34EF56&key="_s)
        << "no key yet: the address still names the device";
    // The last argument asks for the form to display, which leaves out the id and key although
    // both are known.
    EXPECT_EQ(accountPageAddress(u"https://svc"_s, {u"AB12CD34EF56"_s, u"k"_s}, true), u"https://svc/account/"_s);
    // Without a device id there is nothing to name, so the query is dropped entirely.
    EXPECT_EQ(accountPageAddress(u"https://svc"_s, {}), u"https://svc/account/"_s);
    EXPECT_EQ(normaliseLinkInput(u"ab-12 3"_s), u"AB123"_s);
    EXPECT_EQ(normaliseLinkInput(u"1 2 3 4"_s), u"1234"_s);
    // Only plain letters and digits survive, so an accented letter is dropped like the spaces and
    // the dash.
    EXPECT_EQ(normaliseLinkInput(u" -é "_s), QString());
    // A finished pass that changed nothing still reports its zero, with no part about playlists or
    // skipped entries.
    state::ManualSyncOutcome nothing;
    nothing.completed = true;
    EXPECT_EQ(syncMessage(nothing), u"Synced — 0 added"_s);
}
