#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo {

enum class ProbeVerdict { alive, dead, unknown };
enum class DeliveryVerdict { reachable, blocked, unknown };

inline constexpr qint64 kProbeCacheMs = 900'000;
inline constexpr int kProbeCacheLimit = 2'000;
inline constexpr qint64 kProbeStatusWaitMs = 3'000;
inline constexpr qint64 kDeliveryLookupMs = 2'400;
inline constexpr qint64 kDeliveryHopMs = 6'000;
inline constexpr int kDeliveryHops = 3;

// Whether a stream exists, remembered per address for 15 minutes. Never fails.
QCoro::Task<ProbeVerdict> probeStream(QString address);
// Forgets every remembered verdict (tests).
void clearStreamProbeCache();
[[nodiscard]] int streamProbeCacheSize();

// Name lookup of a host within a time-out: true when it resolved.
using HostLookup = std::function<QCoro::Task<bool>(QString host, qint64 timeoutMs)>;

struct DeliveryOptions {
    // Loopback servers say nothing about this device's delivery path.
    bool skipLoopback{true};
    // The system resolver when empty.
    HostLookup lookup;
};

// Whether this device reaches the stream's server at all. Never fails.
QCoro::Task<DeliveryVerdict> probeDelivery(QString address, DeliveryOptions options = {});
// "delivery " + host + ": " + reason of the last failed delivery probe.
[[nodiscard]] std::optional<QString> lastDeliveryFailure();

} // namespace tarvo
