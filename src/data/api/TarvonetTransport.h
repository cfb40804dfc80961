#pragma once

// How one request to the maker's service travels: its fields in the order they are written, the
// three time-outs (on the process clock), and the failure that a transport or status problem
// becomes. The answer is handed over decoded: JSON when the server declares JSON, text otherwise.

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

namespace tarvo::tarvonet {

// Request fields, kept in the order they were added (the service reads the identity first).
class Fields {
public:
    Fields& add(const QString& key, QJsonValue value);
    // Adds the field only when `when` holds.
    Fields& addIf(bool when, const QString& key, QJsonValue value);

    [[nodiscard]] const QList<std::pair<QString, QJsonValue>>& items() const { return m_items; }
    [[nodiscard]] bool has(const QString& key) const;
    // One JSON object, the keys in their order.
    [[nodiscard]] QByteArray toJson() const;
    // key=value pairs, each value percent-encoded whole.
    [[nodiscard]] QByteArray toQuery() const;

private:
    QList<std::pair<QString, QJsonValue>> m_items;
};

enum class FailureKind {
    connection, // no connection, a name or TLS failure
    timeout,    // one of the three time-outs
    status,     // an answer outside 200 to 299
    refused,    // not sent: a secret would have gone over plain HTTP to another machine
};

// A request that failed in transport or by its status; carries the status and the decoded body
// when there was an answer. Its text names the endpoint's path, never a field value.
class RequestError : public std::runtime_error {
public:
    RequestError(FailureKind kind, int status, QJsonValue body, const QString& path);
    [[nodiscard]] FailureKind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QJsonValue& body() const { return m_body; }

private:
    FailureKind m_kind;
    int m_status;
    QJsonValue m_body;
};

struct Timeouts {
    qint64 connectMs{15'000};
    qint64 sendMs{15'000};
    qint64 receiveMs{15'000};
};

// Whether provider passwords and PINs may be sent to `url`: over TLS, or plain HTTP to this
// machine (a local stand-in of the service).
[[nodiscard]] bool secretsMayGoTo(const QUrl& url);

// Whether instructions in an answer may be followed: it came over TLS from the very origin the
// request was sent to (scheme, host and port), so no plain-text hop or redirect elsewhere could
// have written them.
[[nodiscard]] bool answerIsFromOrigin(const QUrl& requested, const QUrl& answeredFrom);

// One HTTP client, no default headers of its own beyond the user agent. Any number of requests
// may be in flight; nothing is retried.
class Transport {
public:
    // The header that carries the device key where a request has no body to carry it.
    static inline const QByteArray kDeviceKeyHeader = QByteArrayLiteral("X-Device-Key");
    // A compressed answer that inflates past this is refused as no answer.
    static constexpr qint64 kMaxInflatedBytes = 256LL * 1024 * 1024;

    explicit Transport(Timeouts timeouts = {});
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    struct Request {
        QByteArray verb; // "GET" or "POST"
        QUrl url;
        QByteArray body; // POST: the JSON object
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    // The decoded answer of a 2xx; anything else throws RequestError.
    [[nodiscard]] QCoro::Task<QJsonValue> send(Request request);

    // A 2xx answer with the address it finally came from (after any redirect).
    struct Answer {
        QJsonValue body;
        QUrl from;
    };
    [[nodiscard]] QCoro::Task<Answer> exchange(Request request);

    [[nodiscard]] const Timeouts& timeouts() const { return m_timeouts; }

private:
    Timeouts m_timeouts;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace tarvo::tarvonet
