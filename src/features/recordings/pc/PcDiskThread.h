#pragma once

// The recorder's file work off the main thread. A recording writes megabytes a second, and a
// drive that stalls (a sleeping disk, a full write-back cache, a network share) would hold every
// frame of the interface still if those writes ran where the screens run. So opening, writing,
// flushing, measuring and deleting part files run on one thread of the recorder's own, in the
// order they were asked for, and the capture awaits each job on the main thread.

#include "features/recordings/pc/PcPartWriter.h"

#include "core/AsyncWait.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarvo::recordings {

namespace disk_detail {
// Runs `job` on the disk thread after every job posted before it.
void post(std::function<void()> job);
// Runs `fn` on the main thread (dropped when the application is gone).
void toMain(std::function<void()> fn);

template <typename T>
struct Job {
    OneShot done;
    std::optional<T> value;
    std::exception_ptr error;
};
} // namespace disk_detail

// `job` on the disk thread; the caller resumes on the main thread with its answer, or its
// exception rethrown. `job` must not touch anything the main thread uses meanwhile.
template <typename T>
QCoro::Task<T> onDiskThread(std::function<T()> job) {
    auto state = std::make_shared<disk_detail::Job<T>>();
    disk_detail::post([state, job = std::move(job)] {
        try {
            state->value.emplace(job());
        } catch (...) {
            state->error = std::current_exception();
        }
        disk_detail::toMain([state] { state->done.set(); });
    });
    const OneShot done = state->done;
    co_await done;
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

// A part writer whose every step runs on the disk thread. The writer itself is touched only
// there; the main thread keeps the part index it last reported, for the questions the recorder
// asks while a write is under way. Keep this object alive while one of its steps is awaited.
class PcAsyncPartWriter {
public:
    // `partPath` runs on the disk thread: it must be a plain function of the values it holds.
    PcAsyncPartWriter(std::function<QString(int)> partPath, qint64 partSize, qint64 flushIntervalMs);

    // PcPartWriter::write, with the main thread's clock reading for the flush interval.
    QCoro::Task<> write(QByteArray bytes);
    QCoro::Task<> close();
    QCoro::Task<bool> resumeFromDisk();

    // As of the last step that ended.
    [[nodiscard]] int partIndex() const { return m_partIndex; }
    [[nodiscard]] qint64 bytesInPart() const { return m_bytesInPart; }

private:
    struct Position {
        int partIndex{0};
        qint64 bytesInPart{0};
    };
    void take(const Position& at);

    std::shared_ptr<PcPartWriter> m_writer;
    int m_partIndex{0};
    qint64 m_bytesInPart{0};
};

// Creates the folder with its parents on the disk thread; throws PcError (file) when it cannot.
QCoro::Task<> pcMakeFolder(QString folder);

// Deletes the given files that exist, on the disk thread; answers the paths that could not be
// tested or deleted (left for the recorder to retry).
QCoro::Task<QStringList> pcDeleteFiles(QStringList paths);

} // namespace tarvo::recordings
