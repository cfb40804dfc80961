#pragma once

// The trending short-clips feed of our web service on a loopback port: "/api/shorts.php"
// answers {"clips": [...]} with the entries given, or whatever answer a test sets.

#include "support/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace tarvo::test {

class FakeShortsService {
public:
    FakeShortsService() { setClips({}); }

    void setClips(const QJsonArray& clips) {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("clips"), clips}}).toJson();
        answer({.status = 200, .body = body.toStdString(), .contentType = "application/json"});
    }
    // Any other answer (a status, a delay, a body that is not the feed…).
    void answer(FakeResponse response) { m_server.route("/api/shorts.php", std::move(response)); }

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] std::vector<RecordedRequest> requests() const { return m_server.requests(); }

private:
    FakeHttpServer m_server;
};

} // namespace tarvo::test
