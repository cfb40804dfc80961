/*
 * Takes stored rows through their recordings. A row waits on a start timer; when it is due,
 * tryStart() runs, queues, refuses or drops it, begin() creates the capture, watchCapture() awaits
 * it, and finish() removes the row and tries the queued ones again. A periodic sweep picks up rows
 * that nothing else is handling. The timer map, the capture map and the id sets record each row's
 * stage and must be kept in step. Coroutines that use members after an await hold a QPointer to
 * the recorder and stop once it is gone.
 */
#include "features/recordings/pc/PcRecorder.h"

#include "features/recordings/pc/PcFiles.h"
#include "features/recordings/pc/PcKeepAwake.h"
#include "features/recordings/pc/PcLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace tarvo::recordings {

namespace {

QString tag(qint64 id) { return u'#' + QString::number(id); }

} // namespace

PcRecorder::Seams PcRecorder::defaultSeams() {
    // Shared, so copies of the callable below use the same probe.
    auto probe = std::make_shared<PcDiskSpaceProbe>();
    return Seams{.limits = {},
                 .space = [probe](const QString& path) { return probe->call(path); },
                 .schedule = pcPreferencesScheduleBackend(),
                 .defaultFolder = [] { return pcDefaultRecordingsFolder(); },
                 .keepAwake = pcSystemKeepAwake()};
}

PcRecorder::PcRecorder(Seams seams, QObject* parent)
    : QObject(parent), m_limits(seams.limits), m_space(std::move(seams.space)), m_store(std::move(seams.schedule)),
      m_keepAwake(std::move(seams.keepAwake)), m_defaultFolder(std::move(seams.defaultFolder)) {}

// Unlike dispose(), this waits for nothing: captures are told to stop and left. The lock is
// released here directly, because finish() no longer runs once the recorder is gone.
PcRecorder::~PcRecorder() {
    m_disposed = true;
    auto& clock = Clock::instance();
    if (m_sweepTimer != 0) clock.cancel(m_sweepTimer);
    for (const auto timer : std::as_const(m_startTimers)) clock.cancel(timer);
    for (const auto timer : std::as_const(m_binTimers)) clock.cancel(timer);
    for (const auto& capture : std::as_const(m_captures)) capture->stop();
    if (m_keptAwake && m_keepAwake) m_keepAwake->setKeepAwake(false);
}

PcRecorder& PcRecorder::instance() {
    static PcRecorder* recorder = new PcRecorder(); // lives to the end of the process, like the app
    return *recorder;
}

PcCapture* PcRecorder::captureOf(qint64 id) const {
    const auto it = m_captures.constFind(id);
    return it == m_captures.cend() ? nullptr : it->get();
}

// ---- start-up --------------------------------------------------------------------------------------

QCoro::Task<> PcRecorder::init() {
    // All callers share one run: the first starts it, the others wait for the same signal.
    // runInit() is not awaited, as a QCoro task begins running when it is called.
    if (!m_initStarted) {
        m_initStarted = true;
        m_initDone = OneShot{};
        runInit();
    }
    const OneShot done = m_initDone;
    co_await done;
}

QCoro::Task<> PcRecorder::runInit() {
    QPointer<PcRecorder> self(this);
    OneShot done = m_initDone;
    // Lets a recorder that was disposed be started again.
    m_disposed = false;
    try {
        auto restoring = rearm();
        co_await std::move(restoring);
    } catch (...) {
        pcLog(QStringLiteral("restoring the schedule failed (%1)").arg(pcWhy(std::current_exception())));
    }
    // The sweep is armed even when restoring failed, as it then takes over the rows that were not
    // handled.
    if (self && !m_disposed) {
        if (m_sweepTimer != 0) Clock::instance().cancel(m_sweepTimer);
        armSweep();
    }
    // Reached even if the recorder went away meanwhile, so whoever awaits init() does not hang.
    done.set();
}

void PcRecorder::armSweep() {
    // Each tick arms the next before it sweeps, so a sweep that awaits never delays the period.
    m_sweepTimer = Clock::instance().callLater(m_limits.sweepPeriodMs, m_context.get(), [this] {
        armSweep();
        runSweep();
    });
}

QCoro::Task<> PcRecorder::rearm() {
    QPointer<PcRecorder> self(this);
    auto loading = m_store.load();
    co_await std::move(loading);
    if (!self) co_return;
    (void)usableFolder();
    // One moment serves the pruning and the whole loop, so a row is judged by the same time
    // throughout.
    const qint64 at = now();
    auto pruning = m_store.prune(at);
    co_await std::move(pruning);
    if (!self) co_return;
    for (const PcRecordingRow& row : m_store.all()) {
        if (m_disposed) co_return;
        // Future rows get a timer, recently begun ones start late, the rest are removed. If
        // lateStartMs were 10 minutes, a row due 4 minutes ago would start and one due 12 minutes
        // ago would go, even with its window open. tryStart() itself looks only at the window's
        // end.
        if (row.startAtMs > at) {
            arm(row);
        } else if (row.endAtMs() > at && at - row.startAtMs < m_limits.lateStartMs) {
            pcLog(QStringLiteral("late start for %1, window still open").arg(tag(row.id)));
            tryStart(row);
        } else {
            pcLog(QStringLiteral("%1 missed — TarvoTV was not running when it was due").arg(tag(row.id)));
            const OneShot removing = m_store.remove(row.id);
            co_await removing;
            if (!self) co_return;
        }
    }
}

// ---- arming and starting ---------------------------------------------------------------------------

void PcRecorder::cancelStartTimer(qint64 id) {
    const auto it = m_startTimers.find(id);
    if (it == m_startTimers.end()) return;
    Clock::instance().cancel(*it);
    m_startTimers.erase(it);
}

void PcRecorder::arm(const PcRecordingRow& row) {
    // Keeps it to one timer per row, so arming again after a change replaces the old time.
    cancelStartTimer(row.id);
    const qint64 id = row.id;
    // A start that has just passed gives 0 and not a negative delay.
    const qint64 delay = std::max<qint64>(0, row.startAtMs - now());
    m_startTimers.insert(id, Clock::instance().callLater(delay, m_context.get(), [this, id] {
        // Removed before tryStart(), which may arm the row again; removing afterwards would lose
        // track of the new timer.
        m_startTimers.remove(id);
        // The row as stored now: one replaced meanwhile starts with its new values.
        if (const auto stored = m_store.get(id)) tryStart(*stored);
    }));
}

PcRecorder::StartOutcome PcRecorder::tryStart(const PcRecordingRow& row) {
    // A row that is recording or waiting for its address is left alone, so timer, sweep and queue
    // may all call this for the same row.
    if (m_disposed || m_captures.contains(row.id) || m_resolving.contains(row.id)) return StartOutcome::none;
    const qint64 at = now();
    if (at < row.startAtMs) {
        arm(row);
        return StartOutcome::armed;
    }
    // The end is exclusive: a row tried exactly at its end is missed.
    if (at >= row.endAtMs()) {
        pcLog(QStringLiteral("%1: MISSED — its window closed before it could start").arg(tag(row.id)));
        m_store.remove(row.id);
        return StartOutcome::missed;
    }
    PcCapture* blocker = blockerFor(row);
    // Back-to-back rows wait, real overlaps do not. With a handoffMs of one minute, say, and a
    // blocker ending at 21:00, a row due at 20:59:30 is queued, while one due at 20:50 is refused.
    if (blocker && row.startAtMs + m_limits.handoffMs >= blocker->row().endAtMs()) {
        if (blocker->row().endAtMs() <= at) blocker->stop();
        // Asked again because a stopped capture no longer holds the line, though it can still
        // block through its file, and because another capture may be in the way.
        blocker = blockerFor(row);
        if (blocker) {
            pcLog(QStringLiteral("sequential handoff: %1 queued after %2").arg(tag(row.id), tag(blocker->row().id)));
            m_queued.insert(row.id);
            return StartOutcome::queued;
        }
    }
    if (!blocker) return begin(row) ? StartOutcome::running : StartOutcome::missed;
    pcLog(QStringLiteral("overlap on the same line: %1 is recording; can't also record %2")
              .arg(tag(blocker->row().id), tag(row.id)));
    // The sweep skips refused rows, so the overlap is not tried and logged again at each tick.
    m_refused.insert(row.id);
    return StartOutcome::refused;
}

PcCapture* PcRecorder::blockerFor(const PcRecordingRow& row) {
    const auto dir = folder();
    // Compared in lower case, so names that differ only in case count as the same file.
    const QString first = dir ? pcPartPath(*dir, row.title, row.startAtMs, 0).toLower() : QString();
    const QString playlist = row.playlistId.trimmed();
    for (const qint64 id : m_captureOrder) {
        PcCapture* capture = captureOf(id);
        if (!capture) continue;
        // Tested before stopped(): a stopped capture frees the line but keeps its file name until
        // finish() takes it out.
        if (dir && capture->partPath(0).toLower() == first) return capture;
        if (capture->stopped()) continue;
        // Without a playlist id on either side the two cannot be told to use different lines, so
        // they are taken to conflict.
        if (capture->row().playlistId.trimmed().isEmpty()) return capture;
        if (playlist.isEmpty()) return capture;
        if (capture->row().playlistId == row.playlistId) return capture;
    }
    return nullptr;
}

bool PcRecorder::begin(const PcRecordingRow& row) {
    if (m_disposed || m_captures.contains(row.id)) return false;
    const auto dir = folder();
    if (!dir) {
        pcLog(QStringLiteral("%1: no recordings folder — not recording").arg(tag(row.id)));
        m_store.remove(row.id);
        return false;
    }
    cancelStartTimer(row.id);
    forgetQueued(row.id);
    if (row.url.isEmpty()) {
        // A stored provider row keeps no address: it is built from the login as it starts.
        beginWithAddress(row);
        // True means under way, not recording yet: the capture is created by a second tryStart()
        // once the address is known.
        return true;
    }
    auto capture = std::make_shared<PcCapture>(m_space, *dir, row, m_limits);
    // Registered before watchCapture(), which starts the run at once; finish() looks for the
    // capture in this map.
    m_captures.insert(row.id, capture);
    m_captureOrder.push_back(row.id);
    runningChanged();
    pcLog(QStringLiteral("%1: recording \"%2\"").arg(tag(row.id), row.title));
    watchCapture(row.id, capture);
    return true;
}

// The row is taken by value, since the coroutine goes on after the caller's reference may have
// ended.
QCoro::Task<> PcRecorder::beginWithAddress(PcRecordingRow row) {
    QPointer<PcRecorder> self(this);
    // Marked before the first await, so neither the sweep nor a timer starts the row a second time
    // meanwhile.
    m_resolving.insert(row.id);
    if (row.url.isEmpty() && !m_addresses) {
        const OneShot ready = m_addressesSet;
        // No address source is set yet. dispose() sets this signal too, hence the check for
        // m_disposed afterwards.
        co_await ready;
        if (!self) co_return;
        if (m_disposed) {
            m_resolving.remove(row.id);
            co_return;
        }
    }
    auto building = pcStreamAddressFor(row, m_addresses);
    const std::optional<QString> address = co_await std::move(building);
    if (!self) co_return;
    // Has to go before tryStart(), which turns away rows that are still in this set.
    m_resolving.remove(row.id);
    if (m_disposed) co_return;
    if (!address) {
        pcLog(QStringLiteral("%1: no stream address — not recording").arg(tag(row.id)));
        m_store.remove(row.id);
        co_return;
    }
    // Only this copy gets the address; with it filled in, begin() takes the direct path and does
    // not come back here.
    row.url = *address;
    // The line may have been taken while the address was built.
    tryStart(row);
}

QCoro::Task<> PcRecorder::watchCapture(qint64 id, std::shared_ptr<PcCapture> capture) {
    QPointer<PcRecorder> self(this);
    // An exception from the run counts as a failed end, so finish() still clears the row and lets
    // queued ones go on.
    PcCaptureEnd end = PcCaptureEnd::failed;
    try {
        auto running = capture->run();
        end = co_await std::move(running);
    } catch (...) {
        end = PcCaptureEnd::failed;
    }
    (void)id;
    if (!self) co_return;
    auto finishing = finish(std::move(capture), end);
    co_await std::move(finishing);
}

QCoro::Task<> PcRecorder::finish(std::shared_ptr<PcCapture> capture, PcCaptureEnd end) {
    QPointer<PcRecorder> self(this);
    const qint64 id = capture->row().id;
    // The pointer is compared as well as the id, so a newer capture under the same id is not taken
    // out.
    if (const auto it = m_captures.find(id); it != m_captures.end() && *it == capture) {
        m_captures.erase(it);
        std::erase(m_captureOrder, id);
    }
    // Whole units of 1,048,576 bytes, rounded down: 5,000,000 bytes show as 4 MB.
    pcLog(QStringLiteral("%1: done — %2, %3 MB")
              .arg(tag(id), pcCaptureEndName(end), QString::number(capture->writtenBytes() / 1'048'576)));
    if (const QStringList leftovers = capture->leftoverPaths(); !leftovers.isEmpty()) binLater(leftovers);
    runningChanged();
    // After dispose() the row stays in the store, so the next start can find it again.
    if (m_disposed) co_return;
    // Begun here but awaited last, so queued rows do not wait for the store to finish.
    const OneShot removing = m_store.remove(id);
    // A copy, because tryStart() can put a row back into m_queued during the loop. Each id is
    // taken out first, so being queued again holds.
    const QList<qint64> queued(m_queued.cbegin(), m_queued.cend());
    for (const qint64 waiting : queued) {
        m_queued.remove(waiting);
        if (const auto stored = m_store.get(waiting)) tryStart(*stored);
    }
    auto sweeping = runSweep();
    co_await std::move(sweeping);
    co_await removing;
}

// ---- the sweep -------------------------------------------------------------------------------------

QCoro::Task<> PcRecorder::runSweep() {
    if (m_disposed) co_return;
    QPointer<PcRecorder> self(this);
    try {
        auto pruning = prune(now());
        co_await std::move(pruning);
        if (!self || m_disposed) co_return;
        for (const PcRecordingRow& row : m_store.all()) {
            if (m_disposed) break;
            // These rows are already in hand: finish() retries the queued ones, and the resolving
            // ones call tryStart() themselves.
            if (m_captures.contains(row.id) || m_queued.contains(row.id) || m_refused.contains(row.id) ||
                m_resolving.contains(row.id))
                continue;
            if (row.startAtMs > now()) {
                // Rows with a timer keep it; only those without one are armed.
                if (!m_startTimers.contains(row.id)) arm(row);
            } else {
                tryStart(row);
            }
        }
    } catch (...) {
        pcLog(QStringLiteral("sweep failed (%1)").arg(pcWhy(std::current_exception())));
    }
}

QCoro::Task<> PcRecorder::prune(qint64 nowMs) {
    QPointer<PcRecorder> self(this);
    auto pruning = m_store.prune(nowMs);
    const QList<qint64> removed = co_await std::move(pruning);
    if (!self) co_return;
    // Rows the store dropped must lose their timer and marks here too.
    for (const qint64 id : removed) {
        cancelStartTimer(id);
        forgetQueued(id);
    }
}

void PcRecorder::forgetQueued(qint64 id) {
    m_queued.remove(id);
    m_refused.remove(id);
}

// ---- files, space and the keep-awake lock ----------------------------------------------------------

std::optional<QString> PcRecorder::folder() {
    // Kept once found; while there is no folder, each call asks again.
    if (!m_folder && m_defaultFolder) m_folder = m_defaultFolder();
    return m_folder;
}

std::optional<QString> PcRecorder::usableFolder() {
    const auto dir = folder();
    if (!dir) return std::nullopt;
    if (!QFileInfo(*dir).isDir() && !QDir().mkpath(*dir)) {
        pcLog(QStringLiteral("cannot create the recordings folder (file: not made)"));
        return std::nullopt;
    }
    return dir;
}

std::optional<PcDiskSpace> PcRecorder::space(const QString& path) {
    try {
        return m_space ? m_space(path) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

bool PcRecorder::ownedByCapture(const QString& path) const {
    return std::any_of(m_captures.cbegin(), m_captures.cend(),
                       [&](const std::shared_ptr<PcCapture>& capture) { return capture->owns(path); });
}

// Files to delete after a capture, retried on a timer. The timer's lambda shares ownership, so the
// job lives as long as a retry is pending.
struct PcRecorder::BinJob {
    QStringList paths;
    qint64 deadlineMs{0};
    Clock::TimerId timer{0};
};

void PcRecorder::binLater(QStringList paths) {
    auto job = std::make_shared<BinJob>(BinJob{std::move(paths), now() + m_limits.binDeadlineMs, 0});
    armBin(job);
}

void PcRecorder::armBin(const std::shared_ptr<BinJob>& job) {
    job->timer = Clock::instance().callLater(m_limits.binRetryMs, m_context.get(), [this, job] {
        // The spent id is taken out before armBin() overwrites it with the next one.
        m_binTimers.remove(job->timer);
        job->paths.removeIf([this](const QString& path) {
            if (ownedByCapture(path)) return true; // a capture writes it again: not ours to delete
            QFile file(path);
            // A path leaves the list when its file is gone or now removed; one that cannot be
            // removed stays for the next try.
            return !file.exists() || file.remove();
        });
        // Checked after the attempt, so a tick past the deadline still tries once before giving
        // up.
        if (job->paths.isEmpty() || now() > job->deadlineMs) return;
        armBin(job);
    });
    m_binTimers.insert(job->timer);
}

void PcRecorder::runningChanged() {
    const int count = int(m_captures.size());
    if (count != m_runningCount) {
        m_runningCount = count;
        Q_EMIT runningCountChanged();
    }
    const bool on = count > 0;
    // The lock changes only between none and some: going from 1 to 2 captures emits the signal but
    // leaves the lock alone.
    if (on == m_keptAwake) return;
    m_keptAwake = on;
    try {
        if (m_keepAwake) m_keepAwake->setKeepAwake(on);
    } catch (...) {
        // The lock is a courtesy to the user; a recording never depends on it.
    }
}

// ---- shutting down ---------------------------------------------------------------------------------

QCoro::Task<> PcRecorder::dispose() {
    QPointer<PcRecorder> self(this);
    // Set first, so that captures ending below do not remove their rows or start queued ones.
    m_disposed = true;
    m_addressesSet.set(); // a row waiting for its address gives up
    auto& clock = Clock::instance();
    if (m_sweepTimer != 0) clock.cancel(std::exchange(m_sweepTimer, 0));
    for (const auto timer : std::as_const(m_startTimers)) clock.cancel(timer);
    m_startTimers.clear();
    for (const auto timer : std::as_const(m_binTimers)) clock.cancel(timer);
    m_binTimers.clear();
    // Holds its own references, because finish() takes captures out of the maps while they are
    // being awaited.
    std::vector<std::shared_ptr<PcCapture>> running;
    for (const qint64 id : m_captureOrder)
        if (auto capture = m_captures.value(id)) running.push_back(capture);
    for (const auto& capture : running) capture->stop();
    auto waitAll = [running]() -> QCoro::Task<> {
        for (const auto& capture : running) {
            try {
                auto ending = capture->run();
                co_await std::move(ending);
            } catch (...) {
            }
        }
    };
    try {
        // The limit covers all captures together, not each one.
        auto waiting = finishWithin(waitAll, 5'000);
        co_await std::move(waiting);
    } catch (...) {
    }
    if (!self) co_return;
    // Captures that overran the limit are let go as well; the count then falls to 0 and the lock
    // is released.
    m_captures.clear();
    m_captureOrder.clear();
    runningChanged();
    // Allows a later init() to restore the schedule again.
    m_initStarted = false;
}

} // namespace tarvo::recordings
