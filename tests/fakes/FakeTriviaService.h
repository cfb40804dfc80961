#pragma once

// Open Trivia DB on a loopback port: "/api.php" serves multiple-choice questions in the
// service's default form (texts with HTML character references) and "/api_token.php" hands out,
// knows and resets session tokens. A token the fake never issued answers code 3; a token marked
// exhausted answers code 4 until it is reset. Answers can be scripted ahead (a status, a code,
// a body) to play rate limits and errors; unscripted questions are "Question N" with the
// correct answer "Right N".

#include "support/FakeHttpServer.h"

#include <QString>

#include <deque>
#include <mutex>
#include <set>
#include <string>

namespace tarvo::test {

class FakeTriviaService {
public:
    FakeTriviaService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeTriviaService() { m_server.stop(); }

    // The next "/api.php" answers, in order, before the default ones.
    void queueQuestions(FakeResponse response);
    // A "/api.php" answer with this response code and no results.
    void queueCode(int code);
    // How many questions the default answer holds (10).
    void setQuestionCount(int count);
    // The next "/api_token.php?command=request" answers this token.
    void setNextToken(std::string token);
    void exhaust(const std::string& token);

    // A "/api.php" answer of `count` questions (code 0) in the service's form.
    [[nodiscard]] static std::string questionsJson(int count, int firstNumber = 1);

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int questionRequests() const { return m_server.hits("/api.php"); }
    [[nodiscard]] int tokenRequests(const std::string& command) const;
    [[nodiscard]] std::vector<RecordedRequest> recorded() const { return m_server.requests(); }
    void stop() { m_server.stop(); }

private:
    FakeResponse questions(const RecordedRequest& request);
    FakeResponse token(const RecordedRequest& request);

    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::deque<FakeResponse> m_queued;
    int m_count{10};
    int m_served{0};
    int m_issued{0};
    std::string m_nextToken;
    std::set<std::string> m_known;
    std::set<std::string> m_exhausted;
};

} // namespace tarvo::test
