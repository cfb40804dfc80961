/*
 * One handler copies the stored answer under the mutex the setters also take, so a test can
 * replace it while the server is running.
 */
#include "fakes/FakeCinemaService.h"

namespace tarvo::test {

FakeCinemaService::FakeCinemaService() {
    m_server.route("/api/cinema.php", [this](const RecordedRequest&) {
        std::lock_guard lock(m_mutex);
        return m_response;
    });
}

void FakeCinemaService::setBody(std::string json) { answerAll(FakeResponse::json(std::move(json))); }

void FakeCinemaService::answerAll(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_response = std::move(response);
}

} // namespace tarvo::test
