#pragma once

// The HTTP client of one capture connection. It opens GET requests on the main thread's event
// loop, follows redirects itself (so that each one is checked: web addresses only, a limited
// number of hops), times every wait on the Clock, and hands the body over chunk by chunk: the
// next chunk is read only when the caller asks, and the reply's buffer is bounded, so a disk
// that writes slowly holds the download back instead of filling memory. Closing the client ends
// every request in flight at once; that is how a capture stops a connection.
//
// Failures are PcError: "HTTP {status}" and redirect faults (http), time-outs (timeout), and
// network failures (socket, worded here rather than by Qt, whose texts name the address and so
// the provider's login).

#include "features/recordings/pc/PcLog.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarvo::recordings {

// The request headers a capture sends with every request: the user agent, and what the
// channel's playlist asks for (a referrer, an origin).
struct PcRequestHeaders {
    QString userAgent;
    QMap<QString, QString> extra; // lower-case names; no user agent among them
};

// The user agent of recordings: the preference "recording_user_agent" when it holds a
// non-blank text, else "TarvoTV/" and the program's version.
[[nodiscard]] QString pcCaptureUserAgent();
// `headers` (a channel's request headers, as the player gets them) made safe to send: the user
// agent among them wins over `fallbackAgent`; names and values with line breaks, empty names
// and the headers the client sets itself (range, accept-encoding, host) are left out.
[[nodiscard]] PcRequestHeaders pcRequestHeaders(const QMap<QString, QString>& headers, const QString& fallbackAgent);

// Only these are followed, as the first address and after every redirect.
[[nodiscard]] bool pcIsWebAddress(const QUrl& url);

struct PcByteRange {
    qint64 start{0}; // inclusive byte offsets
    qint64 end{0};
    friend bool operator==(const PcByteRange&, const PcByteRange&) = default;
};

struct PcOpenLimits {
    qint64 openMs{20'000}; // until the request is sent (name lookup and connection included)
    qint64 headMs{30'000}; // from then until the response's head
    int maxRedirects{5};   // the sixth fails
    qint64 drainMs{0};     // an error status's body is read for at most this long first
};

class PcHttpResponse;

class PcHttpClient : public QObject {
    Q_OBJECT
public:
    explicit PcHttpClient(PcRequestHeaders headers, QObject* parent = nullptr);
    ~PcHttpClient() override;

    // A GET of `url` whose status is 200 to 299, after the redirects. Throws PcError; a closed
    // client fails at once. Keep the client alive while this is awaited.
    QCoro::Task<std::unique_ptr<PcHttpResponse>> open(QUrl url, PcOpenLimits limits,
                                                      std::optional<PcByteRange> range = std::nullopt);
    // Ends every request in flight (their waits fail at once) and every later one.
    void closeNow();
    [[nodiscard]] bool closed() const { return m_closed; }

    static constexpr qint64 kReadBuffer = 1024 * 1024;

private:
    PcRequestHeaders m_headers;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_closed{false};
};

// The body of an answer, read one chunk at a time.
class PcHttpResponse {
public:
    PcHttpResponse(QNetworkReply* reply, int status, QUrl finalUrl);
    ~PcHttpResponse();
    PcHttpResponse(const PcHttpResponse&) = delete;
    PcHttpResponse& operator=(const PcHttpResponse&) = delete;

    [[nodiscard]] int status() const { return m_status; }
    // The request's address resolved against each redirect that was followed.
    [[nodiscard]] const QUrl& finalUrl() const { return m_finalUrl; }

    // The next piece of the body as it came in; empty once the body ended by itself. Throws
    // PcError: timeout when nothing came for `idleMs`, socket when the connection failed or the
    // client was closed.
    QCoro::Task<QByteArray> next(qint64 idleMs);

private:
    QPointer<QNetworkReply> m_reply;
    qint64 m_delivered{0}; // body bytes handed out
    int m_status{0};
    QUrl m_finalUrl;
};

} // namespace tarvo::recordings
