#pragma once

// The trending-titles endpoint of the whole-service fake: "/api/top10.php" answers
// {"titles": [...]} with the entries given (objects with a "title" or plain strings, as the
// service mixes them), or whatever answer a test sets (a status, a delay, a body that is not JSON).

#include "fakes/FakeTarvonetService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvo::test {

class FakeTop10Service {
public:
    static constexpr const char* kPath = "/api/top10.php";

    void setEntries(const QJsonArray& entries) {
        m_service.script("top10", {});
        m_service.setTopTitles(entries);
    }
    // Every title as an object {"title": …}.
    void setTitles(const QStringList& titles) {
        QJsonArray entries;
        for (const QString& title : titles) entries.append(QJsonObject{{QStringLiteral("title"), title}});
        setEntries(entries);
    }
    void answer(FakeResponse response) { m_service.answerAlways("top10", std::move(response)); }

    [[nodiscard]] QString baseUrl() const { return m_service.baseUrl(); }
    [[nodiscard]] int hits() const { return static_cast<int>(m_service.log("top10").size()); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_service.server().requests(); }

private:
    FakeTarvonetService m_service;
};

} // namespace tarvo::test
