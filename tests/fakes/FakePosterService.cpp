/*
 * Answers look-ups from a map the test fills, unless an override is set; that one then wins over
 * each stored poster, and nothing here clears it. Handler and setters share a mutex, so answers
 * may change while the server runs.
 */
#include "fakes/FakePosterService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo::test {

FakePosterService::FakePosterService() {
    m_server.route("/api/poster.php", [this](const RecordedRequest& req) {
        std::lock_guard lock(m_mutex);
        if (m_override) return *m_override;
        // A "series" value other than "1", or none, looks for a film.
        const auto it = m_posters.find({req.param("title"), req.param("series") == "1"});
        if (it == m_posters.end()) return FakeResponse::json(R"({"found":false})");
        const QJsonObject answer{{QStringLiteral("url"), QString::fromStdString(it->second)}};
        return FakeResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
    });
}

void FakePosterService::addPoster(const std::string& title, bool series, std::string url) {
    std::lock_guard lock(m_mutex);
    m_posters[{title, series}] = std::move(url);
}

void FakePosterService::answerAll(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_override = std::move(response);
}

} // namespace tarvo::test
