#include "data/database/AppDatabase.h"

#include "core/utils/Log.h"
#include "core/utils/ThreadOwners.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tarvo::db {

namespace {

// SQLite keeps one process-wide folder for temporary files; it must be set before any opening and
// never while another connection works, hence once, before our first opening.
void setTempFolderOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray dir = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", dir.constData());
    });
}

// One lock per database file and process, taken at the first opening and given back when the
// last connection of this process to the file has closed: a second copy of the program on the same
// profile is refused, while any number of AppDatabase objects of this process (a restarted root,
// tests) share the file. The lock dies with its process, so a copy that crashed or was killed never
// blocks the next start.
struct HeldLock {
    std::unique_ptr<QLockFile> file;
    int users{0};
};

// Never destroyed: a worker may give its lock back while the process is already tearing its
// statics down, and a lock still held at exit dies with the process anyway.
std::mutex& lockMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<QString, HeldLock>& heldLocks() {
    static auto* held = new std::map<QString, HeldLock>;
    return *held;
}

void holdFileLock(const QString& path) {
    std::lock_guard guard(lockMutex());
    HeldLock& held = heldLocks()[path];
    if (!held.file) {
        auto file = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // A copy that runs for hours still holds the file: only a dead holder makes the lock stale.
        file->setStaleLockTime(0);
        if (!file->tryLock(0)) {
            const QLockFile::LockError error = file->error();
            qint64 pid = 0;
            QString host;
            QString app;
            const bool known = file->getLockInfo(&pid, &host, &app);
            heldLocks().erase(path);
            if (error != QLockFile::LockFailedError)
                throw std::runtime_error("could not create the lock file " +
                                         (path + QStringLiteral(".lock")).toStdString());
            log::line(
                u"DB",
                {{u"in_use_by", known ? QString::number(pid) : QStringLiteral("?")}, {u"app", app}, {u"path", path}});
            throw DatabaseInUseError("the database is in use by another running copy of TarvoTV" +
                                     (known ? " (process " + std::to_string(pid) + ")" : std::string()));
        }
        held.file = std::move(file);
    }
    ++held.users;
}

void releaseFileLock(const QString& path) {
    std::lock_guard guard(lockMutex());
    const auto it = heldLocks().find(path);
    if (it == heldLocks().end()) return;
    if (--it->second.users <= 0) heldLocks().erase(it);
}

} // namespace

bool heldByAnotherProcess(const std::exception_ptr& failure) {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseInUseError&) {
        return true;
    } catch (const SQLite::Exception& e) {
        const int primary = e.getErrorCode() & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    } catch (...) {
        return false;
    }
}

struct AppDatabase::Worker {
    QString path;
    schema::StepHook stepHook;
    QPointer<AppDatabase> owner;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping{false};
    std::thread thread;

    // Worker-thread state.
    std::unique_ptr<Connection> connection;
    bool closed{false};
    QString lockedPath; // the file whose lock this worker counts in, once it has opened

    void closeConnection() {
        connection.reset();
        if (lockedPath.isEmpty()) return;
        releaseFileLock(lockedPath);
        lockedPath.clear();
    }

    Connection& open() {
        if (closed) throw DatabaseClosedError();
        if (connection) return *connection;
        setTempFolderOnce();
        // A failed opening leaves the handle closed (the upgrade rolled back); the next query
        // tries again.
        try {
            if (path != QStringLiteral(":memory:") && lockedPath.isEmpty()) {
                QDir().mkpath(QFileInfo(path).absolutePath());
                const QString file = QFileInfo(path).absoluteFilePath();
                holdFileLock(file);
                lockedPath = file;
            }
            auto c = std::make_unique<Connection>(path);
            schema::open(*c, stepHook);
            connection = std::move(c);
        } catch (const std::exception& e) {
            log::line(u"DB", {{u"open_failed", QString::fromUtf8(e.what())}});
            throw;
        }
        return *connection;
    }

    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty()) break; // stopping and drained
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
        closeConnection();
    }

    void enqueue(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
};

AppDatabase::AppDatabase(Options options, QObject* parent) : QObject(parent), m_worker(std::make_unique<Worker>()) {
    m_path = options.path.isEmpty() ? defaultPath() : options.path;
    m_worker->path = m_path;
    m_worker->stepHook = std::move(options.stepHook);
    m_freeBytes = std::move(options.freeBytes);
    m_worker->owner = this;
    m_worker->thread = std::thread([w = m_worker.get()] { w->loop(); });
    ++liveThreadOwners();
}

AppDatabase::~AppDatabase() {
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_one();
    if (m_worker->thread.joinable()) m_worker->thread.join();
    --liveThreadOwners();
}

QString AppDatabase::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarvotv.sqlite"));
}

void AppDatabase::post(std::function<void(Connection&)> work, std::function<void(std::exception_ptr)> done) {
    Worker* w = m_worker.get();
    QPointer<AppDatabase> self = this;
    w->enqueue([w, self, work = std::move(work), done = std::move(done)]() mutable {
        std::exception_ptr error;
        QSet<QString> written;
        try {
            work(w->open());
        } catch (...) {
            error = std::current_exception();
        }
        if (w->connection) written = w->connection->takeCommittedWrites();
        // Queued to the owner's thread. The waiter hears back even when the database is destroyed
        // before the answer is delivered (the worker drains its queue on the way out): dropped
        // with the owner, the answer left its caller suspended for ever.
        QObject* app = QCoreApplication::instance();
        QObject* context = app && self && self->thread() == app->thread() ? app : self.data();
        QMetaObject::invokeMethod(
            context,
            [self, written = std::move(written), error, done = std::move(done)]() {
                if (self && !written.isEmpty()) Q_EMIT self->tablesChanged(written);
                if (done) done(self ? error : std::make_exception_ptr(DatabaseClosedError()));
            },
            Qt::QueuedConnection);
    });
}

// Suspends until the worker has closed the file; this job never opens it.
struct AppDatabase::CloseAwaiter {
    Worker* worker;
    QPointer<AppDatabase> owner;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        Worker* w = worker;
        QPointer<AppDatabase> self = owner;
        w->enqueue([w, self, h] {
            const bool wasOpen = w->connection != nullptr;
            w->closeConnection();
            w->closed = true;
            if (wasOpen) log::line(u"DB", {{u"closed", w->path}});
            QMetaObject::invokeMethod(
                self.data(),
                [self, h] {
                    if (self) h.resume();
                },
                Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<> AppDatabase::close() {
    CloseAwaiter awaiter{m_worker.get(), this};
    co_await awaiter;
}

} // namespace tarvo::db
