/*
 * Holds what is known of this PC's standby and builds the functions that ask for stop orders. The
 * standby state loads from three preferences into a cell; each test outcome then updates the cell
 * and the same preferences, so the two must use matching keys and words. Stop orders default to
 * "none" until a function made by stopOrdersThroughService takes the place of the default.
 */
#include "state/recordings/RecordingServiceCells.h"

#include "core/Preferences.h"
#include "data/repositories/TarvonetRepository.h"

namespace tarvo::state {

namespace {

QCoro::Task<RecordingStopOrder> noStopOrder() { co_return RecordingStopOrder{}; }

QCoro::Task<RecordingStopOrder> askForStopOrder(std::shared_ptr<tarvonet::TarvonetRepository> repository) {
    // Without a repository the answer is a default order, whose stop flag is false.
    if (!repository) co_return RecordingStopOrder{};
    QCoro::Task<tarvonet::RecordingOrders> asking = repository->recordingStopOrdered();
    const tarvonet::RecordingOrders orders = co_await std::move(asking);
    co_return RecordingStopOrder{orders.lines, orders.stop};
}

} // namespace

StandbyCapability loadStandbyCapability() {
    auto& prefs = Preferences::instance();
    StandbyCapability capability;
    const QString verdict = prefs.stringValue(QStringLiteral("standby_verdict"));
    // A missing or unfamiliar word reads as unknown, so a new verdict needs its word both here and
    // in recordStandbyOutcome.
    capability.verdict = verdict == u"records"  ? StandbyVerdict::records
                         : verdict == u"sleeps" ? StandbyVerdict::sleeps
                                                : StandbyVerdict::unknown;
    // A value of the wrong type is skipped and leaves the field's default.
    if (const auto n = prefs.value(QStringLiteral("standby_failed_attempts")); n && n->isDouble())
        capability.failedAttempts = n->toInt();
    if (const auto a = prefs.value(QStringLiteral("standby_announce_pending")); a && a->isBool())
        capability.announce = a->toBool();
    return capability;
}

const StateProvider<StandbyCapability> standbyCapabilityProvider{"standbyCapabilityProvider",
                                                                 [](Ref&) { return loadStandbyCapability(); }};

void recordStandbyOutcome(Container& container, bool records) {
    StandbyCapability next = container.read(standbyCapabilityProvider);
    next.verdict = records ? StandbyVerdict::records : StandbyVerdict::sleeps;
    // Counts failures in a row: after two, another makes 3, and one success returns it to 0.
    next.failedAttempts = records ? 0 : next.failedAttempts + 1;
    // Set after every test, even when the verdict stays the same.
    next.announce = true;
    container.set(standbyCapabilityProvider, next);
    auto& prefs = Preferences::instance();
    prefs.setValue(QStringLiteral("standby_verdict"), records ? QStringLiteral("records") : QStringLiteral("sleeps"));
    prefs.setValue(QStringLiteral("standby_failed_attempts"), next.failedAttempts);
    prefs.setValue(QStringLiteral("standby_announce_pending"), true);
}

QString standbyNoteKey(StandbyVerdict verdict) {
    switch (verdict) {
    case StandbyVerdict::records: return QStringLiteral("standby_note_pass");
    case StandbyVerdict::sleeps: return QStringLiteral("standby_note_fail");
    // Breaks out to the shared return below, which gives the keep-on note until a test has settled
    // the matter.
    case StandbyVerdict::unknown: break;
    }
    return QStringLiteral("recording_scheduled_keep_on");
}

const Provider<RecordingStopOrders> recordingStopOrdersProvider{"recordingStopOrdersProvider",
                                                                [](Ref&) { return RecordingStopOrders(noStopOrder); }};

RecordingStopOrders stopOrdersThroughService(std::shared_ptr<tarvonet::TarvonetRepository> repository) {
    // The returned function shares ownership of the repository, and each call passes its own copy
    // into the coroutine, so the repository outlives a pending request even if the function is
    // destroyed meanwhile.
    return [repository = std::move(repository)] { return askForStopOrder(repository); };
}

} // namespace tarvo::state
