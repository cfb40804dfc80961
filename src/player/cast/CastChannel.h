#pragma once

// The sender side of a Cast v2 connection: TLS to the receiver, length-prefixed CastMessage frames
// with JSON payloads, the virtual connections to the platform and to the launched application,
// and the heartbeat.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <memory>

class QSslSocket;

namespace tarvo::cast {

namespace ns {
inline constexpr auto kConnection = "urn:x-cast:com.google.cast.tp.connection";
inline constexpr auto kHeartbeat = "urn:x-cast:com.google.cast.tp.heartbeat";
inline constexpr auto kReceiver = "urn:x-cast:com.google.cast.receiver";
inline constexpr auto kMedia = "urn:x-cast:com.google.cast.media";
} // namespace ns

class CastChannel : public QObject {
    Q_OBJECT
public:
    enum class State : std::uint8_t { Connecting, Connected, Closed };
    Q_ENUM(State)

    // Frames above this size are not Cast messages: the connection is dropped.
    static constexpr int kMaxFrameBytes = 64 * 1024;
    static constexpr qint64 kOpenLimitMs = 6'000;
    static constexpr qint64 kPingEveryMs = 5'000;

    explicit CastChannel(QObject* parent = nullptr);
    ~CastChannel() override;

    // TLS to host:port and the platform's virtual connection. Throws CastConnectionError.
    QCoro::Task<> open(QString host, int port);
    // Asks the receiver to start the application; the state becomes Connected once a receiver
    // status names that application's transport.
    void launch(const QString& appId);
    // A JSON payload to the launched application's transport (the platform before that).
    void send(const QString& nameSpace, const QByteArray& json);
    // CLOSE on the connection namespace, then the TLS connection ends.
    void close();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QString& transportId() const { return m_transportId; }

Q_SIGNALS:
    void stateChanged(tarvo::cast::CastChannel::State state);
    // Every JSON payload received on any namespace.
    void messageReceived(const QJsonObject& payload);

private:
    void sendFrame(const QString& nameSpace, const QString& destination, const QByteArray& json);
    void onReadyRead();
    void handleFrame(const QByteArray& frame);
    void setState(State state);
    void schedulePing();

    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
    State m_state{State::Connecting};
    QString m_appId;
    QString m_transportId;
    int m_nextRequestId{1};
    std::uint64_t m_pingTimer{0};
};

} // namespace tarvo::cast
