/*
 * Carries one receiver connection from handshake to close, its state moving only forward:
 * Connecting, Connected, then Closed for good. open() has to finish before launch(), and launch()
 * before the application's transport can be recognised. Incoming bytes collect in m_buffer,
 * onReadyRead() cuts them into frames, and handleFrame() answers pings, follows CLOSE, picks out
 * the transport and passes the rest on as a signal. Outgoing messages go through sendFrame() and
 * state changes through setState(), so a close reported from several sides is announced once.
 */
#include "player/cast/CastChannel.h"

#include "player/cast/CastTypes.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"
#include "player/cast/proto/cast_channel.pb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QtEndian>

namespace tarvo::cast {

namespace {
const QString kSender = QStringLiteral("sender-0");
const QString kPlatform = QStringLiteral("receiver-0");
} // namespace

CastChannel::CastChannel(QObject* parent) : QObject(parent), m_socket(std::make_unique<QSslSocket>()) {
    // Receivers present certificates of their own making; who they are was settled by discovery.
    m_socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(m_socket.get(), &QSslSocket::readyRead, this, &CastChannel::onReadyRead);
    connect(m_socket.get(), &QSslSocket::disconnected, this, [this] { setState(State::Closed); });
}

// The timer and the signals are detached before abort(), because aborting can emit disconnected
// and would then run setState() on a channel already being destroyed.
CastChannel::~CastChannel() {
    Clock::instance().cancel(m_pingTimer);
    m_socket->disconnect(this);
    m_socket->abort();
}

QCoro::Task<> CastChannel::open(QString host, int port) {
    if (m_state == State::Closed) throw CastConnectionError("cast connection closed");
    OneShot settled;
    QString failure;
    const QPointer<CastChannel> self(this);
    // One failure can raise both errorOccurred and disconnected; the first outcome wins, so an
    // error text that came first is not overwritten by "closed".
    auto onceSettled = [settled](QString* out, const QString& why) mutable {
        if (settled.isSet()) return;
        if (out) *out = why;
        settled.set();
    };
    // Context of the three temporary connections: it is destroyed before `failure`, which ends the
    // lambdas that hold a reference to it.
    QObject guard;
    connect(m_socket.get(), &QSslSocket::encrypted, &guard, [onceSettled]() mutable { onceSettled(nullptr, {}); });
    connect(m_socket.get(), &QSslSocket::errorOccurred, &guard,
            [this, onceSettled, &failure](QAbstractSocket::SocketError) mutable {
                onceSettled(&failure, m_socket->errorString());
            });
    connect(m_socket.get(), &QSslSocket::disconnected, &guard,
            [onceSettled, &failure]() mutable { onceSettled(&failure, QStringLiteral("closed")); });
    m_socket->connectToHostEncrypted(host, quint16(port));
    auto waiting = finishWithin([settled]() -> QCoro::Task<> { co_await settled; }, kOpenLimitMs);
    const bool inTime = co_await std::move(waiting);
    // The channel may be destroyed during the wait, so this check comes before the next use of a
    // member.
    if (!self) throw CastConnectionError("cast connection gone");
    if (!inTime) failure = QStringLiteral("timed out");
    if (!failure.isEmpty() || !m_socket->isEncrypted()) {
        m_socket->abort();
        setState(State::Closed);
        throw CastConnectionError(("cast connection failed: " + failure).toStdString());
    }
    // The platform needs this virtual connection before it takes a LAUNCH. The state stays
    // Connecting here; handleFrame() raises it later.
    sendFrame(QString::fromLatin1(ns::kConnection), kPlatform, R"({"type":"CONNECT"})");
    schedulePing();
}

void CastChannel::launch(const QString& appId) {
    m_appId = appId;
    const QString json =
        QStringLiteral(R"({"type":"LAUNCH","appId":"%1","requestId":%2})").arg(appId).arg(m_nextRequestId++);
    sendFrame(QString::fromLatin1(ns::kReceiver), kPlatform, json.toUtf8());
}

void CastChannel::send(const QString& nameSpace, const QByteArray& json) {
    sendFrame(nameSpace, m_transportId.isEmpty() ? kPlatform : m_transportId, json);
}

// CLOSE has to go out while TLS is still up. The state changes at once instead of waiting for the
// socket, whose later disconnected signal finds Closed and does nothing.
void CastChannel::close() {
    if (m_state == State::Closed) return;
    if (m_socket->isEncrypted()) {
        sendFrame(QString::fromLatin1(ns::kConnection), m_transportId.isEmpty() ? kPlatform : m_transportId,
                  R"({"type":"CLOSE"})");
        m_socket->flush();
    }
    m_socket->disconnectFromHost();
    setState(State::Closed);
}

// Without encryption the frame is dropped silently. The prefix counts the serialized message but
// not itself: a message of 90 bytes gives 00 00 00 5A and 94 bytes written.
void CastChannel::sendFrame(const QString& nameSpace, const QString& destination, const QByteArray& json) {
    if (!m_socket->isEncrypted()) return;
    proto::CastMessage message;
    message.set_protocol_version(proto::CastMessage::CASTV2_1_0);
    message.set_source_id(kSender.toStdString());
    message.set_destination_id(destination.toStdString());
    message.set_namespace_(nameSpace.toStdString());
    message.set_payload_type(proto::CastMessage::STRING);
    message.set_payload_utf8(json.toStdString());
    const std::string bytes = message.SerializeAsString();
    char length[4];
    qToBigEndian(quint32(bytes.size()), length);
    m_socket->write(length, 4);
    m_socket->write(bytes.data(), qint64(bytes.size()));
}

// A read may end inside a frame or bring several. With a length of 100 and 60 bytes buffered
// nothing is consumed until 104 are there; what follows them stays for the next turn of the loop.
void CastChannel::onReadyRead() {
    m_buffer += m_socket->readAll();
    while (m_buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        if (length > quint32(kMaxFrameBytes)) {
            m_socket->abort();
            setState(State::Closed);
            return;
        }
        if (m_buffer.size() < qsizetype(4 + length)) return;
        const QByteArray frame = m_buffer.mid(4, length);
        m_buffer.remove(0, 4 + length);
        handleFrame(frame);
        if (m_state == State::Closed) return;
    }
}

// Heartbeats and CLOSE are consumed here and do not reach messageReceived. Frames that do not
// parse or are binary are ignored.
void CastChannel::handleFrame(const QByteArray& frame) {
    proto::CastMessage message;
    if (!message.ParseFromArray(frame.constData(), int(frame.size()))) return;
    if (message.payload_type() != proto::CastMessage::STRING) return;
    const QJsonObject payload = QJsonDocument::fromJson(QByteArray::fromStdString(message.payload_utf8())).object();
    const QString nameSpace = QString::fromStdString(message.namespace_());
    const QString type = payload.value(QLatin1String("type")).toString();
    if (nameSpace == QLatin1String(ns::kHeartbeat)) {
        if (type == QLatin1String("PING"))
            sendFrame(nameSpace, QString::fromStdString(message.source_id()), R"({"type":"PONG"})");
        return;
    }
    if (nameSpace == QLatin1String(ns::kConnection) && type == QLatin1String("CLOSE")) {
        m_socket->disconnectFromHost();
        setState(State::Closed);
        return;
    }
    // The empty m_transportId limits this to the first match, so later statuses do not connect
    // again. A status that lists other applications, or arrives before launch(), is just passed
    // on.
    if (type == QLatin1String("RECEIVER_STATUS") && m_transportId.isEmpty() && !m_appId.isEmpty()) {
        const QJsonArray apps =
            payload.value(QLatin1String("status")).toObject().value(QLatin1String("applications")).toArray();
        for (const QJsonValue& app : apps) {
            const QJsonObject entry = app.toObject();
            const QString transport = entry.value(QLatin1String("transportId")).toString();
            if (entry.value(QLatin1String("appId")).toString() != m_appId || transport.isEmpty()) continue;
            m_transportId = transport;
            // Transport first, CONNECT second, state last: a listener that sends as soon as it
            // sees Connected then reaches the application over an open virtual connection.
            sendFrame(QString::fromLatin1(ns::kConnection), m_transportId, R"({"type":"CONNECT"})");
            setState(State::Connected);
            break;
        }
    }
    Q_EMIT messageReceived(payload);
}

void CastChannel::setState(State state) {
    if (m_state == state || m_state == State::Closed) return;
    m_state = state;
    if (state == State::Closed) Clock::instance().cancel(m_pingTimer);
    Q_EMIT stateChanged(state);
}

void CastChannel::schedulePing() {
    m_pingTimer = Clock::instance().callLater(kPingEveryMs, this, [this] {
        if (m_state == State::Closed) return;
        sendFrame(QString::fromLatin1(ns::kHeartbeat), kPlatform, R"({"type":"PING"})");
        schedulePing();
    });
}

} // namespace tarvo::cast
