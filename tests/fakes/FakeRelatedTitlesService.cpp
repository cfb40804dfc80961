/*
 * Finds the scripted JSON by title under the mutex the setters share. An override, once set, wins
 * over those bodies and stays in force.
 */
#include "fakes/FakeRelatedTitlesService.h"

namespace tarvo::test {

FakeRelatedTitlesService::FakeRelatedTitlesService() {
    m_server.route("/api/related.php", [this](const RecordedRequest& req) {
        std::lock_guard lock(m_mutex);
        if (m_override) return *m_override;
        const auto it = m_answers.find(req.param("title"));
        // An unknown title gets a well-formed empty list, not an error status.
        if (it == m_answers.end()) return FakeResponse::json(R"({"titles":[]})");
        return FakeResponse::json(it->second);
    });
}

void FakeRelatedTitlesService::answer(const std::string& title, std::string json) {
    std::lock_guard lock(m_mutex);
    m_answers[title] = std::move(json);
}

void FakeRelatedTitlesService::answerAll(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_override = std::move(response);
}

} // namespace tarvo::test
