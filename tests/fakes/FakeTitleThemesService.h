#pragma once

// The title-themes endpoint of our web service on a loopback port: a JSON object whose "themes"
// lists the theme words of the title named by the "norm" key (any "year"), no themes for a title
// it does not know, or one scripted response for every request.

#include "support/FakeHttpServer.h"

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvo::test {

class FakeTitleThemesService {
public:
    FakeTitleThemesService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeTitleThemesService() { m_server.stop(); }

    // The themes answered for a matching key.
    void themes(const std::string& norm, const QStringList& themes);
    // Replaces every answer (a status, a delay, a body that is not JSON…).
    void answerAll(FakeResponse response);

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int requestCount() const { return m_server.hits("/api/title-themes.php"); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }

private:
    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::optional<FakeResponse> m_override;
};

} // namespace tarvo::test
