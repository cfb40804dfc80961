/*
 * Turns a stored start time into a verdict and then clears it. evaluatePendingStandbyTest reads
 * the time from the preferences and, once the settle period is over, hands it to
 * resolveStandbyTest, which lists the recordings, looks for a large enough file near that time,
 * removes the files carrying the test title and records the outcome.
 */
#include "app/startup/StandbyCheck.h"

#include "app/startup/PcRecordingService.h"
#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "features/recordings/pc/PcFiles.h"
#include "state/recordings/RecordingLabels.h"
#include "state/recordings/RecordingServiceCells.h"

namespace tarvo::app {

namespace {
const QString kPendingKey = QStringLiteral("standby_pending_started_at");
constexpr qint64 kSettleMs = 90'000;
constexpr qint64 kWindowBeforeMs = 120'000;
constexpr qint64 kWindowAfterMs = 660'000;
constexpr qint64 kRecordsBytes = 2'097'152;
} // namespace

QCoro::Task<bool> resolveStandbyTest(QPointer<state::Container> container, std::shared_ptr<PcRecordingService> service,
                                     qint64 startMs) {
    auto listing = service->list();
    const QList<state::Recording> all = co_await std::move(listing);
    const QString stem = recordings::recordingNamePrefix(QString::fromLatin1(kStandbyTestTitle));
    QList<state::Recording> own;
    for (const auto& r : all)
        if (state::recordingTitleStem(r.title) == stem) own << r;
    // Points into `own`, so that list must not change while `test` is in use. With a start at
    // 1,000,000 ms, a modification time from 880,000 to 1,660,000 ms counts, both ends included.
    const state::Recording* test = nullptr;
    for (const auto& r : own)
        if (r.modifiedMs >= startMs - kWindowBeforeMs && r.modifiedMs <= startMs + kWindowAfterMs) {
            test = &r;
            break;
        }
    const bool records = test && test->sizeBytes >= kRecordsBytes;
    for (const auto& r : own) {
        auto removing = service->remove(r.path);
        co_await std::move(removing);
    }
    // The container may have gone during the waits above; the verdict is then returned but not
    // recorded.
    if (container) state::recordStandbyOutcome(*container, records);
    // Zero reads as no pending test, so the next evaluation returns early.
    Preferences::instance().setValue(kPendingKey, 0);
    co_return records;
}

QCoro::Task<> evaluatePendingStandbyTest(QPointer<state::Container> container,
                                         std::shared_ptr<PcRecordingService> service) {
    const auto stored = Preferences::instance().value(kPendingKey);
    const qint64 startMs = stored && stored->isDouble() ? qint64(stored->toDouble()) : 0;
    if (startMs <= 0) co_return;
    if (Clock::instance().nowMs() < startMs + kSettleMs) co_return;
    auto resolving = resolveStandbyTest(container, std::move(service), startMs);
    co_await std::move(resolving);
}

} // namespace tarvo::app
