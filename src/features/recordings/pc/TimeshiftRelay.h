#pragma once

// Serves a recording that is still being written to the player as a live MPEG transport stream
// over HTTP on the loopback interface, so watching a channel that records needs no second
// connection to the provider. Each response starts about 4 MiB before the file's current end on
// a packet boundary, keeps sending what the recorder appends, follows the recording into its
// next part file and ends once the recording stops or stalls for 30 s.
//
// Each recording's route is "/rec-<token>.ts" with a random token: the server listens on
// 127.0.0.1 only, and no other program on the machine can guess a recording's address from its
// row id. The body has no length and no range support; it streams until the relay ends it.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tarvo::recordings {

struct TimeshiftRelayLimits {
    qint64 leadInBytes{4'194'304}; // where a response starts, before the live end
    qint64 readBytes{1'048'576};   // the most read and sent at once
    qint64 fileWaitMs{15'000};     // how long a request waits for the first part to appear
    qint64 fileWaitStepMs{200};
    qint64 idleStepMs{120};        // how often a caught-up response looks for growth
    qint64 nextPartAfterMs{1'500}; // idle this long: look for the next part
    qint64 endAfterMs{30'000};     // idle this long with no next part: the response ends
};

class TimeshiftRelay : public QObject {
    Q_OBJECT
public:
    explicit TimeshiftRelay(TimeshiftRelayLimits limits = {}, QObject* parent = nullptr);
    ~TimeshiftRelay() override;

    // Registers the recording's first part under a new route and answers its address, starting
    // the server when there is none; none when the server cannot be bound (the route stays, and
    // the next start tries the bind again).
    std::optional<QString> start(const QString& path, qint64 id);
    // Marks the route not live and removes it; closes the server (and every response) when no
    // route is left. Without an id: all routes.
    void stop(std::optional<qint64> id = std::nullopt);

    [[nodiscard]] bool listening() const;
    [[nodiscard]] quint16 port() const;
    // The address of a route still registered, or none.
    [[nodiscard]] std::optional<QString> addressOf(qint64 id) const;

    // The part after `path`: "x.ts" → "x_part2.ts", "x_part2.ts" → "x_part3.ts"; none for a path
    // that is not a ".ts" file.
    [[nodiscard]] static std::optional<QString> nextPart(const QString& path);
    // Where a response into a file of `length` bytes starts.
    [[nodiscard]] static qint64 startPoint(qint64 length, qint64 leadInBytes = 4'194'304);

    struct Route {
        QString path;
        bool live{true};
    };
    class Response;

private:
    void onConnection();
    void closeServer();

    TimeshiftRelayLimits m_limits;
    std::unique_ptr<QTcpServer> m_server;
    QHash<qint64, QString> m_routeOf;                // row id → route
    QHash<QString, std::shared_ptr<Route>> m_routes; // route → its file and live mark
    QList<QPointer<QObject>> m_responses;            // responses of the current server
};

} // namespace tarvo::recordings
