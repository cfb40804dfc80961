/*
 * Turns one network reply at a time into something a coroutine can pull from. open() sends each
 * hop itself and sleeps in nextSign() until the reply shows a status, then hands a 2xx reply to a
 * PcHttpResponse, whose next() empties the buffer with the same kind of wait. A wake says only
 * that something happened, so both loops look at the reply again after each one. Closing the
 * client sets m_closed and aborts its replies; the woken coroutines then end with a PcError.
 */
#include "features/recordings/pc/PcHttp.h"

#include "core/AsyncWait.h"
#include "core/BuildConfig.h"
#include "core/Preferences.h"
#include "core/utils/Clock.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace tarvo::recordings {

namespace {

const QString kAgentKey = QStringLiteral("recording_user_agent");

// A CR or LF would end the header line it stands in and begin another, so texts holding one are
// not sent.
bool hasLineBreak(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

// Gives 0 until a status line has arrived, because an unset attribute converts to 0; open() uses
// that to tell "no head yet" from a real status.
int statusOf(const QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

PcError closedError() { return PcError(PcError::Kind::Socket, QStringLiteral("connection closed")); }

// Qt's error texts carry the request's address, and with it the provider's login: the failure
// is worded from its code instead.
PcError networkFailure(QNetworkReply::NetworkError code) {
    using E = QNetworkReply::NetworkError;
    switch (code) {
    case E::TimeoutError: return PcError(PcError::Kind::Timeout, QStringLiteral("timed out"));
    // abort() finishes a reply with this code, so a request ended by closeNow() reads as a closed
    // connection.
    case E::OperationCanceledError: return closedError();
    case E::ConnectionRefusedError:
        // The text goes in twice because the second copy is the system text, which pcWhy() prefers
        // over the message.
        return PcError(PcError::Kind::Socket, QStringLiteral("connection refused"),
                       QStringLiteral("connection refused"));
    case E::RemoteHostClosedError:
        return PcError(PcError::Kind::Socket, QStringLiteral("connection reset"), QStringLiteral("connection reset"));
    case E::HostNotFoundError:
        return PcError(PcError::Kind::Socket, QStringLiteral("host not found"), QStringLiteral("host not found"));
    case E::SslHandshakeFailedError:
        return PcError(PcError::Kind::Socket, QStringLiteral("tls handshake failed"),
                       QStringLiteral("tls handshake failed"));
    default: {
        // valueToKey() gives null for a code without an enumerator; the bare number is used then.
        const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(int(code));
        return PcError(PcError::Kind::Socket, key ? QString::fromLatin1(key) : QString::number(int(code)));
    }
    }
}

// Waits for the reply's next sign of life (its request sent, a piece of its head or body, its
// end, its going) or for `limitMs` of Clock time; false when the limit came first.
QCoro::Task<bool> nextSign(QPointer<QNetworkReply> reply, qint64 limitMs) {
    // A limit already used up counts as a time-out without arming anything, so callers can pass
    // "deadline minus now" even when it is negative.
    if (!reply || limitMs <= 0) co_return reply&& limitMs > 0;
    struct Wait {
        QObject receiver; // the connections and the timer go with the wait
        OneShot fired;
        bool timedOut{false};
    };
    auto wait = std::make_shared<Wait>();
    // The lambdas hold this bare pointer. They are tied to the receiver inside the same object, so
    // the connections end when the Wait does and no late signal reaches freed memory.
    Wait* w = wait.get();
    const auto fire = [w] { w->fired.set(); };
    QObject::connect(reply, &QNetworkReply::requestSent, &w->receiver, fire);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &w->receiver, fire);
    QObject::connect(reply, &QNetworkReply::readyRead, &w->receiver, fire);
    QObject::connect(reply, &QNetworkReply::finished, &w->receiver, fire);
    // Deletion of the reply has to wake the waiter too; it then finds its QPointer null.
    QObject::connect(reply, &QObject::destroyed, &w->receiver, fire);
    const Clock::TimerId timer = Clock::instance().callLater(limitMs, &w->receiver, [w] {
        w->timedOut = true;
        w->fired.set();
    });
    const OneShot fired = w->fired;
    co_await fired;
    Clock::instance().cancel(timer);
    // The timer can still fire between a sign and the moment this resumes, so false does not prove
    // that nothing came. Both callers check the reply again before they report a time-out.
    co_return !wait->timedOut;
}

void dropReply(QNetworkReply* reply) {
    if (!reply) return;
    // Disconnected first, because abort() emits finished at once and nobody should hear of it. The
    // deletion is deferred as this may run inside one of the reply's own signals.
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

} // namespace

QString pcCaptureUserAgent() {
    const QString chosen = Preferences::instance().stringValue(kAgentKey).trimmed();
    // Line breaks at the ends are already trimmed off; one inside the text makes the whole
    // preference be passed over, not repaired.
    if (!chosen.isEmpty() && !hasLineBreak(chosen)) return chosen;
    return QStringLiteral("TarvoTV/") + QString::fromLatin1(build::kVersionName);
}

PcRequestHeaders pcRequestHeaders(const QMap<QString, QString>& headers, const QString& fallbackAgent) {
    PcRequestHeaders out{fallbackAgent, {}};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // Lower-casing can make two keys equal: with both "Referer" and "referer" given, the
        // second overwrites the first, as capitals sort earlier in the map.
        const QString name = it.key().trimmed().toLower();
        const QString value = it.value().trimmed();
        // The untrimmed texts are tested, so even a line break at the very end of a value drops
        // the header.
        if (name.isEmpty() || hasLineBreak(it.key()) || hasLineBreak(it.value())) continue;
        if (name == u"user-agent") {
            if (!value.isEmpty()) out.userAgent = value;
        } else if (name != u"range" && name != u"accept-encoding" && name != u"host") {
            out.extra.insert(name, value);
        }
    }
    return out;
}

bool pcIsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

PcHttpClient::PcHttpClient(PcRequestHeaders headers, QObject* parent)
    : QObject(parent), m_headers(std::move(headers)), m_network(std::make_unique<QNetworkAccessManager>()) {}

// Runs while m_network still exists; the manager goes afterwards and takes its child replies
// along, which is why responses hold them by QPointer.
PcHttpClient::~PcHttpClient() { closeNow(); }

void PcHttpClient::closeNow() {
    // Set before the aborts, so a coroutine they wake sees a closed client and does not go on to
    // another hop. Nothing sets it back.
    m_closed = true;
    if (!m_network) return;
    // abort() reports the end at once; the waits it wakes resume from the event loop.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) reply->abort();
}

QCoro::Task<std::unique_ptr<PcHttpResponse>> PcHttpClient::open(QUrl url, PcOpenLimits limits,
                                                                std::optional<PcByteRange> range) {
    QUrl current = std::move(url);
    // One turn is one hop: check the address, send a fresh request with the same headers and
    // range, wait for the head, then follow, fail or return.
    for (int hops = 0;; ++hops) {
        if (m_closed) throw closedError();
        // The message names only the scheme, cut to 16 characters, since the full address may
        // carry a login.
        if (!pcIsWebAddress(current))
            throw PcError(PcError::Kind::Http,
                          QStringLiteral("refused a non-web address (%1)").arg(current.scheme().toLower().left(16)));
        QNetworkRequest request(current);
        // Followed below, each hop checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The extra headers go first: setting a name again replaces it, so the client's own values
        // below win.
        for (auto it = m_headers.extra.cbegin(); it != m_headers.extra.cend(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        request.setHeader(QNetworkRequest::UserAgentHeader, m_headers.userAgent);
        // The bytes as the server holds them: a compressed body would be unpacked on this thread.
        request.setRawHeader("Accept-Encoding", "identity");
        // Both ends are inclusive: start 0 and end 499 give "bytes=0-499", which asks for 500
        // bytes.
        if (range)
            request.setRawHeader("Range",
                                 "bytes=" + QByteArray::number(range->start) + '-' + QByteArray::number(range->end));

        QPointer<QNetworkReply> reply = m_network->get(request);
        reply->setReadBufferSize(kReadBuffer);
        // Drops the reply on every way out but success: a throw, the `continue` of a redirect, or
        // the destruction of this coroutine while it is suspended.
        struct Guard {
            QPointer<QNetworkReply> reply;
            bool kept{false};
            ~Guard() {
                if (!kept) dropReply(reply);
            }
        } guard{reply};
        // nextSign() does not tell which signal came, so the sending is noted here. The flag is
        // shared because the connection lives as long as the reply, which can outlast this call.
        auto sent = std::make_shared<bool>(false);
        connect(reply, &QNetworkReply::requestSent, reply, [sent] { *sent = true; });

        // Until the request is out the open limit runs; from then the head limit.
        bool headClock = false;
        qint64 deadline = Clock::instance().monotonicMs() + limits.openMs;
        while (reply && !reply->isFinished() && statusOf(reply) == 0) {
            auto waiting = nextSign(reply, deadline - Clock::instance().monotonicMs());
            const bool inTime = co_await waiting;
            // The wait may have seen the client closed or the reply deleted, so this check comes
            // before the reply is touched again.
            if (m_closed || !reply) throw closedError();
            if (!headClock && *sent) {
                headClock = true;
                // The head limit counts from the sending and does not add to what the open limit
                // had left: with the defaults, a request sent after 3 s has until 33 s, not 50 s.
                deadline = Clock::instance().monotonicMs() + limits.headMs;
            }
            // A head that arrived together with the limit still counts.
            if (!inTime && !reply->isFinished() && statusOf(reply) == 0)
                throw PcError(PcError::Kind::Timeout, QStringLiteral("no answer in time"));
        }
        if (m_closed || !reply) throw closedError();
        // The status is looked at before the reply's error, because Qt also sets an error for
        // answers such as 404, and those should read "HTTP 404".
        const int status = statusOf(reply);
        if (status == 0) throw networkFailure(reply->error());

        const QByteArray location = reply->rawHeader("Location");
        // A 3xx answer without a Location, such as 304, falls through to the failure below.
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            // `hops` is the number of redirects already followed: with a maximum of 5, the sixth
            // arrives at hops == 5 and throws.
            if (hops >= limits.maxRedirects)
                throw PcError(PcError::Kind::Http, QStringLiteral("more than %1 redirects").arg(limits.maxRedirects));
            // A relative Location is taken against the current address: "b.ts" at /live/a.ts gives
            // /live/b.ts on the same host. The next turn checks the result.
            current = current.resolved(QUrl::fromEncoded(location.trimmed()));
            continue;
        }
        if (status < 200 || status > 299) {
            // Read what the server still sends, briefly, so it sees the answer taken.
            const qint64 until = Clock::instance().monotonicMs() + limits.drainMs;
            // With the default drainMs of 0 the limit is already reached and the loop does not
            // run.
            while (reply && !reply->isFinished() && Clock::instance().monotonicMs() < until) {
                reply->readAll();
                auto waiting = nextSign(reply, until - Clock::instance().monotonicMs());
                co_await waiting;
                // Leaves the loop without throwing closedError(), so the HTTP status stays the
                // reported reason.
                if (m_closed) break;
            }
            throw PcError(PcError::Kind::Http, QStringLiteral("HTTP %1").arg(status));
        }
        // From here the response owns the reply and drops it in its destructor.
        guard.kept = true;
        co_return std::make_unique<PcHttpResponse>(reply, status, current);
    }
}

PcHttpResponse::PcHttpResponse(QNetworkReply* reply, int status, QUrl finalUrl)
    : m_reply(reply), m_status(status), m_finalUrl(std::move(finalUrl)) {}

PcHttpResponse::~PcHttpResponse() { dropReply(m_reply); }

QCoro::Task<QByteArray> PcHttpResponse::next(qint64 idleMs) {
    // Set once per call: a wake that brings no bytes does not extend the time.
    const qint64 deadline = Clock::instance().monotonicMs() + idleMs;
    while (true) {
        if (!m_reply) throw closedError();
        // Bytes come before the end and before any error, so data received ahead of a failure is
        // still delivered and the failure is thrown by a later call.
        if (m_reply->bytesAvailable() > 0) {
            QByteArray chunk = m_reply->readAll();
            m_delivered += chunk.size();
            co_return chunk;
        }
        if (m_reply->isFinished()) {
            if (m_reply->error() != QNetworkReply::NoError) throw networkFailure(m_reply->error());
            // A connection the source closed before the length it announced can come to an end
            // without an error from the network layer: it is a dropped connection, not the end.
            bool known = false;
            const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            // With 1000 B announced and 600 handed out this throws "closed after 600 of 1000 B".
            // The counts compare because the body was asked for unencoded. Without a length the
            // end is taken as it is.
            if (known && m_delivered < announced)
                throw PcError(PcError::Kind::Socket,
                              QStringLiteral("closed after %1 of %2 B").arg(m_delivered).arg(announced));
            co_return QByteArray();
        }
        auto waiting = nextSign(m_reply, deadline - Clock::instance().monotonicMs());
        const bool inTime = co_await waiting;
        // A deleted reply, late bytes or an end go round the loop again and are handled at its
        // top.
        if (!inTime && m_reply && m_reply->bytesAvailable() == 0 && !m_reply->isFinished())
            throw PcError(PcError::Kind::Timeout, QStringLiteral("no data in time"));
    }
}

} // namespace tarvo::recordings
