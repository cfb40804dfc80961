#pragma once

// A loopback provider of one live channel as an MPEG transport stream, scripted connection by
// connection: each GET of the stream takes the next answer of the script, the last one
// repeating. The answers are what recordings meet in the field: a refusal, a short filler of the
// same size every time, a stream that stalls, one that drops part-way, redirects.

#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <vector>

namespace tarvo::test {

// Null packets (188 bytes, sync byte 0x47) whose payload is `fill`, cut to `bytes`.
QByteArray tsPackets(long long bytes, char fill);

struct FakeTsAnswer {
    int status{200};
    long long bytes{0};       // the body's length (announced, unless chunked)
    long long stallAfter{-1}; // send this much, then nothing more until the server stops
    long long dropAfter{-1};  // send this much of the announced body, then close the connection
    int chunkSize{0};         // pacing: pieces of this size …
    int chunkDelayMs{0};      // … this far apart (real time)

    static FakeTsAnswer stream(long long bytes) { return {.bytes = bytes}; }
    static FakeTsAnswer refusal(int code) { return {.status = code}; }
    static FakeTsAnswer stall(long long after, long long bytes) { return {.bytes = bytes, .stallAfter = after}; }
    static FakeTsAnswer drop(long long after, long long bytes) { return {.bytes = bytes, .dropAfter = after}; }
};

class FakeTsSource {
public:
    explicit FakeTsSource(std::vector<FakeTsAnswer> script = {FakeTsAnswer::stream(188 * 1000)});
    // The server's handler threads read the members below: they stop before those go.
    ~FakeTsSource() { m_server.stop(); }

    void setScript(std::vector<FakeTsAnswer> script);

    // The stream itself.
    [[nodiscard]] QString streamUrl() const;
    // A chain of `hops` redirects (302) that ends at the stream.
    [[nodiscard]] QString redirectChainUrl(int hops) const;
    // One redirect to any address.
    [[nodiscard]] QString redirectUrl(const std::string& location);

    // GETs of the stream so far, with the Clock's time at each (a fake clock's, in tests).
    [[nodiscard]] int connections() const;
    [[nodiscard]] std::vector<long long> connectionTimesMs() const;
    // The body the n-th connection (from 0) was given in full; its payload bytes are 'a' + n.
    [[nodiscard]] static QByteArray bodyOf(int connection, long long bytes);

    [[nodiscard]] FakeHttpServer& server() { return m_server; }

private:
    FakeResponse answer(const RecordedRequest& request);

    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::vector<FakeTsAnswer> m_script;
    std::vector<long long> m_times;
    int m_redirects{0};
};

} // namespace tarvo::test
