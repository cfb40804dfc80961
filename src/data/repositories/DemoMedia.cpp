/*
 * Hands out files from the Qt resources over HTTP on the loopback interface. Asking for an address
 * creates the one server on first use; each connection then gathers a request head, demoAnswer
 * turns it into a complete response, and the connection is closed after that single exchange. The
 * sockets work through signals, so requests are answered only while the event loop of the server's
 * thread runs.
 */
#include "data/repositories/DemoMedia.h"

#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>
#include <utility>

namespace tarvo {

namespace {

constexpr quint16 kPreferredDemoPort = 47'631;
// A request head larger than this is not a media player asking for a file.
constexpr qsizetype kMaxRequestHead = 8'192;
// demoMediaUrl writes this prefix and demoAnswer strips it, so both follow a change here.
const QString kDemoPathPrefix = QStringLiteral("/demo/");

// Checks the form of a name only; whether the file exists shows when the resource is opened. A
// slash fits nowhere in the pattern, so "a/b.jpg" is refused.
bool isShippedName(const QString& file) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_-]+\\.(mp4|jpg)$"));
    return plain.match(file).hasMatch();
}

QByteArray contentTypeOf(const QString& file) {
    return file.endsWith(QLatin1String(".mp4")) ? QByteArrayLiteral("video/mp4") : QByteArrayLiteral("image/jpeg");
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" over a body of `size` bytes: the first and last byte
// served, or none when the range cannot be served (then the whole body is sent).
std::optional<std::pair<qint64, qint64>> demoByteRange(const QByteArray& value, qint64 size) {
    // A list of ranges such as "bytes=0-1,5-6" does not match and so gets the whole body.
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s*=\\s*(\\d*)\\s*-\\s*(\\d*)\\s*$"));
    const auto m = form.match(QString::fromLatin1(value));
    if (!m.hasMatch() || size <= 0) return std::nullopt;
    const QString from = m.captured(1), to = m.captured(2);
    if (from.isEmpty() && to.isEmpty()) return std::nullopt;
    // With a size of 1000, "0-499" gives 0 to 499, "900-" gives 900 to 999, "500-2000" is cut to
    // 500 to 999, and "-200" gives 800 to 999.
    qint64 first = 0, last = size - 1;
    if (from.isEmpty()) {
        // A suffix longer than the body starts at 0: "-5000" of 1000 bytes is the whole body.
        first = std::max<qint64>(0, size - to.toLongLong());
    } else {
        first = from.toLongLong();
        if (!to.isEmpty()) last = std::min(last, to.toLongLong());
    }
    // For 1000 bytes this turns down "1000-", which starts past the end, and "-0", which asks for
    // nothing.
    if (first > last || first >= size) return std::nullopt;
    return std::make_pair(first, last);
}

QByteArray demoAnswer(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    // value() yields an empty entry where a part is missing, so a malformed request line ends in
    // the 405 or 404 answer instead of an index out of range.
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    const QByteArray method = request.value(0);
    const QString path = QString::fromLatin1(request.value(1));
    const bool headOnly = method == "HEAD";
    const auto plain = [](const QByteArray& status) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    };
    if (method != "GET" && !headOnly) return plain("405 Method Not Allowed");
    const QString file = path.startsWith(kDemoPathPrefix) ? path.mid(kDemoPathPrefix.size()) : QString();
    const QByteArray body = demoMediaBytes(file);
    // From here on the body has at least one byte, so `last` below cannot be negative.
    if (body.isEmpty()) return plain("404 Not Found");

    QByteArray range;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Header names compare without regard to case, and the last Range line wins if there are
        // several.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "range") range = line.mid(colon + 1).trimmed();
    }
    const auto span = range.isEmpty() ? std::nullopt : demoByteRange(range, body.size());
    const qint64 first = span ? span->first : 0;
    const qint64 last = span ? span->second : body.size() - 1;
    QByteArray out = span ? QByteArrayLiteral("HTTP/1.1 206 Partial Content\r\n")
                          : QByteArrayLiteral("HTTP/1.1 200 OK\r\n");
    out += "Content-Type: " + contentTypeOf(file) + "\r\n";
    out += "Accept-Ranges: bytes\r\n";
    if (span)
        out += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
               QByteArray::number(body.size()) + "\r\n";
    // Both ends are inclusive, hence the + 1: 0 to 499 is 500 bytes.
    out += "Content-Length: " + QByteArray::number(last - first + 1) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // HEAD gets the same headers as GET, including the length of the body it leaves out.
    if (!headOnly) out += body.mid(first, last - first + 1);
    return out;
}

class DemoMediaServer : public QTcpServer {
public:
    explicit DemoMediaServer(QObject* parent) : QTcpServer(parent) {
        // Port 0 lets the system pick a free one. If that fails too, the server stays in place
        // without listening, and demoServiceBaseUrl answers empty from then on.
        if (!listen(QHostAddress::LocalHost, kPreferredDemoPort)) listen(QHostAddress::LocalHost, 0);
        log::line(u"DEMO", {{u"media", isListening() ? QString::number(serverPort()) : QStringLiteral("none")}});
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) serve(socket);
        });
    }

private:
    static void serve(QTcpSocket* socket) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A head may arrive in several pieces, so the unfinished part waits in a property of the
        // socket until the blank line comes.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (head.size() > kMaxRequestHead) socket->abort();
                else socket->setProperty("head", head);
                return;
            }
            socket->setProperty("head", QVariant());
            socket->write(demoAnswer(head.left(end)));
            // Closes only after the pending bytes are written; abort() here would cut the response
            // short.
            socket->disconnectFromHost();
        });
    }
};

// The QPointer turns null when the application object deletes the server, its child, so no
// dangling pointer is left.
QPointer<DemoMediaServer>& demoServer() {
    static QPointer<DemoMediaServer> server;
    return server;
}

} // namespace

QByteArray demoMediaBytes(const QString& file) {
    if (!isShippedName(file)) return {};
    QFile shipped(QStringLiteral(":/tarvo/demo/") + file);
    if (!shipped.open(QIODevice::ReadOnly)) return {};
    return shipped.readAll();
}

QString demoServiceBaseUrl() {
    QPointer<DemoMediaServer>& server = demoServer();
    if (!server && QCoreApplication::instance()) server = new DemoMediaServer(QCoreApplication::instance());
    if (!server || !server->isListening()) return {};
    // Reads the actual port, which may not be the preferred one.
    return QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort());
}

QString demoMediaUrl(const QString& file) {
    const QString base = demoServiceBaseUrl();
    return base.isEmpty() ? QString() : base + kDemoPathPrefix + file;
}

} // namespace tarvo
