#pragma once

// A Cast receiver on 127.0.0.1: TLS with a certificate made at test time, the Cast v2 framing
// written and read here by hand (independent of the code under test), PING and LAUNCH answered,
// LOAD answered by a script, every message recorded.

#include "player/cast/CastBrowser.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

class QSslServer;
class QSslSocket;

namespace tarvo::test {

// Finds the listed receivers at once, in place of the network's mDNS.
class ListedCastBrowser final : public cast::CastBrowser {
public:
    explicit ListedCastBrowser(QList<cast::ResolvedService> services) : m_services(std::move(services)) {}
    void start(const QString&) override {
        for (const auto& s : m_services) Q_EMIT found(s.instanceName);
    }
    void resolve(const QString& name) override {
        for (const auto& s : m_services)
            if (s.instanceName == name) Q_EMIT resolved(s);
    }
    void stop() override {}

private:
    QList<cast::ResolvedService> m_services;
};

class FakeCastReceiver : public QObject {
    Q_OBJECT
public:
    // How one LOAD is answered.
    enum class LoadReply : std::uint8_t {
        BufferingThenPlaying,
        LoadFailed,
        IdleError,    // MEDIA_STATUS IDLE with idleReason ERROR
        IdleFinished, // MEDIA_STATUS IDLE with idleReason FINISHED, then nothing
        Silence,
        CloseSocket,
    };

    struct Message {
        QString nameSpace;
        QString source;
        QString destination;
        QJsonObject payload;
        [[nodiscard]] QString type() const { return payload.value(QLatin1String("type")).toString(); }
    };

    static inline const QString kTransport = QStringLiteral("web-7");

    FakeCastReceiver();
    ~FakeCastReceiver() override;

    [[nodiscard]] int port() const;
    // LOADs take the scripted replies in order; once they run out, BufferingThenPlaying.
    void scriptLoads(std::initializer_list<LoadReply> replies) { m_script.assign(replies); }
    // Answer LAUNCH with a receiver status naming the application (the default) or not at all.
    void setAnswerLaunch(bool answer) { m_answerLaunch = answer; }
    // The media session id the next LOAD gets (incremented per LOAD).
    void setNextMediaSessionId(qint64 id) { m_nextMediaId = id; }

    [[nodiscard]] const QList<Message>& messages() const { return m_messages; }
    [[nodiscard]] QList<Message> messagesOfType(const QString& type) const;
    [[nodiscard]] int connectionCount() const { return m_connections; }

    // Sends a payload to the sender on the given namespace, from the launched application.
    void sendToSender(const QString& nameSpace, const QJsonObject& payload);
    void closeConnection();
    // Bytes as they are, framing included (a broken or hostile receiver).
    void sendRaw(const QByteArray& bytes);

    static QByteArray encodeFrame(const Message& message);
    static bool decodeFrame(const QByteArray& body, Message& out);

private:
    void onReadable();
    void handle(const Message& message);

    std::unique_ptr<QSslServer> m_server;
    QSslSocket* m_socket{nullptr};
    QByteArray m_buffer;
    QList<Message> m_messages;
    std::deque<LoadReply> m_script;
    bool m_answerLaunch{true};
    qint64 m_nextMediaId{41};
    int m_connections{0};
};

} // namespace tarvo::test
