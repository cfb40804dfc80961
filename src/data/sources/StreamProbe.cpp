/*
 * Runs two separate checks on a stream address. The existence check answers from a process-wide
 * verdict cache, or else sends one small ranged request, maps its final status to a verdict and
 * stores that. The delivery check resolves the host first, then follows redirects by hand one
 * request at a time, and keeps a short text about the last failure for later reading. Both share
 * one wait that ends at a usable status line, at the end of the reply or on a clock time-out, so
 * neither downloads a body to reach its verdict.
 */
#include "data/sources/StreamProbe.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "core/utils/Loopback.h"
#include "data/sources/Completion.h"

#include <QHash>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoroSignal>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo {

namespace {

// `at` is the clock time in milliseconds taken before the probe began, so an entry's age includes
// the probe's own duration.
struct CachedVerdict {
    ProbeVerdict verdict;
    qint64 at;
};

// No lock guards this map, so its users have to stay on one thread.
QHash<QString, CachedVerdict>& cache() {
    static QHash<QString, CachedVerdict> c;
    return c;
}

// Set by `note` and cleared when a server answers. An outcome that writes no note leaves the
// earlier text in place.
std::optional<QString>& deliveryNote() {
    static std::optional<QString> note;
    return note;
}

// The home screen probes every hero title; keep the memory from growing without end.
void remember(const QString& address, CachedVerdict verdict) {
    // The limit is enforced in two passes: entries at least 15 minutes older than the new one go
    // first, then the oldest one by one. With 2,001 fresh entries the sweep removes nothing and
    // the loop drops exactly one.
    auto& c = cache();
    c.insert(address, verdict);
    if (c.size() <= kProbeCacheLimit) return;
    for (auto it = c.begin(); it != c.end();) it = verdict.at - it->at >= kProbeCacheMs ? c.erase(it) : std::next(it);
    while (c.size() > kProbeCacheLimit) {
        auto oldest = c.begin();
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it->at < oldest->at) oldest = it;
        c.erase(oldest);
    }
}

// Covers the whole 3xx range, so a 304 counts too, although it normally carries no target.
bool isRedirect(int status) { return status >= 300 && status <= 399; }

// Waits until the reply has a final status line (or ends), at most `timeoutMs` on the app
// clock. Returns false on the time-out.
QCoro::Task<bool> waitForStatus(QNetworkReply* reply, qint64 timeoutMs, bool followsRedirects) {
    QPointer<QNetworkReply> guarded(reply);
    // A deleted or finished reply also counts as ready, so a true result does not promise a
    // status; callers must still check that the attribute is valid. When Qt follows redirects, a
    // 302 is only a step on the way and the wait goes on.
    auto ready = [guarded, followsRedirects]() {
        if (!guarded || guarded->isFinished()) return true;
        const QVariant status = guarded->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && !(followsRedirects && isRedirect(status.toInt()));
    };
    bool timedOut = false;
    QObject waiter;
    Completion<bool> woken;
    // Captures the locals by reference, so the timer must be cancelled before this coroutine
    // returns.
    const auto timer = Clock::instance().callLater(timeoutMs, &waiter, [&timedOut, &woken]() {
        timedOut = true;
        woken.resolve(false);
    });
    // A wake-up only means that something changed, for example the headers of a redirect, so the
    // condition is tested again each time. Every pass uses a new completion, and destroying `wake`
    // drops the connections of the previous pass.
    while (!ready() && !timedOut) {
        woken = Completion<bool>();
        QObject wake;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &wake, [woken]() mutable { woken.resolve(true); });
        QObject::connect(reply, &QNetworkReply::finished, &wake, [woken]() mutable { woken.resolve(true); });
        auto waiting = woken.wait();
        co_await waiting;
    }
    Clock::instance().cancel(timer);
    co_return !timedOut;
}

QCoro::Task<ProbeVerdict> probeOnce(QString address) {
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader("User-Agent", "VLC/3.0.20 LibVLC/3.0.20");
    request.setRawHeader("Range", "bytes=0-1");
    request.setRawHeader("Accept", "*/*");
    // Declared after the manager, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    auto wait = waitForStatus(reply.get(), kProbeStatusWaitMs, true);
    const bool inTime = co_await std::move(wait);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is all that is needed; without the abort, a server that ignores the range could
    // keep sending an endless stream.
    reply->abort();
    if (!inTime || !status.isValid()) co_return ProbeVerdict::unknown;
    const int code = status.toInt();
    // Only a clear answer gives a firm verdict: 206 is alive, 404 is dead, while 403 or 500 stays
    // unknown because the stream may still exist.
    if (code >= 200 && code <= 399) co_return ProbeVerdict::alive;
    if (code == 404 || code == 410) co_return ProbeVerdict::dead;
    co_return ProbeVerdict::unknown;
}

// An empty outcome means still pending. The resolver or the timer fills it, and the loop looks
// every 10 ms. The outcome is shared so that both callbacks own what they write to.
QCoro::Task<bool> systemLookup(QString host, qint64 timeoutMs) {
    auto outcome = std::make_shared<std::optional<bool>>();
    QObject waiter;
    const int id = QHostInfo::lookupHost(host, &waiter, [outcome](const QHostInfo& info) {
        *outcome = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    });
    const auto timer = Clock::instance().callLater(timeoutMs, &waiter, [outcome]() {
        if (!*outcome) *outcome = false;
    });
    while (!*outcome) {
        auto pause = sleepFor(10, &waiter);
        co_await pause;
    }
    Clock::instance().cancel(timer);
    QHostInfo::abortHostLookup(id);
    co_return **outcome;
}

void note(const QString& host, const QString& reason) { deliveryNote() = u"delivery "_s + host + u": "_s + reason; }

} // namespace

void clearStreamProbeCache() { cache().clear(); }
int streamProbeCacheSize() { return int(cache().size()); }
std::optional<QString> lastDeliveryFailure() { return deliveryNote(); }

QCoro::Task<ProbeVerdict> probeStream(QString address) {
    const qint64 now = Clock::instance().nowMs();
    // An entry aged 899,999 ms is still used; at 900,000 ms the address is probed again.
    if (const auto it = cache().constFind(address); it != cache().constEnd() && now - it->at < kProbeCacheMs)
        co_return it->verdict;
    ProbeVerdict verdict = ProbeVerdict::unknown;
    try {
        auto probe = probeOnce(address);
        verdict = co_await std::move(probe);
    } catch (...) {
        log::caught(u"probeStream");
        verdict = ProbeVerdict::unknown;
    }
    // Unknown verdicts are stored as well, so an address that timed out is not asked again until
    // its entry expires or is evicted.
    remember(address, CachedVerdict{verdict, now});
    co_return verdict;
}

QCoro::Task<DeliveryVerdict> probeDelivery(QString address, DeliveryOptions options) {
    const QUrl first(address);
    const QString scheme = first.scheme().toLower();
    const QString host = first.host();
    if (!(address.startsWith(u"http://"_s) || address.startsWith(u"https://"_s)) || host.isEmpty())
        co_return DeliveryVerdict::unknown;
    if (options.skipLoopback && isLoopbackHost(host)) co_return DeliveryVerdict::unknown;

    HostLookup lookup = options.lookup ? options.lookup : HostLookup(systemLookup);
    bool resolved = false;
    try {
        // Resolving first separates a name problem, which gives unknown, from a server that cannot
        // be reached, which gives blocked.
        auto looked = lookup(host, kDeliveryLookupMs);
        resolved = co_await std::move(looked);
    } catch (...) {
        log::caught(u"probeDelivery");
        resolved = false;
    }
    if (!resolved) {
        note(host, u"dns"_s);
        co_return DeliveryVerdict::unknown;
    }

    QNetworkAccessManager http;
    QUrl current = first;
    // Each pass is one request with its own 6 second limit. Two redirects followed by an answer
    // fit into the three passes; a third redirect ends as unknown.
    for (int hop = 0; hop < kDeliveryHops; ++hop) {
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setRawHeader("range", "bytes=0-1023");
        request.setRawHeader("Accept-Encoding", "identity");
        request.setTransferTimeout(int(kDeliveryHopMs));
        std::unique_ptr<QNetworkReply> reply(http.get(request));
        auto wait = waitForStatus(reply.get(), kDeliveryHopMs, false);
        const bool inTime = co_await std::move(wait);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!inTime) {
            reply->abort();
            note(host, u"timed out"_s);
            co_return DeliveryVerdict::blocked;
        }
        if (!status.isValid()) {
            using E = QNetworkReply::NetworkError;
            const E code = reply->error();
            const QString text = reply->errorString();
            // Qt's transfer timeout has the same length as the clock wait, so it may end the reply
            // first; that shows up here as a cancelled request.
            if (code == E::OperationCanceledError || code == E::TimeoutError) {
                note(host, u"timed out"_s);
                co_return DeliveryVerdict::blocked;
            }
            // A redirect can lead to a name that was not looked up above. The note still names the
            // host of the original address.
            if (code == E::HostNotFoundError || text.contains(u"failed host lookup"_s, Qt::CaseInsensitive)) {
                note(host, u"dns"_s);
                co_return DeliveryVerdict::unknown;
            }
            if (code == E::SslHandshakeFailedError) {
                note(host, u"tls"_s);
                co_return DeliveryVerdict::blocked;
            }
            if (code == E::ConnectionRefusedError || code == E::RemoteHostClosedError ||
                code == E::NetworkSessionFailedError || code == E::UnknownNetworkError ||
                code == E::TemporaryNetworkFailureError) {
                note(host, text);
                co_return DeliveryVerdict::blocked;
            }
            co_return DeliveryVerdict::unknown;
        }
        const int statusCode = status.toInt();
        // Any status outside 3xx proves that the server was reached, even 404 or 500, so the old
        // failure text is cleared.
        if (!isRedirect(statusCode)) {
            reply->abort();
            deliveryNote().reset();
            co_return DeliveryVerdict::reachable;
        }
        const QList<QByteArray> locations = [&] {
            QList<QByteArray> out;
            for (const auto& [name, value] : reply->rawHeaderPairs())
                if (name.compare("location", Qt::CaseInsensitive) == 0) out << value;
            return out;
        }();
        reply->abort();
        if (locations.size() != 1) co_return DeliveryVerdict::unknown;
        // A relative target such as "/live/1" keeps the scheme, host and port of the current hop.
        const QUrl next = current.resolved(QUrl(QString::fromUtf8(locations.first())));
        if (!next.isValid() || next.host().isEmpty()) co_return DeliveryVerdict::unknown;
        current = next;
    }
    co_return DeliveryVerdict::unknown;
}

} // namespace tarvo
