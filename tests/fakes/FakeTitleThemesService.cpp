/*
 * Answers title lookups from JSON texts a test stores by key. The handler and both setters share
 * one mutex, as requests arrive on the server's threads; an override, once set, hides the stored
 * texts.
 */
#include "fakes/FakeTitleThemesService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo::test {

FakeTitleThemesService::FakeTitleThemesService() {
    m_server.route("/api/title-themes.php", [this](const RecordedRequest& req) {
        std::lock_guard lock(m_mutex);
        if (m_override) return *m_override;
        const auto it = m_answers.find(req.param("norm"));
        if (it == m_answers.end()) return FakeResponse::json(R"({"themes":[]})");
        return FakeResponse::json(it->second);
    });
}

void FakeTitleThemesService::themes(const std::string& norm, const QStringList& themes) {
    const QJsonObject body{{QStringLiteral("norm"), QString::fromStdString(norm)},
                           {QStringLiteral("themes"), QJsonArray::fromStringList(themes)}};
    std::lock_guard lock(m_mutex);
    // The text is built before the lock is taken; a second call for the same norm replaces its
    // answer.
    m_answers[norm] = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

void FakeTitleThemesService::answerAll(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_override = std::move(response);
}

} // namespace tarvo::test
