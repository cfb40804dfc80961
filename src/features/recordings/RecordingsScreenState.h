#pragma once

#include "core/utils/QueuedOnce.h"
// The recordings screen: the disk banner, the record-nows running now (stop), the booked rows
// (cancel) and the finished files (play, keep, delete), read from the recording cells. While
// record-nows are listed a 1 s ticker moves their running times. The view binds to the
// properties and models here and asks for the actions by row.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/recordings/FinishedRecordings.h"
#include "state/recordings/Recorder.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::features::recordings {

struct ActiveRecordingRow {
    qint64 rowId{0};
    QString title;
    QString elapsed; // "" when the start is unknown
    bool operator==(const ActiveRecordingRow&) const = default;
    [[nodiscard]] qint64 key() const { return rowId; }
    // Roles: "title" (string), "elapsed" (string).
    static std::vector<state::RowRole<ActiveRecordingRow>> roles() {
        return {{"title", &ActiveRecordingRow::title}, {"elapsed", &ActiveRecordingRow::elapsed}};
    }
};

struct ScheduledRecordingRow {
    QString id;
    QString title;
    bool running{false};
    QString detail; // "recording now" or the stamp, then the length
    bool operator==(const ScheduledRecordingRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "title" (string), "running" (bool), "detail" (string).
    static std::vector<state::RowRole<ScheduledRecordingRow>> roles() {
        return {{"title", &ScheduledRecordingRow::title},
                {"running", &ScheduledRecordingRow::running},
                {"detail", &ScheduledRecordingRow::detail}};
    }
};

struct FinishedRecordingRow {
    QString path;
    QString title;
    QString detail; // stamp · running time · size
    bool kept{false};
    QString retention;         // "Kept" or "Deletes in N days"
    bool retentionSoon{false}; // two days or fewer left
    bool operator==(const FinishedRecordingRow&) const = default;
    [[nodiscard]] const QString& key() const { return path; }
    // Roles: "title", "detail" (string), "kept" (bool), "retention" (string), "retentionSoon" (bool).
    static std::vector<state::RowRole<FinishedRecordingRow>> roles() {
        return {{"title", &FinishedRecordingRow::title},
                {"detail", &FinishedRecordingRow::detail},
                {"kept", &FinishedRecordingRow::kept},
                {"retention", &FinishedRecordingRow::retention},
                {"retentionSoon", &FinishedRecordingRow::retentionSoon}};
    }
};

// "04:05" under an hour, else "1:04:05".
[[nodiscard]] QString elapsedText(qint64 seconds);

// The disk banner: what it says and how it looks.
struct DiskBanner {
    enum class Kind { hidden, full, low, room };
    Kind kind{Kind::hidden};
    QString title;
    QString body;
    QString icon;
};
// From the target as the cell holds it (none while it loads).
[[nodiscard]] DiskBanner diskBannerFor(const state::AsyncValue<std::optional<state::ScheduleTarget>>& target);

class RecordingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether the screen sits in the live tab (no app bar, the first file row takes no first focus).
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    // "hidden", "full", "low" or "room".
    Q_PROPERTY(QString bannerKind READ bannerKind NOTIFY changed)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY changed)
    Q_PROPERTY(QString bannerBody READ bannerBody NOTIFY changed)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* active READ active CONSTANT)
    Q_PROPERTY(QAbstractListModel* scheduled READ scheduled CONSTANT)
    Q_PROPERTY(QAbstractListModel* recordings READ recordings CONSTANT)
    // Both the files and the bookings have been read: the first focus can be placed.
    Q_PROPERTY(bool settled READ settled NOTIFY changed)
    // Whether the first file row takes the first focus.
    Q_PROPERTY(bool firstRowFocus READ firstRowFocus NOTIFY changed)
    Q_PROPERTY(bool ticking READ ticking NOTIFY changed)
public:
    explicit RecordingsScreenState(QObject* parent = nullptr);
    explicit RecordingsScreenState(state::Container* container, QObject* parent = nullptr);
    ~RecordingsScreenState() override;

    [[nodiscard]] bool embedded() const { return m_embedded; }
    void setEmbedded(bool on);
    [[nodiscard]] QString body() const;
    [[nodiscard]] QString bannerKind() const;
    [[nodiscard]] QString bannerTitle() const { return m_banner.title; }
    [[nodiscard]] QString bannerBody() const { return m_banner.body; }
    [[nodiscard]] QString bannerIcon() const { return m_banner.icon; }
    [[nodiscard]] QAbstractListModel* active() { return &m_active; }
    [[nodiscard]] QAbstractListModel* scheduled() { return &m_scheduled; }
    [[nodiscard]] QAbstractListModel* recordings() { return &m_recordings; }
    [[nodiscard]] bool firstRowFocus() const;
    [[nodiscard]] bool settled() const;
    [[nodiscard]] bool ticking() const { return m_ticker != 0; }

    [[nodiscard]] const state::RowListModel<ActiveRecordingRow>& activeRows() const { return m_active; }
    [[nodiscard]] const state::RowListModel<ScheduledRecordingRow>& scheduledRows() const { return m_scheduled; }
    [[nodiscard]] const state::RowListModel<FinishedRecordingRow>& recordingRows() const { return m_recordings; }

    // After the first frame: every visit reads the disk and the recorder afresh.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void toggleKeep(int row);
    Q_INVOKABLE void askDelete(int row);
    Q_INVOKABLE void askCancel(int row);
    Q_INVOKABLE void stop(int row);

Q_SIGNALS:
    void changed();
    // After a stop: the stop button to focus (-1: the first file row, when there is one).
    void focusAfterStop(int activeRow);
    void snack(const QString& text);

private:
    void rebuild();
    void armTicker(bool on);
    QCoro::Task<> stopRecording(state::ActiveRecording recording, int position);
    QCoro::Task<> keep(QString path, bool kept);
    QCoro::Task<> removeRecording(state::Recording recording);
    QCoro::Task<> cancelRow(state::ScheduledRecording row);

    QPointer<state::Container> m_container;
    bool m_embedded{false};
    DiskBanner m_banner;
    QList<state::ActiveRecording> m_activeList;
    QList<state::ScheduledRecording> m_scheduledList;
    QList<state::Recording> m_recordingList;
    state::RowListModel<ActiveRecordingRow> m_active;
    state::RowListModel<ScheduledRecordingRow> m_scheduled;
    state::RowListModel<FinishedRecordingRow> m_recordings;
    quint64 m_ticker{0};
    QueuedOnce m_rebuildLater{this, [this] { rebuild(); }};
};

} // namespace tarvo::features::recordings
