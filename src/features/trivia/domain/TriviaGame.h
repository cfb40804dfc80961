#pragma once

// One trivia game: ten questions for the chosen category and difficulty, one answer per
// question, the score and XP, and the finished round written once to the statistics. Loading
// recovers once from the service's "token not found" and "token exhausted" answers; a newer
// start or a reset makes an older load stale, and a stale load changes nothing.

#include "features/trivia/data/TriviaApi.h"
#include "features/trivia/data/TriviaStatsStore.h"
#include "state/cells/Cell.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvo::features::trivia {

enum class TriviaPhase : std::uint8_t { idle, loading, playing, finished, error };

struct TriviaGameState {
    TriviaPhase phase{TriviaPhase::idle};
    QList<TriviaQuestion> questions;
    int currentIndex{0};
    QMap<int, QString> answers;
    TriviaCategory category{triviaCategories().first()};
    TriviaDifficulty difficulty{TriviaDifficulty::any};
    std::optional<QString> errorMessage;

    [[nodiscard]] const TriviaQuestion* currentQuestion() const;
    [[nodiscard]] bool hasAnsweredCurrent() const { return answers.contains(currentIndex); }
    [[nodiscard]] bool isLastQuestion() const { return !questions.isEmpty() && questions.size() == currentIndex + 1; }
    // Unanswered questions count as wrong.
    [[nodiscard]] int correctCount() const;
    // By the chosen difficulty, not the questions' own.
    [[nodiscard]] int xpEarned() const { return correctCount() * xpPerCorrect(difficulty); }
};

inline const QString kTriviaLoadFailed = QStringLiteral("Something went wrong loading the round.");
inline const QString kTriviaNoQuestions = QStringLiteral(
    "No questions came back — try a broader category or \"Mixed\".");

class TriviaGameController : public state::Notifier {
    Q_OBJECT
public:
    // The token request waits this long after a round served without one.
    static constexpr qint64 kTokenPrimeDelayMs = 6'000;

    TriviaGameController(state::Container& container, std::shared_ptr<TriviaApi> api,
                         std::shared_ptr<TriviaStatsStore> store);

    [[nodiscard]] const TriviaGameState& state() const { return m_state; }

    void setCategory(const TriviaCategory& category);
    void setDifficulty(TriviaDifficulty difficulty);
    // Completes when the round plays, failed or went stale.
    QCoro::Task<> startRound();
    // A second answer to the same question is ignored.
    void answerCurrent(const QString& answer);
    // In play only: the next question, or on the last one the finished round (recorded once).
    QCoro::Task<> next();
    // Back to idle (a load in flight goes stale), keeping the category and difficulty.
    void reset();

private:
    void setState(TriviaGameState state);
    [[nodiscard]] bool stale(std::uint64_t generation) const;
    QCoro::Task<QList<TriviaQuestion>> fetch(bool freshToken);
    QCoro::Task<> primeToken();
    QCoro::Task<> retryAfter(std::uint64_t generation, int code);
    void applyQuestions(QList<TriviaQuestion> list);
    void fail(const QString& message);
    QCoro::Task<> finish();

    QPointer<state::Container> m_container;
    std::shared_ptr<TriviaApi> m_api;
    std::shared_ptr<TriviaStatsStore> m_store;
    TriviaGameState m_state;
    std::uint64_t m_generation{0};
};

extern const state::Provider<std::shared_ptr<TriviaApi>> triviaApiProvider;
extern const state::Provider<std::shared_ptr<TriviaStatsStore>> triviaStatsStoreProvider;
// Lives for the container's life: the choices and a round in progress survive the screens.
extern const state::NotifierProvider<TriviaGameController> triviaGameControllerProvider;
// Re-read after every recorded round; the streak also whenever the trivia home opens.
extern const state::FutureProvider<int> triviaTotalXpProvider;
extern const state::FutureProvider<int> triviaStreakProvider;
extern const state::FutureProvider<QList<TriviaRoundResult>> triviaHistoryProvider;

} // namespace tarvo::features::trivia
