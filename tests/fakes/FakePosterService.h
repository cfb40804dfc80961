#pragma once

// The poster look-up endpoint of our web service on a loopback port: posters are keyed by the
// exact "title" text and whether "series" is "1"; any other query answers an object without a
// "url". The same server can serve the pictures themselves, so a tile can show what it found.

#include "support/FakeHttpServer.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tarvo::test {

class FakePosterService {
public:
    FakePosterService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakePosterService() { m_server.stop(); }

    // The "url" answered for a title of a film (series false) or a series.
    void addPoster(const std::string& title, bool series, std::string url);
    // Replaces every answer of the endpoint (a status, a delay, a body that is not JSON…).
    void answerAll(FakeResponse response);
    // Serves `response` at `path` on the same server (a picture a found address points to).
    void serve(const std::string& path, FakeResponse response) { m_server.route(path, std::move(response)); }

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int lookups() const { return m_server.hits("/api/poster.php"); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }
    void stop() { m_server.stop(); }

private:
    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, bool>, std::string> m_posters;
    std::optional<FakeResponse> m_override;
};

} // namespace tarvo::test
