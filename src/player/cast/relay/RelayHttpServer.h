#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace tarvo::player {

struct RelayRequest {
    QByteArray method;                            // upper case as sent
    QByteArray path;                              // without the query
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-case

    [[nodiscard]] QByteArray header(const QByteArray& lowerName) const;
};

struct RelayResponse {
    int status{404};
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A small HTTP/1.1 server for one peer: it listens on one local address only, and a connection
// from any address but the allowed one is closed before a byte is read. Requests on a connection
// are answered in order (keep-alive); HEAD gets the headers of the GET without the body.
class RelayHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<RelayResponse(const RelayRequest&)>;
    using LogSink = std::function<void(const QString&)>;

    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;

    RelayHttpServer(QHostAddress allowedPeer, Handler handler, LogSink log, QObject* parent = nullptr);
    ~RelayHttpServer() override;

    // Binds `address` at a port the system chooses.
    [[nodiscard]] bool listen(const QHostAddress& address);
    [[nodiscard]] quint16 port() const;
    // Closes the listening socket and every connection at once.
    void close();

private:
    void onNewConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RelayRequest& request, bool keepAlive);

    QHostAddress m_allowed;
    Handler m_handler;
    LogSink m_log;
    QTcpServer* m_server{nullptr};
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace tarvo::player
