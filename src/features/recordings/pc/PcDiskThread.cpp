/*
 * Runs blocking file work on one background thread while the callers, all coroutines, wait for the
 * result. Each operation packs its work into a job for onDiskThread and awaits it; an exception
 * thrown in the job is handled after the await. The part writer itself is touched only inside
 * jobs, so the async wrapper keeps its own copy of the position and renews it once a write or a
 * resume has ended.
 */
#include "features/recordings/pc/PcDiskThread.h"

#include "features/recordings/pc/PcLog.h"

#include "core/utils/Clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <filesystem>
#include <system_error>
#include <utility>

namespace tarvo::recordings {

namespace {

// One thread for the whole process, made on first use and ended when the process ends: jobs
// posted from the main thread reach it in order through its event queue.
class DiskThread {
public:
    DiskThread() {
        m_thread.setObjectName(QStringLiteral("pc-disk"));
        m_worker = new QObject;
        // The worker has no parent because Qt refuses to move an object that has one; the finished
        // connection deletes it instead.
        m_worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.start();
    }
    ~DiskThread() {
        m_thread.quit();
        // Blocks until the job under way has returned, as destroying a QThread that still runs
        // aborts the process.
        m_thread.wait();
    }
    DiskThread(const DiskThread&) = delete;
    DiskThread& operator=(const DiskThread&) = delete;

    void post(std::function<void()> job) { QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection); }

private:
    QThread m_thread;
    QObject* m_worker{nullptr};
};

DiskThread& diskThread() {
    static DiskThread thread;
    return thread;
}

} // namespace

namespace disk_detail {

void post(std::function<void()> job) { diskThread().post(std::move(job)); }

void toMain(std::function<void()> fn) {
    // Without an application object there is no main event loop to post to, and fn is dropped
    // uncalled.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace disk_detail

PcAsyncPartWriter::PcAsyncPartWriter(std::function<QString(int)> partPath, qint64 partSize, qint64 flushIntervalMs)
    : m_writer(std::make_shared<PcPartWriter>(std::move(partPath), partSize, flushIntervalMs)) {}

void PcAsyncPartWriter::take(const Position& at) {
    m_partIndex = at.partIndex;
    m_bytesInPart = at.bytesInPart;
}

// The job shares ownership of the writer, but this object must outlive the await because take()
// sets its members afterwards.
QCoro::Task<> PcAsyncPartWriter::write(QByteArray bytes) {
    // Taken before the job is queued, so the writer sees the time of the call, not of the disk
    // access.
    const qint64 now = Clock::instance().monotonicMs();
    std::shared_ptr<PcPartWriter> writer = m_writer;
    // The position comes back also when the write failed part-way: the bytes the part took count.
    auto at = std::make_shared<Position>();
    auto job = onDiskThread<bool>([writer, bytes = std::move(bytes), now, at] {
        try {
            writer->write(bytes, now);
        } catch (...) {
            *at = {writer->partIndex(), writer->bytesInPart()};
            throw;
        }
        *at = {writer->partIndex(), writer->bytesInPart()};
        return true;
    });
    try {
        co_await job;
    } catch (...) {
        take(*at);
        throw;
    }
    take(*at);
}

QCoro::Task<> PcAsyncPartWriter::close() {
    std::shared_ptr<PcPartWriter> writer = m_writer;
    auto job = onDiskThread<bool>([writer] {
        writer->close();
        return true;
    });
    co_await job;
}

QCoro::Task<bool> PcAsyncPartWriter::resumeFromDisk() {
    std::shared_ptr<PcPartWriter> writer = m_writer;
    struct Resumed {
        bool resumed{false};
        Position at;
    };
    auto job = onDiskThread<Resumed>([writer] {
        const bool resumed = writer->resumeFromDisk();
        return Resumed{resumed, {writer->partIndex(), writer->bytesInPart()}};
    });
    const Resumed answer = co_await job;
    // The position is taken over even when nothing was resumed.
    take(answer.at);
    co_return answer.resumed;
}

QCoro::Task<> pcMakeFolder(QString folder) {
    auto job = onDiskThread<bool>([folder] {
        std::error_code error;
        const std::filesystem::path path(folder.toStdString());
        std::filesystem::create_directories(path, error);
        // The second check overwrites error only when creation succeeded, so a creation failure
        // keeps its own message.
        if (error || !std::filesystem::is_directory(path, error))
            throw PcError(PcError::Kind::File, QStringLiteral("cannot create the folder"),
                          error ? QString::fromStdString(error.message()) : QStringLiteral("not a folder"));
        return true;
    });
    co_await job;
}

// Returns the paths that could not be deleted. A file already gone counts as deleted, and one
// failure does not end the loop: with a deleted, b missing and c refused, the answer is just c.
QCoro::Task<QStringList> pcDeleteFiles(QStringList paths) {
    auto job = onDiskThread<QStringList>([paths] {
        QStringList left;
        for (const QString& path : paths) {
            std::error_code error;
            const std::filesystem::path file(path.toStdString());
            const bool there = std::filesystem::exists(file, error);
            if (!error && there) std::filesystem::remove(file, error);
            if (error) left << path;
        }
        return left;
    });
    co_return co_await job;
}

} // namespace tarvo::recordings
