// The pastimes in the window the program opens, against local stand-ins of their services: the
// Free Hub's launcher opens the trivia home, a round is played by keys to its one result, then
// again by mouse, and back on the home the statistics and recent rounds count both; then the
// Daily Dose by keys (a joke revealed, the next one, the games) and by mouse (the fact); then
// Home's documentaries card's page, the classics shelves, walked by keys. Pictures
// of each page at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"

#include "core/utils/Detached.h"
#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "fakes/FakeTriviaService.h"
#include "features/dailydose/DoseServices.h"
#include "features/home/DiscoverBeltState.h"
#include "features/trivia/data/TriviaApi.h"
#include "features/trivia/domain/TriviaGame.h"
#include "state/hub/HubFeed.h"
#include "state/vod/RemoteSources.h"

#include <QQuickItem>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class TriviaOnScreen : public AppRootFixture {
protected:
    TriviaOnScreen() {
        drive.shotPrefix = u"trivia_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
    }
    void SetUp() override {
        AppRootFixture::SetUp();
        state::resetHubFailures();
        feeds.serveDemoHub(20);
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
        features::trivia::setTriviaBaseUrlOverride(trivia.baseUrl());
        feeds.serve("/api/v2/facts/random", FeedAnswer::json(R"({"text":"Octopuses have three hearts."})"));
        features::dailydose::setDoseBaseUrlOverrides(feeds.baseUrl(), feeds.baseUrl());
        feeds.serve("/api/classics.php", FeedAnswer::json(R"({"credit":"Public-domain films.","groups":[
            {"id":"noir","name":"Film Noir","films":[{"title":"Detour","year":"1945","url":"http://127.0.0.1:9/d.mp4"},
              {"title":"Scarlet Street","year":"1945","url":"http://127.0.0.1:9/s.mp4"},
              {"title":"The Stranger","url":"http://127.0.0.1:9/t.mp4"}]},
            {"id":"space","name":"Space","films":[{"title":"A Trip to the Moon","year":"1902","url":"http://127.0.0.1:9/m.mp4"}]}]})"));
    }
    void TearDown() override {
        AppRootFixture::TearDown();
        features::trivia::setTriviaBaseUrlOverride(QString());
        features::dailydose::setDoseBaseUrlOverrides(QString(), QString());
        feeds::setFeedBaseUrlOverride(QString());
        state::resetHubFailures();
    }
    [[nodiscard]] QString textOf(const QString& name) const {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    [[nodiscard]] int resultPages() const {
        int n = 0;
        for (QQuickItem* i : window->contentItem()->findChildren<QQuickItem*>(u"triviaResultScreen"_s))
            if (i->isVisible()) ++n;
        return n;
    }
    [[nodiscard]] const features::trivia::TriviaGameState& game() {
        return cells().read(features::trivia::triviaGameControllerProvider).state();
    }

    FakeFeedService feeds;
    FakeTriviaService trivia;
};

} // namespace

TEST_F(TriviaOnScreen, TriviaRoundsByKeysAndMouseAreEachCountedOnceThenTheDailyDose) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown(u"navTab5"_s); }, 10'000));
    click(u"navTab5"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCard_trivia"_s); }, 10'000));
    click(u"hubCard_trivia"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"triviaHomeScreen"_s); }, 10'000));
    ASSERT_TRUE(focusComesTo(u"triviaStart"_s, 5'000)) << focusPath().toStdString();
    EXPECT_TRUE(shown(u"triviaNoRounds"_s));
    EXPECT_TRUE(shown(u"triviaCategory_24"_s)) << "chips at this width";
    threeShots(u"home"_s);

    // Hard by keys: up from the start button to the difficulty chips.
    press(Qt::Key_Up);
    ASSERT_TRUE(focusPath().startsWith(u"triviaDifficulty_"_s)) << focusPath().toStdString();
    // Up lands on the chip nearest above; Hard is left of Mixed, right of Easy and Medium.
    const int from = focusPath().section(u' ', 0, 0).section(u'_', 1).toInt();
    ASSERT_TRUE(moveTo(u"triviaDifficulty_2"_s, from > 2 ? Qt::Key_Left : Qt::Key_Right, 3))
        << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_EQ(game().difficulty, features::trivia::TriviaDifficulty::hard);
    press(Qt::Key_Down);
    ASSERT_TRUE(focusIn(u"triviaStart"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"triviaPlayScreen"_s) && focusPath().contains(u"ans-0-0"_s); }, 10'000))
        << focusPath().toStdString();
    EXPECT_EQ(textOf(u"triviaPlayTitle"_s), u"Question 1 of 10"_s);
    EXPECT_EQ(textOf(u"triviaQuestion"_s), u"Question 1 \"quoted\"?"_s);

    // Each question: the focused (first) answer, then Next; the tiles are locked once answered.
    for (int q = 0; q < 10; ++q) {
        const QString first = u"ans-"_s + QString::number(q) + u"-0"_s;
        ASSERT_TRUE(focusComesTo(first, 5'000)) << q << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(focusComesTo(u"triviaNext"_s, 5'000)) << focusPath().toStdString();
        if (q == 0) shots(u"answered"_s);
        if (q == 9) {
            EXPECT_EQ(item(u"triviaNext"_s)->property("label").toString(), u"Finish"_s);
            press(Qt::Key_Up);
            EXPECT_FALSE(focusPath().startsWith(u"ans-"_s)) << "no answer tile takes the focus any more";
            if (!focusIn(u"triviaNext"_s)) {
                ASSERT_TRUE(moveTo(u"triviaNext"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
            }
        }
        press(Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil([&] { return shown(u"triviaResultScreen"_s); }, 10'000));
    ASSERT_TRUE(focusComesTo(u"triviaPlayAgain"_s, 5'000)) << focusPath().toStdString();
    EXPECT_FALSE(shown(u"triviaPlayScreen"_s)) << "the result took the play page's place";
    press(Qt::Key_Return); // on the result page, "Play again": not a second Finish
    ASSERT_TRUE(waitUntil([&] { return shown(u"triviaPlayScreen"_s); }, 10'000));
    EXPECT_EQ(resultPages(), 0);
    const auto history = cells().read(features::trivia::triviaHistoryProvider);
    ASSERT_TRUE(history.value());
    ASSERT_EQ(history.value()->size(), 1) << "the keys' round is recorded once";
    const int keysRight = history.value()->first().correct;
    EXPECT_EQ(history.value()->first().xpEarned, keysRight * 35);

    // The second round by mouse: the right answer of each question, then Next or Finish.
    for (int q = 0; q < 10; ++q) {
        ASSERT_TRUE(waitUntil(
            [&] { return game().currentIndex == q && shown(u"ans-"_s + QString::number(q) + u"-0"_s); }, 5'000));
        const auto& question = game().questions.at(q);
        const int right = int(question.choices.indexOf(question.correctAnswer));
        click(u"ans-"_s + QString::number(q) + u'-' + QString::number(right));
        ASSERT_TRUE(waitUntil([&] { return item(u"triviaNext"_s) && item(u"triviaNext"_s)->isVisible(); }, 5'000));
        if (q == 9) threeShots(u"play"_s);
        click(u"triviaNext"_s);
    }
    ASSERT_TRUE(waitUntil([&] { return shown(u"triviaResultScreen"_s); }, 10'000));
    EXPECT_EQ(textOf(u"triviaPercent"_s), u"100%"_s);
    EXPECT_EQ(textOf(u"triviaCountLine"_s), u"10 of 10 correct"_s);
    EXPECT_EQ(textOf(u"triviaXpLine"_s), u"+350 XP"_s);
    threeShots(u"result"_s);

    click(u"triviaBackHome"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"triviaHomeScreen"_s) && !shown(u"triviaResultScreen"_s); }, 5'000));
    EXPECT_EQ(game().phase, features::trivia::TriviaPhase::idle);
    QQuickItem* xp = item(u"triviaTotalXp"_s);
    ASSERT_TRUE(
        waitUntil([&] { return xp->property("value").toString() == QString::number(keysRight * 35 + 350); }, 5'000))
        << xp->property("value").toString().toStdString();
    EXPECT_EQ(item(u"triviaStreak"_s)->property("value").toString(), u"1"_s);
    EXPECT_FALSE(shown(u"triviaNoRounds"_s));
    EXPECT_EQ(trivia.questionRequests(), 2);
    shots(u"home_after"_s);

    // Back to the hub; the Daily Dose starts on its first section, a kids' joke.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"triviaHomeScreen"_s) && shown(u"hubCard_daily_dose"_s); }, 5'000));
    click(u"hubCard_daily_dose"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"dailyDoseScreen"_s); }, 10'000));
    ASSERT_TRUE(focusComesTo(u"doseTile_0"_s, 5'000)) << focusPath().toStdString();
    EXPECT_EQ(textOf(u"doseSetup"_s), u"Why did the scarecrow win an award?"_s);
    EXPECT_EQ(textOf(u"doseAnswer"_s), u"· · ·"_s);
    ASSERT_TRUE(moveTo(u"doseReveal"_s, Qt::Key_Right, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_EQ(textOf(u"doseAnswer"_s), u"He was outstanding in his field."_s);
    ASSERT_TRUE(focusComesTo(u"doseNext"_s, 2'000)) << focusPath().toStdString();
    threeShots(u"dose_joke"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(textOf(u"doseCounter"_s), u"2 / 24"_s);
    EXPECT_EQ(textOf(u"doseAnswer"_s), u"· · ·"_s) << "the next joke starts hidden";
    // Focus moving along the rail changes the section shown: down to the games (no adult
    // section for this profile).
    click(u"doseTile_2"_s);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"doseGameName"_s) == u"Ring of Fire"_s; }, 2'000));
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return shown(u"doseWord"_s) || shown(u"doseRetry"_s); }, 5'000));
    EXPECT_FALSE(textOf(u"doseWord"_s).isEmpty()) << "a failed lookup keeps the built-in word";
    EXPECT_FALSE(shown(u"dosePhonetic"_s));
    shots(u"dose_word"_s);
    click(u"doseTile_4"_s);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"doseFact"_s) == u"Octopuses have three hearts."_s; }, 5'000));
    shots(u"dose_fact"_s);

    // Home's documentaries card opens the classics once the service turns its switch on.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"dailyDoseScreen"_s); }, 5'000));
    cells().set(state::remoteSourcesProvider, state::RemoteSources::builtIn().switched(u"archive"_s, true));
    runDetached(cells().read(features::home::openDiscoverFeatureProvider)(u"classics"_s), u"test classics"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"classicsShelf_1"_s); }, 10'000));
    ASSERT_TRUE(focusComesTo(u"classicsShelf_0"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"classicsCard_0"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Right);
    EXPECT_TRUE(focusIn(u"classicsCard_1"_s)) << focusPath().toStdString();
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    ASSERT_TRUE(focusComesTo(u"classicsShelf_0"_s, 2'000)) << "Left from the first column: the rail";
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"classicsCard_1"_s) && shown(u"classicsCard_0"_s); }, 2'000))
        << "the second shelf's one film";
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"classicsCard_0"_s, 2'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(focusComesTo(u"classicsShelf_1"_s, 2'000)) << "Back from the grid: the rail";
    threeShots(u"classics"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"classicsScreen"_s); }, 5'000)) << "a second Back leaves";
    EXPECT_EQ(feeds.requests("/api/classics.php"), 1);
}
