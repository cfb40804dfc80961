#pragma once

#include "data/models/Category.h"
#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/sources/ProviderGuard.h"
#include "data/sources/StreamProbe.h"
#include "data/sources/XtreamAccount.h"
#include "data/sources/XtreamTypes.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarvo {

struct PermitLease;

// The client of one provider account's Xtream Codes interface ("player_api.php"). Every
// request passes the host's provider guard, the process-wide gate of two requests, a time-out
// and a retry ladder of four tries; failures reach callers as XtreamException.
class XtreamApi : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultTimeoutMs = 20'000;
    static constexpr qint64 kListTimeoutMs = 60'000;
    static constexpr qint64 kConnectTimeoutMs = 10'000;
    static constexpr qsizetype kInlineDecodeLimit = 1'000'000;
    // The most bytes a 200 answer may bring, by what it holds. The three catalogue lists are read
    // while they arrive and only their items are kept, so they may be large; the account,
    // categories and details (a series' too) and the guides of one channel are small. A longer
    // answer ends the request with parse "Answer too large (more than N MB)" before it is held.
    static constexpr qint64 kListAnswerLimit = qint64(512) << 20;
    static constexpr qint64 kDetailAnswerLimit = qint64(32) << 20;
    static constexpr qint64 kGuideAnswerLimit = qint64(16) << 20;

    XtreamApi(const QString& base, QString username, QString password, QObject* parent = nullptr);
    ~XtreamApi() override;

    [[nodiscard]] const QString& base() const { return m_base; }
    [[nodiscard]] const QString& username() const { return m_username; }
    [[nodiscard]] const QString& password() const { return m_password; }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

    [[nodiscard]] QCoro::Task<XtreamAccount> authenticate(bool requireActive = true, RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<Category>> getLiveCategories(RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<Category>> getVodCategories(RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<Category>> getSeriesCategories(RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<LiveChannel>> getLiveStreams(std::optional<QString> categoryId = std::nullopt,
                                                                 RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<Movie>> getVodStreams(std::optional<QString> categoryId = std::nullopt,
                                                          RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<Series>> getSeries(std::optional<QString> categoryId = std::nullopt,
                                                       RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<Series> getSeriesInfo(QString seriesId, RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<Movie> getVodInfo(QString vodId, RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<EpgProgramme>> getShortEpg(QString streamId, RequestContext ctx = {});
    [[nodiscard]] QCoro::Task<QList<EpgProgramme>> getSimpleDataTable(QString streamId, RequestContext ctx = {});

    // One decoded answer of an action (no action for the account) with its own parameters;
    // an empty body reads as an empty object.
    [[nodiscard]] QCoro::Task<JsonDocument> getJson(QString action, std::vector<std::pair<QString, QString>> params,
                                                    RequestContext ctx = {});

    // Marks the client closed and aborts what it has in flight; later requests fail at once.
    void dispose();

    // When false, tries that nobody answers do not count toward the host's breaker (clients
    // that only find out which scheme a provider answers on). Answers and pauses still apply.
    void setSilenceCounts(bool counts) { m_silenceCounts = counts; }
    // When true, a try that cannot connect at all (refused, no such host, no route, no connection
    // within the connect limit, closed before any answer, a failed TLS handshake) ends the request
    // at once instead of climbing the retry ladder: for clients that only find out which scheme a
    // provider answers on, the other scheme is the better next try.
    void setFailFastOnConnect(bool on) { m_failFastOnConnect = on; }
    // Resolves each request's host first and fails like a failed lookup when it does not
    // resolve; without it the network stack resolves names itself (tests install their own).
    void setNameLookup(HostLookup lookup) { m_nameLookup = std::move(lookup); }

    // The guard's current refusal of background requests for this base and user, or none.
    [[nodiscard]] std::optional<ProviderPausedException> backgroundPause(bool walker = false, bool budget = true) const;
    // How long until background requests for this base and user may run again (ms).
    [[nodiscard]] qint64 backgroundResumeIn() const;
    [[nodiscard]] HostGuardPtr hostGuard() const;

    // Whether a failure of the HTTP layer means that no connection to the provider came about
    // (including a failed TLS handshake).
    [[nodiscard]] static bool isConnectFailure(const HttpFailure& failure);
    // Whether a failure means that nobody answered (not: we gave up, or the device is offline).
    [[nodiscard]] static bool isNoAnswer(const std::exception_ptr& error);
    [[nodiscard]] static bool isNoAnswer(const HttpFailure& failure);
    // A "retry-after" value as a duration in ms (seconds, or an HTTP date; negative when past).
    [[nodiscard]] static std::optional<qint64> retryAfter(const QString& text);
    // Whether a body of this many bytes is decoded on a worker thread.
    [[nodiscard]] static bool decodesOnWorker(qsizetype length) { return length > kInlineDecodeLimit; }
    // Text of a base as every request uses it: scheme forced to http(s), no trailing "/".
    [[nodiscard]] static QString normaliseBase(const QString& base);
    // Provider requests of the whole process whose HTTP exchange is under way right now.
    [[nodiscard]] static int requestsOnWire();
    // Provider requests of the whole process holding a gate permit right now.
    [[nodiscard]] static int gateInUse();
    // Called as each request of the process goes out, with its "host:port", on the main thread:
    // the pacing is the client's own, whenever the provider happens to read the request. None by
    // default.
    static void setStartObserver(std::function<void(const QString& hostPort)> observer);

    // The address of one request: base + "/player_api.php" with the login, the action and its
    // parameters, each query-encoded (space as "+").
    [[nodiscard]] QUrl requestUrl(const QString& action, const std::vector<std::pair<QString, QString>>& params) const;

    // A 200 answer's body as it arrived, with its content type (decoded where it is read); empty
    // when a sink took it.
    struct RawBody {
        QByteArray bytes;
        QByteArray contentType;
    };

    // Takes a 200 answer's body while it arrives: decoding it as it comes (big lists, a series'
    // details) or gathering it in one buffer.
    class BodySink {
    public:
        virtual ~BodySink() = default;
        // A new try begins: nothing of an earlier answer counts. `announced` is the body's length
        // when the answer says it (never above the request's limit), else -1.
        virtual void begin(const QByteArray& contentType, qint64 announced) = 0;
        // The next bytes of the body; never throws (a fault is the sink's to keep).
        virtual void take(QByteArrayView bytes) = 0;
        // The sink could not hold more (memory ran out): the request ends.
        [[nodiscard]] virtual bool full() const { return false; }
    };

private:
    struct HttpAnswer {
        int status{0};
        QByteArray contentType;
    };

    // A 200 answer's whole body in one buffer, at most `limit` bytes.
    [[nodiscard]] QCoro::Task<RawBody> getWhole(QUrl url, qint64 timeoutMs, qint64 limit, RequestContext ctx);
    // A 200 answer's body goes to the sink as it arrives, at most `limit` bytes of it.
    [[nodiscard]] QCoro::Task<RawBody> getRaw(QUrl url, qint64 timeoutMs, qint64 limit, RequestContext ctx,
                                              BodySink* sink);
    [[nodiscard]] QCoro::Task<HttpAnswer> exchange(QUrl url, qint64 timeoutMs,
                                                   std::function<void(QNetworkReply*)> onHeaders, BodySink* sink,
                                                   qint64 limit);
    [[nodiscard]] QCoro::Task<JsonDocument> getJsonWithin(QString action,
                                                          std::vector<std::pair<QString, QString>> params, qint64 limit,
                                                          RequestContext ctx);
    [[nodiscard]] QCoro::Task<> backgroundRetrySlot(HostGuardPtr guard, bool walker);
    void onStatus(const HostGuardPtr& guard, QNetworkReply* reply);
    [[nodiscard]] QCoro::Task<QList<Category>> categoryList(QString action, RequestContext ctx);
    [[nodiscard]] QCoro::Task<RawBody> listBody(QString action, std::optional<QString> categoryId, RequestContext ctx,
                                                BodySink* sink);
    template <typename T>
    [[nodiscard]] QCoro::Task<QList<T>> readList(QString action, std::optional<QString> categoryId, RequestContext ctx,
                                                 T (*reader)(simdjson::dom::object), QString failure);

    QString m_base;
    QString m_username;
    QString m_password;
    std::unique_ptr<QNetworkAccessManager> m_http;
    QSet<QNetworkReply*> m_inFlight;
    // The gate permits this client's tries hold: closing the client gives them back even when a
    // try can no longer resume (what it waited on went with the client).
    std::vector<std::weak_ptr<PermitLease>> m_leases;
    bool m_disposed{false};
    bool m_silenceCounts{true};
    bool m_failFastOnConnect{false};
    HostLookup m_nameLookup;
};

} // namespace tarvo
