/*
 * Runs a small HTTP server that streams recordings while they grow. start() registers a route and
 * binds the server if there is none; each accepted connection becomes a Response, which reads the
 * request head, finds the route, waits for the file and then sends it piece by piece from pump().
 * Relay and responses share the Route objects: clearing the live mark lets a response send the
 * rest of its file and end. closeServer() instead cuts the responses at once.
 */
#include "features/recordings/pc/TimeshiftRelay.h"

#include "core/utils/Clock.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>

namespace tarvo::recordings {

namespace {

constexpr qint64 kPacket = 188;
constexpr qsizetype kMaxRequestHead = 8 * 1024;

// 128 random bits from the system's source, as hex: the route cannot be guessed from the id.
QString routeToken() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    QString token;
    // Padding each word to 8 digits keeps the token at 32 characters: 0x1f gives 0000001f.
    for (const quint32 w : words) token += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return token;
}

} // namespace

// One request: read its head, find its route, wait for the file, then stream it.
class TimeshiftRelay::Response : public QObject {
public:
    Response(QTcpSocket* socket, const TimeshiftRelayLimits& limits,
             const QHash<QString, std::shared_ptr<Route>>& routes, QObject* parent)
        : QObject(parent), m_socket(socket), m_limits(limits), m_routes(routes) {
        // The socket moves from the server to this response and is destroyed with it.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &Response::onReadable);
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            end();
            deleteLater();
        });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            // bytesWritten can come several times for one piece; only an empty send buffer lets
            // the next piece be read.
            if (m_waitingFlush && m_socket->bytesToWrite() == 0) {
                m_waitingFlush = false;
                pump();
            }
        });
        // Bytes that arrived before readyRead was connected may not be announced again, so they
        // are handled here.
        if (m_socket->bytesAvailable() > 0) onReadable();
    }

    // Closes at once, whatever is left to send.
    void cut() {
        // Set before abort(), which can emit disconnected on the spot; the end() called from there
        // then returns at once.
        m_ended = true;
        m_socket->abort();
        m_file.close();
        deleteLater();
    }

private:
    void onReadable() {
        if (m_route || m_ended) {
            m_socket->readAll(); // nothing more is read from a client once streaming
            return;
        }
        // The head may arrive in several pieces, so it is gathered until its closing blank line is
        // seen.
        m_head += m_socket->readAll();
        const qsizetype headEnd = m_head.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // A head that passes the limit without that blank line ends the connection with no
            // answer.
            if (m_head.size() > kMaxRequestHead) end();
            return;
        }
        // The second word of the request line is the path, and a query is cut off: "GET
        // /rec-x.ts?t=1 HTTP/1.1" looks up "/rec-x.ts".
        const QList<QByteArray> words = m_head.left(m_head.indexOf("\r\n")).split(' ');
        QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
        if (const qsizetype query = path.indexOf(u'?'); query >= 0) path.truncate(query);
        // Looked up only now, so a route removed since the client connected is answered with 404.
        m_route = m_routes.value(path);
        m_head.clear();
        if (!m_route) {
            notFound();
            return;
        }
        waitForFile();
    }

    void notFound() {
        m_socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        end();
    }

    void waitForFile() {
        // The connection may have ended while the delayed call was pending.
        if (m_ended) return;
        if (!QFile::exists(m_route->path)) {
            // Only a live route is worth waiting for. With the default limits the file is looked
            // for again 75 times, 200 ms apart, before the 404; a recording already stopped gets
            // it at once.
            if (m_route->live && m_waitedMs < m_limits.fileWaitMs) {
                m_waitedMs += m_limits.fileWaitStepMs;
                Clock::instance().callLater(m_limits.fileWaitStepMs, this, [this] { waitForFile(); });
                return;
            }
            notFound();
            return;
        }
        m_file.setFileName(m_route->path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            notFound();
            return;
        }
        m_position = startPoint(m_file.size(), m_limits.leadInBytes);
        m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nCache-Control: no-cache\r\n"
                        "Connection: close\r\n\r\n");
        pump();
    }

    // Does one step: sends a piece if the file has more, otherwise ends or looks again after
    // idleStepMs. At most one piece is in flight, because m_waitingFlush turns further calls away
    // until the buffer is empty.
    void pump() {
        if (m_ended || m_waitingFlush) return;
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            end();
            return;
        }
        // The size is read again at each step because the recorder keeps appending.
        const qint64 length = m_file.size();
        if (m_position < length) {
            if (!m_file.seek(m_position)) {
                end();
                return;
            }
            const QByteArray bytes = m_file.read(std::min(length - m_position, m_limits.readBytes));
            if (bytes.isEmpty()) {
                end();
                return;
            }
            if (m_socket->write(bytes) != bytes.size()) {
                end();
                return;
            }
            m_position += bytes.size();
            m_idleMs = 0;
            // Each piece leaves before the next is read, so a client costs at most one piece.
            m_waitingFlush = m_socket->bytesToWrite() > 0;
            // With nothing left in the buffer, no bytesWritten handler would resume the sending,
            // so the next step is scheduled here.
            if (!m_waitingFlush) Clock::instance().callLater(0, this, [this] { pump(); });
            return;
        }
        // Tested only once the whole file is sent, so after a stop the client still gets the
        // remaining bytes, provided another route keeps the server open.
        if (!m_route->live) {
            end();
            return;
        }
        Clock::instance().callLater(m_limits.idleStepMs, this, [this] {
            if (m_ended) return;
            // Idle time is counted in steps, and each piece sent sets it back to 0. With the
            // defaults, the 13th quiet step reaches 1560 and is the first to look for a next part;
            // the 251st reaches 30120 and ends the response.
            m_idleMs += m_limits.idleStepMs;
            if (m_idleMs > m_limits.nextPartAfterMs) {
                if (const auto next = nextPart(m_file.fileName()); next && QFile::exists(*next)) {
                    m_file.close();
                    m_file.setFileName(*next);
                    if (!m_file.open(QIODevice::ReadOnly)) {
                        end();
                        return;
                    }
                    // The next part is sent from its first byte, without the lead-in jump used for
                    // the first file.
                    m_position = 0;
                    m_idleMs = 0;
                    pump();
                    return;
                }
            }
            if (m_idleMs > m_limits.endAfterMs) {
                end();
                return;
            }
            pump();
        });
    }

    void end() {
        if (m_ended) return;
        // Set before disconnecting, since disconnected may be emitted within that call and lead
        // back here.
        m_ended = true;
        m_file.close();
        // What was written still goes out; the response goes once the connection has closed.
        m_socket->disconnectFromHost();
        // An already closed socket emits no further disconnected, so the deletion has to be asked
        // for here.
        if (m_socket->state() == QAbstractSocket::UnconnectedState) deleteLater();
    }

    QTcpSocket* m_socket;
    const TimeshiftRelayLimits m_limits;
    // A reference to the relay's own table, so routes registered after the client connected are
    // found too.
    const QHash<QString, std::shared_ptr<Route>>& m_routes;
    QByteArray m_head;
    std::shared_ptr<Route> m_route; // kept: its live mark outlasts its registration
    QFile m_file;
    qint64 m_position{0};
    qint64 m_idleMs{0};
    qint64 m_waitedMs{0};
    bool m_waitingFlush{false};
    bool m_ended{false};
};

TimeshiftRelay::TimeshiftRelay(TimeshiftRelayLimits limits, QObject* parent) : QObject(parent), m_limits(limits) {}

TimeshiftRelay::~TimeshiftRelay() { closeServer(); }

std::optional<QString> TimeshiftRelay::start(const QString& path, qint64 id) {
    if (const QString old = m_routeOf.value(id); !old.isEmpty()) {
        // Responses on the old route hold the Route themselves; the cleared mark is how they learn
        // to end after the bytes already recorded.
        if (const auto route = m_routes.value(old)) route->live = false;
        m_routes.remove(old);
    }
    const QString route = QStringLiteral("/rec-") + routeToken() + QStringLiteral(".ts");
    m_routeOf.insert(id, route);
    m_routes.insert(route, std::make_shared<Route>(Route{path, true}));
    if (!m_server) {
        auto server = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port, which port() reads back.
        if (!server->listen(QHostAddress::LocalHost, 0)) return std::nullopt;
        connect(server.get(), &QTcpServer::newConnection, this, &TimeshiftRelay::onConnection);
        m_server = std::move(server);
    }
    return addressOf(id);
}

void TimeshiftRelay::stop(std::optional<qint64> id) {
    if (!id) {
        for (const auto& route : std::as_const(m_routes)) route->live = false;
        m_routes.clear();
        m_routeOf.clear();
    } else if (const QString route = m_routeOf.take(*id); !route.isEmpty()) {
        if (const auto entry = m_routes.take(route)) entry->live = false;
    }
    // Removing the last route cuts its responses at once; while others remain, they may finish
    // sending.
    if (m_routes.isEmpty()) closeServer();
}

void TimeshiftRelay::onConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Finished responses delete themselves and leave null pointers, which are cleared here to
        // keep the list from growing.
        m_responses.removeIf([](const QPointer<QObject>& r) { return r.isNull(); });
        m_responses.append(new Response(socket, m_limits, m_routes, m_server.get()));
    }
}

void TimeshiftRelay::closeServer() {
    if (!m_server) return;
    m_server->close();
    // Every response is cut with the server.
    const auto responses = std::exchange(m_responses, {});
    for (const QPointer<QObject>& response : responses)
        if (response) static_cast<Response*>(response.data())->cut();
    // Deletion waits for the event loop, as this may run inside a call from the server or a
    // response. The pointer is emptied now, so listening() turns false and start() can create a
    // new server.
    m_server.release()->deleteLater();
}

bool TimeshiftRelay::listening() const { return m_server && m_server->isListening(); }
quint16 TimeshiftRelay::port() const { return m_server ? m_server->serverPort() : 0; }

std::optional<QString> TimeshiftRelay::addressOf(qint64 id) const {
    const QString route = m_routeOf.value(id);
    // A route whose server could not be bound has no address either.
    if (route.isEmpty() || !listening()) return std::nullopt;
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + route;
}

std::optional<QString> TimeshiftRelay::nextPart(const QString& path) {
    if (!path.endsWith(QStringLiteral(".ts"))) return std::nullopt;
    const QString stem = path.chopped(3);
    static const QRegularExpression numbered(QStringLiteral("_part(\\d+)$"));
    // The number counts only at the end of the name: "a_part9.ts" gives "a_part10.ts", but
    // "a_part2_b.ts" gives "a_part2_b_part2.ts".
    const auto match = numbered.match(stem);
    if (!match.hasMatch()) return stem + QStringLiteral("_part2.ts");
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    // Digits too large for a qint64 give no next part.
    if (!ok) return std::nullopt;
    return stem.left(match.capturedStart()) + QStringLiteral("_part") + QString::number(n + 1) + QStringLiteral(".ts");
}

qint64 TimeshiftRelay::startPoint(qint64 length, qint64 leadInBytes) {
    // A file no longer than the lead-in is sent from 0. For 10,000,000 bytes and the default
    // lead-in, from is 5,805,696; taking off the remainder 68 gives 5,805,628, a multiple of 188,
    // so the player starts on a whole packet.
    const qint64 from = length > leadInBytes ? length - leadInBytes : 0;
    return from - from % kPacket;
}

} // namespace tarvo::recordings
