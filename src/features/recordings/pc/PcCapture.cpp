/*
 * Runs one recording as a chain of coroutines: beginCapture() prepares the folder, the window
 * timer and the writer, then connectionLoop() opens one connection after another through
 * tsConnection() or hlsSession(). They share one State through shared pointers, so a run can
 * outlive the PcCapture that started it. A step that wants to end the capture for a cause sets the
 * reason and then calls stopState(), which drops the connection and wakes the pauses so that the
 * coroutines unwind. The first reason wins; without one, the bytes written decide the result.
 * runAndSettle() stores that result and releases the callers waiting in awaitEnd().
 */
#include "features/recordings/pc/PcCapture.h"

#include "features/recordings/pc/PcDiskThread.h"
#include "features/recordings/pc/PcFiles.h"
#include "features/recordings/pc/PcHls.h"
#include "features/recordings/pc/PcHttp.h"
#include "features/recordings/pc/PcLog.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"

#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvo::recordings {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// One pending pause of the capture; its stop ends every one at once.
struct Wake {
    OneShot done;
    Clock::TimerId timer{0};
};

qint64 captureNow() { return Clock::instance().nowMs(); }

} // namespace

// Owned jointly by the PcCapture and the running coroutines. The timer callbacks hold weak
// pointers only, so a pending timer does not keep the state alive.
struct PcCapture::State {
    PcRecordingRow row;
    QString folder;
    PcRecorderLimits limits;
    PcDiskSpaceFn space;
    PcRequestHeaders headers;

    // Goes from false to true once and is never cleared, so a stopped capture cannot be started
    // again.
    bool stopped{false};
    std::shared_ptr<PcHttpClient> client; // of the connection in flight
    // The pauses under way; pausing() is true while this list is not empty.
    std::vector<std::shared_ptr<Wake>> wakes;
    // 0 when no timer is pending. The callback and both places that cancel it reset it.
    Clock::TimerId windowTimer{0};
    // Null until beginCapture() has passed its checks; the coroutines that use it run after that.
    std::shared_ptr<PcAsyncPartWriter> writer;
    bool resumed{false};
    // Counts this run's bytes only. What an earlier run left on the disk is told by resumed, not
    // added here.
    qint64 written{0};
    std::optional<PcCaptureEnd> reason; // once set, never replaced
    std::optional<qint64> lastSpaceTestMs;
    bool started{false};
    OneShot done;
    PcCaptureEnd result{PcCaptureEnd::failed};
    QStringList leftovers;
    QObject context; // bounds the capture's timers

    [[nodiscard]] QString tag() const { return u'#' + QString::number(row.id); }
    void log(const QString& text) const { pcLog(tag() + QStringLiteral(": ") + text); }
    void setReason(PcCaptureEnd end) {
        if (!reason) reason = end;
    }
    [[nodiscard]] QString partPath(int index) const { return pcPartPath(folder, row.title, row.startAtMs, index); }
};

namespace {

using State = PcCapture::State;

void stopState(State& s) {
    if (s.stopped) return;
    // Set before anything is closed or woken, so that code resumed by the steps below already sees
    // the stop and a nested call returns at once. No reason is set here; a caller that has one
    // sets it first.
    s.stopped = true;
    if (s.windowTimer != 0) Clock::instance().cancel(std::exchange(s.windowTimer, 0));
    // Moved out of the state before closing, so the state no longer refers to a client that is
    // being closed.
    if (std::shared_ptr<PcHttpClient> client = std::move(s.client)) client->closeNow();
    // Iterates over a copy, because each woken captureSleep() removes its own entry from the list
    // in the state.
    const std::vector<std::shared_ptr<Wake>> wakes = s.wakes;
    for (const auto& wake : wakes) wake->done.set();
}

// Waits until the time is up or stopState() sets the wake, whichever comes first. A stopped
// capture or a time below 1 ms does not wait at all.
QCoro::Task<> captureSleep(std::shared_ptr<State> s, qint64 ms) {
    if (s->stopped || ms < 1) co_return;
    auto wake = std::make_shared<Wake>();
    s->wakes.push_back(wake);
    const std::weak_ptr<Wake> weak = wake;
    wake->timer = Clock::instance().callLater(ms, &s->context, [weak] {
        if (const auto w = weak.lock()) w->done.set();
    });
    const OneShot done = wake->done;
    co_await done;
    // After a stop the timer is still pending and has to be cancelled here; after a normal wait it
    // has already fired.
    Clock::instance().cancel(wake->timer);
    std::erase(s->wakes, wake);
}

// Shortens a pause to what is left of the window: 10,000 ms asked with 4,000 ms left waits 4,000
// ms, after which the loop finds the window closed.
QCoro::Task<> sleepInWindow(std::shared_ptr<State> s, qint64 ms) {
    const qint64 left = s->row.endAtMs() - captureNow();
    if (s->stopped || left <= 0) co_return;
    auto sleeping = captureSleep(s, std::min(ms, left));
    co_await sleeping;
}

// False, after stopping the capture, once the free space fell under the stop threshold; the
// drive is asked at most once per recheck interval, and no reading never stops a recording.
bool roomToContinue(State& s) {
    // Monotonic time, so that setting the PC's clock neither holds back nor repeats the test. The
    // first call has no earlier test to compare with and asks the drive.
    const qint64 at = Clock::instance().monotonicMs();
    if (s.lastSpaceTestMs && at - *s.lastSpaceTestMs < s.limits.spaceRecheckMs) return true;
    s.lastSpaceTestMs = at;
    std::optional<PcDiskSpace> reading;
    try {
        reading = s.space ? s.space(s.folder) : std::nullopt;
    } catch (...) {
        // A probe that throws counts as no reading, and the recording goes on.
        reading.reset();
    }
    if (!reading || reading->free >= s.limits.stopThresholdBytes) return true;
    // Whole MiB, rounded down: 73,400,320 bytes free are logged as 70 MB.
    s.log(QStringLiteral("low storage (%1 MB free) — stopping, %2 MB saved")
              .arg(reading->free / kMiB)
              .arg(s.written / kMiB));
    s.setReason(PcCaptureEnd::storageFull);
    stopState(s);
    return false;
}

// What one connection brought. Both flags stay false when the capture itself ended the connection,
// by a stop or for lack of room.
struct TsAnswer {
    bool cleanEof{false};
    bool errored{false};
    qint64 written{0};
};

// Reads one HTTP body to its end and appends it to the writer chunk by chunk. Network and write
// errors are turned into the answer's flags, while an error from closing the writer leaves this
// coroutine and ends connectionLoop() as failed.
QCoro::Task<TsAnswer> tsConnection(std::shared_ptr<State> s) {
    auto client = std::make_shared<PcHttpClient>(s->headers);
    // Published in the state so that stopState() can close this connection from outside.
    s->client = client;
    std::shared_ptr<PcAsyncPartWriter> writer = s->writer;
    TsAnswer answer;
    bool failed = false;
    QString why;
    if (!s->stopped) {
        try {
            const PcOpenLimits limits{.openMs = s->limits.connectTimeoutMs,
                                      .headMs = s->limits.idleTimeoutMs,
                                      .maxRedirects = 5,
                                      .drainMs = 0};
            auto opening = client->open(QUrl(s->row.url), limits);
            const std::unique_ptr<PcHttpResponse> response = co_await opening;
            while (true) {
                auto reading = response->next(s->limits.idleTimeoutMs);
                const QByteArray chunk = co_await reading;
                if (chunk.isEmpty()) {
                    // An empty chunk ends the body, and it is a clean end only if the capture was
                    // not stopped meanwhile.
                    answer.cleanEof = !s->stopped;
                    break;
                }
                // A chunk that arrives after the stop is dropped.
                if (s->stopped) break;
                auto writing = writer->write(chunk);
                co_await writing;
                // Counted only after the awaited write, so a chunk whose write failed is in
                // neither total.
                answer.written += chunk.size();
                s->written += chunk.size();
                if (!roomToContinue(*s)) break;
            }
        } catch (...) {
            // Only noted here, because C++ allows no co_await inside a catch handler and the
            // clean-up below has to wait for the writer.
            failed = true;
            why = pcWhy(std::current_exception());
        }
    }
    if (failed) {
        // After a stop the failure is most likely just the dropped connection, so it is neither
        // logged nor reported as an error.
        if (!s->stopped) s->log(QStringLiteral("stream error (%1); reconnecting").arg(why));
        answer.cleanEof = false;
        answer.errored = !s->stopped;
    }
    // Closed after each connection, with or without an error; the next connection goes on with the
    // same writer.
    auto closing = writer->close();
    co_await closing;
    client->closeNow();
    // stopState() may already have taken the client out, so the state is cleared only if it still
    // holds this one.
    if (s->client == client) s->client.reset();
    co_return answer;
}

// Wraps the plain test in a task, the form in which the HLS run's callback returns it.
QCoro::Task<bool> roomFor(std::shared_ptr<State> s) { co_return roomToContinue(*s); }

// Takes the bytes by value, so they stay alive in the coroutine while the disk thread writes them.
QCoro::Task<> writeSegmentBytes(std::shared_ptr<State> s, QByteArray bytes) {
    std::shared_ptr<PcAsyncPartWriter> writer = s->writer;
    auto writing = writer->write(bytes);
    co_await writing;
    s->written += bytes.size();
}

// Runs one HLS session and returns its outcome. Unlike tsConnection() it catches nothing, so an
// exception reaches connectionLoop() and ends the capture as failed.
QCoro::Task<PcHlsOutcome> hlsSession(std::shared_ptr<State> s, qint64 lastSequence) {
    auto client = std::make_shared<PcHttpClient>(s->headers);
    s->client = client;
    std::shared_ptr<PcAsyncPartWriter> writer = s->writer;
    // The answer if the capture was stopped before the session began: no bytes, and the sequence
    // number handed back unchanged.
    PcHlsOutcome outcome{.bytes = 0, .end = PcHlsEnd::stopped, .detail = std::nullopt, .lastSequence = lastSequence};
    if (!s->stopped) {
        // The callbacks hold the state by shared pointer, so it lives as long as the run. Pauses
        // go through captureSleep(), which lets a stop end them and pausing() see them.
        PcHlsRun run{.client = client,
                     .endAtMs = s->row.endAtMs(),
                     .roomToContinue = [s](qint64) { return roomFor(s); },
                     .lastSequence = lastSequence,
                     .isStopped = [s] { return s->stopped; },
                     .sleep = [s](qint64 ms) { return captureSleep(s, ms); },
                     .url = s->row.url,
                     .onData = [s](QByteArray bytes) { return writeSegmentBytes(s, std::move(bytes)); },
                     .limits = s->limits};
        auto recording = pcRecordHls(std::move(run));
        outcome = co_await recording;
    }
    auto closing = writer->close();
    co_await closing;
    client->closeNow();
    if (s->client == client) s->client.reset();
    co_return outcome;
}

// The source answered the same size over and over. A recording made only of those answers is
// the source's filler and goes; one that holds anything else, recorded before the repeats or
// continued from an earlier run, is kept whole.
QCoro::Task<> endNotBroadcasting(std::shared_ptr<State> s, qint64 size, int answers) {
    s->log(QStringLiteral("same %1 B response %2x — source is not broadcasting; stopping").arg(size).arg(answers));
    s->setReason(PcCaptureEnd::notBroadcasting);
    // No further bytes are wanted, so the capture stops before its files are judged; the writer is
    // then closed before any part is deleted.
    stopState(*s);
    std::shared_ptr<PcAsyncPartWriter> writer = s->writer;
    auto closing = writer->close();
    co_await closing;
    if (s->resumed) {
        s->log(QStringLiteral("kept — it continues an earlier recording"));
        co_return;
    }
    // The repeats account for size times answers. With 3 answers of 1,000 B, 3,000 B written means
    // nothing but filler, while 8,000 B means 5,000 B came earlier and the parts stay.
    if (s->written > size * answers) {
        s->log(QStringLiteral("kept — %1 B were recorded before the repeats").arg(s->written - size * answers));
        co_return;
    }
    QStringList parts;
    // partIndex() counts from 0 and names the current part, so an index of 2 means three files.
    for (int i = 0; i <= writer->partIndex(); ++i) parts << s->partPath(i);
    auto deleting = pcDeleteFiles(parts);
    const QStringList left = co_await deleting;
    // Files that could not be deleted are kept for leftoverPaths().
    s->leftovers << left;
}

// Returns nothing when the capture may go on, or the end it already came to. An early end comes
// before the writer exists, so runOnce() has nothing to close then.
QCoro::Task<std::optional<PcCaptureEnd>> beginCapture(std::shared_ptr<State> s) {
    bool folderMade = true;
    QString why;
    try {
        auto making = pcMakeFolder(s->folder);
        co_await making;
    } catch (...) {
        folderMade = false;
        why = pcWhy(std::current_exception());
    }
    if (!folderMade) {
        s->log(QStringLiteral("no recordings folder (%1)").arg(why));
        co_return PcCaptureEnd::noStorage;
    }
    std::optional<PcDiskSpace> reading;
    try {
        reading = s->space ? s->space(s->folder) : std::nullopt;
    } catch (...) {
        reading.reset();
    }
    // Without a reading the capture starts anyway; only a known shortage prevents it.
    if (reading && reading->free < s->limits.startThresholdBytes()) {
        s->log(QStringLiteral("not enough free space to start"));
        co_return PcCaptureEnd::noStorage;
    }
    // Read after the folder was made, so the time that took counts against the window. The log
    // shows whole minutes: 150,000 ms late gives 2m.
    const qint64 at = captureNow();
    if (at >= s->row.endAtMs()) {
        s->log(QStringLiteral("MISSED — window closed %1m ago (the PC was off or asleep, or TarvoTV was closed)")
                   .arg((at - s->row.endAtMs()) / 60'000));
        co_return PcCaptureEnd::missed;
    }
    // stop() may have been called while the folder was being made; no timer or writer is created
    // then.
    if (s->stopped) co_return PcCaptureEnd::nothingRecorded;
    const std::weak_ptr<State> weak = s;
    // Closes the window by stopping the capture without a reason, so the bytes written decide
    // between saved and nothingRecorded.
    s->windowTimer = Clock::instance().callLater(s->row.endAtMs() - at, &s->context, [weak] {
        if (const auto state = weak.lock()) {
            state->windowTimer = 0;
            stopState(*state);
        }
    });
    // The part path runs on the disk thread: it holds copies, never the state.
    const QString folder = s->folder;
    const QString title = s->row.title;
    const qint64 startAtMs = s->row.startAtMs;
    s->writer = std::make_shared<PcAsyncPartWriter>(
        [folder, title, startAtMs](int index) { return pcPartPath(folder, title, startAtMs, index); },
        s->limits.partSize, s->limits.flushIntervalMs);
    std::shared_ptr<PcAsyncPartWriter> writer = s->writer;
    auto resuming = writer->resumeFromDisk();
    // Whether parts of an earlier run are being continued. endNotBroadcasting() then keeps the
    // files whatever this run received.
    s->resumed = co_await resuming;
    if (s->resumed)
        s->log(QStringLiteral("continuing %1 B already in part %2")
                   .arg(writer->bytesInPart())
                   .arg(writer->partIndex() + 1));
    co_return std::nullopt;
}

// Each pass makes one connection, then judges it by its byte count: repeated sizes end the capture
// as not broadcasting, repeated empty answers as unavailable, and anything else leads to another
// connection.
QCoro::Task<> connectionLoop(std::shared_ptr<State> s) {
    const bool hls = pcIsHls(s->row.url);
    const PcRecorderLimits& limits = s->limits;
    // Counts the repeats after the first answer of a size, not the answers themselves.
    int sameSize = 0;
    int zeroTries = 0;
    // No answer has a size of -1, so the first one never counts as a repeat.
    qint64 previous = -1;
    qint64 lastSequence = -1;
    while (!s->stopped) {
        bool failed = false;
        QString why;
        try {
            // Covers a window that closed during a pause, before its timer has stopped the
            // capture.
            if (captureNow() >= s->row.endAtMs()) break;
            qint64 n = 0;
            bool errored = false;
            bool clean = false;
            if (!hls) {
                auto connecting = tsConnection(s);
                const TsAnswer answer = co_await connecting;
                n = answer.written;
                errored = answer.errored;
                clean = answer.cleanEof;
                // The error pause is taken here, before the size is judged; the pauses further
                // down take this into account.
                if (errored) {
                    auto pausing = sleepInWindow(s, limits.errorPauseMs);
                    co_await pausing;
                }
            } else {
                auto session = hlsSession(s, lastSequence);
                const PcHlsOutcome outcome = co_await session;
                n = outcome.bytes;
                // Carried from session to session, so that the next one knows which segment came
                // last.
                lastSequence = outcome.lastSequence;
                const QString detail = outcome.detail.value_or(QString());
                if (outcome.end == PcHlsEnd::ended) {
                    clean = true;
                } else if (outcome.end == PcHlsEnd::error) {
                    errored = true;
                    if (!s->stopped) {
                        s->log(QStringLiteral("HLS error (%1); reconnecting").arg(detail));
                        auto pausing = sleepInWindow(s, limits.errorPauseMs);
                        co_await pausing;
                    }
                } else if (outcome.end == PcHlsEnd::unsupported) {
                    s->log(detail + QStringLiteral(" — cannot record"));
                    s->setReason(PcCaptureEnd::unsupported);
                    stopState(*s);
                }
            }

            // An empty answer breaks a row of equal sizes, and after a stop the size says nothing
            // about the source.
            if (n < 1 || s->stopped) {
                sameSize = 0;
            } else {
                // With sameSizeAnswers at 3, three answers of 500 B give 0, 1 and 2; the 2 reaches
                // the limit and three answers are reported. A connection that failed after some
                // bytes counts as well.
                sameSize = n == previous ? sameSize + 1 : 0;
                if (sameSize >= limits.sameSizeAnswers - 1) {
                    auto ending = endNotBroadcasting(s, n, sameSize + 1);
                    co_await ending;
                } else if (clean) {
                    // A source that ends its body cleanly is given a pause before the next
                    // request; a failed connection has already had one.
                    auto pausing = sleepInWindow(s, limits.errorPauseMs);
                    co_await pausing;
                }
            }
            if (s->stopped) break;
            if (n > 0) {
                // Any byte clears the count of empty answers, and the back-off below is skipped.
                zeroTries = 0;
                previous = n;
                continue;
            }
            ++zeroTries;
            if (zeroTries < limits.zeroByteTries) {
                // The first empty answer of a capture that has nothing yet waits only the error
                // pause (already taken when the connection failed); later ones back off.
                const qint64 pause = zeroTries == 1 && s->written == 0
                                         ? (errored ? 0 : limits.errorPauseMs)
                                         : std::min(zeroTries * limits.zeroByteBackoffStepMs,
                                                    limits.zeroByteBackoffCapMs);
                auto pausing = sleepInWindow(s, pause);
                co_await pausing;
            } else {
                s->log(QStringLiteral("%1x zero-byte — giving up").arg(zeroTries));
                s->setReason(PcCaptureEnd::unavailable);
                stopState(*s);
            }
            // Sizes must repeat without a gap: after 500 B, nothing and 500 B again, the count
            // starts over.
            previous = 0;
        } catch (...) {
            failed = true;
            why = pcWhy(std::current_exception());
        }
        if (failed) {
            s->log(QStringLiteral("failed (%1)").arg(why));
            // Has no effect if a reason was set before the exception. The break leaves stopped
            // false, and runOnce() does the clean-up.
            s->setReason(PcCaptureEnd::failed);
            break;
        }
    }
}

QCoro::Task<PcCaptureEnd> runOnce(std::shared_ptr<State> s) {
    auto beginning = beginCapture(s);
    const std::optional<PcCaptureEnd> early = co_await beginning;
    if (early) co_return *early;
    auto looping = connectionLoop(s);
    co_await looping;
    // The loop can end without a stop, on a failure or on its own window test, and the timer may
    // still be pending then.
    if (s->windowTimer != 0) Clock::instance().cancel(std::exchange(s->windowTimer, 0));
    std::shared_ptr<PcAsyncPartWriter> writer = s->writer;
    auto closing = writer->close();
    co_await closing;
    // Normally empty by now; a client is left here when a session ended by an exception.
    if (std::shared_ptr<PcHttpClient> client = std::move(s->client)) client->closeNow();
    if (s->reason) co_return *s->reason;
    // A run that continues an earlier recording but receives nothing itself ends as
    // nothingRecorded.
    co_return s->written > 0 ? PcCaptureEnd::saved : PcCaptureEnd::nothingRecorded;
}

// Turns whatever runOnce() throws into the failed end, so that done is always set and no caller of
// run() waits forever.
QCoro::Task<> runAndSettle(std::shared_ptr<State> s) {
    PcCaptureEnd end = PcCaptureEnd::failed;
    bool failed = false;
    QString why;
    try {
        auto running = runOnce(s);
        end = co_await running;
    } catch (...) {
        failed = true;
        why = pcWhy(std::current_exception());
    }
    if (failed) s->log(QStringLiteral("failed (%1)").arg(why));
    // Stored before done is set, because the waiting coroutines read it as soon as they resume.
    s->result = end;
    s->done.set();
}

QCoro::Task<PcCaptureEnd> awaitEnd(std::shared_ptr<State> s) {
    const OneShot done = s->done;
    co_await done;
    co_return s->result;
}

} // namespace

QString pcCaptureEndName(PcCaptureEnd end) {
    switch (end) {
    case PcCaptureEnd::noStorage: return QStringLiteral("noStorage");
    case PcCaptureEnd::missed: return QStringLiteral("missed");
    case PcCaptureEnd::nothingRecorded: return QStringLiteral("nothingRecorded");
    case PcCaptureEnd::saved: return QStringLiteral("saved");
    case PcCaptureEnd::unsupported: return QStringLiteral("unsupported");
    case PcCaptureEnd::notBroadcasting: return QStringLiteral("notBroadcasting");
    case PcCaptureEnd::unavailable: return QStringLiteral("unavailable");
    case PcCaptureEnd::failed: return QStringLiteral("failed");
    case PcCaptureEnd::storageFull: return QStringLiteral("storageFull");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new enumerator lacks its name.
    return {};
}

PcCapture::PcCapture(PcDiskSpaceFn space, QString folder, PcRecordingRow row, PcRecorderLimits limits,
                     QMap<QString, QString> headers)
    : m_state(std::make_shared<State>()) {
    m_state->row = std::move(row);
    m_state->folder = std::move(folder);
    m_state->limits = limits;
    m_state->space = std::move(space);
    m_state->headers = pcRequestHeaders(headers, pcCaptureUserAgent());
}

PcCapture::~PcCapture() { stopState(*m_state); }

QCoro::Task<PcCaptureEnd> PcCapture::run() {
    if (!m_state->started) {
        // Set before the run begins, because the coroutine executes at once up to its first
        // suspension and must not be started twice.
        m_state->started = true;
        // Runs to its end whether or not anyone still waits; the state lives as long as it does.
        runAndSettle(m_state);
    }
    return awaitEnd(m_state);
}

void PcCapture::stop() { stopState(*m_state); }

QString PcCapture::partPath(int index) const { return m_state->partPath(index); }

bool PcCapture::owns(const QString& path) const {
    const QString wanted = path.toLower();
    // Before the writer exists only part 0 is compared; afterwards all parts up to the current one
    // are.
    const int last = m_state->writer ? m_state->writer->partIndex() : 0;
    for (int i = 0; i <= last; ++i)
        if (m_state->partPath(i).toLower() == wanted) return true;
    return false;
}

const PcRecordingRow& PcCapture::row() const { return m_state->row; }
bool PcCapture::stopped() const { return m_state->stopped; }
qint64 PcCapture::writtenBytes() const { return m_state->written; }
QStringList PcCapture::leftoverPaths() const { return m_state->leftovers; }
bool PcCapture::pausing() const { return !m_state->wakes.empty(); }
QString PcCapture::userAgent() const { return m_state->headers.userAgent; }

} // namespace tarvo::recordings
