// Starts of the program in a real window, as its entry point makes them, on a profile folder of
// the test's own: with no keyring (a playlist added, then asked for again at the next start), with
// the demo option, and as a second copy beside a running one. Driven by keys and by the mouse;
// each screen is saved as a picture at 1920×1080 and 1280×720.
#include "app/MainWindowSuite.h"
#include "app/startup/AppRoot.h"
#include "app/startup/DesktopStartup.h"
#include "app/startup/StartupFakes.h"
#include "app/startup/StartupSequence.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "core/i18n/LocaleController.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/PlaylistRepository.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/onboarding/AddPlaylistController.h"
#include "state/app/AppCells.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

class StartCase : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(u"cache"_s).toUtf8());
        // The program's own names, so this start and a copy of the program share one profile.
        savedNames = {QCoreApplication::applicationName(), QCoreApplication::organizationName()};
        QCoreApplication::setApplicationName(u"TarvoTV"_s);
        QCoreApplication::setOrganizationName(u"TarvoTV"_s);
        // The language lookup lives for the whole process: give it a store that does too.
        static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
        Preferences::setInstance(localePrefs.get());
        (void)i18n::LocaleController::instance();
        prefs = std::make_unique<Preferences>(Preferences::defaultFilePath());
        Preferences::setInstance(prefs.get());
        SerialSecureStorage::setDefaultBackend(keyring);
        PlaylistRepository::forgetLoginsOfThisRun();
    }
    void TearDown() override {
        sequence.reset();
        starting.reset();
        services.reset();
        PlaylistRepository::forgetLoginsOfThisRun();
        SerialSecureStorage::setDefaultBackend(nullptr);
        Preferences::setInstance(nullptr);
        if (!savedNames.isEmpty()) {
            QCoreApplication::setApplicationName(savedNames[0]);
            QCoreApplication::setOrganizationName(savedNames[1]);
        }
    }

    void start(app::LaunchOptions options = {}) {
        services = std::make_unique<app::DesktopStartup>(options);
        sequence = std::make_unique<app::StartupSequence>(*services);
        starting = std::make_unique<QCoro::Task<>>(sequence->run());
        ASSERT_TRUE(waitUntil([&] { return services->root() && services->root()->engine(); }, 20'000));
        findWindow();
    }
    void findWindow() {
        window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto roots = services->root()->engine() ? services->root()->engine()->rootObjects() : QList<QObject*>();
            window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constFirst());
            return window != nullptr;
        }, 20'000));
        window->requestActivate();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed() && window->isActive(); }, 10'000));
    }
    QQuickItem* item(const QString& name) const {
        const auto all = window->findChildren<QQuickItem*>(name);
        for (QQuickItem* i : all)
            if (i->window() == window && i->isVisible()) return i;
        return nullptr;
    }
    bool shows(const QString& name, int ms = 20'000) const {
        return waitUntil([&] { return item(name) != nullptr; }, ms);
    }
    bool focusIn(const QString& name) const {
        QQuickItem* target = item(name);
        QQuickItem* f = window->activeFocusItem();
        return target && f && (f == target || target->isAncestorOf(f));
    }
    void press(int key) {
        QTest::keyClick(window, Qt::Key(key));
        QTest::qWait(60);
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(100);
    }
    bool moveTo(const QString& name, int key = Qt::Key_Down, int limit = 14) {
        for (int i = 0; i < limit && !focusIn(name); ++i) press(key);
        return focusIn(name);
    }
    void typeInto(const QString& field, const QString& text) {
        ASSERT_TRUE(moveTo(field)) << field.toStdString() << " never took the focus";
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::qWait(60);
    }
    // The window at both sizes; the picture must show more than the background.
    void shots(const QString& name) {
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
            window->resize(size);
            QTest::qWait(300);
            const QImage image = window->grabWindow();
            ASSERT_FALSE(image.isNull());
            EXPECT_GT(inkPixels(image, window->contentItem(), window->color()), 500) << name.toStdString();
            EXPECT_TRUE(image.save(screenshotDir() + u"/start_"_s + name + u"_"_s + QString::number(size.width()) +
                                   u".png"_s));
        }
    }
    void passTheNotice() {
        ASSERT_TRUE(shows(u"disclaimerAcknowledge"_s));
        press(Qt::Key_Return);
    }
    state::Container* cells() const { return services && services->root() ? services->root()->container() : nullptr; }

    QTemporaryDir home;
    QStringList savedNames;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<FakeSecureBackend> keyring = std::make_shared<FakeSecureBackend>();
    std::unique_ptr<app::DesktopStartup> services;
    std::unique_ptr<app::StartupSequence> sequence;
    std::unique_ptr<QCoro::Task<>> starting;
    QQuickWindow* window{nullptr};
};

TEST_F(StartCase, WithoutAKeyringAPlaylistIsAddedAndItsLoginAskedForAgainAtTheNextStart) {
    keyring->mode = FakeSecureBackend::Mode::Missing;
    FakeXtreamPanel panel;
    panel.setCredentials("viewer", "secret");
    start();
    passTheNotice();
    ASSERT_TRUE(shows(u"onboardingAddPlaylist"_s));
    typeInto(u"fieldName"_s, u"Home"_s);
    typeInto(u"fieldServer"_s, panel.base());
    typeInto(u"fieldUsername"_s, u"viewer"_s);
    typeInto(u"fieldPassword"_s, u"secret"_s);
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
    services->root()->restart();
    // The restart throws the container and the window away on the next turn of the event loop.
    QTest::qWait(500);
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
