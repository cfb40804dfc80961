// The trivia game against the local Open Trivia DB: a round from start to its one recorded
// result, the failures the player sees, the token recovery (not found, exhausted) and stale loads.
#include "features/trivia/domain/TriviaGame.h"

#include "core/Preferences.h"
#include "fakes/FakeTriviaService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::trivia;
using tarvo::test::FakeResponse;
using tarvo::test::FakeTriviaService;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own preferences, clock, service and container, because gtest builds a new
// fixture object per test. Scores, tokens and history therefore carry over within a test but not
// from one test to the next.
class TriviaGame : public ::testing::Test {
protected:
    // The container already exists here, but no provider has been read from it yet. The game
    // controller is first read in a test body, when the store, the clock and the service address
    // are all in place.
    void SetUp() override {
        Preferences::setInstance(prefs.get());
        Clock::setInstance(&clock);
        setTriviaBaseUrlOverride(service.baseUrl());
    }
    // The container goes first, while the store, the clock and the address its providers used are
    // still installed. The global pointers are then cleared, since the members they point to die
    // with the fixture.
    void TearDown() override {
        container.reset();
        setTriviaBaseUrlOverride(QString());
        Clock::setInstance(nullptr);
        Preferences::setInstance(nullptr);
    }

    TriviaGameController& game() { return container->read(triviaGameControllerProvider); }
    // Starts a round and waits until it plays or failed.
    TriviaPhase start() {
        bool done = false;
        auto starting = startAndMark(done);
        // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that has
        // a result.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return game().state().phase;
    }
    // The flag tells that the load is over, not that it succeeded: it is set in the playing, error
    // and idle cases alike. It is held by reference, so it has to live until the round's task has
    // ended.
    QCoro::Task<> startAndMark(bool& done) {
        QCoro::Task<> starting = game().startRound();
        co_await std::move(starting);
        done = true;
    }
    // Answers each question (right for the first `right` of them) and passes it.
    void play(int right) {
        const int total = int(game().state().questions.size());
        for (int i = 0; i < total; ++i) {
            const auto* q = game().state().currentQuestion();
            // A fatal failure here leaves only play(), not the test that called it.
            ASSERT_NE(q, nullptr);
            QString wrong;
            for (const auto& c : q->choices)
                if (c != q->correctAnswer) wrong = c;
            // With 7 right of 10, questions 0 to 6 get the correct answer and 7 to 9 the wrong
            // one.
            game().answerCurrent(i < right ? q->correctAnswer : wrong);
            // The repeat is the correct answer, so if it counted, the questions answered wrong
            // would score too and the XP check would fail.
            game().answerCurrent(q->correctAnswer); // a second answer is ignored
            // The last question is answered but not passed, so the caller can still look at the
            // running round and end it itself.
            if (i + 1 < total) test::await(game().next());
        }
    }
    template <typename T>
    T settled(const state::FutureProvider<T>& provider) {
        auto& cell = container->cell(provider);
        EXPECT_TRUE(waitUntil([&] { return !cell.get().isLoading(); }));
        // A cell that settles without a value reads as T{}: 0 for a number, an empty list for the
        // history.
        return cell.get().value() ? *cell.get().value() : T{};
    }

    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    test::FakeClock clock{1'780'000'000'000};
    FakeTriviaService service;
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
};

} // namespace

TEST_F(TriviaGame, ARoundScoresByTheChosenDifficultyAndIsRecordedOnce) {
    struct Case {
        TriviaDifficulty difficulty;
        int questions;
        int right;
        int xp;
    };
    // The XP is the number of right answers times a rate: 10 × 35 = 350 on hard, 7 × 15 = 105 on
    // any, 3 × 10 = 30 on easy. Wrong answers take nothing away. The last case also has fewer
    // questions than the others.
    const std::vector<Case> cases{
        {TriviaDifficulty::hard, 10, 10, 350}, {TriviaDifficulty::any, 10, 7, 105}, {TriviaDifficulty::easy, 7, 3, 30}};
    int rounds = 0;
    int totalXp = 0;
    // Reading the total before the first round means the later reads must show a refreshed value,
    // not the one already held by the container.
    EXPECT_EQ(settled(triviaTotalXpProvider), 0);
    for (const auto& c : cases) {
        service.setQuestionCount(c.questions);
        game().setDifficulty(c.difficulty);
        game().setCategory(triviaCategoryById(23));
        // The second and third rounds start straight from the finished phase, with no reset
        // between them.
        ASSERT_EQ(start(), TriviaPhase::playing);
        EXPECT_EQ(game().state().questions.size(), c.questions);
        play(c.right);
        EXPECT_TRUE(game().state().isLastQuestion());
        EXPECT_EQ(game().state().xpEarned(), c.xp);
        // Two quick presses on the last question's button record one round.
        auto first = game().next();
        // Called before the first task is awaited, so both presses are under way together. The
        // phase is already finished at this point, before either task has been waited for.
        auto second = game().next();
        EXPECT_EQ(game().state().phase, TriviaPhase::finished);
        test::await(std::move(first));
        test::await(std::move(second));
        ++rounds;
        totalXp += c.xp;
        const auto history = settled(triviaHistoryProvider);
        // A double record would give two entries after the first round. The newest entry comes
        // first in the list.
        ASSERT_EQ(history.size(), rounds);
        EXPECT_EQ(history.first().total, c.questions);
        EXPECT_EQ(history.first().correct, c.right);
        EXPECT_EQ(history.first().categoryName, u"History"_s);
        EXPECT_EQ(history.first().categoryId, 23);
        EXPECT_EQ(history.first().difficulty, c.difficulty);
        // The total grows over the cases: 350, then 455, then 485.
        EXPECT_EQ(settled(triviaTotalXpProvider), totalXp);
        // The clock is not advanced in this test, so three rounds still make a streak of 1.
        EXPECT_EQ(settled(triviaStreakProvider), 1);
    }
}

TEST_F(TriviaGame, FailuresEndInTheErrorPhaseWithThePlayersMessage) {
    struct Case {
        FakeResponse answer;
        QString message;
    };
    // Codes 1, 2 and 5 have messages of their own, and 7 shows the general one with its number.
    // The last three cases fail differently: a good code with no questions, a body that is not
    // JSON, and an HTTP error status.
    const std::vector<Case> cases{
        {FakeResponse::json(R"({"response_code":1})"),
         u"Not enough questions for those filters — try a broader category or \"Mixed\" difficulty."_s},
        {FakeResponse::json(R"({"response_code":2})"), u"Invalid request to the trivia service."_s},
        {FakeResponse::json(R"({"response_code":5})"), u"Too many requests — wait a few seconds and try again."_s},
        {FakeResponse::json(R"({"response_code":7})"), u"The trivia service returned an unexpected error (7)."_s},
        {FakeResponse::json(R"({"response_code":0,"results":[]})"), kTriviaNoQuestions},
        {FakeResponse::json("<html>", 200), kTriviaLoadFailed},
        {FakeResponse::json("{}", 503), u"Couldn't reach the trivia service. Check your connection. (badResponse)"_s},
    };
    for (const auto& c : cases) {
        // One answer is queued per case, so a load that asked again would get the service's
        // ordinary questions and end in playing.
        service.queueQuestions(c.answer);
        EXPECT_EQ(start(), TriviaPhase::error) << c.message.toStdString();
        EXPECT_EQ(game().state().errorMessage, c.message);
        EXPECT_TRUE(game().state().questions.isEmpty());
    }
    game().setCategory(triviaCategoryById(9));
    EXPECT_EQ(game().state().errorMessage, std::nullopt) << "a new choice clears the message";
    // Only the message goes; choosing a category neither starts a round nor leaves the error
    // phase.
    EXPECT_EQ(game().state().phase, TriviaPhase::error);
}

TEST_F(TriviaGame, ATokenTheServiceNoLongerKnowsIsDroppedAndANewOnePrimedLater) {
    prefs->setValue(QString::fromLatin1(kTriviaTokenKey), u"forgotten"_s);
    service.setNextToken("fresh-token");
    ASSERT_EQ(start(), TriviaPhase::playing);
    const auto asked = service.recorded();
    // One request with the unknown token and one repeat without it; the player sees only a round
    // that plays.
    ASSERT_EQ(service.questionRequests(), 2);
    EXPECT_EQ(asked.at(0).param("token"), "forgotten");
    EXPECT_EQ(asked.at(1).param("token"), "") << "the round goes without a token";
    EXPECT_FALSE(prefs->contains(QString::fromLatin1(kTriviaTokenKey)));

    // One millisecond short of the delay. Events are processed so that a timer that had fired too
    // early would show up in the count.
    clock.advance(TriviaGameController::kTokenPrimeDelayMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.tokenRequests("request"), 0);
    clock.advance(1);
    // The new token comes over the network, so its arrival in the store has to be waited for even
    // though the delay has passed.
    ASSERT_TRUE(
        waitUntil([&] { return prefs->stringValue(QString::fromLatin1(kTriviaTokenKey)) == u"fresh-token"_s; }));

    // The next round is served with it.
    game().reset();
    ASSERT_EQ(start(), TriviaPhase::playing);
    EXPECT_EQ(service.recorded().back().param("token"), "fresh-token");
}

TEST_F(TriviaGame, AnExhaustedTokenIsResetAndAskedAgainOnce) {
    // Issue a token first, then mark it exhausted.
    service.setNextToken("seen-all");
    // Nothing is stored yet, so this round starts the delayed request for a token.
    ASSERT_EQ(start(), TriviaPhase::playing);
    clock.advance(TriviaGameController::kTokenPrimeDelayMs);
    ASSERT_TRUE(waitUntil([&] { return prefs->contains(QString::fromLatin1(kTriviaTokenKey)); }));
    service.exhaust("seen-all");
    ASSERT_EQ(start(), TriviaPhase::playing);
    // The exhausted token is reset once, then the questions are asked for again within the same
    // load.
    EXPECT_EQ(service.tokenRequests("reset"), 1);
    EXPECT_EQ(service.recorded().back().param("token"), "seen-all") << "the same token, now reset";

    // Without a stored token there is nothing to reset; a second code 4 ends the round's load.
    prefs->remove(QString::fromLatin1(kTriviaTokenKey));
    service.queueCode(4);
    service.queueCode(4);
    EXPECT_EQ(start(), TriviaPhase::error);
    // The count is still the 1 from the earlier reset, so this load sent none.
    EXPECT_EQ(service.tokenRequests("reset"), 1);
    EXPECT_EQ(game().state().errorMessage, u"You've seen every question in this set — resetting it."_s);
}

TEST_F(TriviaGame, AnOvertakenOrResetLoadChangesNothing) {
    // These questions differ from the service's ordinary ones, whose first correct answer is
    // "Right 1", so the text shows which load filled the state.
    FakeResponse slow = FakeResponse::json(FakeTriviaService::questionsJson(10, 100));
    slow.delayBeforeHeadersMs = 400;
    service.queueQuestions(slow);
    bool firstDone = false;
    auto first = startAndMark(firstDone);
    // The slow answer must be taken by the first round's request; if the second round started
    // sooner, it could take it instead.
    ASSERT_TRUE(waitUntil([&] { return service.questionRequests() == 1; }));
    ASSERT_EQ(start(), TriviaPhase::playing);
    // The late answer has to be handled before the check, or the check would pass merely by coming
    // too early.
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(game().state().questions.first().correctAnswer, u"Right 1"_s) << "the second round's questions stay";

    service.queueQuestions(slow);
    bool resetDone = false;
    auto third = startAndMark(resetDone);
    EXPECT_EQ(game().state().phase, TriviaPhase::loading);
    // Reset comes while the request is still open. Its answer must then neither fill in questions
    // nor move the phase from idle.
    game().reset();
    ASSERT_TRUE(waitUntil([&] { return resetDone; }));
    EXPECT_EQ(game().state().phase, TriviaPhase::idle);
    EXPECT_TRUE(game().state().questions.isEmpty());
    EXPECT_EQ(game().state().category, triviaCategories().first()) << "reset keeps the choices";
}
