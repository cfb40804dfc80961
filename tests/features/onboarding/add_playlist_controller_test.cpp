// The add-playlist form's behaviour against a loopback provider: what each provider answer
// turns into on screen, the M3U download check, Cancel and late results, the save time limit,
// and what is stored.
#include "features/onboarding/AddPlaylistController.h"

#include "data/repositories/PlaylistRepository.h"
#include "data/sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/onboarding/OnboardingFixture.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringEncoder>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::AddPlaylistController;
using namespace Qt::StringLiterals;

namespace {

// These texts are compared whole with what the form shows, so a change of wording in the
// controller has to be made here too. Several causes can share one text; the error kind then tells
// them apart.
const QString kCannotReach = u"Could not reach the server. Check the URL and your connection."_s;
const QString kLoginFailed = u"Login failed \u2014 check your username and password."_s;
const QString kExpired =
    u"Your details are correct \u2014 your provider says this playlist has expired. Contact them to renew it, then try again."_s;
const QString kOnHold =
    u"Your details are correct \u2014 your provider has put this playlist on hold. Contact them to sort it out, then try again."_s;
const QString kNotFound = u"The server has nothing at that address. Check the M3U URL your provider gave you."_s;
const QString kSaveTimedOut =
    u"Saving the playlist took too long, so it was stopped and nothing was saved. Please try again."_s;
const QString kEmptyList =
    u"That link downloaded, but there are no channels in it. Check it is the playlist URL your provider gave you."_s;

// A text saved as UTF-16 LE with its byte-order mark.
std::string utf16(const std::string& utf8) {
    // The mark comes first and each ASCII character takes two bytes, so "#E" becomes FF FE 23 00
    // 45 00. The zero bytes survive because toStdString copies by length and does not stop at a
    // zero.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(QString::fromStdString(utf8));
    return bytes.toStdString();
}

class AddPlaylistControllerTest : public ::testing::Test {
protected:
    // Also called by hand inside the loops of some tests, to give each case a new clock, panel and
    // form. The fixture fx is not renewed, so rows and logins stored by one case are still there
    // in the next.
    void SetUp() override {
        // Each case gets a clock of its own; retry waits and start spacing pass on it at once.
        ctl.reset();
        // The form goes first, then the panel, then the clock, the same order in which the members
        // are destroyed. The old clock is reset before the next is made, because a plain
        // assignment would construct the new one while the old still existed.
        panel.reset();
        m_fake.reset();
        m_fake = std::make_unique<ScopedFakeClock>();
        panel = std::make_unique<FakeXtreamPanel>();
        // The spaces around the password are part of it: a form that trimmed the password could
        // not log in here.
        panel->setCredentials("viewer", " pass word ");
        ctl = std::make_unique<AddPlaylistController>();
        // No QML engine creates this object, so the call that would end its creation is made by
        // hand.
        ctl->componentComplete();
    }

    void fillXtream(const QString& password = u" pass word "_s) {
        // Name, server and username carry stray spaces that the form must drop, while the password
        // has to arrive exactly as given.
        ctl->name()->setText(u"  Home  "_s);
        ctl->server()->setText(u" "_s + panel->base() + u" "_s);
        ctl->username()->setText(u" viewer "_s);
        ctl->password()->setText(password);
    }
    void fillM3u(const QString& address) {
        // The source is switched first, since a new form starts on the Xtream fields. Switching
        // does not clear texts, so the order of the fields after it is free.
        ctl->pickType(AddPlaylistController::M3u);
        ctl->name()->setText(u"List"_s);
        ctl->m3uUrl()->setText(address);
    }
    // The first star reaches the ScopedFakeClock in the pointer, the second the FakeClock it
    // holds.
    FakeClock& clock() { return **m_fake; }
    bool driven(const std::function<bool()>& done) { return driveUntil(clock(), done); }
    // Submits and drives the fake clock until the form is usable again.
    Took submitAndWait() {
        // The result is fake time, so it counts the waits the clock was moved over. driveUntil
        // leaves the clock alone while a provider request is on the wire, which keeps a slow
        // answer out of the figure.
        const qint64 fakeStart = clock().monotonicMs();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that has to return one.
        EXPECT_TRUE(ctl->submit());
        EXPECT_TRUE(driven([&] { return !ctl->busy(); })) << "still busy";
        return Took{clock().monotonicMs() - fakeStart};
    }
    QString served(const std::string& path, FakeResponse response) {
        panel->server().route(path, std::move(response));
        return panel->base() + QString::fromStdString(path);
    }

    // Declared first and so destroyed last: the form still has its app container, database and
    // secure store while it is being torn down.
    OnboardingFixture fx;
    std::unique_ptr<ScopedFakeClock> m_fake;
    std::unique_ptr<FakeXtreamPanel> panel;
    std::unique_ptr<AddPlaylistController> ctl;
};

TEST_F(AddPlaylistControllerTest, XtreamLoginIsStoredWithThePasswordAsTyped) {
    QSignalSpy saved(ctl.get(), &AddPlaylistController::saved);
    QSignalSpy done(ctl.get(), &AddPlaylistController::done);
    fillXtream();
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), QString());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(done.size(), 1);
    const auto rows = fx.playlists();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u"Home"_s);
    EXPECT_EQ(rows[0].type, u"xtream"_s);
    EXPECT_TRUE(rows[0].isActive);
    // The signal carries the id of the new row, which is also what the key of the stored login is
    // built from.
    EXPECT_EQ(saved.at(0).at(0).toString(), rows[0].id);
    // The login is looked up in the inner memory store, behind the holdable one, so this sees what
    // was really written.
    const auto creds = XtreamCreds::fromJson(fx.secrets->values().value(PlaylistRepository::secretKey(rows[0].id)));
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->username, u"viewer"_s);
    EXPECT_EQ(creds->password, u" pass word "_s);
}

TEST_F(AddPlaylistControllerTest, ProviderAnswersBecomePlainMessages) {
    // An empty setUp leaves the panel as it is. offersFree is listed separately because it does
    // not follow from the message: "disabled" and "refused" show the same text, but only the first
    // offers the free features.
    struct Case {
        const char* what;
        std::function<void(FakeXtreamPanel&)> setUp;
        QString password;
        QString message;
        QString kind;
        bool offersFree;
    };
    const Case cases[] = {
        {"wrong password", {}, u"pass word"_s, kLoginFailed, u"auth"_s, false},
        {"expired", [](FakeXtreamPanel& p) { p.setAccountStatus("Expired"); }, u" pass word "_s, kExpired, u"expired"_s,
         true},
        {"disabled", [](FakeXtreamPanel& p) { p.setAccountStatus("Disabled"); }, u" pass word "_s, kOnHold,
         u"disabled"_s, true},
        {"refused", [](FakeXtreamPanel& p) { p.addFault("account", PanelFault::httpStatus(451)); }, u" pass word "_s,
         kOnHold, u"refused"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A status or fault set for one case must not reach the next, so the panel is replaced.
        // ProviderGuard keeps its state outside the fixture's objects and has to be reset as well.
        SetUp();
        ProviderGuard::reset();
        if (c.setUp) c.setUp(*panel);
        // The spies come after SetUp, which replaces the form; earlier ones would be watching an
        // object that no longer exists.
        QSignalSpy done(ctl.get(), &AddPlaylistController::done);
        QSignalSpy ended(ctl.get(), &AddPlaylistController::busyEnded);
        fillXtream(c.password);
        submitAndWait();
        EXPECT_EQ(ctl->errorText(), c.message);
        EXPECT_EQ(ctl->errorKindName(), c.kind);
        EXPECT_EQ(ctl->offersFreeFeatures(), c.offersFree);
        EXPECT_EQ(done.size(), 0);
        EXPECT_EQ(ended.size(), 1) << "focus goes back to the main button";
        EXPECT_TRUE(fx.playlists().empty());
    }
}

TEST_F(AddPlaylistControllerTest, TheSameLineTwiceIsALoginFailure) {
    fillXtream();
    submitAndWait();
    ASSERT_EQ(fx.playlists().size(), 1u);
    // A second form with the same details. The panel would accept them as it did the first time,
    // so the failure comes from the line being stored already, and the row count stays at one.
    ctl = std::make_unique<AddPlaylistController>();
    fillXtream();
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), kLoginFailed);
    EXPECT_EQ(fx.playlists().size(), 1u);
}

TEST_F(AddPlaylistControllerTest, ExploringTheFreeFeaturesTurnsDemoModeOn) {
    QSignalSpy done(ctl.get(), &AddPlaylistController::done);
    QSignalSpy demo(ctl.get(), &AddPlaylistController::demoRequested);
    // Nothing is submitted here. The form sets demo mode in the app container that the fixture
    // installed, then reports both signals once.
    ctl->exploreFree();
    EXPECT_TRUE(fx.container->read(state::demoModeProvider));
    EXPECT_EQ(demo.size(), 1);
    EXPECT_EQ(done.size(), 1);
}

// Cancel stops the save: the login request in flight is aborted, nothing is stored, and the same
// details go through when tried again.
TEST_F(AddPlaylistControllerTest, CancelStopsTheSaveAndTheSameLoginWorksAfterwards) {
    panel->addFault("account", PanelFault::slowFirstByte(400, 1));
    QSignalSpy done(ctl.get(), &AddPlaylistController::done);
    fillXtream();
    ASSERT_TRUE(ctl->submit());
    EXPECT_TRUE(ctl->busy());
    EXPECT_FALSE(ctl->submit()) << "nothing new starts while busy";
    // Cancelling before the request has reached the panel would leave nothing to abort, so the
    // test waits until the panel has counted it and it is still unanswered.
    ASSERT_TRUE(driven([&] { return panel->hits("account") == 1 && XtreamApi::requestsOnWire() == 1; }));
    ctl->cancel();
    EXPECT_FALSE(ctl->busy());
    // Read straight after cancel(), without running the event loop in between: the abort and the
    // release of the gate must have happened by the time the call returns.
    EXPECT_EQ(XtreamApi::requestsOnWire(), 0) << "the login request was aborted";
    EXPECT_EQ(XtreamApi::gateInUse(), 0);
    EXPECT_EQ(panel->hits("account"), 1) << "and no other scheme was tried";
    EXPECT_TRUE(fx.playlists().empty());
    EXPECT_TRUE(fx.secrets->values().isEmpty());
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(ctl->errorText(), QString());

    // The fields are not filled again, so this also shows that cancelling keeps the texts. The spy
    // has been listening since before the first try, and its single count therefore belongs to
    // this one.
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_EQ(fx.playlists().size(), 1u);
    EXPECT_EQ(done.size(), 1);
}

TEST_F(AddPlaylistControllerTest, ALateFailureAfterCancelShowsNothing) {
    panel->addFault("account", PanelFault::slowFirstByte(400));
    // With this status a login that ran to its end would put the expired message on screen, so an
    // empty error text below means that the result was dropped.
    panel->setAccountStatus("Expired");
    fillXtream();
    ASSERT_TRUE(ctl->submit());
    ASSERT_TRUE(driven([&] { return panel->hits("account") == 1; }));
    ctl->cancel();
    ASSERT_TRUE(driven([&] { return XtreamApi::requestsOnWire() == 0 && XtreamApi::gateInUse() == 0; }));
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_FALSE(ctl->busy());
}

// Cancel during a slow M3U download: the form is free at once, and the list that arrives
// afterwards (good or empty) neither saves nor shows anything.
TEST_F(AddPlaylistControllerTest, CancelDuringASlowM3uDownloadDropsItsResult) {
    struct Case {
        const char* what;
        std::string path;
        std::string body;
    };
    // Each body would leave a trace if its result were used: the first would store a row, the
    // second would show the empty-list message.
    const Case cases[] = {
        {"list with channels", "/lists/slow.m3u", panel->m3u()},
        {"empty list", "/lists/slow-empty.m3u", "#EXTM3U\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeResponse slow = FakeResponse::text(c.body);
        slow.delayBeforeHeadersMs = 800;
        const QString address = served(c.path, slow);
        ctl = std::make_unique<AddPlaylistController>();
        QSignalSpy done(ctl.get(), &AddPlaylistController::done);
        fillM3u(address);
        ASSERT_TRUE(ctl->submit());
        EXPECT_TRUE(ctl->busy());
        ASSERT_TRUE(driven([&] { return panel->server().hits(c.path) == 1; }));
        ctl->cancel();
        EXPECT_FALSE(ctl->busy());
        // The request counter covers provider calls, so the end of the download is read from the
        // clock, once no timer is left on it. Checking earlier would prove nothing about a late
        // result.
        ASSERT_TRUE(driven([&] { return clock().pendingTimers() == 0; })) << "the download ended";
        EXPECT_EQ(ctl->errorText(), QString());
        EXPECT_EQ(done.size(), 0);
        EXPECT_TRUE(fx.playlists().empty());
    }
}

// A provider that never answers makes the client give up on its own clock, a keyring that hangs
// after a good login is caught by the screen's limit, which stops the save. Either way nothing is
// left in flight or stored, the message says where it got stuck, and the same details go through
// when tried again.
TEST_F(AddPlaylistControllerTest, ASaveThatOutlastsTheLimitIsStoppedAndCanBeTriedAgain) {
    struct Case {
        const char* what;
        bool slowPanel;
        bool m3u;
        QString message;
    };
    const Case cases[] = {
        {"xtream, provider silent", true, false, kCannotReach},
        {"xtream, keyring hangs", false, false, kSaveTimedOut},
        {"m3u, keyring hangs", false, true, kSaveTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ProviderGuard::reset();
        QSignalSpy done(ctl.get(), &AddPlaylistController::done);
        if (c.slowPanel) {
            // The panel's delay runs in real time, so the request is still unanswered when the
            // fake clock jumps by the whole limit below.
            panel->addFault("account", PanelFault::slowFirstByte(1000));
        } else {
            fx.store->holdWrites();
        }
        // An address of this shape is saved without a download, which takes the M3U case straight
        // to the keyring write that is being held.
        if (c.m3u) fillM3u(panel->base() + u"/get.php?username=viewer&password=pw&type=m3u_plus"_s);
        else fillXtream();
        ASSERT_TRUE(ctl->submit());
        if (c.slowPanel) {
            // The clock may move only once the save is stuck at the intended step. Moved sooner,
            // the limit would strike somewhere else and the case would test another path.
            ASSERT_TRUE(driven([&] { return panel->hits("account") == 1 && XtreamApi::requestsOnWire() == 1; }));
        } else {
            ASSERT_TRUE(driven([&] { return fx.store->heldWrites() == 1; }));
        }
        // driveUntil does not step over long timers by itself, so the limit is passed here in one
        // jump. With a silent provider the client's own timeout settles the outcome first, which
        // is why that case expects a different message.
        clock().advance(AddPlaylistController::kSaveLimitMs);
        EXPECT_EQ(XtreamApi::requestsOnWire(), 0) << "the request in flight was aborted";
        ASSERT_TRUE(waitUntil([&] { return !ctl->busy(); }, 5000));
        EXPECT_EQ(ctl->errorText(), c.message);
        if (!c.slowPanel) {
            // The keyring answers at last: the stopped save takes the login back.
            fx.store->releaseWrites();
            // Waiting for the count to return to zero makes sure the held write has been let
            // through before the store is examined.
            ASSERT_TRUE(waitUntil([&] { return fx.store->heldWrites() == 0; }, 5000));
        }
        // Polled, because the write that was released still puts the login into the store and the
        // stopped save removes it only afterwards.
        ASSERT_TRUE(waitUntil([&] { return fx.secrets->values().isEmpty(); })) << "no login is left behind";
        EXPECT_TRUE(fx.playlists().empty());
        EXPECT_EQ(ctl->errorText(), c.message);
        EXPECT_EQ(done.size(), 0);

        panel->clearFaults();
        submitAndWait();
        EXPECT_EQ(ctl->errorText(), QString());
        EXPECT_EQ(fx.playlists().size(), 1u);
        EXPECT_EQ(fx.secrets->values().size(), 1);
        EXPECT_EQ(done.size(), 1);
        // The fixture is shared by all the cases, so the row and its login are removed here;
        // otherwise the next case would begin with one of each and its counts would be wrong.
        for (const auto& row : fx.playlists()) await(fx.database().deletePlaylist(row.id));
        await(SerialSecureStorage(fx.store).deleteAll());
    }
}

// Nothing listens on the port: each scheme's first refused connection is the answer, so the
// message comes at once rather than after every retry wait of both schemes.
TEST_F(AddPlaylistControllerTest, AClosedPortIsReportedWithinSeconds) {
    // The panel exists just long enough to be given an address. When the lambda returns it is
    // destroyed, leaving an address at which nobody listens.
    const QString closed = [] {
        FakeXtreamPanel gone;
        return gone.base();
    }();
    fillXtream();
    ctl->server()->setText(closed);
    const Took took = submitAndWait();
    EXPECT_EQ(ctl->errorText(), kCannotReach);
    EXPECT_LT(took.fakeMs, 3'000) << "time the spinner showed, retry waits included";
    EXPECT_TRUE(fx.playlists().empty());
}

// A panel that takes its time to refuse: the https trial of the plain-http address fails its TLS
// handshake and gives up at once (no retry waits on the clock), and the refusal shows as soon as
// the panel gives it, not after a second slow ask.
TEST_F(AddPlaylistControllerTest, ASlowRefusalIsShownAsSoonAsThePanelGivesIt) {
    // Real milliseconds, during which the fake clock stands still. The fake time measured below
    // therefore holds only waits that the client added itself, and can stay under 500 although the
    // answer takes 800.
    constexpr int kAnswerDelayMs = 800;
    struct Case {
        const char* what;
        QString password;
        const char* status;
        QString message;
    };
    const Case cases[] = {
        {"wrong password", u"wrong"_s, "Active", kLoginFailed},
        {"expired line", u" pass word "_s, "Expired", kExpired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ProviderGuard::reset();
        panel->setAccountStatus(c.status);
        panel->addFault("account", PanelFault::slowFirstByte(kAnswerDelayMs));
        fillXtream(c.password);
        const Took took = submitAndWait();
        EXPECT_EQ(ctl->errorText(), c.message);
        // The https trial fails before any HTTP request is sent, so it does not count as a hit; a
        // second one would mean that the refusal was asked for again.
        EXPECT_EQ(panel->hits("account"), 1) << "the panel is asked once";
        EXPECT_LT(took.fakeMs, 500) << "no retry waits before the message";
    }
}

TEST_F(AddPlaylistControllerTest, MissingFieldsStartNothing) {
    ctl->name()->setText(u"Home"_s);
    ctl->server()->setText(panel->base());
    ctl->username()->setText(u"viewer"_s);
    // Spaces alone count as missing, even though spaces around a real password are kept.
    ctl->password()->setText(u"   "_s);
    EXPECT_FALSE(ctl->submit());
    EXPECT_FALSE(ctl->busy());
    EXPECT_EQ(ctl->requiredError(u"  "_s), u"Required"_s);
    EXPECT_EQ(ctl->requiredError(u"x"_s), QString());
    EXPECT_EQ(panel->totalHits(), 0);
}

TEST_F(AddPlaylistControllerTest, M3uAddressIsCheckedBeforeSaving) {
    struct Case {
        const char* what;
        std::string path;
        FakeResponse response;
        QString message;
    };
    // The status decides first: 404 and 410 mean nothing is there, 500 counts as unreachable. A
    // successful answer is then judged by its content, so a web page ends up with the same message
    // as a list without channels.
    const Case cases[] = {
        {"holds channels", "/lists/ok.m3u", FakeResponse::text(panel->m3u()), QString()},
        {"no channels", "/lists/empty.m3u", FakeResponse::text("#EXTM3U\n"), kEmptyList},
        {"a web page", "/lists/page.m3u", FakeResponse::text("<html><body>Welcome</body></html>"), kEmptyList},
        {"missing", "/lists/missing.m3u", FakeResponse::text("not here", 404), kNotFound},
        {"gone", "/lists/gone.m3u", FakeResponse::text("gone", 410), kNotFound},
        {"server error", "/lists/broken.m3u", FakeResponse::text("oops", 500), kCannotReach},
        {"UTF-16 with its mark", "/lists/wide.m3u", FakeResponse::text(utf16(panel->m3u())), QString()},
    };
    // Counts the cases expected to succeed, as rows pile up in the shared database: it is 1 after
    // the first case, stays there through the failures and reaches 2 with the last.
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctl = std::make_unique<AddPlaylistController>();
        const QString address = served(c.path, c.response);
        fillM3u(u" "_s + address + u" "_s);
        ctl->epgUrl()->setText(u"   "_s);
        submitAndWait();
        EXPECT_EQ(ctl->errorText(), c.message);
        // One hit, also for the failing answers: the check does not repeat a download. It shows as
        // well that the spaces around the address were dropped.
        EXPECT_EQ(panel->server().hits(c.path), 1);
        if (c.message.isEmpty()) ++stored;
        EXPECT_EQ(int(fx.playlists().size()), stored);
    }
    const auto rows = fx.playlists();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, u"m3u"_s);
    EXPECT_FALSE(rows[0].epgUrl) << "a blank guide address is stored as none";
}

// Addresses that carry an Xtream login are not downloaded before saving.
TEST_F(AddPlaylistControllerTest, XtreamShapedM3uAddressesAreNotDownloaded) {
    // The login can sit in the query or in the path, and each of these forms has to be recognised
    // without asking the server.
    const QString shapes[] = {
        u"/get.php?username=viewer&password=pw&type=m3u_plus"_s,
        u"/live/viewer/pw/1.ts"_s,
        u"/playlist/viewer/pw/m3u_plus"_s,
        u"/timeshift/viewer/pw/60/2024-01-01:10-00/7.ts"_s,
    };
    int stored = 0;
    for (const QString& path : shapes) {
        SCOPED_TRACE(path.toStdString());
        ctl = std::make_unique<AddPlaylistController>();
        fillM3u(panel->base() + path);
        submitAndWait();
        EXPECT_EQ(ctl->errorText(), QString());
        // The counter is raised inside the check, which evaluates it once, so every pass expects
        // exactly one more row. The same login in different addresses is not refused here.
        EXPECT_EQ(int(fx.playlists().size()), ++stored);
    }
    EXPECT_EQ(panel->totalHits(), 0);
    for (const auto& row : fx.playlists()) EXPECT_EQ(row.type, u"m3u"_s);
}

TEST_F(AddPlaylistControllerTest, EditingAnM3uPlaylistChecksOnlyAChangedAddress) {
    const QString address = served("/lists/tv.m3u", FakeResponse::text(panel->m3u()));
    fillM3u(address);
    submitAndWait();
    ASSERT_EQ(fx.playlists().size(), 1u);
    const QString id = fx.playlists()[0].id;
    ASSERT_EQ(panel->server().hits("/lists/tv.m3u"), 1);

    ctl = std::make_unique<AddPlaylistController>();
    // The spy has to exist before componentComplete, which starts loading the stored playlist. The
    // id is set before that call too, as it is what turns the form into an edit.
    QSignalSpy prefilled(ctl.get(), &AddPlaylistController::prefilled);
    ctl->setPlaylistId(id);
    ctl->componentComplete();
    ASSERT_TRUE(waitUntil([&] { return prefilled.size() == 1; }));
    EXPECT_EQ(ctl->sourceType(), int(AddPlaylistController::M3u));
    EXPECT_EQ(ctl->m3uUrl()->text(), address);
    EXPECT_EQ(ctl->submitLabel(), u"Save changes"_s);
    ctl->name()->setText(u"Renamed"_s);
    ctl->epgUrl()->setText(panel->base() + u"/xmltv.php"_s);
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_EQ(panel->server().hits("/lists/tv.m3u"), 1) << "unchanged address: no download";
    EXPECT_EQ(fx.playlists()[0].name, u"Renamed"_s);

    // A changed address is checked again, and when the check fails the row keeps what the previous
    // save stored.
    const QString empty = served("/lists/none.m3u", FakeResponse::text("#EXTM3U\n"));
    ctl->m3uUrl()->setText(empty);
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), kEmptyList);
    EXPECT_EQ(fx.playlists()[0].name, u"Renamed"_s);
}

TEST_F(AddPlaylistControllerTest, EditingAnXtreamPlaylistPrefillsTheStoredLogin) {
    fillXtream();
    submitAndWait();
    const QString id = fx.playlists()[0].id;
    ctl = std::make_unique<AddPlaylistController>();
    QSignalSpy prefilled(ctl.get(), &AddPlaylistController::prefilled);
    ctl->setPlaylistId(id);
    ctl->componentComplete();
    ASSERT_TRUE(waitUntil([&] { return prefilled.size() == 1; }));
    EXPECT_EQ(ctl->sourceType(), int(AddPlaylistController::Xtream));
    EXPECT_EQ(ctl->name()->text(), u"Home"_s);
    EXPECT_EQ(ctl->username()->text(), u"viewer"_s);
    EXPECT_EQ(ctl->password()->text(), u" pass word "_s);
    EXPECT_EQ(ctl->activityLabel(), u"Editing a playlist"_s);
    ctl->name()->setText(u"Lounge"_s);
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), QString());
    // Still one row: the edit updates it in place, and its own login is not mistaken for a
    // duplicate as it would be in a new form.
    ASSERT_EQ(fx.playlists().size(), 1u);
    EXPECT_EQ(fx.playlists()[0].name, u"Lounge"_s);
}

// An edit stopped while its new login is being stored puts the old one back and leaves the row.
TEST_F(AddPlaylistControllerTest, ACancelledEditLeavesThePlaylistAsItWas) {
    const QString before = panel->base() + u"/get.php?username=viewer&password=old&type=m3u"_s;
    fillM3u(before);
    submitAndWait();
    ASSERT_EQ(fx.playlists().size(), 1u);
    const QString id = fx.playlists()[0].id;
    // Taken before the edit, to compare the whole stored secret and not just the password in it.
    const QString storedBefore = fx.secrets->values().value(PlaylistRepository::secretKey(id));

    ctl = std::make_unique<AddPlaylistController>();
    QSignalSpy prefilled(ctl.get(), &AddPlaylistController::prefilled);
    ctl->setPlaylistId(id);
    ctl->componentComplete();
    ASSERT_TRUE(waitUntil([&] { return prefilled.size() == 1; }));
    ctl->name()->setText(u"Renamed"_s);
    ctl->m3uUrl()->setText(panel->base() + u"/get.php?username=viewer&password=new&type=m3u"_s);
    // Held only after the form has been prefilled. Reads pass through in any case; just the write
    // of the new login stops.
    fx.store->holdWrites();
    ASSERT_TRUE(ctl->submit());
    ASSERT_TRUE(waitUntil([&] { return fx.store->heldWrites() == 1; }));
    ctl->cancel();
    // Cancelling does not withdraw the held write. Once released it still stores the new login, so
    // the stopped edit has to write the old one back after it.
    fx.store->releaseWrites();
    ASSERT_TRUE(waitUntil([&] {
        return fx.secrets->values().value(PlaylistRepository::secretKey(id)) == storedBefore;
    })) << "the old login is back";
    EXPECT_EQ(fx.playlists()[0].name, u"List"_s);
}

TEST_F(AddPlaylistControllerTest, ChangingTheSourceClearsTheErrorAndKeepsTheTexts) {
    fillXtream(u"wrong"_s);
    submitAndWait();
    ASSERT_FALSE(ctl->errorText().isEmpty());
    ctl->pickType(AddPlaylistController::M3u);
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_EQ(ctl->errorKindName(), QString());
    // The button's label follows the chosen source when adding; an edit shows "Save changes"
    // instead.
    EXPECT_EQ(ctl->submitLabel(), u"Add playlist"_s);
    ctl->pickType(AddPlaylistController::Xtream);
    EXPECT_EQ(ctl->submitLabel(), u"Connect"_s);
    EXPECT_EQ(ctl->password()->text(), u"wrong"_s);
}

} // namespace
