#pragma once

// Settles a standby test that was started before: once 90 s have passed since its start, the
// test's own recording (the files named after the test's title, changed within the test's
// window) tells whether this PC records through standby, and the test's files are deleted. A
// user's recording is never taken for the test's, whatever its title or time. Nothing in the
// program starts a test; with no start stored this does nothing.

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class PcRecordingService;

inline constexpr auto kStandbyTestTitle = "TarvoTV standby test";

QCoro::Task<> evaluatePendingStandbyTest(QPointer<state::Container> container,
                                         std::shared_ptr<PcRecordingService> service);
// The verdict of the test started at `startMs` (true: the PC records through standby).
QCoro::Task<bool> resolveStandbyTest(QPointer<state::Container> container, std::shared_ptr<PcRecordingService> service,
                                     qint64 startMs);

} // namespace tarvo::app
