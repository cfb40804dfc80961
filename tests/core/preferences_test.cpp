/*
 * Covers the Preferences key-value store, both backed by a JSON file and held in memory. The file
 * cases write through one instance and read through another on the same path, which proves that
 * the values reached the disk. The rest pin what happens with a damaged file, a path that can't be
 * written, and the replaceable process-wide instance.
 */
#include "core/Preferences.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

using tarvo::Preferences;

namespace {

TEST(Preferences, FileStoreKeepsValuesAcrossInstances) {
    QTemporaryDir dir;
    // The "sub" folder doesn't exist yet, so the writes below succeed only if the store creates
    // it.
    const QString path = dir.filePath(QStringLiteral("sub/preferences.json"));
    {
        Preferences prefs(path);
        EXPECT_TRUE(prefs.setValue(QStringLiteral("tarvo_theme_id"), QStringLiteral("teal")));
        // A string and a number in one array check that JSON types survive the round trip: 3 must
        // come back as a number.
        EXPECT_TRUE(prefs.setValue(QStringLiteral("home_belts_v1"), QJsonArray{QStringLiteral("top10"), 3}));
        EXPECT_TRUE(prefs.setValue(QStringLiteral("gone"), true));
        EXPECT_TRUE(prefs.remove(QStringLiteral("gone")));
    }
    Preferences again(path);
    EXPECT_EQ(again.stringValue(QStringLiteral("tarvo_theme_id")), QStringLiteral("teal"));
    EXPECT_EQ(again.value(QStringLiteral("home_belts_v1")), QJsonValue(QJsonArray{QStringLiteral("top10"), 3}));
    EXPECT_FALSE(again.contains(QStringLiteral("gone")));
    EXPECT_EQ(again.stringValue(QStringLiteral("missing"), QStringLiteral("fallback")), QStringLiteral("fallback"));
}

TEST(Preferences, InMemoryStoreNeverTouchesDisk) {
    auto prefs = Preferences::inMemory();
    EXPECT_TRUE(prefs->isInMemory());
    QSignalSpy changed(prefs.get(), &Preferences::valueChanged);
    EXPECT_TRUE(prefs->setValue(QStringLiteral("k"), 1));
    // The removal counts like the write before it, which gives two signals and two write requests.
    EXPECT_TRUE(prefs->setValue(QStringLiteral("k"), QJsonValue())); // null removes
    EXPECT_FALSE(prefs->contains(QStringLiteral("k")));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(prefs->writeRequests(), 2);
}

TEST(Preferences, CorruptFileStartsEmptyAndIsMovedAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text breaks off inside the second key, so it doesn't parse as a whole; the readable "es"
    // isn't salvaged either, and the store starts with no keys.
    f.write("{\"app_locale\": \"es\", trunc");
    f.close();

    Preferences prefs(path);
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".corrupt")));
    EXPECT_TRUE(prefs.setValue(QStringLiteral("app_locale"), QStringLiteral("fr")));
    // The first store is still alive while this one reads the file, so setValue must have written
    // before it returned.
    EXPECT_EQ(Preferences(path).stringValue(QStringLiteral("app_locale")), QStringLiteral("fr"));
}

TEST(Preferences, UnwritableFileReportsFailureButKeepsTheValueForThisRun) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences prefs(dir.filePath(QStringLiteral("blocked/preferences.json")));
    // False reports only the failed write; the value is still set in memory, as the next check
    // shows.
    EXPECT_FALSE(prefs.setValue(QStringLiteral("app_locale"), QStringLiteral("es")));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("app_locale")), QStringLiteral("es"));
}

TEST(Preferences, InstalledStoreIsTheProcessStore) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    EXPECT_EQ(&Preferences::instance(), prefs.get());
    // The test owns the store and installs only a raw pointer, so it must be uninstalled before
    // prefs is destroyed, or the process would keep a dangling instance.
    Preferences::setInstance(nullptr);
    EXPECT_NE(&Preferences::instance(), prefs.get());
}

} // namespace
