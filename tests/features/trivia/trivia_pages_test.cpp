// The trivia home off screen: its statistics and recent rounds from the store (the ten newest of
// twelve), and the category choice as chips from 600 px of room, as a drop-down below that.
#include "features/trivia/presentation/TriviaScreens.h"

#include "core/Preferences.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using namespace tarvo;
using namespace tarvo::features::trivia;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

TEST(TriviaHomePage, StatisticsRecentRoundsAndTheCategoryChoiceByWidth) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    struct Case {
        int pageWidth; // the list keeps 16 px each side: 632 leaves exactly 600
        int rounds;
        bool chips;
    };
    for (const Case& c : {Case{632, 0, true}, Case{631, 12, false}}) {
        prefs->remove(QString::fromLatin1(kTriviaHistoryKey));
        prefs->remove(QString::fromLatin1(kTriviaTotalXpKey));
        TriviaStatsStore store;
        for (int i = 0; i < c.rounds; ++i)
            store.recordRound({1'780'000'000'000 + i, 10, 7, std::nullopt, u"Any"_s, TriviaDifficulty::any, 105});
        state::Container container;
        auto* home = new TriviaHomeState(&container);
        test::QmlHarness h(QSize(c.pageWidth, 900));
        ASSERT_TRUE(
            h.loadData(QByteArray("import QtQuick\nimport TarvoTV\nimport TarvoTV.Trivia\nTriviaHomeScreen { width: ") +
                           QByteArray::number(c.pageWidth) + "; height: 900 }\n",
                       QUrl(u"qrc:/harness/Page.qml"_s), {{u"trivia"_s, QVariant::fromValue(home)}}))
            << h.errors().toStdString();
        home->setParent(h.root());
        ASSERT_TRUE(waitUntil([&] { return home->history()->rowCount() == std::min(c.rounds, 10); }));
        EXPECT_EQ(home->totalXp(), c.rounds * 105);
        QQuickItem* chip = h.item(u"triviaCategory_0"_s);
        QQuickItem* dropdown = h.item(u"triviaCategoryDropdown"_s);
        ASSERT_NE(dropdown, nullptr);
        EXPECT_EQ(chip != nullptr && chip->isVisible(), c.chips) << c.pageWidth;
        EXPECT_EQ(dropdown->isVisible(), !c.chips) << c.pageWidth;
        EXPECT_EQ(h.item(u"triviaNoRounds"_s)->isVisible(), c.rounds == 0);
        home->chooseCategory(int(triviaCategories().indexOf(triviaCategoryById(23)))); // by its place in the table
        EXPECT_EQ(container.read(triviaGameControllerProvider).state().category.name, u"History"_s);
        EXPECT_TRUE(h.errors().isEmpty()) << h.errors().toStdString();
    }
    Preferences::setInstance(nullptr);
}
