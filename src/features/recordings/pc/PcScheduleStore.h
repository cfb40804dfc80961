#pragma once

// The recorder's schedule, kept across restarts under the preference "pc_recording_schedules"
// as the text of a JSON array of rows in start order. The rows live in memory and answer at
// once; every change writes the whole list back, one write after another in the order they
// were asked for, so the last change always wins.
//
// Reading is tolerant: a row that cannot be read is left out and its neighbours load, so one
// damaged row never costs the whole schedule (the next write then drops it). A stored row that
// still carries an address its ids can rebuild is written again at once without it.

#include "features/recordings/pc/PcRecordingRow.h"

#include "core/AsyncWait.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::recordings {

inline constexpr auto kPcScheduleKey = "pc_recording_schedules";

// Where the schedule's text is kept: the preferences store in the program, anything in tests.
struct PcScheduleBackend {
    std::function<std::optional<QString>()> read;     // none when nothing is stored
    std::function<QCoro::Task<>(QString text)> write; // may throw; the store swallows it
};

// The process's preferences store under kPcScheduleKey, looked up at each read and write.
[[nodiscard]] PcScheduleBackend pcPreferencesScheduleBackend();

class PcScheduleStore {
public:
    explicit PcScheduleStore(PcScheduleBackend backend = pcPreferencesScheduleBackend());

    // Replaces the rows with what is stored (never throws).
    QCoro::Task<> load();
    // The rows sorted by start, earliest first.
    [[nodiscard]] QList<PcRecordingRow> all() const;
    [[nodiscard]] std::optional<PcRecordingRow> get(qint64 id) const;

    // Each answers the write it asked for (awaitable any number of times, done once written).
    // `put` replaces every row of the same id; `remove` of an unknown id writes nothing and
    // answers the pending write.
    OneShot put(const PcRecordingRow& row);
    OneShot remove(qint64 id);
    // Drops every row whose end is at or before `nowMs`, waits for that write and answers the
    // ids removed.
    QCoro::Task<QList<qint64>> prune(qint64 nowMs);
    // Done when the last write asked for has finished.
    [[nodiscard]] OneShot pendingWrite() const { return m_pending; }

    // The stored text for the rows in start order.
    [[nodiscard]] static QString encode(const QList<PcRecordingRow>& rows);
    // The readable rows of a stored text (none for text that is not a JSON array).
    [[nodiscard]] static QList<PcRecordingRow> decode(const QString& text, bool* carriedAddress = nullptr);

private:
    OneShot write();

    std::shared_ptr<PcScheduleBackend> m_backend;
    QList<PcRecordingRow> m_rows; // in the order they were added
    OneShot m_pending;
};

} // namespace tarvo::recordings
