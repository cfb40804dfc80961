#pragma once

// What the player and the guide ask of the recorder: running record-now captures, the schedule,
// storage checks and the cells that list them. The recorder itself sits behind `Recorder`; the
// app installs the real one over `recorderProvider`. Until a recorder is installed nothing can
// start (record-now reports failure, the schedule refuses) and the lists are empty.

#include "state/cells/Cell.h"
#include "state/recordings/RecordingLabels.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tarvo::state {

// A running record-now of this device (also what the open-player guard stops to free the line).
struct ActiveRecording {
    qint64 rowId{0};  // the recorder's row id
    QString streamId; // the channel's stream id ("" when unknown)
    QString title;
    QString playlistId;
    QString relayUrl; // loopback address that serves the growing file ("" when none)
    QString filePath; // "" when none
    QDateTime startedAt;

    // Playlist ids must agree when both are given; then the stream id decides when the recording
    // has one, else an equal non-empty title.
    [[nodiscard]] bool matches(const QString& channelId, const QString& channelTitle,
                               const std::optional<QString>& channelPlaylistId) const {
        if (channelPlaylistId && !channelPlaylistId->isEmpty() && !playlistId.isEmpty() &&
            *channelPlaylistId != playlistId)
            return false;
        if (!streamId.isEmpty()) return streamId == channelId;
        return !title.isEmpty() && title == channelTitle;
    }
};

// A scheduled row as listed. `start` is local time, already moved earlier by the lead-in.
struct ScheduledRecording {
    QString id;
    QString title;
    QString url;
    QDateTime start;
    qint64 durationSeconds{0};
    QString playlistId;
    QString channelId; // "" unless given when scheduled
};

// The bytes written so far, over the file and its "_partN" successors.
struct RecordingProgress {
    qint64 bytes{0};
    QDateTime modified;
};

struct ScheduleRequest {
    qint64 durationSeconds{0};
    QDateTime start;
    QString title;
    QString url;
    QString playlistId;
    int padBeforeMinutes{0};
    int padAfterMinutes{0};
    QString channelId; // optional
    // The booking's id, unique in the run (`BookingIds`); "" lets the recorder choose one.
    QString id;
};

class Recorder {
public:
    virtual ~Recorder() = default;

    // Starts a record-now of a channel and completes once its file grows (false when it does not
    // start). On success the recording is in `activeRecordingsProvider` with its relay address.
    virtual QCoro::Task<bool> startRecordNowRaw(QString channelId, QString playlistId, QString title, QString url,
                                                bool isAdult) {
        (void)channelId, (void)playlistId, (void)title, (void)url, (void)isAdult;
        co_return false;
    }
    // Stops a running record-now, its relay and its line lease, and drops it from the list.
    virtual QCoro::Task<> stopRecordNow(ActiveRecording recording) {
        (void)recording;
        co_return;
    }
    // Throws when the files cannot be read.
    virtual QCoro::Task<RecordingProgress> recordingProgress(QString filePath) {
        (void)filePath;
        co_return RecordingProgress{};
    }
    // True when no target exists or it has less than 500 MiB free; false on any error.
    virtual QCoro::Task<bool> recordingStorageLow() { co_return false; }
    // Minutes of recording the target still holds, or none (no warning, or any error). A value
    // of -1 means there is no target at all.
    virtual QCoro::Task<std::optional<int>> recordingSpaceLeftMinutes() { co_return std::nullopt; }
    // Stamps a title adult so the recordings list can hide it.
    virtual QCoro::Task<> markRecordingAdult(QString title, bool isAdult) {
        (void)title, (void)isAdult;
        co_return;
    }
    // Facts about a recording file; "durationMs" when the recorder knows the length.
    virtual QCoro::Task<QVariantMap> pcRecordingPoster(QString filePath) {
        (void)filePath;
        co_return QVariantMap{};
    }
    // The schedule: true when the recorder took the row.
    virtual QCoro::Task<bool> schedule(ScheduleRequest request) {
        (void)request;
        co_return false;
    }
    // Throws when the row cannot be removed.
    virtual QCoro::Task<> cancel(QString rowId) {
        (void)rowId;
        co_return;
    }
    virtual QCoro::Task<QList<ScheduledRecording>> scheduled() { co_return QList<ScheduledRecording>{}; }
    // The translation key of why the last record-now or booking that failed did not start:
    // no room, nowhere to record, the line already recording, a channel that sent nothing.
    [[nodiscard]] virtual QString lastFailureKey() const { return QStringLiteral("recording_failed"); }
    // Where recordings go now; none without a usable folder or with too little room to start.
    virtual QCoro::Task<std::optional<ScheduleTarget>> target() { co_return std::nullopt; }
};

inline Recorder* noRecorderInstalled() {
    static Recorder none;
    return &none;
}

extern const Provider<Recorder*> recorderProvider;

// The translation key of why the recorder refused a recording ("recording_failed" when unknown).
[[nodiscard]] QString recordingFailureKey(Container& container);

// This device's running record-now recordings; the recorder sets it.
extern const StateProvider<QList<ActiveRecording>> activeRecordingsProvider;

// The scheduled rows; invalidated after every schedule change.
extern const FutureProvider<QList<ScheduledRecording>> scheduledRecordingsProvider;

// The recorder's `target`; invalidated when recordings are deleted.
extern const FutureProvider<std::optional<ScheduleTarget>> scheduleTargetProvider;

// Bumped when a record-now starts or stops so the finished recordings and their posters reload.
extern const StateProvider<int> recordingsRevisionProvider;

// The first running record-now that matches the channel, read once.
inline std::optional<ActiveRecording> readRecordingForChannel(const QList<ActiveRecording>& running,
                                                              const QString& channelId, const QString& title,
                                                              const std::optional<QString>& playlistId = {}) {
    for (const auto& recording : running)
        if (recording.matches(channelId, title, playlistId)) return recording;
    return std::nullopt;
}

// Shown after a recording time: the PC must stay on for a scheduled recording to run.
inline constexpr auto kDesktopRecordingNeedsAppTail = "keep this PC on with TarvoTV open";

} // namespace tarvo::state
