/*
 * Measures a connection by timing downloads from an endpoint. measure() first awaits latency(),
 * then download(), so the bulk traffic cannot lengthen the timed round trip; a failed latency
 * leaves a gap in the result, a failed download gives no result. Both parts wait on a Completion
 * that network signals and a Clock timer race to resolve. Download requests follow one another
 * until the time window closes, adding to one byte count that speedOf turns into a speed.
 */
#include "data/sources/SpeedTest.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/sources/Completion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo {

namespace {

// Runs one GET to its end (or its status line only) within `timeoutMs` of the app clock.
// Returns the status, or none on a failure or time-out.
QCoro::Task<std::optional<int>> timedExchange(QNetworkAccessManager& http, QUrl url, qint64 timeoutMs) {
    std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(url)));
    Completion<bool> done;
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [done]() mutable { done.resolve(true); });
    const auto timer = Clock::instance().callLater(timeoutMs, reply.get(), [done]() mutable { done.resolve(false); });
    auto waiting = done.wait();
    const bool inTime = co_await waiting;
    Clock::instance().cancel(timer);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The outcome already sits in inTime, so the finished signal that abort() sends cannot turn a
    // time-out into a success.
    if (!inTime) reply->abort();
    if (!inTime || reply->error() != QNetworkReply::NoError || !status.isValid()) co_return std::nullopt;
    co_return status.toInt();
}

} // namespace

qint64 SpeedResult::downKbps() const { return std::llround(downMbps * 1000.0); }

// Trailing slashes go, because address() puts its own in front of the path.
SpeedTestService::SpeedTestService(QString endpoint) : m_endpoint(std::move(endpoint)) {
    while (m_endpoint.endsWith(u'/')) m_endpoint.chop(1);
}

QString SpeedTestService::address(qint64 bytes) const {
    return m_endpoint + u"/__down?bytes="_s + QString::number(bytes);
}

// 25,000,000 bytes in 2,000 ms are 200,000,000 bits in 2 s, or 100 megabits per second. No bytes
// or no time gives none, which also keeps zero out of the division.
std::optional<double> SpeedTestService::speedOf(qint64 bytes, qint64 lastMs) {
    if (lastMs <= 0 || bytes <= 0) return std::nullopt;
    return double(bytes) * 8.0 / (double(lastMs) / 1000.0) / 1'000'000.0;
}

QCoro::Task<std::optional<qint64>> SpeedTestService::latency() {
    QNetworkAccessManager http;
    const QUrl url(address(0));
    // The first request opens the connection; only the second is timed.
    auto warm = timedExchange(http, url, kLatencyTimeoutMs);
    if (!(co_await std::move(warm))) co_return std::nullopt;
    const qint64 startedAt = Clock::instance().monotonicMs();
    auto timed = timedExchange(http, url, kLatencyTimeoutMs);
    if (!(co_await std::move(timed))) co_return std::nullopt;
    co_return Clock::instance().monotonicMs() - startedAt;
}

QCoro::Task<std::optional<double>> SpeedTestService::download() {
    QNetworkAccessManager http;
    // Both run across all requests: bytes is the sum, last the time from startedAt to the latest
    // chunk.
    qint64 bytes = 0;
    qint64 last = 0;
    const qint64 startedAt = Clock::instance().monotonicMs();
    auto elapsed = [startedAt]() { return Clock::instance().monotonicMs() - startedAt; };
    while (elapsed() <= kWindowMs) {
        std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(QUrl(address(kRequestBytes)))));
        QPointer<QNetworkReply> guarded(reply.get());
        // Status line within 10 s.
        {
            Completion<bool> headers;
            QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                             [headers]() mutable { headers.resolve(true); });
            // A request that fails before any header still finishes, so this ends the wait without
            // the timer.
            QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(),
                             [headers]() mutable { headers.resolve(true); });
            const auto timer = Clock::instance().callLater(kStatusTimeoutMs, reply.get(),
                                                           [headers]() mutable { headers.resolve(false); });
            auto waiting = headers.wait();
            const bool inTime = co_await waiting;
            Clock::instance().cancel(timer);
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // One bad status ends the whole run with none, even after earlier requests brought
            // bytes.
            if (!inTime || !status.isValid() || status.toInt() != 200) co_return std::nullopt;
        }
        // The body, counted chunk by chunk, until it ends or the window closes.
        Completion<bool> ended;
        auto take = [&bytes, &last, &elapsed, guarded, ended]() mutable {
            if (!guarded) return;
            const QByteArray chunk = guarded->readAll();
            if (!chunk.isEmpty()) {
                bytes += chunk.size();
                // Taken only with data, so a silent stretch after the last chunk does not lower
                // the speed.
                last = elapsed();
            }
            if (elapsed() > kWindowMs) {
                guarded->abort();
                ended.resolve(true);
            }
        };
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [take, ended]() mutable {
            take();
            ended.resolve(true);
        });
        // Body bytes that came along with the headers may have raised their signal before take was
        // connected, so they are fetched by hand.
        take();
        // An answer that ended while its status line was awaited sends no finished signal any
        // more: without this it would hold the loop until the hard stop.
        if (reply->isFinished()) ended.resolve(true);
        // Counted from the start of the run, not of this request: at 6,100 ms there are 150 ms
        // left, past 6,250 ms none. It ends a stalled body, for which no readyRead comes to notice
        // the closed window.
        const auto stop = Clock::instance().callLater(std::max<qint64>(0, kHardStopMs - elapsed()), reply.get(),
                                                      [guarded, ended]() mutable {
                                                          if (guarded) guarded->abort();
                                                          ended.resolve(true);
                                                      });
        auto bodyDone = ended.wait();
        co_await bodyDone;
        Clock::instance().cancel(stop);
        // From here no signal of this reply can reach take, so the counts stand still while it is
        // destroyed at the end of the pass.
        QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);
    }
    co_return speedOf(bytes, last);
}

QCoro::Task<std::optional<SpeedResult>> SpeedTestService::measure() {
    std::optional<qint64> latencyMs;
    try {
        auto measured = latency();
        latencyMs = co_await std::move(measured);
    } catch (...) {
        log::caught(u"SpeedTestService.measure latency");
        latencyMs.reset();
    }
    std::optional<double> speed;
    try {
        auto measured = download();
        speed = co_await std::move(measured);
    } catch (...) {
        log::caught(u"SpeedTestService.measure speed");
        speed.reset();
    }
    if (!speed) co_return std::nullopt;
    // Rounded the way it is shown: one decimal.
    const double rounded = QString::number(*speed, 'f', 1).toDouble();
    // A speed of 93.46 is stored as 93.5, so downKbps() gives 93,500.
    co_return SpeedResult{rounded, latencyMs};
}

} // namespace tarvo
