/*
 * Serves HTTP requests from a single permitted peer and leaves the content to a handler callback.
 * A new connection is checked against the allowed address, then kept in a list of guarded
 * pointers. Incoming data is peeked until a whole request head is buffered, parsed into a request,
 * passed to the handler and written back with its length and connection headers. One connection
 * can carry several requests, answered in a loop until it closes or its bytes run out.
 */
#include "player/cast/relay/RelayHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace tarvo::player {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    default: return "Status";
    }
}

bool samePeer(const QHostAddress& a, const QHostAddress& b) {
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4 | QHostAddress::ConvertLocalHost);
}

} // namespace

// The comparison is exact, so the caller must pass a lower-case name. The first match wins, and a
// missing header looks the same as an empty one.
QByteArray RelayRequest::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

RelayHttpServer::RelayHttpServer(QHostAddress allowedPeer, Handler handler, LogSink log, QObject* parent)
    : QObject(parent), m_allowed(std::move(allowedPeer)), m_handler(std::move(handler)), m_log(std::move(log)),
      m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &RelayHttpServer::onNewConnection);
}

RelayHttpServer::~RelayHttpServer() { close(); }

bool RelayHttpServer::listen(const QHostAddress& address) { return m_server->listen(address, 0); }

quint16 RelayHttpServer::port() const { return m_server->serverPort(); }

// The list is emptied before the loop, because abort() can emit disconnected at once and no slot
// should find a half-closed list. Entries whose socket is already deleted read as null and are
// skipped.
void RelayHttpServer::close() {
    m_server->close();
    const auto sockets = std::exchange(m_sockets, {});
    for (const auto& socket : sockets) {
        if (!socket) continue;
        socket->abort();
        socket->deleteLater();
    }
}

void RelayHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (!samePeer(socket->peerAddress(), m_allowed)) {
            // Only the receiver may pull the stream: anyone else gets no answer at all.
            if (m_log) m_log(QStringLiteral("refused peer=%1").arg(socket->peerAddress().toString()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Sockets delete themselves after a disconnect, so their null entries are swept here to
        // stop the list growing with each connection.
        m_sockets.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void RelayHttpServer::onReadable(QTcpSocket* socket) {
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0) {
        // Peeking leaves a partial head in the socket: if 300 bytes come without a blank line, the
        // next readyRead sees them again from the start.
        const QByteArray peeked = socket->peek(kMaxHeaderBytes);
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        if (end < 0) {
            if (peeked.size() >= kMaxHeaderBytes) {
                answer(socket, RelayRequest{}, false);
                return;
            }
            return; // the rest of the head has not arrived yet
        }
        const QByteArray head = socket->read(end + 4);
        const QList<QByteArray> lines = head.first(end).split('\n');
        // "GET /a.ts?x=1 HTTP/1.1" gives three parts and the path /a.ts. A doubled space gives an
        // extra empty part, so the method stays empty and answer() sends 400.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        RelayRequest request;
        bool valid = first.size() == 3 && first[2].startsWith("HTTP/1.");
        if (valid) {
            request.method = first[0];
            request.path = first[1].left(first[1].indexOf('?') < 0 ? first[1].size() : first[1].indexOf('?'));
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) continue;
            // Lines were split at \n alone, so trimming also removes the \r left at the end of
            // each value.
            request.headers.append({lines[i].first(colon).trimmed().toLower(), lines[i].sliced(colon + 1).trimmed()});
        }
        const QByteArray connection = request.header("connection").toLower();
        // HTTP/1.1 stays open unless told to close; other 1.x versions close unless they ask for
        // keep-alive.
        bool keepAlive = valid && (first[2] == "HTTP/1.1" ? connection != "close" : connection == "keep-alive");
        // A request with a body is not expected here; rather than skip it, end the connection.
        if (!request.header("content-length").isEmpty() && request.header("content-length") != "0") keepAlive = false;
        if (!request.header("transfer-encoding").isEmpty()) keepAlive = false;
        answer(socket, request, keepAlive);
        if (!keepAlive) return;
    }
}

void RelayHttpServer::answer(QTcpSocket* socket, const RelayRequest& request, bool keepAlive) {
    RelayResponse response;
    if (request.method.isEmpty()) {
        response.status = 400;
    } else {
        try {
            response = m_handler(request);
        } catch (...) {
            // A failure while answering closes the response.
            socket->abort();
            return;
        }
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // Length and connection headers are added here, so a handler that sets them too would send
    // them twice. For HEAD the length is still that of the body held back.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(out);
    if (request.method != "HEAD" && !response.body.isEmpty()) socket->write(response.body);
    // disconnectFromHost() lets the bytes already queued go out before closing, where abort()
    // would discard them.
    if (!keepAlive) socket->disconnectFromHost();
}

} // namespace tarvo::player
