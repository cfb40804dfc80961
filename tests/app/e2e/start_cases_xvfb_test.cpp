// Starts of the program in a real window, as its entry point makes them, on a profile folder of
// the test's own: with no keyring (a playlist added, then asked for again at the next start), with
// the demo option, and as a second copy beside a running one. Driven by keys and by the mouse;
// each screen is saved as a picture at 1920×1080 and 1280×720.
#include "app/ProgramWindow.h"
#include "app/TestProfile.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "core/i18n/LocaleController.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/PlaylistRepository.h"
#include "fakes/FakeSecureBackend.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/onboarding/AddPlaylistController.h"
#include "state/app/AppCells.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

class StartCase : public ::testing::Test, protected ProgramWindow {
protected:
    StartCase() { drive.shotPrefix = u"start_"_s; }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        ASSERT_TRUE(pointHomeInto(home));
        names.emplace();
        pinLanguageStore();
        prefs = std::make_unique<Preferences>(Preferences::defaultFilePath());
        Preferences::setInstance(prefs.get());
        SerialSecureStorage::setDefaultBackend(keyring);
        PlaylistRepository::forgetLoginsOfThisRun();
    }
    void TearDown() override {
        stop();
        PlaylistRepository::forgetLoginsOfThisRun();
        SerialSecureStorage::setDefaultBackend(nullptr);
        Preferences::setInstance(nullptr);
        names.reset();
    }
    // Every picture shows more than the background.
    void checkShot(const QImage& image, const QString& name) override {
        EXPECT_GT(inkPixels(image, window->contentItem(), window->color()), 500) << name.toStdString();
    }
    void passTheNotice() {
        ASSERT_TRUE(shows(u"disclaimerAcknowledge"_s));
        press(Qt::Key_Return);
    }

    QTemporaryDir home;
    // The program's own names, so this start and a copy of the program share one profile.
    std::optional<ProgramNames> names;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<FakeSecureBackend> keyring = std::make_shared<FakeSecureBackend>();
};

TEST_F(StartCase, WithoutAKeyringAPlaylistIsAddedAndItsLoginAskedForAgainAtTheNextStart) {
    keyring->mode = FakeSecureBackend::Mode::Missing;
    FakeXtreamPanel panel;
    panel.setCredentials("viewer", "secret");
    start();
    passTheNotice();
    ASSERT_TRUE(shows(u"onboardingAddPlaylist"_s));
    fillXtreamForm(u"Home"_s, panel.base(), u"viewer"_s, u"secret"_s);
    ASSERT_TRUE(moveTo(u"add-playlist-cta"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"mainScaffold"_s, 30'000));
    ASSERT_TRUE(shows(u"loginKeptNotice"_s, 5000));
    shots(u"no_keyring_saved"_s);
    click(u"loginKeptNotice"_s);
    EXPECT_TRUE(waitUntil([&] { return item(u"loginKeptNotice"_s) == nullptr; }, 3000));
    EXPECT_TRUE(keyring->values.isEmpty());

    // The next start: a new run knows no login.
    PlaylistRepository::forgetLoginsOfThisRun();
    // The restart throws the container and the window away on a later turn of the event loop:
    // the old window is waited out before the new one is looked for.
    const QPointer<QQuickWindow> before(window);
    services->root()->restart();
    ASSERT_TRUE(waitUntil([&] { return before.isNull(); }, 20'000)) << "the first window stayed";
    findWindow();
    ASSERT_TRUE(shows(u"loginAgain"_s)) << "the login was not asked for again";
    shots(u"no_keyring_asked_again"_s);
    typeInto(u"fieldUsername"_s, u"viewer"_s);
    typeInto(u"fieldPassword"_s, u"secret"_s);
    ASSERT_TRUE(moveTo(u"add-playlist-cta"_s));
    click(u"add-playlist-cta"_s);
    ASSERT_TRUE(shows(u"mainScaffold"_s, 30'000));
    EXPECT_TRUE(shows(u"loginKeptNotice"_s, 5000));
}

TEST_F(StartCase, TheDemoOptionStartsOnTheDemoCatalogue) {
    start(app::LaunchOptions{true});
    passTheNotice();
    ASSERT_TRUE(shows(u"mainScaffold"_s));
    ASSERT_NE(cells(), nullptr);
    EXPECT_TRUE(cells()->read(state::demoModeProvider));
    EXPECT_EQ(item(u"onboardingAddPlaylist"_s), nullptr);
    // The bar's tabs hang only in the item tree: read by the focus path.
    EXPECT_TRUE(waitUntil([&] { return focusPath().startsWith(u"navTab0 < "_s); }, 30'000))
        << "Home's tab takes the first focus: " << focusPath().toStdString();
    shots(u"demo"_s);
}

TEST_F(StartCase, ASecondCopyOnTheSameProfileSaysItIsAlreadyOpen) {
    prefs->setValue(u"seen_disclaimer_v1"_s, true);
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, home.path());
    first.setProcessEnvironment(env);
    QByteArray out;
    QObject::connect(&first, &QProcess::readyReadStandardOutput, [&] { out += first.readAllStandardOutput(); });
    first.start(QStringLiteral(TARVO_BIN_DIR "/tarvotv"), {});
    ASSERT_TRUE(first.waitForStarted(10'000));
    ASSERT_TRUE(waitUntil([&] { return out.contains("STARTUP gate=Onboarding"); }, 20'000)) << out.constData();

    start();
    ASSERT_TRUE(shows(u"startupErrorScreen"_s));
    QQuickItem* text = item(u"startupErrorMessage"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->property("text").toString().startsWith(u"TarvoTV is already open"_s));
    shots(u"second_copy"_s);
    // Retry by key while the first copy still runs: the same screen.
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"startupRetry"_s); }, 3000));
    press(Qt::Key_Return);
    QTest::qWait(500);
    EXPECT_TRUE(shows(u"startupErrorScreen"_s, 3000));

    // The first copy ends; Retry by mouse starts normally.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10'000));
    click(u"startupRetry"_s);
    EXPECT_TRUE(shows(u"onboardingAddPlaylist"_s));
}

// Right to left, the note of the asked-again login mirrors with the page: its key mark sits at
// the right of the text.
TEST_F(StartCase, TheLoginAskedForAgainMirrorsRightToLeft) {
    keyring->mode = FakeSecureBackend::Mode::Missing;
    prefs->setValue(u"seen_disclaimer_v1"_s, true);
    {
        db::AppDatabase::Options options;
        options.path = db::AppDatabase::defaultPath();
        db::AppDatabase database(options);
        await(database.upsertPlaylist(
            db::PlaylistsCompanion::insert(u"p1"_s, u"Home"_s, u"xtream"_s, 1, u"http://127.0.0.1:9"_s)));
        await(database.close());
    }
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    start();
    ASSERT_TRUE(shows(u"loginAgain"_s));
    shots(u"no_keyring_asked_again_rtl"_s);
    QQuickItem* prompt = item(u"loginPrompt"_s);
    ASSERT_NE(prompt, nullptr);
    QQuickItem* mark = nullptr;
    QQuickItem* words = nullptr;
    for (QQuickItem* i : prompt->findChildren<QQuickItem*>()) {
        if (i->property("name").toString() == u"vpn_key"_s) mark = i;
        if (i->property("text").toString().contains(u"Home"_s)) words = i;
    }
    ASSERT_TRUE(mark && words);
    EXPECT_GT(mark->mapToScene(QPointF(0, 0)).x(), words->mapToScene(QPointF(0, 0)).x());
    // Back by mouse: the login waits, the main scaffold shows.
    click(u"addPlaylistBack"_s);
    EXPECT_TRUE(shows(u"mainScaffold"_s));
    i18n::LocaleController::instance().setLanguage(u"en"_s);
}

} // namespace
