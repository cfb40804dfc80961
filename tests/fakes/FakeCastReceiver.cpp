/*
 * Accepts TLS connections on loopback and plays the receiving end of a Cast session from the
 * test's own event loop. Bytes from the current socket gather in m_buffer, onReadable cuts them
 * into length-prefixed frames, decodeFrame turns each into a Message, and the message is recorded
 * before handle answers it through encodeFrame. One connection is current at a time: a newer one
 * takes over m_socket and starts with an empty buffer. Scripted replies and the next media id are
 * used up as LOADs arrive, so a test sets them beforehand.
 */
#include "fakes/FakeCastReceiver.h"

#include "support/TestCertificate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QtEndian>

namespace tarvo::test {

namespace {
// LOAD results go out on this namespace whatever namespace the LOAD came in on; PING and LAUNCH
// are answered on the one they used.
const QString kMedia = QStringLiteral("urn:x-cast:com.google.cast.media");

// Writes seven bits per byte, lowest group first, with the high bit set on all but the last byte.
// 300 becomes AC 02, and 0 still takes one byte.
void putVarint(QByteArray& out, quint64 value) {
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// The key is the field number shifted by three with wire type 2, so field 2 gives 0x12. The length
// counts bytes, which is why callers convert to UTF-8 first.
void putString(QByteArray& out, int field, const QByteArray& text) {
    putVarint(out, quint64(field) << 3 | 2);
    putVarint(out, quint64(text.size()));
    out.append(text);
}

// Moves at past the bytes it reads, also on failure. It fails when the input ends before a byte
// with a clear high bit, or when ten bytes pass without one.
bool getVarint(const QByteArray& in, qsizetype& at, quint64& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto byte = quint8(in[at++]);
        // Widened before the shift, since groups from the fifth byte on would not fit in an int.
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}
} // namespace

QByteArray FakeCastReceiver::encodeFrame(const Message& message) {
    QByteArray body;
    putVarint(body, 1 << 3 | 0); // protocol_version CASTV2_1_0
    putVarint(body, 0);
    putString(body, 2, message.source.toUtf8());
    putString(body, 3, message.destination.toUtf8());
    putString(body, 4, message.nameSpace.toUtf8());
    putVarint(body, 5 << 3 | 0); // payload_type STRING
    putVarint(body, 0);
    putString(body, 6, QJsonDocument(message.payload).toJson(QJsonDocument::Compact));
    QByteArray frame(4, '\0');
    // The prefix is big-endian and does not count its own four bytes: a 300-byte body gets 00 00
    // 01 2C.
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

// Takes a body without its length prefix. Fields may come in any order, a repeated one overwrites
// the earlier value, and unknown strings are skipped. On false, out may already be partly filled.
bool FakeCastReceiver::decodeFrame(const QByteArray& body, Message& out) {
    qsizetype at = 0;
    QByteArray payload;
    while (at < body.size()) {
        quint64 key = 0;
        if (!getVarint(body, at, key)) return false;
        const int field = int(key >> 3);
        // Protocol version and payload type are stepped over without being checked.
        if ((key & 7) == 0) {
            quint64 ignored = 0;
            if (!getVarint(body, at, ignored)) return false;
            continue;
        }
        if ((key & 7) != 2) return false;
        quint64 length = 0;
        if (!getVarint(body, at, length) || at + qsizetype(length) > body.size()) return false;
        const QByteArray text = body.mid(at, qsizetype(length));
        at += qsizetype(length);
        if (field == 2) out.source = QString::fromUtf8(text);
        if (field == 3) out.destination = QString::fromUtf8(text);
        if (field == 4) out.nameSpace = QString::fromUtf8(text);
        if (field == 6) payload = text;
    }
    // A missing or non-JSON payload gives an empty object and still succeeds; type() is then
    // empty, so the message is recorded but gets no reply.
    out.payload = QJsonDocument::fromJson(payload).object();
    return true;
}

FakeCastReceiver::FakeCastReceiver() : m_server(std::make_unique<QSslServer>()) {
    const auto& certificate = TestCertificate::get();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certificate.certPem));
    config.setPrivateKey(QSslKey(certificate.keyPem, QSsl::Ec));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(config);
    connect(m_server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server->hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection());
            if (!socket) continue;
            ++m_connections;
            m_socket = socket;
            // Half a frame left from the previous connection would shift the framing of this one.
            m_buffer.clear();
            connect(socket, &QSslSocket::readyRead, this, &FakeCastReceiver::onReadable);
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
}

FakeCastReceiver::~FakeCastReceiver() = default;

int FakeCastReceiver::port() const { return m_server->serverPort(); }

QList<FakeCastReceiver::Message> FakeCastReceiver::messagesOfType(const QString& type) const {
    QList<Message> out;
    for (const Message& m : m_messages)
        if (m.type() == type) out.append(m);
    return out;
}

// Uses a fixed sender address, as there is no request to mirror. Without a connection the payload
// is dropped silently.
void FakeCastReceiver::sendToSender(const QString& nameSpace, const QJsonObject& payload) {
    if (!m_socket) return;
    m_socket->write(encodeFrame({nameSpace, kTransport, QStringLiteral("sender-0"), payload}));
}

void FakeCastReceiver::sendRaw(const QByteArray& bytes) {
    if (m_socket) m_socket->write(bytes);
}

void FakeCastReceiver::closeConnection() {
    if (m_socket) m_socket->disconnectFromHost();
    // Cleared at once, though the socket may still be flushing, so that onReadable stops handling
    // frames.
    m_socket = nullptr;
}

void FakeCastReceiver::onReadable() {
    auto* socket = qobject_cast<QSslSocket*>(sender());
    // Ignores data from a connection that has been replaced or closed.
    if (socket != m_socket) return;
    m_buffer += socket->readAll();
    while (m_buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        // A frame may arrive in pieces: with length 300, nothing is taken until 304 bytes are
        // there.
        if (m_buffer.size() < qsizetype(4 + length)) return;
        Message message;
        const bool ok = decodeFrame(m_buffer.mid(4, length), message);
        // Removed before the result is checked, so a body that fails to decode is skipped and the
        // next frame still starts at its prefix.
        m_buffer.remove(0, 4 + length);
        if (!ok) continue;
        m_messages.append(message);
        handle(message);
        // A CloseSocket reply clears m_socket inside handle; frames still buffered are then left
        // unanswered.
        if (!m_socket) return;
    }
}

// Types without a branch get no reply, and neither does LAUNCH while m_answerLaunch is off.
void FakeCastReceiver::handle(const Message& message) {
    const QString type = message.type();
    const auto reply = [&](const QString& nameSpace, const QJsonObject& payload) {
        // Source and destination are swapped, so the answer comes from the address the sender
        // wrote to.
        m_socket->write(encodeFrame({nameSpace, message.destination, message.source, payload}));
    };
    if (type == QLatin1String("PING")) {
        reply(message.nameSpace, {{"type", "PONG"}});
    } else if (type == QLatin1String("LAUNCH") && m_answerLaunch) {
        const QJsonObject app{{"appId", message.payload.value("appId")},
                              {"transportId", kTransport},
                              {"sessionId", "session-1"},
                              {"displayName", "Default Media Receiver"}};
        reply(message.nameSpace, {{"type", "RECEIVER_STATUS"},
                                  {"requestId", message.payload.value("requestId")},
                                  {"status", QJsonObject{{"applications", QJsonArray{app}}}}});
    } else if (type == QLatin1String("LOAD")) {
        const LoadReply script = m_script.empty() ? LoadReply::BufferingThenPlaying : m_script.front();
        if (!m_script.empty()) m_script.pop_front();
        const QJsonValue requestId = message.payload.value("requestId");
        // Each LOAD uses up an id, even one that fails or stays silent: starting from 41, a failed
        // first LOAD leaves 42 for the second.
        const qint64 mediaId = m_nextMediaId++;
        const auto status = [&](const QString& state, const QString& idleReason) {
            QJsonObject entry{{"mediaSessionId", mediaId}, {"playerState", state}};
            if (!idleReason.isEmpty()) entry.insert("idleReason", idleReason);
            reply(kMedia, {{"type", "MEDIA_STATUS"}, {"requestId", requestId}, {"status", QJsonArray{entry}}});
        };
        switch (script) {
        case LoadReply::BufferingThenPlaying:
            // Both states carry the same request id and media session id, so they read as progress
            // of one LOAD.
            status(QStringLiteral("BUFFERING"), {});
            status(QStringLiteral("PLAYING"), {});
            break;
        case LoadReply::LoadFailed:
            reply(kMedia, {{"type", "LOAD_FAILED"}, {"requestId", requestId}, {"reason", "INVALID_PARAMS"}});
            break;
        case LoadReply::IdleError: status(QStringLiteral("IDLE"), QStringLiteral("ERROR")); break;
        case LoadReply::IdleFinished: status(QStringLiteral("IDLE"), QStringLiteral("FINISHED")); break;
        case LoadReply::Silence: break;
        case LoadReply::CloseSocket: closeConnection(); break;
        }
    }
}

} // namespace tarvo::test
