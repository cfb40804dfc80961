#include "state/recordings/FinishedRecordings.h"

namespace tarvo::state {

namespace {
QCoro::Task<QList<Recording>> noRecordings(std::shared_ptr<Ref>) { co_return QList<Recording>{}; }
QCoro::Task<QSet<QString>> noKeptPaths(std::shared_ptr<Ref>) { co_return QSet<QString>{}; }
QCoro::Task<> keepNothing(QString, bool) { co_return; }
// False tells the caller that no file was deleted.
QCoro::Task<bool> removeNothing(QString) { co_return false; }
} // namespace

const FutureProvider<QList<Recording>> recordingsProvider{"recordingsProvider", noRecordings};
const FutureProvider<QSet<QString>> keptRecordingsProvider{"keptRecordingsProvider", noKeptPaths};
const Provider<RecordingActions> recordingActionsProvider{"recordingActionsProvider", [](Ref&) {
                                                              return RecordingActions{keepNothing, removeNothing};
                                                          }};

} // namespace tarvo::state
