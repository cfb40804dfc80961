#pragma once

// The client of Open Trivia DB: ten multiple-choice questions for a category and difficulty, a
// session token so a player does not see the same question twice, and its reset. Failures reach
// the caller as TriviaApiException with the text the player sees; a rate-limited answer (429)
// is asked once more after 5.5 s.

#include "features/trivia/data/TriviaData.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace tarvo::features::trivia {

// Names the question service's address at run time (a local stand-in in tests and demos).
inline constexpr const char* kTriviaUrlVariable = "TARVO_TRIVIA_URL";
// Open Trivia DB's public address, unless a test or TARVO_TRIVIA_URL names another.
[[nodiscard]] QString triviaBaseUrl();
void setTriviaBaseUrlOverride(const QString& baseUrl);

class TriviaApi {
public:
    static constexpr int kQuestionsPerRound = 10;
    static constexpr qint64 kTimeoutMs = 10'000;
    static constexpr qint64 kRateLimitWaitMs = 5'500;

    TriviaApi();
    ~TriviaApi();

    [[nodiscard]] QCoro::Task<QList<TriviaQuestion>> fetchQuestions(std::optional<int> categoryId,
                                                                    TriviaDifficulty difficulty, QString token = {});
    [[nodiscard]] QCoro::Task<QString> requestToken();
    [[nodiscard]] QCoro::Task<> resetToken(QString token);

private:
    [[nodiscard]] QCoro::Task<QJsonObject> get(QString path, QList<std::pair<QString, QString>> query);

    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace tarvo::features::trivia
