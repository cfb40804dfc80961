/*
 * Plays a quiz service from a small state under one mutex: queued answers, issued tokens,
 * exhausted tokens and a running question number. A token request adds to the issued set, which a
 * later question request checks its token against. Queued answers come before any of that and
 * leave the state as it was.
 */
#include "fakes/FakeTriviaService.h"

#include <algorithm>

namespace tarvo::test {

FakeTriviaService::FakeTriviaService() {
    m_server.route("/api.php", [this](const RecordedRequest& r) { return questions(r); });
    m_server.route("/api_token.php", [this](const RecordedRequest& r) { return token(r); });
}

void FakeTriviaService::queueQuestions(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_queued.push_back(std::move(response));
}

void FakeTriviaService::queueCode(int code) {
    // No lock here: queueQuestions takes the mutex, which is not recursive.
    queueQuestions(FakeResponse::json(R"({"response_code":)" + std::to_string(code) + R"(,"results":[]})"));
}

void FakeTriviaService::setQuestionCount(int count) {
    std::lock_guard lock(m_mutex);
    m_count = count;
}

void FakeTriviaService::setNextToken(std::string token) {
    std::lock_guard lock(m_mutex);
    m_nextToken = std::move(token);
}

void FakeTriviaService::exhaust(const std::string& token) {
    std::lock_guard lock(m_mutex);
    m_exhausted.insert(token);
}

std::string FakeTriviaService::questionsJson(int count, int firstNumber) {
    std::string results;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(firstNumber + i);
        if (!results.empty()) results += ',';
        // The texts carry HTML references so that a client has to decode them; the number keeps
        // each question distinct.
        results += R"({"type":"multiple","difficulty":"medium","category":"Science &amp; Nature",)"
                   R"("question":"Question )" +
                   n + R"( &quot;quoted&quot;?","correct_answer":"Right )" + n + R"(","incorrect_answers":["Wrong )" +
                   n + R"( a","Wrong )" + n + R"( b","Wrong )" + n + R"( c"]})";
    }
    return R"({"response_code":0,"results":[)" + results + "]}";
}

// Counts from the server's own record of requests, so m_mutex is not needed.
int FakeTriviaService::tokenRequests(const std::string& command) const {
    const auto all = m_server.requests();
    return int(std::count_if(all.begin(), all.end(), [&](const RecordedRequest& r) {
        return r.path == "/api_token.php" && r.param("command") == command;
    }));
}

FakeResponse FakeTriviaService::questions(const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    if (!m_queued.empty()) {
        FakeResponse next = std::move(m_queued.front());
        m_queued.pop_front();
        return next;
    }
    const std::string token = request.param("token");
    // A request with no token passes and gets questions. This check comes before the exhausted
    // one, so a token marked exhausted but never issued answers 3, not 4.
    if (!token.empty() && !m_known.count(token)) return FakeResponse::json(R"({"response_code":3,"results":[]})");
    if (m_exhausted.count(token)) return FakeResponse::json(R"({"response_code":4,"results":[]})");
    // Numbers run on across requests and tokens: with a count of 10 the first answer holds 1 to
    // 10, the second 11 to 20.
    const int first = m_served + 1;
    m_served += m_count;
    return FakeResponse::json(questionsJson(m_count, first));
}

FakeResponse FakeTriviaService::token(const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    const std::string command = request.param("command");
    if (command == "request") {
        // A preset token serves one request and leaves the counter alone: token-1, the preset one,
        // then token-2.
        std::string issued = m_nextToken.empty() ? "token-" + std::to_string(++m_issued) : m_nextToken;
        m_nextToken.clear();
        m_known.insert(issued);
        return FakeResponse::json(R"({"response_code":0,"response_message":"Token Generated Successfully!","token":")" +
                                  issued + R"("})");
    }
    if (command == "reset") {
        const std::string token = request.param("token");
        if (!m_known.count(token)) return FakeResponse::json(R"({"response_code":3,"token":""})");
        // The token stays known, so its next question request is answered again; the question
        // numbers do not restart.
        m_exhausted.erase(token);
        return FakeResponse::json(R"({"response_code":0,"token":")" + token + R"("})");
    }
    return FakeResponse::json(R"({"response_code":2})");
}

} // namespace tarvo::test
