/*
 * Exercises LocaleController on top of a Preferences store: reading the stored choice at
 * construction, changing it, and the effects on lookups, signals and layout direction. Most cases
 * use an in-memory store of their own, so no choice carries over between them. The restart and
 * failed-write cases use a temporary folder, because they depend on what reaches the disk.
 */
#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

using tarvo::Preferences;
using tarvo::i18n::LocaleController;

namespace {

// The preference the controller reads and writes; the tests seed and inspect the store directly
// through it.
const QString kKey = QStringLiteral("app_locale");

TEST(LocaleController, StartsEnglishWithoutAStoredChoice) {
    auto prefs = Preferences::inMemory();
    LocaleController locale(*prefs);
    EXPECT_EQ(locale.chosenCode(), QString());
    EXPECT_EQ(locale.languageCode(), QStringLiteral("en"));
    EXPECT_FALSE(locale.isRightToLeft());
    EXPECT_EQ(locale.tr(QStringLiteral("home")), QStringLiteral("Home"));
}

TEST(LocaleController, ReadsTheStoredChoice) {
    const struct {
        const char* stored;
        const char* chosen;
        // The chosen code stays as stored while the language is resolved from it: "iw" is the
        // older code for Hebrew and resolves to "he", and "fi" falls back to "en" without losing
        // the choice.
        const char* language;
    } cases[] = {{"es", "es", "es"}, {"", "", "en"}, {"iw", "iw", "he"}, {"fi", "fi", "en"}};
    for (const auto& c : cases) {
        auto prefs = Preferences::inMemory();
        // The value has to be in the store before the controller is built, since this case checks
        // what construction picks up.
        prefs->setValue(kKey, QString::fromLatin1(c.stored));
        LocaleController locale(*prefs);
        EXPECT_EQ(locale.chosenCode(), QString::fromLatin1(c.chosen)) << c.stored;
        EXPECT_EQ(locale.languageCode(), QString::fromLatin1(c.language)) << c.stored;
    }
}

TEST(LocaleController, SetLanguageStoresAndEmptyRemoves) {
    auto prefs = Preferences::inMemory();
    LocaleController locale(*prefs);
    QSignalSpy changed(&locale, &LocaleController::localeChanged);

    locale.setLanguage(QStringLiteral("de"));
    EXPECT_EQ(locale.languageCode(), QStringLiteral("de"));
    EXPECT_EQ(prefs->stringValue(kKey), QStringLiteral("de"));
    EXPECT_EQ(changed.count(), 1);

    // Choosing the current language again emits nothing, so the count stays at 1.
    locale.setLanguage(QStringLiteral("de"));
    EXPECT_EQ(changed.count(), 1);

    // An empty code removes the key instead of storing an empty string, and the return to English
    // is a change of its own, bringing the count to 2.
    locale.setLanguage(QString());
    EXPECT_FALSE(prefs->contains(kKey));
    EXPECT_EQ(locale.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(LocaleController, ChoiceSurvivesARestartAndClearingItGivesEnglishAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        // Each scope stands for one run of the program: the store is gone before the next one
        // opens the same path, so the language can only come from the file.
        Preferences prefs(path);
        LocaleController(prefs).setLanguage(QStringLiteral("ar"));
    }
    {
        Preferences prefs(path);
        LocaleController locale(prefs);
        EXPECT_EQ(locale.languageCode(), QStringLiteral("ar"));
        locale.setLanguage(QString());
    }
    Preferences prefs(path);
    EXPECT_EQ(LocaleController(prefs).languageCode(), QStringLiteral("en"));
}

TEST(LocaleController, RightToLeftLanguagesTurnTheLayoutDirection) {
    auto prefs = Preferences::inMemory();
    LocaleController locale(*prefs);
    for (const char* code : {"ar", "fa", "he", "ur", "iw"}) {
        locale.setLanguage(QString::fromLatin1(code));
        EXPECT_TRUE(locale.isRightToLeft()) << code;
        // The direction belongs to the whole application, not to this controller, so it is read
        // from QGuiApplication.
        EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft) << code;
    }
    // Shows the direction turning back, and also leaves the application left to right for the
    // tests that follow.
    locale.setLanguage(QStringLiteral("ja"));
    EXPECT_FALSE(locale.isRightToLeft());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(LocaleController, AFailedWriteKeepsTheNewLanguage) {
    QTemporaryDir dir;
    // A file where the folder should be: the preferences file can never be written.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences prefs(dir.filePath(QStringLiteral("blocked/preferences.json")));
    LocaleController locale(prefs);
    // The choice can't be saved here, yet the language must still switch for the running program.
    locale.setLanguage(QStringLiteral("pt"));
    EXPECT_EQ(locale.languageCode(), QStringLiteral("pt"));
    // A key without a text comes back unchanged, so a gap shows as the key and not as an empty
    // label.
    EXPECT_EQ(locale.tr(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
}

} // namespace
