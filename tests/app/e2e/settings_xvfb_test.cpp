// The settings in the window the program opens, on the loopback Xtream panel: opened by keys and
// by the mouse from the navigation bar, landing on the account entry; the language switched to
// Arabic and back, the palette to a picture palette and the display size to 120%, each taking
// effect at once on screen and still there after the program starts again; the device name typed,
// saved through the service, refused when the service fails and cleared; the new PIN typed into
// its dialog, adult content unlocked with that PIN and locked again;
// the theme list opening at the active palette. Pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoPalette.h"
#include "core/theme/ThemeChoice.h"
#include "data/repositories/ProfileRepository.h"
#include "state/adult/AdultCells.h"
#include "state/shell/ShellCells.h"
#include "widgets/theme/QmlType.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class SettingsOnScreen : public AppRootFixture {
protected:
    SettingsOnScreen() {
        drive.shotPrefix = u"settings_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
        processPrefs = &pinPaletteStore();
        Preferences::setInstance(prefs.get());
        chosenBefore = i18n::LocaleController::instance().chosenCode();
    }
    void TearDown() override {
        if (processPrefs) {
            i18n::LocaleController::instance().setLanguage(chosenBefore);
            theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(u"navy"));
        }
        AppRootFixture::TearDown();
        ui::QmlType::setTextScale(1.0);
    }
    void checkShot(const QImage& image, const QString& name) override {
        EXPECT_GT(inkPixels(image, window->contentItem(), window->color()), 500) << name.toStdString();
    }
    void openScaffold() {
        start();
        activate();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    void openSettingsByKeys() {
        // The bar runs the other way right to left.
        const int towardsEnd = i18n::LocaleController::instance().isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
        ASSERT_TRUE(moveTo(u"navSettings"_s, towardsEnd, 14)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(u"settingsPage"_s));
        ASSERT_TRUE(focusComesTo(u"settingsAccount"_s)) << focusPath().toStdString();
    }
    // Opens an entry of the page on top by keys, and waits for the page it opens.
    void enter(const QString& entry, const QString& page) {
        ASSERT_TRUE(moveTo(entry, Qt::Key_Down, 30)) << entry.toStdString() << " at " << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(page)) << page.toStdString();
    }
    [[nodiscard]] QString textOf(const QString& page, const QString& name) const {
        QQuickItem* p = item(page);
        QQuickItem* t = p ? p->findChild<QQuickItem*>(name) : nullptr;
        return t ? t->property("text").toString() : QString();
    }
    [[nodiscard]] QString subtitleOf(const QString& row) const { return textOf(row, u"settingsTileSubtitle"_s); }
    // The next start of the program: what the entry point reads before any window (the palette),
    // what the language holder reads when it is made, then a new app root with its own cells.
    void startAgain() {
        root.reset();
        theme::TarvoColors::setActive(theme::TarvoColors::byId(u"navy"));
        ui::QmlType::setTextScale(1.0);
        (void)theme::loadThemeChoice(*processPrefs);
        openScaffold();
    }

    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle(drive.keyWait);
    }
    [[nodiscard]] QString inputText(const QString& name) const {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    [[nodiscard]] QString snackOn(const QString& page) const { return textOf(page, u"settingsSnackText"_s); }
    ProfileRepository& profiles() { return *cells().read(state::profileRepositoryProvider); }

    Preferences* processPrefs{nullptr};
    QString chosenBefore;
};

TEST_F(SettingsOnScreen, OpenByKeysAndByMouseOnTheAccountEntryWithTheProfileAndPlaylistNames) {
    ASSERT_NO_FATAL_FAILURE(start());
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000));

    ASSERT_NO_FATAL_FAILURE(openSettingsByKeys());
    EXPECT_TRUE(waitUntil([&] { return subtitleOf(u"settingsAccount"_s) == u"Default"_s; }))
        << subtitleOf(u"settingsAccount"_s).toStdString();
    EXPECT_TRUE(waitUntil([&] { return subtitleOf(u"settingsContent"_s) == u"Home"_s; }));
    EXPECT_EQ(subtitleOf(u"settingsTheme"_s), u"Midnight Blue"_s);
    EXPECT_TRUE(subtitleOf(u"settingsSystem"_s).startsWith(u"Version "_s));
    EXPECT_EQ(cells().read(state::currentActivityProvider), std::optional<QString>(u"Settings"_s));
    threeShots(u"root"_s);

    // The friends entry opens its page, and Back comes home to the settings.
    ASSERT_TRUE(moveTo(u"settingsFriends"_s, Qt::Key_Down, 12));
    press(Qt::Key_Return);
    EXPECT_TRUE(shows(u"friendsScreen"_s));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"friendsScreen"_s) && shown(u"settingsPage"_s); }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"settingsPage"_s); }));

    click(u"navSettings"_s);
    ASSERT_TRUE(shows(u"settingsPage"_s));
    click(u"settingsPlayback"_s);
    ASSERT_TRUE(shows(u"playbackSection"_s));
    EXPECT_TRUE(focusComesTo(u"playbackHwDecoding"_s)) << focusPath().toStdString();
    EXPECT_EQ(subtitleOf(u"playbackPadding"_s), u"Off — recordings use the exact guide times"_s);
    shots(u"playback"_s);
    // The margins: which one, then its minutes with the current one marked.
    click(u"playbackPadding"_s);
    ASSERT_TRUE(shows(u"paddingDialog"_s));
    EXPECT_TRUE(focusComesTo(u"paddingStartEarly"_s));
    click(u"paddingStartEarly"_s);
    ASSERT_TRUE(shows(u"paddingMinutesDialog"_s));
    EXPECT_TRUE(focusComesTo(u"paddingChoice0"_s)) << "Off is the current value";
    shots(u"padding_minutes"_s);
    click(u"paddingChoice5"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"paddingMinutesDialog"_s); }));
    EXPECT_TRUE(
        waitUntil([&] { return subtitleOf(u"playbackPadding"_s) == u"Starts 5 min early, ends 0 min late"_s; }));
    EXPECT_EQ(prefs->value(u"record_pad_before_min"_s), std::optional<QJsonValue>(5));
    click(item(u"playbackSection"_s)->findChild<QQuickItem*>(u"pageBack"_s), u"back"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playbackSection"_s); }));
    click(item(u"settingsPage"_s)->findChild<QQuickItem*>(u"pageBack"_s), u"back"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"settingsPage"_s); }));
}

TEST_F(SettingsOnScreen, LanguagePaletteAndSizeTakeEffectAtOnceAndStayAfterTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(start());
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000));
    ASSERT_NO_FATAL_FAILURE(openSettingsByKeys());

    // Arabic: every text switches at once and the page turns right to left.
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsAppearance"_s, u"appearanceGroup"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"appearanceLanguage"_s, u"languageScreen"_s));
    EXPECT_TRUE(focusComesTo(u"language_en"_s)) << "no choice yet: English is marked";
    ASSERT_TRUE(moveTo(u"language_ar"_s, Qt::Key_Down, 20));
    press(Qt::Key_Return);
    const QString arabicTitle = i18n::AppStrings::translate(u"ar", u"language"_s);
    EXPECT_TRUE(waitUntil([&] { return textOf(u"languageScreen"_s, u"settingsPageTitle"_s) == arabicTitle; }));
    EXPECT_EQ(i18n::LocaleController::instance().languageCode(), u"ar"_s);
    QQuickItem* back = item(u"languageScreen"_s)->findChild<QQuickItem*>(u"pageBack"_s);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(waitUntil([&] { return back->mapToScene(QPointF(0, 0)).x() > window->width() / 2; }))
        << "the back arrow moved to the right";
    EXPECT_TRUE(focusIn(u"language_ar"_s)) << "the user stays on the page";
    shots(u"language_ar"_s);

    // The palette, by the mouse: a picture palette, marked at once.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"appearanceGroup"_s) && shown(u"settingsPage"_s); }));
    click(u"settingsTheme"_s);
    ASSERT_TRUE(shows(u"themeSection"_s));
    EXPECT_TRUE(focusComesTo(u"themeRow_navy"_s));
    click(u"themeRow_spacebg"_s);
    EXPECT_EQ(theme::TarvoColors::active().id, u"spacebg"_s);
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem* row = item(u"themeRow_spacebg"_s);
        QQuickItem* check = row ? row->findChild<QQuickItem*>(u"themeCheck"_s) : nullptr;
        return check && check->isVisible();
    })) << "the check mark moved";
    threeShots(u"theme"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return subtitleOf(u"settingsTheme"_s) == u"Deep Space"_s; }));

    // The display size, by keys: Down from the auto-preview switch lands on the selected chip.
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsAppearance"_s, u"appearanceGroup"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"appearanceDisplay"_s, u"displaySection"_s));
    EXPECT_EQ(textOf(u"displaySection"_s, u"displaySizePercent"_s), u"90%"_s);
    ASSERT_TRUE(moveTo(u"displayAutoPreview"_s, Qt::Key_Down, 4));
    press(Qt::Key_Down);
    EXPECT_TRUE(focusComesTo(u"scaleChip1"_s)) << "the selected 90% chip: " << focusPath().toStdString();
    // Right to left the next chip is to the left.
    ASSERT_TRUE(moveTo(u"scaleChip4"_s, Qt::Key_Left, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(ui::QmlType::textScale(), 1.2);
    EXPECT_TRUE(waitUntil([&] { return textOf(u"displaySection"_s, u"displaySizePercent"_s) == u"120%"_s; }));
    threeShots(u"display"_s);

    // The next start keeps all three.
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(theme::TarvoColors::active().id, u"spacebg"_s);
    EXPECT_DOUBLE_EQ(ui::QmlType::textScale(), 1.2);
    EXPECT_EQ(i18n::LocaleController(*processPrefs).languageCode(), u"ar"_s);
    ASSERT_NO_FATAL_FAILURE(openSettingsByKeys());
    EXPECT_EQ(subtitleOf(u"settingsTheme"_s), u"Deep Space"_s);
    EXPECT_EQ(textOf(u"settingsPage"_s, u"settingsPageTitle"_s), i18n::AppStrings::translate(u"ar", u"settings"_s));
    shots(u"after_restart"_s);

    // And back to English, which stays too.
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsAppearance"_s, u"appearanceGroup"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"appearanceLanguage"_s, u"languageScreen"_s));
    EXPECT_TRUE(focusComesTo(u"language_ar"_s));
    ASSERT_TRUE(moveTo(u"language_en"_s, Qt::Key_Up, 20));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return textOf(u"languageScreen"_s, u"settingsPageTitle"_s) == u"Language"_s; }));
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(i18n::LocaleController(*processPrefs).languageCode(), u"en"_s);
    EXPECT_EQ(i18n::LocaleController::instance().languageCode(), u"en"_s);
}

TEST_F(SettingsOnScreen, TheDeviceNameAndANewPinAreTypedIntoTheirDialogsAndThePinUnlocksAdultContent) {
    ASSERT_NO_FATAL_FAILURE(start());
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000));
    ASSERT_NO_FATAL_FAILURE(openSettingsByKeys());
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"accountGroup"_s));
    EXPECT_TRUE(focusComesTo(u"settingsDeviceName"_s));
    EXPECT_EQ(subtitleOf(u"settingsDeviceName"_s), u"Not set — other rooms see the model name"_s);
    EXPECT_EQ(subtitleOf(u"settingsParental"_s), u"Adult content is PIN-protected"_s);

    // The name: 60 characters at most, kept by the service and then shown as this device's.
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"deviceNameDialog"_s));
    ASSERT_TRUE(focusComesTo(u"deviceNameInput"_s));
    type(QString(61, u'x'));
    EXPECT_EQ(inputText(u"deviceNameInput"_s).size(), 60);
    shots(u"device_name"_s);
    click(u"deviceNameSave"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"deviceNameDialog"_s); }));
    EXPECT_TRUE(waitUntil([&] { return snackOn(u"accountGroup"_s) == u"Name saved"_s; }))
        << snackOn(u"accountGroup"_s).toStdString();
    const QString sixty(60, u'x');
    EXPECT_TRUE(waitUntil([&] { return subtitleOf(u"settingsDeviceName"_s) == sixty; }));
    shots(u"account_named"_s);
    ASSERT_EQ(service.log("device-rename").size(), 1u);
    EXPECT_EQ(service.log("device-rename").back().fields.value(u"name").toString(), sixty);
    const QString deviceId = service.log("device-rename").back().fields.value(u"device_id").toString();
    ASSERT_TRUE(service.device(deviceId));
    EXPECT_EQ(service.device(deviceId)->name, sixty) << "what the household's other rooms see";

    // Emptied and saved: the service answers an error, so the name stays as it was.
    auto emptyTheName = [&] {
        ASSERT_TRUE(focusComesTo(u"settingsDeviceName"_s)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(u"deviceNameDialog"_s));
        ASSERT_TRUE(focusComesTo(u"deviceNameInput"_s));
        EXPECT_EQ(inputText(u"deviceNameInput"_s), sixty) << "the dialog starts with the current name";
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        EXPECT_EQ(inputText(u"deviceNameInput"_s), QString());
    };
    service.script("device-rename", {FakeResponse::json(R"({"error":"unavailable"})", 503)});
    ASSERT_NO_FATAL_FAILURE(emptyTheName());
    click(u"deviceNameSave"_s);
    EXPECT_TRUE(waitUntil([&] { return snackOn(u"accountGroup"_s) == u"Could not save the name. Try again."_s; }))
        << snackOn(u"accountGroup"_s).toStdString();
    EXPECT_EQ(service.log("device-rename").size(), 2u);
    EXPECT_EQ(subtitleOf(u"settingsDeviceName"_s), sixty);
    EXPECT_EQ(service.device(deviceId)->name, sixty);

    // Emptied again and accepted: the name is cleared and other rooms see the model name.
    ASSERT_NO_FATAL_FAILURE(emptyTheName());
    click(u"deviceNameSave"_s);
    EXPECT_TRUE(waitUntil([&] { return snackOn(u"accountGroup"_s) == u"Name cleared"_s; }))
        << snackOn(u"accountGroup"_s).toStdString();
    EXPECT_TRUE(waitUntil(
        [&] { return subtitleOf(u"settingsDeviceName"_s) == u"Not set — other rooms see the model name"_s; }));
    EXPECT_EQ(service.device(deviceId)->name, QString());

    // The profile has no PIN yet: changing it asks only for the new one, digits only.
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsParental"_s, u"parentalSection"_s));
    EXPECT_TRUE(focusComesTo(u"parentalUnlock"_s));
    EXPECT_FALSE(textOf(u"parentalSection"_s, u"parentalDescription"_s).contains(u"8529"_s));
    threeShots(u"parental"_s);
    ASSERT_TRUE(moveTo(u"parentalChangePin"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"newPinDialog"_s));
    ASSERT_TRUE(focusComesTo(u"newPinInput"_s));
    type(u"1a2b3"_s);
    EXPECT_EQ(inputText(u"newPinInput"_s), u"123"_s) << "letters cannot be typed";
    click(u"newPinSave"_s);
    EXPECT_TRUE(shown(u"newPinDialog"_s)) << "three digits keep the dialog open";
    EXPECT_TRUE(shows(u"newPinError"_s, 3'000));
    shots(u"new_pin_short"_s);
    press(Qt::Key_Up);
    ASSERT_TRUE(focusComesTo(u"newPinInput"_s)) << focusPath().toStdString();
    type(u"45"_s);
    EXPECT_EQ(inputText(u"newPinInput"_s), u"1234"_s) << "a fifth digit cannot be typed";
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"newPinDialog"_s); }));
    EXPECT_TRUE(waitUntil([&] { return snackOn(u"parentalSection"_s) == u"PIN changed"_s; }));
    EXPECT_TRUE(await(profiles().verifyPin(u"default"_s, u"1234"_s)));

    // Unlocking asks that PIN on the PIN sheet; selecting the row again locks at once.
    ASSERT_TRUE(moveTo(u"parentalUnlock"_s, Qt::Key_Up));
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"pinPromptField"_s, 5'000)) << focusPath().toStdString();
    type(u"1234"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::adultVisibilityProvider) == AdultVisibility::visible; }));
    EXPECT_TRUE(
        waitUntil([&] { return textOf(u"parentalUnlock"_s, u"settingsTileTitle"_s) == u"Adult content unlocked"_s; }));
    ASSERT_TRUE(focusComesTo(u"parentalUnlock"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::adultVisibilityProvider) == AdultVisibility::hidden; }));
    EXPECT_TRUE(waitUntil([&] { return snackOn(u"parentalSection"_s) == u"Adult content re-locked"_s; }));
    EXPECT_EQ(textOf(u"parentalUnlock"_s, u"settingsTileTitle"_s), u"Unlock adult content"_s);
}

TEST_F(SettingsOnScreen, TheThemeListOpensAtTheActivePaletteWithItsRowFocused) {
    ASSERT_NO_FATAL_FAILURE(start());
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000));
    theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(u"purple"));
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << "the screens were rebuilt";
    ASSERT_NO_FATAL_FAILURE(openSettingsByKeys());
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsTheme"_s, u"themeSection"_s));
    EXPECT_TRUE(focusComesTo(u"themeRow_purple"_s)) << focusPath().toStdString();
    QQuickItem* list = item(u"themeSection"_s)->findChild<QQuickItem*>(u"settingsList"_s);
    ASSERT_NE(list, nullptr);
    // 26 picture rows, two headings and the top space above the first colour palette, less 128.
    EXPECT_TRUE(waitUntil([&] { return list->property("contentY").toDouble() >= 1704 - 1; }))
        << list->property("contentY").toDouble();
    shots(u"theme_purple"_s);
}

} // namespace
