#pragma once

// The cells the recording service keeps beside the recordings list: the stamped adult stems,
// what the app knows of this PC's standby, and the stop orders another device may place for
// this device's recordings.

#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tarvo::tarvonet {
class TarvonetRepository;
}

namespace tarvo::state {

// Where the stems of titles stamped adult are stored (`adultRecordingPrefixesProvider`).
inline constexpr auto kAdultRecordingPrefixesKey = "adult_recording_prefixes";

// Whether this PC keeps recording through standby, as far as a standby test found out.
enum class StandbyVerdict { unknown, records, sleeps };
struct StandbyCapability {
    bool announce{false};
    StandbyVerdict verdict{StandbyVerdict::unknown};
    int failedAttempts{0};
    bool operator==(const StandbyCapability&) const = default;
};
// Loaded from "standby_verdict", "standby_failed_attempts" and "standby_announce_pending".
extern const StateProvider<StandbyCapability> standbyCapabilityProvider;
[[nodiscard]] StandbyCapability loadStandbyCapability();
// Stores the outcome of one test and makes it the cell's state.
void recordStandbyOutcome(Container& container, bool records);
// The note the guides add after a booking: keep the PC on, or what the last test found.
[[nodiscard]] QString standbyNoteKey(StandbyVerdict verdict);

// A stop order from the service: `stop` orders recordings stopped on `lines` (empty: every line).
struct RecordingStopOrder {
    QStringList lines;
    bool stop{false};
};
// Asks the service for its stop order; the default never orders anything.
using RecordingStopOrders = std::function<QCoro::Task<RecordingStopOrder>()>;
extern const Provider<RecordingStopOrders> recordingStopOrdersProvider;
// The stop orders another linked device placed through the maker's service; no order without a
// repository, a key or an answer.
[[nodiscard]] RecordingStopOrders stopOrdersThroughService(std::shared_ptr<tarvonet::TarvonetRepository> repository);

} // namespace tarvo::state
