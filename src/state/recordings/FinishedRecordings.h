#pragma once

// What screens read of the finished recordings: the files, the paths kept out of the retention
// sweep, and the two changes a screen may ask for (keep or let go, delete). The recording service
// installs itself behind these cells; until then there are no recordings and nothing changes.

#include "state/cells/Cell.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// One finished recording file; its path is its identity.
struct Recording {
    QString path;
    QString title;
    qint64 sizeBytes{0};
    qint64 startMs{0};
    // The start as the recordings list shows it ("04-03-25 · 21:30"); empty when unknown.
    QString stamp;
    qint64 modifiedMs{0}; // the file's last change
    bool operator==(const Recording&) const = default;
};

// The finished recordings in the recording service's order (adult ones left out while adult
// content is hidden).
extern const FutureProvider<QList<Recording>> recordingsProvider;
// The paths of the recordings the user keeps.
extern const FutureProvider<QSet<QString>> keptRecordingsProvider;

struct RecordingActions {
    // Adds the path to the kept list, or takes it off.
    std::function<QCoro::Task<>(QString path, bool kept)> setKept;
    // Deletes the file through the recorder, which refuses paths outside its folder; true when
    // it went.
    std::function<QCoro::Task<bool>(QString path)> remove;
};
extern const Provider<RecordingActions> recordingActionsProvider;

} // namespace tarvo::state
