/*
 * Runs real requests from QNetworkAccessManager against the fake server and checks what a client
 * sees: status, headers, body, timing, dropped connections, redirects and TLS. Most cases script a
 * route, call fetch(), which waits for the reply and copies it into a Result, and then compare
 * that with the script or with the server's own record of requests. Timing checks use lower bounds
 * a little under the scripted delay and generous upper bounds, so that a busy machine does not
 * fail them.
 */
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

using namespace tarvo::test;

namespace {

struct Result {
    int status{0};
    QNetworkReply::NetworkError error{QNetworkReply::NoError};
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    qint64 firstHeadersMs{-1};
    qint64 elapsedMs{0};
    QList<QSslError> sslErrors;
};

// Waits up to 15 seconds for the reply to finish and gathers the outcome by value, so the Result
// stays usable after the reply is deleted. A failed request is not a test failure here: the caller
// judges `error`.
Result fetch(QNetworkAccessManager& nam, QNetworkRequest req) {
    QElapsedTimer t;
    t.start();
    Result r;
    QNetworkReply* reply = nam.get(req);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        // The signal can come more than once for a reply, for example across a redirect, so the
        // first time is kept.
        if (r.firstHeadersMs < 0) r.firstHeadersMs = t.elapsed();
    });
    // The errors are recorded but not ignored, so a certificate that is not accepted still fails
    // the handshake.
    QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& e) { r.sslErrors = e; });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { r.body += reply->readAll(); });
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 15000));
    // Picks up what is left since the last readyRead; bytes already read are not returned again,
    // so nothing is doubled.
    r.body += reply->readAll();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.headers = reply->rawHeaderPairs();
    r.elapsedMs = t.elapsed();
    reply->deleteLater();
    return r;
}

// Header names are compared without regard to case. The first match wins, and a missing header
// gives an empty array, the same as an empty value.
QByteArray headerOf(const Result& r, const QByteArray& name) {
    for (const auto& [k, v] : r.headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

} // namespace

TEST(FakeHttpServer, ServesScriptedStatusHeadersBodyAndCountsHits) {
    FakeHttpServer server;
    FakeResponse resp = FakeResponse::json(R"({"ok":true})", 201);
    resp.headers.push_back({"X-Fake", "yes"});
    server.route("/api/a.php", resp);
    QNetworkAccessManager nam;

    Result r = fetch(nam, QNetworkRequest(server.url(QStringLiteral("/api/a.php?x=1&y=two"))));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(headerOf(r, "X-Fake"), "yes");
    EXPECT_EQ(headerOf(r, "Content-Type"), "application/json");

    fetch(nam, QNetworkRequest(server.url(QStringLiteral("/api/a.php"))));
    Result missing = fetch(nam, QNetworkRequest(server.url(QStringLiteral("/nope"))));
    EXPECT_EQ(missing.status, 404);

    // Hits are counted by path without the query: the request with "?x=1&y=two" and the plain one
    // make 2. The unrouted path is counted as well, hence 3 in total.
    EXPECT_EQ(server.hits("/api/a.php"), 2);
    EXPECT_EQ(server.hits("/nope"), 1);
    EXPECT_EQ(server.totalHits(), 3);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].param("y"), "two");
    EXPECT_EQ(reqs[0].query, "x=1&y=two");
}

TEST(FakeHttpServer, HandlerRoutesAndPrefixesSeeTheRequest) {
    FakeHttpServer server;
    server.routePrefix("/live/", [](const RecordedRequest& req) {
        return FakeResponse::text("live:" + req.path + ":" + req.header("user-agent"));
    });
    // "/live/special/x" matches both prefixes; the longer one must answer, though the shorter was
    // registered first.
    server.routePrefix("/live/special/", [](const RecordedRequest&) { return FakeResponse::text("special"); });
    QNetworkAccessManager nam;
    QNetworkRequest req(server.url(QStringLiteral("/live/u/p/1.ts")));
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("VLC/3.0"));
    EXPECT_EQ(fetch(nam, req).body, "live:/live/u/p/1.ts:VLC/3.0");
    EXPECT_EQ(fetch(nam, QNetworkRequest(server.url(QStringLiteral("/live/special/x")))).body, "special");
}

TEST(FakeHttpServer, DelaysHeadersAndPacesAChunkedBody) {
    FakeHttpServer server;
    FakeResponse slowStart = FakeResponse::text("late");
    slowStart.delayBeforeHeadersMs = 300;
    server.route("/slow-start", slowStart);

    FakeResponse trickle = FakeResponse::text(std::string(4000, 'x'));
    trickle.chunked = true;
    trickle.chunkSize = 1000;
    trickle.chunkDelayMs = 120;
    server.route("/trickle", trickle);

    QNetworkAccessManager nam;
    Result a = fetch(nam, QNetworkRequest(server.url(QStringLiteral("/slow-start"))));
    EXPECT_EQ(a.body, "late");
    // 20 ms under the scripted 300, as slack for timer rounding.
    EXPECT_GE(a.firstHeadersMs, 280);

    Result b = fetch(nam, QNetworkRequest(server.url(QStringLiteral("/trickle"))));
    EXPECT_EQ(b.error, QNetworkReply::NoError);
    EXPECT_EQ(b.body.size(), 4000);
    EXPECT_EQ(headerOf(b, "Transfer-Encoding"), "chunked");
    // 4000 bytes in chunks of 1000 make 4 chunks with 3 pauses between them: 3 * 120 = 360 ms,
    // less 20 of slack.
    EXPECT_GE(b.elapsedMs, 3 * 120 - 20);
    // The headers must arrive before the paced body is through, so a server that held everything
    // back until the end would fail here.
    EXPECT_LT(b.firstHeadersMs, 200);
}

TEST(FakeHttpServer, DroppedConnectionIsANetworkErrorAndRedirectsAreFollowed) {
    FakeHttpServer server;
    FakeResponse dropped = FakeResponse::text(std::string(10000, 'y'));
    // The connection ends after about 100 of 10000 bytes, so the client must report an error
    // rather than a short but successful body.
    dropped.dropAfterBytes = 100;
    server.route("/drop", dropped);
    server.route("/old", FakeResponse::redirect("/new", 301));
    server.route("/new", FakeResponse::text("moved here"));

    QNetworkAccessManager nam;
    Result d = fetch(nam, QNetworkRequest(server.url(QStringLiteral("/drop"))));
    EXPECT_NE(d.error, QNetworkReply::NoError);
    EXPECT_LT(d.body.size(), 10000);

    QNetworkRequest req(server.url(QStringLiteral("/old")));
    // Follows redirects unless they lead from https to http. The hit counts below show that each
    // address was asked once.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    Result r = fetch(nam, req);
    EXPECT_EQ(r.body, "moved here");
    EXPECT_EQ(server.hits("/old"), 1);
    EXPECT_EQ(server.hits("/new"), 1);
}

TEST(FakeHttpServer, HttpsWithTheTestCertificate) {
    FakeHttpServer server(FakeHttpServer::Options{.https = true});
    server.route("/secure", FakeResponse::text("tls ok"));
    QNetworkAccessManager nam;

    QNetworkRequest req(server.url(QStringLiteral("/secure")));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // The certificate signs itself, so adding it to the authorities of this one request is enough
    // to complete its chain.
    conf.addCaCertificates(QSslCertificate::fromData(server.certificatePem()));
    req.setSslConfiguration(conf);
    Result trusted = fetch(nam, req);
    EXPECT_EQ(trusted.error, QNetworkReply::NoError)
        << (trusted.sslErrors.isEmpty() ? "" : trusted.sslErrors[0].errorString().toStdString());
    EXPECT_EQ(trusted.body, "tls ok");
    // Untrusted without it (a fresh manager: no cached connection).
    QNetworkAccessManager fresh;
    Result untrusted = fetch(fresh, QNetworkRequest(server.url(QStringLiteral("/secure"))));
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);

    EXPECT_TRUE(server.url().toString().startsWith(QStringLiteral("https://127.0.0.1:")));
}

TEST(FakeHttpServer, StopEndsAPendingDelayPromptly) {
    // Held by pointer so the test can destroy the server at a chosen moment, while the reply is
    // still pending.
    auto server = std::make_unique<FakeHttpServer>();
    FakeResponse hang = FakeResponse::text("never");
    hang.delayBeforeHeadersMs = 60'000;
    server->route("/hang", hang);
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(server->url(QStringLiteral("/hang"))));
    // The request must have reached the server before the stop; otherwise the server could go
    // before any delay had begun and the case would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return server->hits("/hang") == 1; }, 20'000));
    // Far less than the minute the reply would wait: the stop does not sit out the delay (the
    // bound leaves a loaded machine room).
    QElapsedTimer t;
    t.start();
    server.reset();
    EXPECT_LT(t.elapsed(), 30'000);
    // The client must also notice that the server is gone and finish its reply, instead of waiting
    // on.
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20'000));
    delete reply;
}
