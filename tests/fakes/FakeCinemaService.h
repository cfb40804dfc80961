#pragma once

// The cinema endpoint of our web service on a loopback port: answers every request with the
// body the test set (an empty film list until then), and counts the requests.

#include "support/FakeHttpServer.h"

#include <QString>

#include <mutex>
#include <string>

namespace tarvo::test {

class FakeCinemaService {
public:
    FakeCinemaService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeCinemaService() { m_server.stop(); }

    // The JSON body of a 200 answer.
    void setBody(std::string json);
    // Replaces the answer (a status, a delay, a body that is not JSON…).
    void answerAll(FakeResponse response);

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int requests() const { return m_server.hits("/api/cinema.php"); }
    [[nodiscard]] std::vector<RecordedRequest> recorded() const { return m_server.requests(); }

private:
    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    FakeResponse m_response = FakeResponse::json(R"({"films":[]})");
};

} // namespace tarvo::test
