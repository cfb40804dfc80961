// A first start in a real window, from an empty profile folder, driven only by key presses:
// the first-run notice, onboarding with a playlist added against a loopback provider, and the
// page that follows the gate. Each screen on the way is saved as a picture.
#include "app/ProgramWindow.h"
#include "app/TestProfile.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "data/repositories/PlaylistRepository.h"
#include "fakes/FakeSecureBackend.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/onboarding/AddPlaylistController.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// One start of the program as its entry point makes it, on a profile folder of its own and a
// keyring of the test's (the desktop's own is not there headless).
class FirstRun : public ::testing::Test, protected ProgramWindow {
protected:
    FirstRun() {
        drive.shotPrefix = u"first_run_"_s;
        drive.clickWait = 150;
        drive.shotWait = 250;
        drive.walkItemTree = true;
        drive.typeIntoInputsOnly = true; // on a desktop the fields are plain inputs
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        ASSERT_TRUE(pointHomeInto(home));
        pinLanguageStore();
        prefs = std::make_unique<Preferences>(Preferences::defaultFilePath());
        ASSERT_TRUE(prefs->stringValue(u"tarvo_theme_id"_s).isEmpty());
        Preferences::setInstance(prefs.get());
        SerialSecureStorage::setDefaultBackend(keyring);
        start();
    }
    void TearDown() override {
        stop();
        SerialSecureStorage::setDefaultBackend(nullptr);
        Preferences::setInstance(nullptr);
    }

    QString fieldText(const char* field) const {
        auto* ctl = window->findChild<ui::AddPlaylistController*>(u"addPlaylistController"_s);
        auto* model = ctl ? ctl->property(field).value<ui::TextController*>() : nullptr;
        return model ? model->text() : u"<no field>"_s;
    }
    // The screen is drawn, and the control that holds the keys is drawn whole inside the window.
    void checkShot(const QImage& image, const QString& name) override {
        EXPECT_TRUE(notUniform(image)) << name.toStdString();
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr) << name.toStdString();
        EXPECT_TRUE(drawnInside(image, focused, window->color()))
            << name.toStdString() << ", focus at " << focusPath().toStdString();
    }
    // Disclaimer → the gate's splash → onboarding, with the focus on the first source chip.
    void passTheNotice() {
        ASSERT_TRUE(shows(u"disclaimerAcknowledge"_s));
        ASSERT_TRUE(focusComesTo(u"disclaimerAcknowledge"_s));
        shot(u"1_notice"_s);
        press(Qt::Key_Return);
        EXPECT_EQ(prefs->value(u"seen_disclaimer_v1"_s).value_or(QJsonValue()).toBool(), true);
        ASSERT_TRUE(shows(u"onboardingAddPlaylist"_s)) << "onboarding never showed";
        ASSERT_TRUE(waitUntil([&] { return focusIn(u"sourceXtream"_s); }, 5000));
        shot(u"2_onboarding"_s);
    }

    QTemporaryDir home;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<FakeSecureBackend> keyring = std::make_shared<FakeSecureBackend>();
};

TEST_F(FirstRun, AnXtreamPlaylistFromTheNoticeToTheMainScaffold) {
    FakeXtreamPanel panel;
    panel.setCredentials("viewer", "se cret ");
    passTheNotice();
    fillXtreamForm(u"Home"_s, panel.base(), u"viewer"_s, u"se cret "_s);
    EXPECT_EQ(fieldText("password"), u"se cret "_s);
    shot(u"3_xtream_filled"_s);
    ASSERT_TRUE(moveTo(u"add-playlist-cta"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"mainScaffold"_s, 30'000)) << "the gate never moved on";
    EXPECT_TRUE(focusComesTo(u"navTab0"_s)) << "Home's tab takes the first focus: " << focusPath().toStdString();
    shot(u"4_xtream_scaffold"_s);
    EXPECT_GT(panel.hits("account"), 0);
    // The login went into the keyring as typed, and not into the database.
    bool stored = false;
    for (auto it = keyring->values.cbegin(); it != keyring->values.cend(); ++it) {
        if (!it.key().startsWith(u"playlist_secret_"_s)) continue;
        const auto creds = XtreamCreds::fromJson(it.value());
        ASSERT_TRUE(creds);
        EXPECT_EQ(creds->password, u"se cret "_s);
        stored = true;
    }
    EXPECT_TRUE(stored);
}

TEST_F(FirstRun, AnM3uAddressFromTheNoticeToTheMainScaffold) {
    FakeHttpServer server;
    server.route("/list.m3u", FakeResponse{200,
                                           "#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:1/one.ts\n"
                                           "#EXTINF:-1 group-title=\"News\",Two\nhttp://127.0.0.1:1/two.ts\n",
                                           "application/octet-stream"});
    passTheNotice();
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"fieldM3u"_s, 3000)) << "the M3U form never showed";
    typeInto(u"fieldName"_s, u"Mine"_s);
    typeInto(u"fieldM3u"_s, QString::fromStdString(server.baseUrl()) + u"/list.m3u"_s);
    shot(u"5_m3u_filled"_s);
    ASSERT_TRUE(moveTo(u"add-playlist-cta"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"mainScaffold"_s, 30'000)) << "the gate never moved on";
    EXPECT_TRUE(focusComesTo(u"navTab0"_s)) << "Home's tab takes the first focus: " << focusPath().toStdString();
    shot(u"6_m3u_scaffold"_s);
    EXPECT_GT(server.hits("/list.m3u"), 0);
}

// The same start in a window of the given size.
class FirstRunSized : public FirstRun, public ::testing::WithParamInterface<QSize> {
protected:
    bool inWindow(const QString& name) const {
        QQuickItem* i = item(name);
        if (!i) return false;
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return r.top() >= 0 && r.bottom() <= window->height();
    }
    // Until `name` has stayed in one place for 150 ms (its scroll has finished).
    bool placeSettles(const QString& name) const {
        QRectF last;
        QElapsedTimer still;
        still.start();
        return waitUntil(
            [&] {
                QQuickItem* i = item(name);
                const QRectF now = i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
                if (now != last) {
                    last = now;
                    still.restart();
                }
                return i && still.elapsed() >= 150;
            },
            5000);
    }
};

// A refused save shows its message, the offer of the free features and the main button at once,
// the focus on the button; one Up reaches the offer's button, which starts demo mode.
TEST_P(FirstRunSized, DemoModeIsReachableFromOnboarding) {
    window->resize(GetParam());
    FakeXtreamPanel panel;
    panel.setCredentials("viewer", "secret");
    panel.setAccountStatus("Expired");
    passTheNotice();
    fillXtreamForm(u"Old"_s, panel.base(), u"viewer"_s, u"secret"_s);
    ASSERT_TRUE(moveTo(u"add-playlist-cta"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"freeFeaturesOffer"_s, 30'000)) << "no offer of the free features";
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"add-playlist-cta"_s); }, 5000)) << focusPath().toStdString();
    ASSERT_TRUE(placeSettles(u"add-playlist-cta"_s));
    for (const QString& name : {u"addPlaylistError"_s, u"freeFeaturesOffer"_s, u"add-playlist-cta"_s})
        EXPECT_TRUE(inWindow(name)) << name.toStdString() << " is out of view";
    shot(u"7_expired_offer_%1x%2"_s.arg(GetParam().width()).arg(GetParam().height()));
    press(Qt::Key_Up);
    ASSERT_TRUE(focusComesTo(u"exploreFree"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"mainScaffold"_s, 30'000));
    ASSERT_NE(cells(), nullptr);
    EXPECT_TRUE(cells()->read(state::demoModeProvider));
    EXPECT_TRUE(focusComesTo(u"navTab0"_s)) << "Home's tab takes the first focus: " << focusPath().toStdString();
    shot(u"8_demo_scaffold_%1x%2"_s.arg(GetParam().width()).arg(GetParam().height()));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, FirstRunSized, ::testing::Values(QSize(1280, 720), QSize(1920, 1080)),
                         [](const auto& info) { return std::to_string(info.param.width()); });

// Every control of the form in turn, down and back up, in the window the program really opens
// (a desktop, where the fields are plain inputs); typed text lands in the focused field and
// Escape leaves a field without losing its text.
TEST_F(FirstRun, TheFormFieldsTakeTheFocusFromTheKeys) {
    passTheNotice();
    const struct {
        int key;
        const char* focused;
    } walk[] = {
        {Qt::Key_Right, "sourceM3u"},       {Qt::Key_Left, "sourceXtream"},  {Qt::Key_Down, "fieldName"},
        {Qt::Key_Down, "fieldServer"},      {Qt::Key_Down, "fieldUsername"}, {Qt::Key_Down, "fieldPassword"},
        {Qt::Key_Down, "add-playlist-cta"}, {Qt::Key_Up, "fieldPassword"},   {Qt::Key_Up, "fieldUsername"},
        {Qt::Key_Up, "fieldServer"},        {Qt::Key_Up, "fieldName"},       {Qt::Key_Up, "sourceXtream"},
    };
    for (const auto& step : walk) {
        press(step.key);
        ASSERT_TRUE(focusComesTo(QString::fromLatin1(step.focused)))
            << "expected " << step.focused << ", focus at " << focusPath().toStdString();
    }
    typeInto(u"fieldName"_s, u"Home"_s);
    typeInto(u"fieldServer"_s, u"http://127.0.0.1:9"_s);
    EXPECT_EQ(fieldText("name"), u"Home"_s);
    EXPECT_EQ(fieldText("server"), u"http://127.0.0.1:9"_s);
    shot(u"9_field_focused"_s);
    // The field being typed into is ringed in white: the ring runs past both ends of its input
    // and over its full height, which its text alone cannot. Leaving the field drops the ring.
    QQuickItem* input = window->activeFocusItem();
    ASSERT_NE(input, nullptr);
    const QRect inputRect = input->mapRectToScene(QRectF(0, 0, input->width(), input->height())).toRect();
    auto ringed = [&] {
        const QRect white = colourBounds(window->grabWindow(), inputRect.adjusted(-24, -24, 24, 24), Qt::white);
        return white.left() < inputRect.left() && white.right() > inputRect.right() &&
               white.top() <= inputRect.top() + 1 && white.bottom() >= inputRect.bottom() - 1;
    };
    EXPECT_TRUE(ringed());
    // Escape lets go of the field (the window's back key would otherwise leave the page).
    press(Qt::Key_Escape);
    QQuickItem* f = window->activeFocusItem();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->inherits("QQuickTextInput")) << "still in a field: " << focusPath().toStdString();
    settle(250);
    EXPECT_FALSE(ringed());
    EXPECT_TRUE(item(u"onboardingAddPlaylist"_s)) << "Escape from a field stays on the form";
    EXPECT_EQ(fieldText("server"), u"http://127.0.0.1:9"_s);
    // And the arrows go on from where focus went.
    ASSERT_TRUE(moveTo(u"fieldUsername"_s));
}

} // namespace

namespace {

// The main scaffold of the program as it starts, turned right to left the way a right-to-left
// language turns it (the application's direction): the top bar's section tabs are drawn in
// mirrored order, the arrows walk them from the right and a click chooses one, at both sizes.
TEST_F(FirstRun, RightToLeftTheTopBarsTabsAreDrawnMirroredAndReachable) {
    FakeXtreamPanel panel;
    panel.setCredentials("viewer", "secret");
    passTheNotice();
    fillXtreamForm(u"Home"_s, panel.base(), u"viewer"_s, u"secret"_s);
    ASSERT_TRUE(moveTo(u"add-playlist-cta"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"navTab0"_s, 30'000)) << "the main scaffold's bar never showed";
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    struct RestoreDirection {
        ~RestoreDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle(300);
        double previousLeft = size.width() + 1.0;
        for (int i = 0; i < 6; ++i) {
            QQuickItem* tab = item(u"navTab%1"_s.arg(i));
            ASSERT_TRUE(tab) << "tab " << i;
            const QRectF r = tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height()));
            EXPECT_GT(r.width(), 40) << "tab " << i;
            EXPECT_GE(r.left(), 0) << "tab " << i;
            EXPECT_LE(r.right(), previousLeft + 1) << "tab " << i << " lies left of the one before";
            previousLeft = r.left();
        }
        ASSERT_TRUE(moveTo(u"navTab0"_s, Qt::Key_Right, 6));
        press(Qt::Key_Right);
        EXPECT_TRUE(focusComesTo(u"navTab0"_s)) << "nothing right of Home: " << focusPath().toStdString();
        press(Qt::Key_Left);
        EXPECT_TRUE(focusComesTo(u"navTab1"_s)) << focusPath().toStdString();
        QQuickItem* movies = item(u"navTab2"_s);
        ASSERT_TRUE(movies);
        click(movies);
        EXPECT_TRUE(focusComesTo(u"navTab2"_s)) << "the clicked tab takes the keys: " << focusPath().toStdString();
        // The tab is made between frames after the click; it shows once whole.
        EXPECT_TRUE(shows(u"tabPage2"_s, 10'000)) << "Movies is shown";
        shot(u"10_rtl_scaffold_%1x%2"_s.arg(size.width()).arg(size.height()));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item(u"navTab0"_s)->mapToScene(QPointF(10, 10)).toPoint());
        settle(150);
    }
}

} // namespace
