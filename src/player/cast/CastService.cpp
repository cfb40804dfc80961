/*
 * Finds receivers and casts one item at a time over a single link. connectAndLoad() drops the old
 * link, settles on a relay or direct address, opens a channel, launches the application and waits
 * for the verdict that onMessage() settles; castMedia() reuses the open link and does not wait.
 * m_verdict, m_awaitedRequestId and m_retiredMediaId together decide which replies count for the
 * current LOAD. The link ends either through disconnect() or, when the other side closes it,
 * through dropLink(). Coroutines here can outlive the service, so they check a QPointer after a
 * wait before touching members again.
 */
#include "player/cast/CastService.h"

#include "player/cast/CastRules.h"

#include "core/AsyncWait.h"
#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace tarvo::cast {

namespace {
void trcast(const QString& text) { log::line(u"TRCAST", text); }

bool isHttp(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}
} // namespace

// The answer to one LOAD: settled at most once, by a status message or a refusal.
struct CastService::Verdict {
    OneShot done;
    std::exception_ptr error;
    [[nodiscard]] bool open() const { return !done.isSet(); }
    void settle() {
        if (open()) done.set();
    }
    void fail(std::exception_ptr e) {
        if (!open()) return;
        // The error is stored before done is set, so a waiter that wakes up finds it in place.
        error = std::move(e);
        done.set();
    }
};

// The relay is not owned and may be null; when given, it has to outlive the service, whose
// destructor still calls it.
CastService::CastService(CastBrowserFactory browsers, CastRelayPort* relay, QObject* parent)
    : QObject(parent), m_browsers(std::move(browsers)), m_relay(relay) {}

// Closing a live link runs dropLink() through stateChanged, which already releases the relay. The
// second line covers a relay that runs without such a link.
CastService::~CastService() {
    if (m_link) m_link->close();
    if (m_relay && m_relay->running()) m_relay->stopRelay();
}

// A link that has closed stays in m_link until disconnect(), so the pointer alone does not mean
// connected.
bool CastService::isConnected() const { return m_link && m_link->state() == CastChannel::State::Connected; }

// Collects for the whole of kDiscoverMs, since a browse has no natural end; only a failure cuts
// the wait short. A failure also discards receivers found so far and is thrown to the caller.
QCoro::Task<QList<CastReceiver>> CastService::discover() {
    std::unique_ptr<CastBrowser> browser = m_browsers();
    QList<CastReceiver> found;
    QString failure;
    OneShot failed;
    QObject subscription;
    CastBrowser* raw = browser.get();
    connect(raw, &CastBrowser::found, &subscription, [raw](const QString& name) { raw->resolve(name); });
    connect(raw, &CastBrowser::resolved, &subscription, [&found](const ResolvedService& service) {
        const auto receiver = receiverFromService(service);
        if (!receiver) return;
        for (CastReceiver& known : found) {
            if (known.instanceName != receiver->instanceName) continue;
            known = *receiver; // a later resolution wins but keeps the first one's place
            return;
        }
        found.append(*receiver);
    });
    connect(raw, &CastBrowser::failed, &subscription, [&failure, failed](const QString& error) mutable {
        // An empty `failure` means success further down, so an error without text gets a default
        // one. The first error is kept.
        if (failure.isEmpty()) failure = error.isEmpty() ? QStringLiteral("mdns browse failed") : error;
        failed.set();
    });
    raw->start(QStringLiteral("_googlecast._tcp"));
    // start() may report a failure before it returns; waiting would then be pointless.
    if (failure.isEmpty()) {
        auto waiting = finishWithin([failed]() -> QCoro::Task<> { co_await failed; }, kDiscoverMs);
        co_await std::move(waiting);
    }
    subscription.disconnect();
    // Cut before stop(), so that a late signal no longer writes to the local list or error text.
    QObject::disconnect(raw, nullptr, &subscription, nullptr);
    raw->stop();
    if (!failure.isEmpty()) {
        trcast(QStringLiteral("discovery FAILED: ") + failure);
        throw std::runtime_error(failure.toStdString());
    }
    trcast(QStringLiteral("discovered %1 receiver(s)").arg(found.size()));
    co_return found;
}

// A missing preference, or one that is not a boolean, counts as off.
bool CastService::relayEnabled() const {
    const auto value = Preferences::instance().value(kRelayPreference);
    return value && value->isBool() && value->toBool();
}

// The relay goes first because it may be reading what the transcoder produces.
void CastService::releaseRelay() {
    if (m_relay && m_relay->running()) m_relay->stopRelay();
    m_transcoder.stop();
    m_transcoder.vodStop();
}

// Tries the relay when it is enabled, and otherwise or on failure falls through to the direct
// address. A live source is relayed even if the transcoder does not start, using the plain
// address; a film is relayed only when vodStart() yields one.
QCoro::Task<QString> CastService::castUrlFor(QString url, bool isLive, QString receiverHost) {
    if (relayEnabled() && m_relay) {
        if (isLive) {
            const QString source = m_transcoder.start(url).value_or(url);
            auto starting = m_relay->startRelay(QUrl(source), QHostAddress(receiverHost), true);
            const std::optional<QUrl> address = co_await std::move(starting);
            // An address alone is not enough: startRelay() also answers when warming was given up,
            // so at least one segment must exist.
            if (address && m_relay->segmentCount() >= 1) co_return address->toString();
            if (address) {
                trcast(QStringLiteral("relay produced nothing (segs=%1 videoPid=%2) — casting the provider url instead")
                           .arg(m_relay->segmentCount())
                           .arg(m_relay->videoPid()));
            }
            m_transcoder.stop();
        } else if (const auto transcoded = m_transcoder.vodStart(url)) {
            auto starting = m_relay->startRelay(QUrl(*transcoded), QHostAddress(receiverHost), false);
            const std::optional<QUrl> address = co_await std::move(starting);
            if (address && m_relay->hasMedia()) co_return address->toString();
            if (address)
                trcast(QStringLiteral("vod relay produced nothing (segs=%1) — casting the file direct")
                           .arg(m_relay->segmentCount()));
            m_transcoder.vodStop();
        }
    }
    // The relay must be down before a direct address is returned: sendLoad() reads running() to
    // choose start position and stream type, and would treat the direct address as relayed.
    releaseRelay();
    auto direct = directUrlFor(url, isLive);
    co_return co_await std::move(direct);
}

QCoro::Task<QString> CastService::directUrlFor(QString url, bool isLive) {
    if (!isLive) co_return url;
    auto resolving = resolveRedirects(liveHlsForm(url));
    co_return co_await std::move(resolving);
}

// Follows redirects by hand, one request per hop, and returns the last address reached. A timeout,
// an exception or several Location headers give back the address it was called with. A reply that
// is no redirect, including an error status, ends the walk where it stands, and so does the
// request limit.
QCoro::Task<QString> CastService::resolveRedirects(QString url) {
    QNetworkAccessManager client;
    QUrl current(url);
    try {
        for (int request = 0; request < kMaxRedirectRequests; ++request) {
            if (!isHttp(current)) break;
            QNetworkRequest get(current);
            get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            get.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("VLC/3.0.20 LibVLC/3.0.20"));
            // abort() ends a body that is still streaming. Deletion waits for the event loop,
            // because the coroutine may have been resumed from inside one of the reply's own
            // signals.
            std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(client.get(get), [](QNetworkReply* r) {
                r->abort();
                r->deleteLater();
            });
            // Only the head matters: a live body never ends.
            OneShot head;
            QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [head]() mutable {
                if (!head.isSet()) head.set();
            });
            // Covers a reply that ends without headers, such as a refused connection; its status
            // then reads as 0 and the loop stops.
            QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [head]() mutable {
                if (!head.isSet()) head.set();
            });
            auto waiting = finishWithin([head]() -> QCoro::Task<> { co_await head; }, 6'000);
            const bool inTime = co_await std::move(waiting);
            if (!inTime) co_return url;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            int locations = 0;
            QByteArray location;
            for (const auto& [name, value] : reply->rawHeaderPairs()) {
                if (name.compare("location", Qt::CaseInsensitive) != 0) continue;
                ++locations;
                location = value;
            }
            if (locations > 1) co_return url;
            if (status < 300 || status > 399 || location.trimmed().isEmpty()) break;
            const QUrl next = current.resolved(QUrl(QString::fromUtf8(location.trimmed())));
            // Only to http(s): a receiver is never pointed at a file or another scheme.
            if (!isHttp(next)) break;
            current = next;
        }
    } catch (...) {
        log::caught(u"cast redirects");
        co_return url;
    }
    co_return current.toString();
}

void CastService::sendLoad(const QString& address, bool isLive, qint64 startMs, const std::optional<QString>& subtitle,
                           const std::optional<QString>& title) {
    // A relayed live item is announced as BUFFERED and starts at 0, whatever startMs says. m_link
    // must be set when this is called.
    const bool relayed = m_relay && m_relay->running();
    m_link->send(QString::fromLatin1(ns::kMedia),
                 loadPayload({.requestId = m_requestId++,
                              .currentTime = castStartSeconds(isLive, startMs, relayed),
                              .contentId = address,
                              .contentType = castContentType(address),
                              .liveStream = isLive && !relayed,
                              .title = title,
                              .subtitle = subtitle}));
}

QCoro::Task<> CastService::loadAndAwait(QString address, bool isLive, qint64 startMs, std::optional<QString> subtitle,
                                        std::optional<QString> title) {
    const bool relayed = m_relay && m_relay->running();
    // Taken before sendLoad(), which uses the number and then raises it: with m_requestId at 5 the
    // LOAD carries 5, 5 is awaited, and the next request gets 6.
    m_awaitedRequestId = m_requestId;
    const QString name = m_connectedDevice ? m_connectedDevice->displayName : QString();
    trcast(QStringLiteral("LOAD to %1 live=%2 relay=%3 stream=%4 at=%5s type=%6 src=%7")
               .arg(name, isLive ? QStringLiteral("true") : QStringLiteral("false"),
                    relayed ? QStringLiteral("true") : QStringLiteral("false"),
                    isLive && !relayed ? QStringLiteral("LIVE") : QStringLiteral("BUFFERED"))
               .arg(castStartSeconds(isLive, startMs, relayed))
               .arg(castContentType(address), castLogLabel(address)));
    sendLoad(address, isLive, startMs, subtitle, title);
    // The local copy keeps the verdict alive if the service goes away or m_verdict is replaced
    // during the wait; after it nothing but this copy is read.
    const std::shared_ptr<Verdict> verdict = m_verdict;
    auto waiting = finishWithin([verdict]() -> QCoro::Task<> { co_await verdict->done; }, kVerdictLimitMs);
    const bool inTime = co_await std::move(waiting);
    if (!inTime) {
        // Nothing says the item plays: the user is told so instead of being shown a cast that may
        // not be there.
        trcast(QStringLiteral("no verdict in 20s — not confirmed"));
        throw CastUnconfirmedException();
    }
    if (verdict->error) std::rethrow_exception(verdict->error);
}

// Launches the application, then loads the given address. If that was a relay address and the
// receiver refuses it, the source is loaded directly once; a second refusal goes to the caller.
QCoro::Task<> CastService::launchAndLoad(CastChannel* channel, QString address, bool isLive, qint64 startMs,
                                         std::optional<QString> subtitle, std::optional<QString> title, QString url) {
    const QPointer<CastService> self(this);
    OneShot launched;
    bool closed = false;
    // Declared after `closed`, so it is destroyed first and the lambda cannot write to a flag that
    // is gone.
    QObject stateSubscription;
    connect(channel, &CastChannel::stateChanged, &stateSubscription,
            [launched, &closed](CastChannel::State state) mutable {
                if (state == CastChannel::State::Closed) closed = true;
                if (!launched.isSet()) launched.set();
            });
    channel->launch(kDefaultReceiverApp);
    auto waiting = finishWithin([launched]() -> QCoro::Task<> { co_await launched; }, kLaunchLimitMs);
    const bool inTime = co_await std::move(waiting);
    if (!self) throw CastConnectionError("cast service gone");
    if (!inTime) throw CastConnectionError("the receiver application did not start in time");
    // `closed` is tested first: disconnect() hands its channel over for deletion, so after a close
    // the pointer may no longer be valid.
    if (closed || channel->state() != CastChannel::State::Connected)
        throw CastConnectionError("cast connection closed");

    // co_await is not allowed inside a catch block, so the reason is carried out and the second
    // attempt follows below.
    std::optional<QString> refusedReason;
    try {
        auto loading = loadAndAwait(address, isLive, startMs, subtitle, title);
        co_await std::move(loading);
        co_return;
    } catch (const CastLoadException& refused) {
        if (!self || !(m_relay && m_relay->running())) throw;
        refusedReason = refused.reason();
    }
    // The receiver would not take the relay's stream: try the source itself once.
    trcast(QStringLiteral("relay stream refused (%1) — casting the source direct").arg(*refusedReason));
    // Late statuses of the refused session must not fail the second attempt: if session 3 was
    // refused and the retry becomes 4, a further IDLE for 3 is ignored by onMessage().
    m_retiredMediaId = m_mediaId;
    releaseRelay();
    // The old verdict is already settled and could not take a second answer.
    m_verdict = std::make_shared<Verdict>();
    auto direct = directUrlFor(url, isLive);
    const QString directAddress = co_await std::move(direct);
    // Following redirects can take several seconds, in which the link may have closed.
    if (!self || !isConnected()) throw CastConnectionError("cast connection closed");
    auto again = loadAndAwait(directAddress, isLive, startMs, subtitle, title);
    co_await std::move(again);
}

QCoro::Task<> CastService::connectAndLoad(CastReceiver receiver, bool isLive, qint64 startMs,
                                          std::optional<QString> subtitle, std::optional<QString> title, QString url) {
    // A receiver is never pointed at nothing.
    if (url.trimmed().isEmpty()) throw std::invalid_argument("nothing to cast");
    // Ends the previous cast first, including its relay, which the next item may need.
    auto disconnecting = disconnect();
    co_await std::move(disconnecting);
    const QPointer<CastService> self(this);
    // Settled before the channel is opened, so a slowly warming relay does not use up the launch
    // limit.
    auto choosing = castUrlFor(url, isLive, receiver.host);
    const QString address = co_await std::move(choosing);
    if (!self) co_return;

    auto link = std::make_unique<CastChannel>();
    CastChannel* channel = link.get();
    // Errors are kept here because the cleanup below uses co_await, which a catch block does not
    // permit.
    std::exception_ptr failure;
    try {
        auto opening = channel->open(receiver.host, receiver.port);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        QString why;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        }
        trcast(QStringLiteral("connect to %1 FAILED: %2").arg(receiver.displayName, why));
        // The new link is not in m_link yet, so this mainly releases the relay that castUrlFor()
        // may have started.
        auto dropping = disconnect();
        co_await std::move(dropping);
        std::rethrow_exception(failure);
    }
    m_link = std::move(link);
    m_connectedDevice = receiver;
    // State of the former link is cleared before messages are connected. With -1 awaited, a
    // refusal that names another nonzero request is ignored until loadAndAwait() sets the real
    // number.
    m_mediaId.reset();
    m_verdict = std::make_shared<Verdict>();
    m_awaitedRequestId = -1;
    m_retiredMediaId.reset();
    connect(channel, &CastChannel::messageReceived, this, &CastService::onMessage);
    // The comparison tells a lost connection from a channel that m_link no longer holds.
    connect(channel, &CastChannel::stateChanged, this, [this, channel](CastChannel::State state) {
        if (state == CastChannel::State::Closed && m_link.get() == channel) dropLink();
        Q_EMIT connectionChanged();
    });

    try {
        auto launching = launchAndLoad(channel, address, isLive, startMs, subtitle, title, url);
        co_await std::move(launching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        auto dropping = disconnect();
        co_await std::move(dropping);
        std::rethrow_exception(failure);
    }
    if (!self) co_return;
    // Reached only after PLAYING, so a cast that is refused or unconfirmed is not shown as
    // running.
    setCastingDevice(receiver);
}

void CastService::onMessage(const QJsonObject& payload) {
    const CastMessageRecord record = readCastMessage(payload);
    // Kept up to date even after the verdict, because disconnect() needs the id for its STOP. A
    // message without one leaves the last id in place.
    if (record.mediaSessionId) m_mediaId = record.mediaSessionId;
    const bool open = m_verdict && m_verdict->open();
    switch (record.verdict) {
    case CastLoadVerdict::Buffering:
        if (open) trcast(QStringLiteral("receiver BUFFERING"));
        break;
    case CastLoadVerdict::Playing:
        if (open) {
            trcast(QStringLiteral("receiver reached PLAYING"));
            m_verdict->settle();
        }
        break;
    case CastLoadVerdict::Refused: {
        const QJsonValue id = payload.value(QLatin1String("requestId"));
        if (id.isDouble() && id.toDouble() == double(qint64(id.toDouble()))) {
            const qint64 requestId = qint64(id.toDouble());
            // A refusal counts when it names the awaited LOAD, has number 0, as unsolicited
            // statuses do, or has no integer number. One that answers another request is skipped.
            if (requestId != 0 && requestId != m_awaitedRequestId) break;
        }
        if (record.mediaSessionId && m_retiredMediaId && *record.mediaSessionId == *m_retiredMediaId) break;
        const QString reason = record.reason.value_or(QString()).isEmpty() ? QStringLiteral("refused") : *record.reason;
        trcast(QStringLiteral("load FAILED: ") + reason);
        if (open) m_verdict->fail(std::make_exception_ptr(CastLoadException(reason)));
        break;
    }
    case CastLoadVerdict::NothingYet: break;
    }
}

// Returns true once the LOAD has been sent, not when the item plays. False means that nothing was
// sent: no link, an empty address, or a link lost while the address was chosen.
QCoro::Task<bool> CastService::castMedia(bool isLive, qint64 startMs, std::optional<QString> subtitle,
                                         std::optional<QString> title, QString url) {
    if (!isConnected() || !m_connectedDevice || url.trimmed().isEmpty()) co_return false;
    const QPointer<CastService> self(this);
    // Copied because m_connectedDevice may be reset during the wait.
    const QString host = m_connectedDevice->host;
    auto choosing = castUrlFor(url, isLive, host);
    const QString address = co_await std::move(choosing);
    if (!self || !isConnected()) co_return false;
    sendLoad(address, isLive, startMs, subtitle, title);
    setCastingDevice(m_connectedDevice);
    co_return true;
}

// Runs inside the channel's own signal, so m_link is left in place rather than destroyed here; the
// next disconnect() disposes of it.
void CastService::dropLink() {
    // The receiver or the network ended the connection: nothing is cast any more.
    trcast(QStringLiteral("connection closed"));
    // Wakes loadAndAwait() at once instead of letting it run into its time limit.
    if (m_verdict && m_verdict->open())
        m_verdict->fail(std::make_exception_ptr(CastConnectionError("cast connection closed")));
    setCastingDevice(std::nullopt);
    releaseRelay();
}

QCoro::Task<> CastService::disconnect() {
    // Link and media id are taken out before the members are cleared: code reached by the signals
    // below sees no link, while the STOP still has its id.
    std::unique_ptr<CastChannel> link = std::move(m_link);
    const std::optional<qint64> mediaId = m_mediaId;
    const bool hadLink = bool(link);
    m_connectedDevice.reset();
    m_mediaId.reset();
    setCastingDevice(std::nullopt);
    releaseRelay();
    if (link) {
        // Keeps the Closed state that close() raises from reaching this service; connectionChanged
        // is emitted once at the end instead.
        link->QObject::disconnect(this);
        try {
            // STOP needs a session id and an application transport, and has to be sent before
            // close() ends the connection.
            if (mediaId && link->state() == CastChannel::State::Connected) {
                link->send(QString::fromLatin1(ns::kMedia),
                           QStringLiteral(R"({"type":"STOP","mediaSessionId":%1,"requestId":%2})")
                               .arg(*mediaId)
                               .arg(m_requestId++)
                               .toUtf8());
            }
            link->close();
        } catch (...) {
            log::caught(u"cast disconnect");
        }
        // The socket may still be flushing: let it go on the next turn.
        link.release()->deleteLater();
    }
    if (hadLink) Q_EMIT connectionChanged();
    co_return;
}

void CastService::setCastingDevice(std::optional<CastReceiver> device) {
    // An unchanged device emits nothing, so repeated calls of disconnect() stay silent.
    if (m_castingDevice == device) return;
    m_castingDevice = std::move(device);
    Q_EMIT castingDeviceChanged();
}

} // namespace tarvo::cast
