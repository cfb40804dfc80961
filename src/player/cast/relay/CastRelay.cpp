/*
 * Pulls one HTTP source into the segmenter and serves the segments held in memory as HLS. `start`
 * closes the previous run, opens the server, begins the pull, then waits on a one-shot set by the
 * second segment, the ready timer, the end of a film or a reset. Starting, stopping and destroying
 * raise `m_gen` first, so work that carries an older number gives up instead of touching the next
 * run. A finished pull leads to a redirect hop, a delayed re-pull, the film's end or giving up
 * after too many failures.
 */
#include "player/cast/relay/CastRelay.h"

#include "core/AsyncWait.h"
#include "core/utils/Log.h"

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvo::player {

namespace {

void rlog(const QString& text) { log::line(u"TRRELAY", text); }

// Checks the first address and each redirect target alike; a URL without a host is refused even
// when its scheme fits.
bool isHttp(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Names a source in the log by its file name alone, which leaves out the directories and the
// query; a path ending in a slash gives "?".
QString lastSegment(const QUrl& url) {
    const QString file = url.fileName();
    return file.isEmpty() ? QStringLiteral("?") : file;
}

// A fresh unguessable path part for every start: a receiver that knew an old address, or
// anyone who guesses the port, finds nothing.
QByteArray makeToken() {
    // Four 32-bit words are 16 random bytes, or 32 hex digits in the path.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

void addHeader(RelayResponse& response, const QByteArray& name, const QByteArray& value) {
    response.headers.append(qMakePair(name, value));
}

// The receiver's player is a web page, which may read answers from another origin only with these
// headers. `status` adds them, so the 404 and 416 answers carry them too.
void addCors(RelayResponse& response) {
    addHeader(response, "Access-Control-Allow-Origin", "*");
    addHeader(response, "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    addHeader(response, "Access-Control-Allow-Headers", "*");
}

RelayResponse status(int code) {
    RelayResponse response;
    response.status = code;
    addCors(response);
    return response;
}

RelayResponse playlist(QByteArray body) {
    RelayResponse response = status(200);
    addHeader(response, "content-type", "application/x-mpegurl");
    // The media playlist changes as the window slides; a cached copy would name segments that are
    // gone and miss the new ones.
    addHeader(response, "cache-control", "no-cache, no-store");
    response.body = std::move(body);
    return response;
}

// The segment's bytes, or the part a "bytes=a-b" or "bytes=-n" (the last n) range names; a range
// of any other form is ignored. A range that starts past the end cannot be served (416).
RelayResponse segmentAnswer(const QByteArray& bytes, const QByteArray& range) {
    RelayResponse response = status(200);
    addHeader(response, "content-type", "video/mp2t");
    addHeader(response, "cache-control", "no-cache");
    addHeader(response, "accept-ranges", "bytes");
    // Range ends are inclusive, so 1000 bytes end at 999. An empty segment gives -1, and a range
    // asked of it ends in the 416 below.
    const qint64 last = bytes.size() - 1;
    if (!range.startsWith("bytes=") || !range.contains('-')) {
        response.body = bytes;
        return response;
    }
    const QByteArray spec = range.sliced(6);
    const qsizetype dash = spec.indexOf('-');
    const QByteArray first = spec.first(dash).trimmed();
    const QByteArray second = spec.sliced(dash + 1).trimmed();
    bool ok = false;
    qint64 start = 0;
    qint64 end = last;
    // An empty first part means a suffix: "bytes=-300" of 1000 bytes gives 700 to 999, "-5000" the
    // whole segment, and "-0" starts at 1000 and so gets 416.
    const qint64 suffix = first.isEmpty() ? second.toLongLong(&ok) : 0;
    if (first.isEmpty() && ok) {
        start = suffix > 0 ? std::max<qint64>(bytes.size() - suffix, 0) : bytes.size();
    } else {
        // An unreadable start counts as 0, and a missing or too large end becomes the last byte:
        // of 1000 bytes, "bytes=200-" and "bytes=200-5000" both give 200 to 999.
        start = std::max<qint64>(first.toLongLong(&ok), 0);
        if (!ok) start = 0;
        end = second.toLongLong(&ok);
        if (!ok) end = last;
        end = std::min(end, last);
        // A reversed range such as "500-100" gets the whole segment. The check on `start` leaves
        // "2000-" of 1000 bytes alone, whose clipped end also lies before its start, so that it
        // reaches the 416.
        if (end < start && start <= last) {
            start = 0;
            end = last;
        }
    }
    if (start > last) {
        response.status = 416;
        addHeader(response, "content-range", "bytes */" + QByteArray::number(bytes.size()));
        return response;
    }
    response.status = 206;
    addHeader(response, "content-range",
              "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' +
                  QByteArray::number(bytes.size()));
    response.body = start == 0 && end == last ? bytes : bytes.sliced(start, end - start + 1);
    return response;
}

} // namespace

std::optional<QHostAddress> CastRelay::pickLanAddress(const QList<QHostAddress>& addresses) {
    std::optional<QHostAddress> other;
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
            continue;
        const QString text = address.toString();
        bool ok = false;
        int second = text.section(QLatin1Char('.'), 1, 1).toInt(&ok);
        if (!ok) second = 0;
        const bool private172 = text.startsWith(QLatin1String("172.")) && second >= 16 && second <= 31;
        if (text.startsWith(QLatin1String("192.168.")) || text.startsWith(QLatin1String("10.")) || private172)
            return address;
        if (!other) other = address;
    }
    return other;
}

std::optional<QHostAddress> CastRelay::localAddressFor(const QHostAddress& receiver) {
    if (!receiver.isNull()) {
        // Connecting a datagram socket only asks the system for the route; nothing goes out.
        QUdpSocket probe;
        probe.connectToHost(receiver, 8009);
        if (probe.waitForConnected(200)) {
            const QHostAddress local = probe.localAddress();
            // A loopback address serves only a receiver on this same machine; any other could not
            // reach a server listening there, so the search goes on with the interfaces.
            if (!local.isNull() && (!local.isLoopback() || receiver.isLoopback())) return local;
        }
    }
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) addresses << entry.ip();
    }
    return pickLanAddress(addresses);
}

CastRelay::CastRelay(QObject* parent) : CastRelay(Options{}, parent) {}

CastRelay::CastRelay(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_ts(rlog), m_client(new QNetworkAccessManager(this)) {
    m_ts.setOnCut([this] { onCut(); });
}

CastRelay::~CastRelay() {
    // Must come before `resetState`, which wakes a `start` still waiting: if it resumes at once it
    // sees a newer generation, and if it resumes later its QPointer is empty.
    ++m_gen;
    closeResources();
    resetState();
}

QCoro::Task<std::optional<QUrl>> CastRelay::start(QUrl source, QHostAddress receiver, QHostAddress listenOn,
                                                  bool live) {
    // The number marks this run. Raising it before the reset makes an earlier `start`, woken by
    // that reset, answer none. The old run is closed before the arguments are checked, so a start
    // that aborts leaves the relay stopped.
    const quint64 generation = ++m_gen;
    closeResources();
    resetState();
    m_live = live;
    rlog(QStringLiteral("start host=%1 file=%2").arg(source.host(), lastSegment(source)));
    if (!isHttp(source)) {
        rlog(QStringLiteral("start ABORT source scheme=%1").arg(source.scheme()));
        co_return std::nullopt;
    }
    if (receiver.isNull() || listenOn.isNull()) {
        rlog(QStringLiteral("start ABORT ip=%1 gen=%2/%3")
                 .arg(listenOn.isNull() ? QStringLiteral("null") : listenOn.toString())
                 .arg(generation)
                 .arg(m_gen));
        co_return std::nullopt;
    }
    // Held locally until it listens, so `isRunning` stays false when the bind fails.
    auto server = std::make_unique<RelayHttpServer>(
        receiver, [this](const RelayRequest& request) { return answer(request); }, rlog);
    if (!server->listen(listenOn)) {
        rlog(QStringLiteral("start ABORT bind ip=%1").arg(listenOn.toString()));
        co_return std::nullopt;
    }
    m_token = makeToken();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(listenOn.toString());
    url.setPort(server->port());
    url.setPath(QLatin1Char('/') + QString::fromLatin1(m_token) + QStringLiteral("/live.m3u8"));
    m_url = url;
    m_server = std::move(server);
    m_reconnects = 0;
    m_ready = std::make_unique<OneShot>();
    // `settleReady` destroys `m_ready` after setting it, so the coroutine and the timer each need
    // a copy of their own to hold on to.
    OneShot ready = *m_ready;
    m_readyTimer = Clock::instance().callLater(m_options.readyWait.count(), this, [this, ready]() mutable {
        // The timer has fired, so its id is cleared first; otherwise `settleReady` would later
        // cancel an id that is no longer this timer's.
        m_readyTimer = 0;
        ready.set();
    });
    pull(source, generation);

    QPointer<CastRelay> self(this);
    co_await ready;
    // The relay may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self) co_return std::nullopt;
    rlog(QStringLiteral("start RETURN url=%1 segs=%2 videoPid=%3")
             .arg(m_url.toString(QUrl::RemovePath), QString::number(segmentCount()), QString::number(videoPid())));
    if (m_gen != generation) co_return std::nullopt;
    co_return m_url;
}

void CastRelay::stop() {
    ++m_gen;
    // Read before `closeResources`, which drops the server that `isRunning` looks at.
    const bool wasRunning = isRunning();
    closeResources();
    resetState();
    if (wasRunning) rlog(QStringLiteral("stop"));
}

void CastRelay::closeResources() {
    dropReply();
    m_server.reset();
    m_url.clear();
    m_token.clear();
}

void CastRelay::dropReply() {
    if (!m_reply) return;
    // Disconnecting has to come before `abort`, which emits `finished`: the handler would
    // otherwise take this deliberate end for a dropped source and schedule a re-pull.
    // `deleteLater` is used because this can run inside one of the reply's own signals.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void CastRelay::resetState() {
    m_ts.reset();
    m_reconnects = 0;
    m_shortPulls = 0;
    m_ended = false;
    cancelReconnect();
    // Wakes a `start` that still waits, so callers raise `m_gen` beforehand to make it answer
    // none.
    settleReady();
}

// Ends the ready wait early or cleans up after it. Repeated calls do nothing, since both the timer
// id and the one-shot are cleared the first time.
void CastRelay::settleReady() {
    if (m_readyTimer != 0) Clock::instance().cancel(std::exchange(m_readyTimer, 0));
    if (!m_ready) return;
    m_ready->set();
    m_ready.reset();
}

// `target` is the redirect hop being followed, empty on the first request. `source` is passed
// along unchanged, so a re-pull starts again from the original address and not from a redirect
// target that may have expired.
void CastRelay::pull(const QUrl& source, quint64 generation, const QUrl& target, int hops) {
    if (m_gen != generation) return;
    dropReply();
    QNetworkRequest request(target.isEmpty() ? source : target);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    // Bytes as sent: a compressed body would not be a transport stream.
    request.setRawHeader("Accept-Encoding", "identity");
    // Redirects are followed here, so that each one is checked: http(s) only, at most five.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(m_options.idleLimit.count()));
    QNetworkReply* reply = m_client->get(request);
    m_reply = reply;
    m_pullStartedMs = Clock::instance().monotonicMs();
    // A new reply does not continue the last one's bytes, so nothing half-read may be joined to
    // its start.
    m_ts.dropCarry();

    // The body is read as a transport stream only after a success status: an error page or a
    // login form is not fed to the segmenter.
    auto accepted = std::make_shared<std::optional<bool>>();
    // Gives one lasting verdict per reply, whichever signal comes first. Until a final status is
    // known it answers false without storing anything; 2xx stores true; 4xx and 5xx store false
    // and abort the reply, whose end then takes the ordinary re-pull path.
    auto judge = [reply, accepted] {
        if (accepted->has_value()) return **accepted;
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) return false;
        const int status = code.toInt();
        if (status < 200 || (status >= 300 && status < 400)) return false; // interim, or a redirect
        rlog(QStringLiteral("pull status=%1 ctype=%2 len=%3")
                 .arg(status)
                 .arg(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                      reply->header(QNetworkRequest::ContentLengthHeader).toString()));
        *accepted = status >= 200 && status < 300;
        // Not from inside the reply's own signal: the reply would report its end twice.
        if (!**accepted) QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        return **accepted;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, judge);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, judge, generation] {
        if (m_gen != generation || !judge()) return;
        const QByteArray chunk = reply->readAll();
        m_ts.feed(chunk);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, source, generation, hops, accepted] {
        // Only the current reply may decide what happens next; one that has been replaced is
        // ignored.
        if (m_reply != reply) return;
        m_reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            const QUrl next = reply->url().resolved(QUrl::fromEncoded(location));
            if (!isHttp(next)) {
                rlog(QStringLiteral("pull redirect refused scheme=%1").arg(next.scheme()));
            } else if (hops >= kMaxRedirects) {
                rlog(QStringLiteral("pull redirect refused: more than %1").arg(kMaxRedirects));
            } else {
                pull(source, generation, next, hops + 1);
                return;
            }
        }
        // The error's code only: its text may carry the source's address, logins included.
        if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::OperationCanceledError)
            rlog(QStringLiteral("pull error=%1").arg(int(reply->error())));
        // The stored verdict matters as well as the error: a refused redirect can finish without
        // an error, yet nothing of the film was read.
        if (!m_live && reply->error() == QNetworkReply::NoError && accepted->value_or(false)) {
            // The whole film went through: pulling it again would start it over.
            m_ts.finish();
            m_ended = true;
            rlog(QStringLiteral("source ended segs=%1").arg(segmentCount()));
            settleReady();
            return;
        }
        // With the default of 10 s, a pull that lasted 3 s adds one and a pull that lasted 12 s
        // clears the count.
        if (Clock::instance().monotonicMs() - m_pullStartedMs < m_options.steadyPull.count()) ++m_shortPulls;
        else m_shortPulls = 0;
        reconnect(source, generation);
    });
}

void CastRelay::reconnect(const QUrl& source, quint64 generation) {
    if (m_gen != generation || !m_server) return;
    // Giving up ends only the pulling: the server stays open and the segments already held can
    // still be fetched.
    if (m_reconnects >= m_options.maxReconnects) {
        rlog(QStringLiteral("reconnect GIVE UP after %1").arg(m_reconnects));
        return;
    }
    const int n = ++m_reconnects;
    rlog(QStringLiteral("reconnect #%1 (source dropped/EOF)").arg(n));
    cancelReconnect();
    // The larger count sets the wait. A source that yields a segment and closes after 3 s has `n`
    // back at 1 each time, but on its fourth short pull in a row the wait is 4 × 500 ms = 2 s; the
    // cap of 6 makes it 3 s at most.
    const auto wait = m_options.reconnectStep * std::min(std::max(n, m_shortPulls), 6);
    m_reconnectTimer = Clock::instance().callLater(wait.count(), this, [this, source, generation] {
        m_reconnectTimer = 0;
        // Checked again because the relay may have been stopped or restarted while the timer ran.
        if (m_gen == generation && m_server) pull(source, generation);
    });
}

void CastRelay::cancelReconnect() {
    if (m_reconnectTimer != 0) Clock::instance().cancel(std::exchange(m_reconnectTimer, 0));
}

void CastRelay::onCut() {
    // A segment came out, so the source works: the re-pull limit counts failures in a row.
    m_reconnects = 0;
    if (m_ts.segments().size() >= 2) settleReady();
}

QByteArray CastRelay::masterPlaylist() const {
    // Stream type 0x24 is announced as HEVC and any other value as H.264, including when no video
    // has been recognised yet. The bandwidth and resolution are constants, not measurements of the
    // source.
    const QByteArray video = m_ts.videoType() == 0x24 ? "hvc1.1.6.L93.B0" : "avc1.64001f";
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=4000000,CODECS=\"" + video +
           ",mp4a.40.2\",RESOLUTION=1280x720\nmedia.m3u8\n";
}

// Needs at least one segment, because it reads `front()`; `answer` sends 404 instead while there
// is none.
QByteArray CastRelay::mediaPlaylist() const {
    const auto& segs = m_ts.segments();
    double longest = 0;
    for (const auto& s : segs) longest = std::max(longest, s.seconds);
    // HLS wants a whole number of seconds that covers the longest segment: 5.2 s gives 6. The
    // lower bound keeps it from being 0.
    const int target = std::clamp(int(std::ceil(longest)), 1, 30);
    // A sliding window: segments leave the front, which an EVENT playlist must never do, so no
    // playlist type is given.
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(target) +
                     "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(segs.front().seq) + '\n';
    // File names carry the same running number as the media sequence, so a window starting at
    // segment 7 lists s7.ts first and the player can line it up with the window it fetched before.
    for (const auto& s : segs)
        out += "#EXTINF:" + QByteArray::number(s.seconds, 'f', 3) + ",\ns" + QByteArray::number(s.seq) + ".ts\n";
    // The end tag tells the player that no more segments will come, so it stops asking for the
    // playlist.
    if (m_ended) out += "#EXT-X-ENDLIST\n";
    return out;
}

RelayResponse CastRelay::answer(const RelayRequest& request) const {
    // Answered before the path is looked at, so a browser's preflight request succeeds for any
    // address.
    if (request.method == "OPTIONS") return status(200);
    if (request.method != "GET" && request.method != "HEAD") return status(404);
    const QByteArray prefix = '/' + m_token + '/';
    // With an empty token the prefix would be "//", which a request could match, so that case is
    // refused explicitly.
    if (m_token.isEmpty() || !request.path.startsWith(prefix)) return status(404);
    const QByteArray name = request.path.sliced(prefix.size());
    if (name == "live.m3u8") return playlist(masterPlaylist());
    if (name == "media.m3u8") return m_ts.segments().empty() ? status(404) : playlist(mediaPlaylist());
    // "s.ts" has four characters and no number, hence more than 4. For "s12.ts" the slice starts
    // at 1 and takes 6 - 4 = 2 characters, "12".
    if (name.size() > 4 && name.startsWith('s') && name.endsWith(".ts")) {
        const QByteArray digits = name.sliced(1, name.size() - 4);
        // `toInt` alone would also accept a sign or surrounding spaces; `ok` in turn catches
        // numbers too large for an int.
        const bool allDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        bool ok = false;
        const int seq = digits.toInt(&ok);
        if (allDigits && ok) {
            // A segment that is not held, such as one that has left the window, falls through to
            // the 404.
            if (const RelaySegment* seg = m_ts.segment(seq)) return segmentAnswer(seg->bytes, request.header("range"));
        }
    }
    return status(404);
}

} // namespace tarvo::player
