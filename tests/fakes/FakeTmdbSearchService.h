#pragma once

// The TMDB title-search endpoint of our web service on a loopback port: a JSON object whose
// "results" holds one object per title the test set for the "q" text (no results for another
// text), or one scripted response for every request.

#include "support/FakeHttpServer.h"

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvo::test {

class FakeTmdbSearchService {
public:
    FakeTmdbSearchService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeTmdbSearchService() { m_server.stop(); }

    // The titles answered for a search text, as film results.
    void titles(const std::string& q, const QStringList& titles);
    void answerAll(FakeResponse response);

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int requestCount() const { return m_server.hits("/api/tmdb-search.php"); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }

private:
    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::optional<FakeResponse> m_override;
};

} // namespace tarvo::test
