#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tarvo::test {

// What the fake server answers on a route. Everything is scriptable per route so a test can
// play a provider that is slow, drops connections, redirects or refuses.
struct FakeResponse {
    int status{200};
    std::string body;
    std::string contentType{"text/plain"};
    std::vector<std::pair<std::string, std::string>> headers;
    // Wait before anything (status line included) is sent.
    int delayBeforeHeadersMs{0};
    // Body sent in pieces of this size with a pause between them (0: all at once).
    int chunkSize{0};
    int chunkDelayMs{0};
    // Transfer-Encoding: chunked instead of a Content-Length.
    bool chunked{false};
    // Close the connection after this many body bytes (-1: never). Headers are already sent,
    // so the client sees a truncated answer.
    long long dropAfterBytes{-1};
    // Answer with this status and a Location header (301, 302, 307, 308).
    std::string redirectTo;
    // Instead of `body`: this many bytes made while they are sent ("[" and then blanks), so a
    // test can send an answer of any size without holding it. Content-Length unless `chunked`.
    long long fillBytes{-1};

    static FakeResponse text(std::string body, int status = 200);
    static FakeResponse json(std::string body, int status = 200);
    static FakeResponse redirect(std::string location, int status = 302);
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query; // raw query string without '?'
    std::map<std::string, std::string> params;
    std::multimap<std::string, std::string> headers; // names lower-case
    std::string body;

    [[nodiscard]] std::string header(const std::string& lowerName) const;
    [[nodiscard]] std::string param(const std::string& name) const;
};

using FakeHandler = std::function<FakeResponse(const RecordedRequest&)>;

// A loopback HTTP (or HTTPS) server on a free port of 127.0.0.1, running on its own threads so
// that code under test on the main thread talks to it through a real socket.
class FakeHttpServer {
public:
    struct Options {
        bool https{false};
        // Another address of the loopback range (127.0.0.0/8), for clients that treat
        // 127.0.0.1 as this machine's own files rather than a network peer.
        std::string host{"127.0.0.1"};
    };

    FakeHttpServer();
    explicit FakeHttpServer(Options options);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Exact path routes win over prefix routes; the longest prefix wins among prefixes.
    void route(const std::string& path, FakeResponse response);
    void route(const std::string& path, FakeHandler handler);
    void routePrefix(const std::string& prefix, FakeHandler handler);
    // Serves files below `dir` under `prefix` (content type from the extension).
    void serveDirectory(const std::string& prefix, const std::string& dir, FakeResponse shape = {});

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] bool https() const { return m_https; }
    [[nodiscard]] QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    [[nodiscard]] std::string baseUrl() const; // "http://127.0.0.1:PORT"

    // Requests that reached a path (exact path, query ignored).
    [[nodiscard]] int hits(const std::string& path) const;
    [[nodiscard]] int totalHits() const;
    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    void resetCounts();

    // Stops the server when the returned guard goes. A test declares the guard after the locals a
    // route's handler reads, so the handler threads are done before those locals are destroyed
    // (a server that outlives them lets a request still in flight read freed memory).
    class StopGuard {
    public:
        explicit StopGuard(FakeHttpServer& server) : m_server(server) {}
        ~StopGuard() { m_server.stop(); }
        StopGuard(const StopGuard&) = delete;
        StopGuard& operator=(const StopGuard&) = delete;

    private:
        FakeHttpServer& m_server;
    };
    [[nodiscard]] StopGuard stopOnExit() { return StopGuard(*this); }

    // PEM of the self-signed certificate of an HTTPS server (to trust it in a client).
    [[nodiscard]] QByteArray certificatePem() const;

    // Ends every pending delay early and stops accepting connections.
    void stop();
    [[nodiscard]] bool stopping() const { return m_stopping; }

private:
    FakeResponse dispatch(const RecordedRequest& req);
    bool sleepInterruptible(int ms);
    void install();

    bool m_https{false};
    std::string m_host{"127.0.0.1"};
    int m_port{0};
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    QByteArray m_certPem;
    std::string m_certDir;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    std::map<std::string, FakeHandler> m_exact;
    std::map<std::string, FakeHandler> m_prefix;
    std::map<std::string, int> m_hits;
    std::vector<RecordedRequest> m_requests;
};

} // namespace tarvo::test
