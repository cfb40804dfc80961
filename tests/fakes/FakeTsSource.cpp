/*
 * Serves one stream path whose answer depends on how many connections came before: the count picks
 * the script entry and the fill byte of the body, so a test can tell which connection its bytes
 * came from. Redirect paths lead to the stream or elsewhere and are not counted as connections.
 */
#include "fakes/FakeTsSource.h"

#include "core/utils/Clock.h"

#include <algorithm>

namespace tarvo::test {

QByteArray tsPackets(long long bytes, char fill) {
    QByteArray packet(188, fill);
    packet[0] = char(0x47);
    packet[1] = char(0x1F); // PID 0x1FFF: null packets, which every reader skips
    packet[2] = char(0xFF);
    packet[3] = char(0x10);
    QByteArray out;
    out.reserve(qsizetype(bytes));
    while (out.size() + 188 <= bytes) out += packet;
    // The rest is a cut packet: 200 bytes give one whole packet and the first 12 bytes of another.
    out += packet.left(qsizetype(bytes - out.size()));
    return out;
}

FakeTsSource::FakeTsSource(std::vector<FakeTsAnswer> script) : m_script(std::move(script)) {
    m_server.route("/live.ts", [this](const RecordedRequest& request) { return answer(request); });
    m_server.routePrefix("/hop/", [](const RecordedRequest& request) {
        const int left = std::stoi(request.path.substr(5));
        // Counts down in the path: /hop/3, /hop/2, /hop/1, then the stream, which makes three
        // redirects.
        return FakeResponse::redirect(left <= 1 ? "/live.ts" : "/hop/" + std::to_string(left - 1));
    });
}

void FakeTsSource::setScript(std::vector<FakeTsAnswer> script) {
    std::lock_guard lock(m_mutex);
    // The connection count is kept, so after two connections a new script is entered at its third
    // answer.
    m_script = std::move(script);
}

QString FakeTsSource::streamUrl() const { return m_server.url(QStringLiteral("/live.ts")).toString(); }

QString FakeTsSource::redirectChainUrl(int hops) const {
    return m_server.url(QStringLiteral("/hop/%1").arg(hops)).toString();
}

QString FakeTsSource::redirectUrl(const std::string& location) {
    // A fresh path per call keeps the addresses given earlier working.
    const std::string path = "/away/" + std::to_string(++m_redirects);
    m_server.route(path, FakeResponse::redirect(location));
    return m_server.url(QString::fromStdString(path)).toString();
}

int FakeTsSource::connections() const {
    std::lock_guard lock(m_mutex);
    return int(m_times.size());
}

std::vector<long long> FakeTsSource::connectionTimesMs() const {
    std::lock_guard lock(m_mutex);
    return m_times;
}

QByteArray FakeTsSource::bodyOf(int connection, long long bytes) { return tsPackets(bytes, char('a' + connection)); }

FakeResponse FakeTsSource::answer(const RecordedRequest&) {
    FakeTsAnswer next;
    int index = 0;
    {
        std::lock_guard lock(m_mutex);
        // Index and time are taken under one lock, so two connections at once cannot share an
        // index; refused ones count too.
        index = int(m_times.size());
        m_times.push_back(Clock::instance().nowMs());
        next = m_script.empty() ? FakeTsAnswer::refusal(404)
                                : m_script[std::min<size_t>(size_t(index), m_script.size() - 1)];
    }
    if (next.status != 200) return FakeResponse::text("no such channel", next.status);
    FakeResponse r;
    r.contentType = "video/mp2t";
    r.body = bodyOf(index, next.bytes).toStdString();
    r.chunkSize = next.chunkSize;
    r.chunkDelayMs = next.chunkDelayMs;
    if (next.stallAfter >= 0) {
        // Replaces any scripted pacing: the first piece is the part to send, and the long delay
        // holds back the next.
        r.chunkSize = int(std::max<long long>(next.stallAfter, 1));
        r.chunkDelayMs = 10 * 60 * 1000; // ended early when the server stops
    }
    r.dropAfterBytes = next.dropAfter;
    return r;
}

} // namespace tarvo::test
