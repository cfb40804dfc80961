#pragma once

// The related-titles endpoint of our web service on a loopback port: answers by the exact
// "title" text, or one scripted response for every request.

#include "support/FakeHttpServer.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvo::test {

class FakeRelatedTitlesService {
public:
    FakeRelatedTitlesService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeRelatedTitlesService() { m_server.stop(); }

    // The JSON body answered for a title (any "year" and "series").
    void answer(const std::string& title, std::string json);
    // Replaces every answer (a status, a delay, a body that is not JSON…).
    void answerAll(FakeResponse response);

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int requestCount() const { return m_server.hits("/api/related.php"); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }

private:
    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::optional<FakeResponse> m_override;
};

} // namespace tarvo::test
