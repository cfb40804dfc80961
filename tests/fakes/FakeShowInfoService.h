#pragma once

// The show look-up endpoint of our web service on a loopback port: shows are keyed by the exact
// "q" text, and a show with a year answers only a request for that year (or for none). Any other
// query answers {"found": false}.

#include "support/FakeHttpServer.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvo::test {

class FakeShowInfoService {
public:
    FakeShowInfoService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeShowInfoService() { m_server.stop(); }

    // The answer object (without "found") for a name; `year` restricts it to that year.
    void addShow(const std::string& name, std::string answerFields, std::optional<std::string> year = std::nullopt);
    // Replaces every answer of the endpoint (a status, a delay, a body that is not JSON…).
    void answerAll(FakeResponse response);

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int lookups() const { return m_server.hits("/api/tvmaze.php"); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }
    void stop() { m_server.stop(); }

private:
    struct Show {
        std::string fields;
        std::optional<std::string> year;
    };
    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, Show> m_shows;
    std::optional<FakeResponse> m_override;
};

} // namespace tarvo::test
