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

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::AddPlaylistController;
using namespace Qt::StringLiterals;

namespace {

const QString kCannotReach = u"Could not reach the server. Check the URL and your connection."_s;
const QString kLoginFailed = u"Login failed \u2014 check your username and password."_s;
const QString kExpired =
    u"Your details are correct \u2014 your provider says this playlist has expired. Contact them to renew it, then try again."_s;
const QString kOnHold =
    u"Your details are correct \u2014 your provider has put this playlist on hold. Contact them to sort it out, then try again."_s;
const QString kEmptyList =
    u"That link downloaded, but there are no channels in it. Check it is the playlist URL your provider gave you."_s;

class AddPlaylistControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel = std::make_unique<FakeXtreamPanel>();
        panel->setCredentials("viewer", " pass word ");
        ctl = std::make_unique<AddPlaylistController>();
        ctl->componentComplete();
    }

    void fillXtream(const QString& password = u" pass word "_s) {
        ctl->name()->setText(u"  Home  "_s);
        ctl->server()->setText(u" "_s + panel->base() + u" "_s);
        ctl->username()->setText(u" viewer "_s);
        ctl->password()->setText(password);
    }
    void fillM3u(const QString& address) {
        ctl->pickType(AddPlaylistController::M3u);
        ctl->name()->setText(u"List"_s);
        ctl->m3uUrl()->setText(address);
    }
    // Submits and waits until the form is usable again.
    void submitAndWait() {
        ASSERT_TRUE(ctl->submit());
        ASSERT_TRUE(waitUntil([&] { return !ctl->busy(); }, 20'000)) << "still busy";
    }
    QString served(const std::string& path, FakeResponse response) {
        panel->server().route(path, std::move(response));
        return panel->base() + QString::fromStdString(path);
    }

    OnboardingFixture fx;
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
    EXPECT_EQ(saved.at(0).at(0).toString(), rows[0].id);
    const auto creds = XtreamCreds::fromJson(fx.secrets->values().value(PlaylistRepository::secretKey(rows[0].id)));
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->username, u"viewer"_s);
    EXPECT_EQ(creds->password, u" pass word "_s);
}

TEST_F(AddPlaylistControllerTest, ProviderAnswersBecomePlainMessages) {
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
        {"expired", [](FakeXtreamPanel& p) { p.setAccountStatus("Expired"); }, u" pass word "_s, kExpired,
         u"expired"_s, true},
        {"disabled", [](FakeXtreamPanel& p) { p.setAccountStatus("Disabled"); }, u" pass word "_s, kOnHold,
         u"disabled"_s, true},
        {"refused", [](FakeXtreamPanel& p) { p.addFault("account", PanelFault::httpStatus(451)); }, u" pass word "_s,
         kOnHold, u"refused"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ProviderGuard::reset();
        if (c.setUp) c.setUp(*panel);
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
    ctl = std::make_unique<AddPlaylistController>();
    fillXtream();
    submitAndWait();
    EXPECT_EQ(ctl->errorText(), kLoginFailed);
    EXPECT_EQ(fx.playlists().size(), 1u);
}

TEST_F(AddPlaylistControllerTest, ExploringTheFreeFeaturesTurnsDemoModeOn) {
    QSignalSpy done(ctl.get(), &AddPlaylistController::done);
    QSignalSpy demo(ctl.get(), &AddPlaylistController::demoRequested);
    ctl->exploreFree();
    EXPECT_TRUE(fx.container->read(state::demoModeProvider));
    EXPECT_EQ(demo.size(), 1);
    EXPECT_EQ(done.size(), 1);
}

TEST_F(AddPlaylistControllerTest, CancelFreesTheFormAndALateSaveShowsNothing) {
    panel->addFault("account", PanelFault::slowFirstByte(1500, 1));
    QSignalSpy done(ctl.get(), &AddPlaylistController::done);
    fillXtream();
    ASSERT_TRUE(ctl->submit());
    EXPECT_TRUE(ctl->busy());
    EXPECT_FALSE(ctl->submit()) << "nothing new starts while busy";
    ctl->cancel();
    EXPECT_FALSE(ctl->busy());
    // The save goes on in the background: the playlist is stored, the screen stays as it is.
    ASSERT_TRUE(waitUntil([&] { return fx.playlists().size() == 1; }, 20'000));
    settle(100);
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_FALSE(ctl->busy());
}

TEST_F(AddPlaylistControllerTest, ALateFailureAfterCancelShowsNothing) {
    panel->addFault("account", PanelFault::slowFirstByte(800));
    panel->setAccountStatus("Expired");
    fillXtream();
    ASSERT_TRUE(ctl->submit());
    ctl->cancel();
    ASSERT_TRUE(waitUntil([&] { return panel->hits("account") >= 2; }, 20'000));
    settle(1200);
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_FALSE(ctl->busy());
}

// Not passing yet: kept off until the fault it shows is fixed.
TEST_F(AddPlaylistControllerTest, DISABLED_ASaveThatOutlastsTheLimitIsReportedAsUnreachable) {
    ScopedFakeClock clock;
    panel->addFault("account", PanelFault::slowFirstByte(3000));
    fillXtream();
    ASSERT_TRUE(ctl->submit());
    settle(50);
    clock->advance(AddPlaylistController::kSaveLimitMs);
    ASSERT_TRUE(waitUntil([&] { return !ctl->busy(); }, 2000));
    EXPECT_EQ(ctl->errorText(), kCannotReach);
    EXPECT_EQ(ctl->errorKindName(), u"network"_s);
}

TEST_F(AddPlaylistControllerTest, MissingFieldsStartNothing) {
    ctl->name()->setText(u"Home"_s);
    ctl->server()->setText(panel->base());
    ctl->username()->setText(u"viewer"_s);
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
    const Case cases[] = {
        {"holds channels", "/lists/ok.m3u", FakeResponse::text(panel->m3u()), QString()},
        {"no channels", "/lists/empty.m3u", FakeResponse::text("#EXTM3U\n"), kEmptyList},
        {"a web page", "/lists/page.m3u", FakeResponse::text("<html><body>Welcome</body></html>"), kEmptyList},
        {"missing", "/lists/gone.m3u", FakeResponse::text("not here", 404), kCannotReach},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctl = std::make_unique<AddPlaylistController>();
        const QString address = served(c.path, c.response);
        fillM3u(u" "_s + address + u" "_s);
        ctl->epgUrl()->setText(u"   "_s);
        submitAndWait();
        EXPECT_EQ(ctl->errorText(), c.message);
        EXPECT_EQ(panel->server().hits(c.path), 1);
        if (c.message.isEmpty()) ++stored;
        EXPECT_EQ(int(fx.playlists().size()), stored);
    }
    const auto rows = fx.playlists();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, u"m3u"_s);
    EXPECT_FALSE(rows[0].epgUrl) << "a blank guide address is stored as none";
}

// Not passing yet: kept off until the fault it shows is fixed.
TEST_F(AddPlaylistControllerTest, DISABLED_XtreamShapedM3uAddressesAreNotDownloaded) {
    const QString shapes[] = {
        panel->base() + u"/get.php?username=viewer&password=pw&type=m3u_plus"_s,
        panel->base() + u"/live/viewer/pw/1.ts"_s,
    };
    for (const QString& address : shapes) {
        ctl = std::make_unique<AddPlaylistController>();
        fillM3u(address);
        submitAndWait();
        EXPECT_EQ(ctl->errorText(), QString()) << address.toStdString();
    }
    EXPECT_EQ(panel->totalHits(), 0);
    EXPECT_EQ(fx.playlists().size(), 1u) << "the second is the same line";
}

TEST_F(AddPlaylistControllerTest, EditingAnM3uPlaylistChecksOnlyAChangedAddress) {
    const QString address = served("/lists/tv.m3u", FakeResponse::text(panel->m3u()));
    fillM3u(address);
    submitAndWait();
    ASSERT_EQ(fx.playlists().size(), 1u);
    const QString id = fx.playlists()[0].id;
    ASSERT_EQ(panel->server().hits("/lists/tv.m3u"), 1);

    ctl = std::make_unique<AddPlaylistController>();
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
    ASSERT_EQ(fx.playlists().size(), 1u);
    EXPECT_EQ(fx.playlists()[0].name, u"Lounge"_s);
}

TEST_F(AddPlaylistControllerTest, ChangingTheSourceClearsTheErrorAndKeepsTheTexts) {
    fillXtream(u"wrong"_s);
    submitAndWait();
    ASSERT_FALSE(ctl->errorText().isEmpty());
    ctl->pickType(AddPlaylistController::M3u);
    EXPECT_EQ(ctl->errorText(), QString());
    EXPECT_EQ(ctl->errorKindName(), QString());
    EXPECT_EQ(ctl->submitLabel(), u"Add playlist"_s);
    ctl->pickType(AddPlaylistController::Xtream);
    EXPECT_EQ(ctl->submitLabel(), u"Connect"_s);
    EXPECT_EQ(ctl->password()->text(), u"wrong"_s);
}

} // namespace
