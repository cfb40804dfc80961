/*
 * Runs an httplib server on a loopback port in a thread of its own and answers from the routes a
 * test sets. Each request is recorded, then dispatch() finds its handler, and the FakeResponse
 * that comes back decides the delay, the status and whether the body is generated, cut into
 * pieces, slowed or dropped. Worker threads and the test share the routes and records under
 * m_mutex. stop() raises a flag and wakes sleeping workers before it joins the thread, so a
 * scripted delay does not hold up the end of a test.
 */
#include "support/FakeHttpServer.h"

#include "support/TestCertificate.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvo::test {

FakeResponse FakeResponse::text(std::string body, int status) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

FakeResponse FakeResponse::json(std::string body, int status) {
    FakeResponse r = text(std::move(body), status);
    r.contentType = "application/json";
    return r;
}

FakeResponse FakeResponse::redirect(std::string location, int status) {
    FakeResponse r;
    r.status = status;
    r.redirectTo = std::move(location);
    return r;
}

// Names are stored in lower case by the request handler, so the caller must pass lower case. A
// missing header and an empty one both give an empty string.
std::string RecordedRequest::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

std::string RecordedRequest::param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Goes by the end of the path, letter case included: "A.TS" gets the general octet-stream type.
std::string contentTypeFor(const std::string& path) {
    auto ends = [&](const char* ext) {
        const size_t n = std::strlen(ext);
        return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
    };
    if (ends(".m3u8")) return "application/vnd.apple.mpegurl";
    if (ends(".ts")) return "video/mp2t";
    if (ends(".mp4")) return "video/mp4";
    if (ends(".srt")) return "application/x-subrip";
    if (ends(".json")) return "application/json";
    if (ends(".xml")) return "application/xml";
    if (ends(".png")) return "image/png";
    if (ends(".jpg")) return "image/jpeg";
    return "application/octet-stream";
}
} // namespace

FakeHttpServer::FakeHttpServer() : FakeHttpServer(Options{}) {}

FakeHttpServer::FakeHttpServer(Options options) : m_https(options.https), m_host(options.host) {
    // The check is on the text of the address, so a host name such as "localhost" is refused too.
    if (!m_host.starts_with("127.")) throw std::runtime_error("fake server: only loopback addresses");
    if (m_https) {
        const auto& tc = TestCertificate::get();
        m_server = std::make_unique<httplib::SSLServer>(tc.cert, tc.key);
        m_certPem = tc.certPem;
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    // Slow and stalled routes hold a worker each; give load tests room.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    m_server->set_read_timeout(30, 0);
    m_server->set_write_timeout(30, 0);
    // Small request/response exchanges otherwise wait on Nagle + delayed ACK (~40 ms each).
    m_server->set_tcp_nodelay(true);
    // Only catch-all handlers are registered here. Test routes are looked up per request in
    // dispatch(), so they can be added or replaced while the server runs.
    install();
    m_port = m_server->bind_to_any_port(m_host);
    if (m_port <= 0) throw std::runtime_error("fake server: could not bind " + m_host);
    // listen_after_bind() blocks until the server is stopped, hence the separate thread.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // bind_to_any_port already listens: connections queue in the backlog until the loop runs.
    for (int i = 0; i < 500 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

FakeHttpServer::~FakeHttpServer() { stop(); }

void FakeHttpServer::stop() {
    {
        // The flag is set under the mutex that sleepInterruptible() waits with, so a worker cannot
        // check the flag, miss the notify and then sleep its full time.
        std::lock_guard lock(m_mutex);
        if (m_stopping.exchange(true)) {
            // A repeated call, such as the destructor after an explicit stop(), ends here once the
            // thread has been joined.
            if (!m_thread.joinable()) return;
        }
    }
    m_wake.notify_all();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

// Returns true when the full wait has passed and false when the server is stopping. The wait
// releases m_mutex, so other requests go on meanwhile.
bool FakeHttpServer::sleepInterruptible(int ms) {
    if (ms <= 0) return !m_stopping;
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
    return !m_stopping;
}

void FakeHttpServer::install() {
    auto handler = [this](const httplib::Request& in, httplib::Response& out) {
        RecordedRequest req;
        req.method = in.method;
        req.path = in.path;
        for (const auto& [k, v] : in.params) req.params.emplace(k, v);
        for (const auto& [k, v] : in.headers) req.headers.emplace(lower(k), v);
        req.body = in.body;
        const auto q = in.target.find('?');
        // The query is kept as it was sent, while in.params holds the decoded pairs.
        if (q != std::string::npos) req.query = in.target.substr(q + 1);
        {
            // Recorded before the reply is made, so delayed and dropped requests count too. The
            // lock must end before dispatch(), which takes it again.
            std::lock_guard lock(m_mutex);
            m_hits[req.path]++;
            m_requests.push_back(req);
        }

        FakeResponse r = dispatch(req);
        if (!sleepInterruptible(r.delayBeforeHeadersMs)) return;

        // A redirect takes only the status, the target and the extra headers; body and shaping
        // fields are ignored.
        if (!r.redirectTo.empty()) {
            out.set_redirect(r.redirectTo, r.status);
            for (const auto& [k, v] : r.headers) out.set_header(k, v);
            return;
        }
        out.status = r.status;
        for (const auto& [k, v] : r.headers) out.set_header(k, v);

        // Zero is a valid size and gives an empty body; a negative value turns the generated body
        // off. The text is "[" followed by blanks, made from one shared 64 KiB block, so a huge
        // body needs little memory.
        if (r.fillBytes >= 0) {
            const size_t total = size_t(r.fillBytes);
            auto fill = [total](size_t offset, httplib::DataSink& sink, bool chunked) {
                static const std::string blanks = "[" + std::string(64 * 1024 - 1, ' ');
                if (offset >= total) {
                    if (chunked) sink.done();
                    return true;
                }
                // Only the first piece includes the "["; later ones start one byte into the block.
                // For 100000 bytes the pieces are 65536 and then 34464.
                const size_t n = std::min(blanks.size() - (offset == 0 ? 0 : 1), total - offset);
                return sink.write(blanks.data() + (offset == 0 ? 0 : 1), n);
            };
            if (r.chunked) {
                out.set_chunked_content_provider(
                    r.contentType, [fill](size_t offset, httplib::DataSink& sink) { return fill(offset, sink, true); });
            } else {
                out.set_content_provider(total, r.contentType, [fill](size_t offset, size_t, httplib::DataSink& sink) {
                    return fill(offset, sink, false);
                });
            }
            return;
        }
        const bool shaped = r.chunked || r.chunkSize > 0 || r.dropAfterBytes >= 0;
        if (!shaped) {
            out.set_content(r.body, r.contentType);
            return;
        }
        // httplib calls the provider after this handler has returned, so the body must outlive r;
        // sharing it also spares a copy when the lambda is copied.
        auto body = std::make_shared<std::string>(std::move(r.body));
        // Without a chunk size the whole body is one piece.
        const size_t piece = r.chunkSize > 0 ? size_t(r.chunkSize) : std::max<size_t>(body->size(), 1);
        const int pause = r.chunkDelayMs;
        const long long drop = r.dropAfterBytes;
        // httplib hands every provider call the count of bytes written so far.
        auto step = [this, body, piece, pause, drop](size_t offset, httplib::DataSink& sink, bool chunked) {
            // Returning false makes httplib break off the connection. This comes before the end
            // check, so a chunked body dropped at exactly its full length still lacks its closing
            // chunk.
            if (drop >= 0 && (long long)offset >= drop) return false;
            if (offset >= body->size()) {
                if (chunked) sink.done();
                return true;
            }
            // No pause before the first piece; a stop during a pause ends the transfer.
            if (offset > 0 && !sleepInterruptible(pause)) return false;
            size_t n = std::min(piece, body->size() - offset);
            // Trims the last piece to the drop point: 10 bytes in pieces of 4 with a drop at 6 go
            // out as 4, then 2, then the cut.
            if (drop >= 0) n = std::min<size_t>(n, size_t(drop - (long long)offset));
            return sink.write(body->data() + offset, n);
        };
        if (r.chunked) {
            out.set_chunked_content_provider(
                r.contentType, [step](size_t offset, httplib::DataSink& sink) { return step(offset, sink, true); });
        } else {
            // The full size is declared even when a drop is set, so the client can tell that the
            // body came short.
            out.set_content_provider(
                body->size(), r.contentType,
                [step](size_t offset, size_t, httplib::DataSink& sink) { return step(offset, sink, false); });
        }
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Options(".*", handler);
}

FakeResponse FakeHttpServer::dispatch(const RecordedRequest& req) {
    // The handler is copied under the lock and called after it is released, so a slow handler does
    // not block other requests and a handler may itself change routes.
    FakeHandler h;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_exact.find(req.path); it != m_exact.end()) {
            h = it->second;
        } else {
            size_t best = 0;
            for (const auto& [prefix, fn] : m_prefix) {
                // The longest matching prefix wins: with "/a" and "/a/b" set, "/a/b/c" goes to
                // "/a/b". The >= lets an empty prefix match as a last choice, since best starts at
                // 0.
                if (req.path.rfind(prefix, 0) == 0 && prefix.size() >= best) {
                    best = prefix.size();
                    h = fn;
                }
            }
        }
    }
    if (!h) return FakeResponse::text("not found", 404);
    return h(req);
}

void FakeHttpServer::route(const std::string& path, FakeResponse response) {
    // Each call returns a fresh copy, so the request handler can move the body out without
    // emptying the route.
    route(path, [response](const RecordedRequest&) { return response; });
}

void FakeHttpServer::route(const std::string& path, FakeHandler handler) {
    std::lock_guard lock(m_mutex);
    m_exact[path] = std::move(handler);
}

void FakeHttpServer::routePrefix(const std::string& prefix, FakeHandler handler) {
    std::lock_guard lock(m_mutex);
    m_prefix[prefix] = std::move(handler);
}

// Files are read anew on each request, so changes on disk show at once. The shape supplies status,
// delays and chunking; its body and content type are replaced.
void FakeHttpServer::serveDirectory(const std::string& prefix, const std::string& dir, FakeResponse shape) {
    routePrefix(prefix, [prefix, dir, shape](const RecordedRequest& req) {
        std::string rel = req.path.substr(prefix.size());
        // Refuses ".." anywhere in the rest of the path, even inside a file name such as "a..b".
        if (rel.find("..") != std::string::npos) return FakeResponse::text("bad path", 400);
        const std::filesystem::path file = std::filesystem::path(dir) / rel;
        std::ifstream in(file, std::ios::binary);
        if (!in) return FakeResponse::text("not found", 404);
        std::ostringstream ss;
        ss << in.rdbuf();
        FakeResponse r = shape;
        r.body = ss.str();
        r.contentType = contentTypeFor(rel);
        return r;
    });
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const {
    return QUrl(QString::fromStdString(baseUrl()) + pathAndQuery);
}

std::string FakeHttpServer::baseUrl() const {
    return std::string(m_https ? "https" : "http") + "://" + m_host + ":" + std::to_string(m_port);
}

int FakeHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_hits.find(path);
    return it == m_hits.end() ? 0 : it->second;
}

int FakeHttpServer::totalHits() const {
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    // Returns a copy, which the caller can walk while new requests arrive.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Clears hits and records together so both counts agree; routes stay set.
void FakeHttpServer::resetCounts() {
    std::lock_guard lock(m_mutex);
    m_hits.clear();
    m_requests.clear();
}

// Filled in the constructor only when the server speaks https.
QByteArray FakeHttpServer::certificatePem() const { return m_certPem; }

} // namespace tarvo::test
