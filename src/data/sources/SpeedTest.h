#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo {

struct SpeedResult {
    double downMbps{0};
    std::optional<qint64> latencyMs;
    [[nodiscard]] qint64 downKbps() const;
};

// Latency and download speed of this device's connection against a speed-test endpoint that
// serves "/__down?bytes=N".
class SpeedTestService {
public:
    static inline const QString kDefaultEndpoint = QStringLiteral("https://speed.cloudflare.com");
    static constexpr qint64 kLatencyTimeoutMs = 8'000;
    static constexpr qint64 kStatusTimeoutMs = 10'000;
    static constexpr qint64 kWindowMs = 5'999;
    static constexpr qint64 kHardStopMs = 6'250;
    static constexpr qint64 kRequestBytes = 25'000'000;

    explicit SpeedTestService(QString endpoint = kDefaultEndpoint);
    virtual ~SpeedTestService() = default;

    // None when the download part failed; never throws.
    virtual QCoro::Task<std::optional<SpeedResult>> measure();

    // Megabits per second of `bytes` whose last chunk came `lastMs` after the start.
    [[nodiscard]] static std::optional<double> speedOf(qint64 bytes, qint64 lastMs);

private:
    QCoro::Task<std::optional<qint64>> latency();
    QCoro::Task<std::optional<double>> download();
    [[nodiscard]] QString address(qint64 bytes) const;

    QString m_endpoint;
};

} // namespace tarvo
