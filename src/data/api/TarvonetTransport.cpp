#include "data/api/TarvonetTransport.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"
#include "core/utils/Loopback.h"
#include "data/sources/ServiceGet.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <zlib.h>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <optional>

namespace tarvo::tarvonet {

namespace {

QByteArray jsonOfValue(const QJsonValue& value) {
    // A lone value is written inside a list and the brackets taken off again.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QString failureText(FailureKind kind, int status, const QString& path) {
    switch (kind) {
    case FailureKind::connection: return QStringLiteral("service %1: no connection").arg(path);
    case FailureKind::timeout: return QStringLiteral("service %1: timed out").arg(path);
    case FailureKind::status: return QStringLiteral("service %1: status %2").arg(path).arg(status);
    case FailureKind::refused: return QStringLiteral("service %1: refused to send secrets without TLS").arg(path);
    }
    return path;
}

// JSON when the server says JSON (a body that does not parse stays text, for the readers to
// find empty); text otherwise.
QJsonValue decodedBody(const QByteArray& body, const QString& contentType) {
    const QString type = contentType.toLower();
    const bool json = type.contains(QLatin1String("/json")) || type.contains(QLatin1String("+json"));
    if (json && !body.trimmed().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
        if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
            return doc.array().at(0);
    }
    return QString::fromUtf8(body);
}

// A gzip body inflated in one go, none when it is not gzip or inflates past the limit. Qt's own
// decoding of a compressed reply feeds its reader in small pieces and took over a second for a
// sync state of 650 KB; asking for gzip ourselves leaves the body to this.
std::optional<QByteArray> inflateServiceAnswer(const QByteArray& body, qint64 limit) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    zs.avail_in = static_cast<uInt>(body.size());
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof(chunk);
        status = inflate(&zs, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(chunk, static_cast<qsizetype>(sizeof(chunk) - zs.avail_out));
        if (out.size() > limit) status = Z_MEM_ERROR;
        if (status == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) status = Z_BUF_ERROR;
    }
    inflateEnd(&zs);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// Waits for the reply under the time-outs: connecting and sending the request within their two
// limits (one span: over HTTP/2 the two cannot be told apart), then every piece of the answer
// within the receive limit of the one before. True when it ended in time.
QCoro::Task<bool> waitInTime(QNetworkReply* reply, Timeouts limits) {
    if (reply->isFinished()) co_return true;
    struct Watch {
        OneShot done;
        bool timedOut{false};
        bool answering{false};
        Clock::TimerId timer{0};
    };
    auto watch = std::make_shared<Watch>();
    QPointer<QNetworkReply> guard(reply);
    auto arm = [watch, guard](qint64 ms) {
        if (watch->timer) Clock::instance().cancel(watch->timer);
        watch->timer = Clock::instance().callLater(ms, QCoreApplication::instance(), [watch, guard] {
            watch->timer = 0;
            if (!guard || guard->isFinished()) return;
            watch->timedOut = true;
            guard->abort();
        });
    };
    arm(limits.connectMs + limits.sendMs);
    QList<QMetaObject::Connection> links;
    links << QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [watch, arm, limits](qint64 sent, qint64) {
        if (!watch->answering && sent > 0) arm(limits.sendMs);
    });
    auto answering = [watch, arm, limits] {
        watch->answering = true;
        arm(limits.receiveMs);
    };
    links << QObject::connect(reply, &QNetworkReply::requestSent, reply, answering);
    links << QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, answering);
    links << QObject::connect(reply, &QNetworkReply::readyRead, reply, answering);
    links << QObject::connect(reply, &QNetworkReply::finished, reply, [watch] { watch->done.set(); });
    // A reply deleted unfinished (its client went) ends the wait too.
    links << QObject::connect(reply, &QObject::destroyed, QCoreApplication::instance(), [watch] {
        if (!watch->done.isSet()) watch->done.set();
    });
    co_await watch->done;
    for (const auto& link : links) QObject::disconnect(link);
    if (watch->timer) Clock::instance().cancel(watch->timer);
    co_return !watch->timedOut;
}

} // namespace

Fields& Fields::add(const QString& key, QJsonValue value) {
    m_items.append({key, std::move(value)});
    return *this;
}

Fields& Fields::addIf(bool when, const QString& key, QJsonValue value) {
    if (when) add(key, std::move(value));
    return *this;
}

bool Fields::has(const QString& key) const {
    for (const auto& item : m_items)
        if (item.first == key) return true;
    return false;
}

QByteArray Fields::toJson() const {
    QByteArray out = "{";
    for (const auto& [key, value] : m_items) {
        if (out.size() > 1) out += ',';
        out += jsonOfValue(key) + ':' + jsonOfValue(value);
    }
    out += '}';
    return out;
}

QByteArray Fields::toQuery() const {
    QByteArray out;
    for (const auto& [key, value] : m_items) {
        if (!out.isEmpty()) out += '&';
        QString text = value.isString() ? value.toString() : QString::fromUtf8(jsonOfValue(value));
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(text);
    }
    return out;
}

RequestError::RequestError(FailureKind kind, int status, QJsonValue body, const QString& path)
    : std::runtime_error(failureText(kind, status, path).toStdString()), m_kind(kind), m_status(status),
      m_body(std::move(body)) {}

bool secretsMayGoTo(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

Transport::Transport(Timeouts timeouts) : m_timeouts(timeouts), m_network(std::make_unique<QNetworkAccessManager>()) {}

Transport::~Transport() = default;

bool answerIsFromOrigin(const QUrl& requested, const QUrl& answeredFrom) {
    if (!requested.isValid() || !answeredFrom.isValid()) return false;
    if (answeredFrom.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return false;
    return requested.scheme().compare(answeredFrom.scheme(), Qt::CaseInsensitive) == 0 &&
           requested.host().compare(answeredFrom.host(), Qt::CaseInsensitive) == 0 &&
           requested.port(443) == answeredFrom.port(443);
}

QCoro::Task<QJsonValue> Transport::send(Request request) {
    QCoro::Task<Answer> exchanging = exchange(std::move(request));
    Answer answer = co_await std::move(exchanging);
    co_return std::move(answer.body);
}

QCoro::Task<Transport::Answer> Transport::exchange(Request request) {
    QNetworkRequest http(request.url);
    http.setHeader(QNetworkRequest::UserAgentHeader, kServiceUserAgent);
    http.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("gzip"));
    for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
    QNetworkReply* reply = nullptr;
    if (request.verb == "GET") {
        reply = m_network->get(http);
    } else {
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_network->post(http, request.body);
    }
    const QString path = request.url.path();
    // The client may go while the request is out (its owner torn down): the reply goes with it.
    QPointer<QNetworkReply> alive(reply);
    QCoro::Task<bool> waiting = waitInTime(reply, m_timeouts);
    const bool inTime = co_await std::move(waiting);
    if (!alive) throw RequestError(FailureKind::connection, 0, QJsonValue(), path);
    reply->deleteLater();
    if (!inTime) throw RequestError(FailureKind::timeout, 0, QJsonValue(), path);
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) throw RequestError(FailureKind::connection, 0, QJsonValue(), path);
    const int status = statusAttribute.toInt();
    QByteArray raw = reply->readAll();
    if (reply->rawHeader(QByteArrayLiteral("Content-Encoding")).trimmed().toLower() == "gzip") {
        std::optional<QByteArray> inflated = inflateServiceAnswer(raw, Transport::kMaxInflatedBytes);
        if (!inflated) throw RequestError(FailureKind::connection, status, QJsonValue(), path);
        raw = std::move(*inflated);
    }
    QJsonValue body = decodedBody(raw, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (status < 200 || status > 299) throw RequestError(FailureKind::status, status, std::move(body), path);
    // A 2xx cut off on the way is no answer.
    if (reply->error() != QNetworkReply::NoError)
        throw RequestError(FailureKind::connection, status, QJsonValue(), path);
    co_return Answer{std::move(body), reply->url()};
}

} // namespace tarvo::tarvonet
