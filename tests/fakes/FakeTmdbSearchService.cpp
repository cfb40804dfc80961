/*
 * Answers searches from JSON texts a test stores by search text. The handler and both setters
 * share one mutex, as requests arrive on the server's threads; an override, once set, hides the
 * stored texts.
 */
#include "fakes/FakeTmdbSearchService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo::test {

FakeTmdbSearchService::FakeTmdbSearchService() {
    m_server.route("/api/tmdb-search.php", [this](const RecordedRequest& req) {
        std::lock_guard lock(m_mutex);
        if (m_override) return *m_override;
        const auto it = m_answers.find(req.param("q"));
        if (it == m_answers.end()) return FakeResponse::json(R"({"results":[]})");
        return FakeResponse::json(it->second);
    });
}

void FakeTmdbSearchService::titles(const std::string& q, const QStringList& titles) {
    QJsonArray results;
    for (const QString& title : titles)
        results.append(
            QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("type"), QStringLiteral("movie")}});
    const QJsonObject body{{QStringLiteral("results"), results}};
    std::lock_guard lock(m_mutex);
    // Lookup is by exact text, so case counts; an empty title list stores the same body an unknown
    // text gets.
    m_answers[q] = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

void FakeTmdbSearchService::answerAll(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_override = std::move(response);
}

} // namespace tarvo::test
