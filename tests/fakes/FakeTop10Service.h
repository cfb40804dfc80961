#pragma once

// The trending-titles endpoint of our web service on a loopback port: "/api/top10.php" answers
// {"titles": [...]} with the entries given (objects with a "title" or plain strings, as the
// service mixes them), or whatever answer a test sets (a status, a delay, a body that is not JSON).

#include "support/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvo::test {

class FakeTop10Service {
public:
    static constexpr const char* kPath = "/api/top10.php";

    FakeTop10Service() { setEntries({}); }

    void setEntries(const QJsonArray& entries) {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("titles"), entries}}).toJson();
        answer(FakeResponse::json(body.toStdString()));
    }
    // Every title as an object {"title": …}.
    void setTitles(const QStringList& titles) {
        QJsonArray entries;
        for (const QString& title : titles) entries.append(QJsonObject{{QStringLiteral("title"), title}});
        setEntries(entries);
    }
    void answer(FakeResponse response) { m_server.route(kPath, std::move(response)); }

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] int hits() const { return m_server.hits(kPath); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }

private:
    FakeHttpServer m_server;
};

} // namespace tarvo::test
