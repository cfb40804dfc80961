// The operations the app calls on the recorder: plain JSON maps in and out, every failure caught
// and answered with a neutral value.

#include "features/recordings/pc/PcRecorder.h"

#include "features/recordings/pc/PcFiles.h"
#include "features/recordings/pc/PcLog.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace tarvo::recordings {

namespace {

// Only reported, never compared: `recordNow` and `target` refuse for space only when a reading
// exists, so a disk that cannot be read does not block a recording.
constexpr qint64 kUnknownSpace = 1'099'511'627'776; // 1 TiB stands for "no reading"
// The longest `recordNow` waits for a stopping capture to end before it asks again whether that
// capture blocks.
constexpr qint64 kStoppingWaitMs = 3'000;

// A missing key and a value of another type both give none, but an empty string is passed on, so a
// caller that needs text tests `isEmpty` as well.
std::optional<QString> textOf(const QJsonObject& map, const QString& key) {
    const QJsonValue value = map.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A number sent as text, such as "5000", gives none. 1999.9 becomes 1999.
std::optional<qint64> numberOf(const QJsonObject& map, const QString& key) {
    const QJsonValue value = map.value(key);
    if (!value.isDouble()) return std::nullopt;
    return qint64(value.toDouble()); // a fraction is dropped
}

void setRefusal(PcScheduleRefusal* out, PcScheduleRefusal why) {
    if (out) *out = why;
}

} // namespace

// Starts at `id + 1` and never answers `id` itself, so callers test that one first. With 100
// wanted and 101 stored the answer is 102. The captures are looked up too because `endRow` takes a
// row out of the store before its capture has ended.
qint64 PcRecorder::freeId(qint64 id) const {
    qint64 next = id + 1;
    while (m_store.get(next) || m_captures.contains(next) || m_resolving.contains(next)) ++next;
    return next;
}

QCoro::Task<std::optional<QJsonObject>> PcRecorder::schedule(QJsonObject map, PcScheduleRefusal* refusal) {
    setRefusal(refusal, PcScheduleRefusal::none);
    // The recorder may be destroyed while this coroutine is suspended. The pointer then turns
    // null, so it is tested after a wait and before the next use of a member.
    QPointer<PcRecorder> self(this);
    try {
        // The stored schedule must be restored first, or the id comparison below would miss rows
        // from an earlier run.
        auto starting = init();
        co_await std::move(starting);
        if (!self) co_return std::nullopt;
        const auto url = textOf(map, QStringLiteral("url"));
        const auto start = numberOf(map, QStringLiteral("startAtMs"));
        const auto duration = numberOf(map, QStringLiteral("durationMs"));
        // These three have no sensible default. The title, the id, the channel and the playlist
        // do, so their absence is accepted.
        if (!url || url->isEmpty() || !start || !duration) {
            setRefusal(refusal, PcScheduleRefusal::invalid);
            co_return std::nullopt;
        }
        // An id the caller leaves out is the current time in seconds, so two rows scheduled within
        // one second ask for the same id; the check below separates them.
        PcRecordingRow row{.id = numberOf(map, QStringLiteral("id")).value_or(now() / 1000),
                           .title = textOf(map, QStringLiteral("title")).value_or(QStringLiteral("Recording")),
                           .url = *url,
                           .startAtMs = *start,
                           .durationMs = *duration,
                           .channelId = textOf(map, QStringLiteral("channelId")).value_or(QString()),
                           .playlistId = textOf(map, QStringLiteral("playlistId")).value_or(QString())};
        // A window that has closed would be recorded from now on under a programme that is over.
        if (row.endAtMs() <= now()) {
            pcLog(QStringLiteral("#%1: not scheduled — its window has already closed").arg(row.id));
            setRefusal(refusal, PcScheduleRefusal::ended);
            co_return std::nullopt;
        }
        // Scheduling an identical row again keeps its id and stays one row; a different row under
        // a stored id moves to the next free one. Without a stored row there is nothing to compare
        // a capture with, so its id counts as taken.
        if (const auto stored = m_store.get(row.id)) {
            if (!stored->sameAs(row)) row.id = freeId(row.id);
        } else if (m_captures.contains(row.id) || m_resolving.contains(row.id)) {
            row.id = freeId(row.id);
        }
        if (m_captures.contains(row.id)) co_return row.toMap(); // the same row, already recording
        // The write is awaited only at the end, so arming or starting the row does not wait for
        // it.
        const OneShot writing = m_store.put(row);
        forgetQueued(row.id);
        if (row.startAtMs > now()) {
            // An overlap is not judged for a future row: a row map here means it is stored and
            // armed, and it can still be queued or refused once its window opens.
            arm(row);
        } else {
            // Decided here rather than on a zero timer, so a row that cannot record is reported to
            // its caller instead of being answered as scheduled and then dropped in silence.
            cancelStartTimer(row.id);
            // Only refused and missed are undone below. A queued row counts as scheduled, since it
            // still has its turn on the line.
            const StartOutcome outcome = tryStart(row);
            if (outcome == StartOutcome::refused || outcome == StartOutcome::missed) {
                // Read before the wait on the removal, because the recorder may be gone after it;
                // from there on only locals are used.
                const bool hadFolder = folder().has_value();
                forgetQueued(row.id);
                const OneShot removing = m_store.remove(row.id);
                co_await removing;
                // A missed start has two causes: with a folder known it is told as a closed
                // window, without one as a missing folder.
                setRefusal(refusal, outcome == StartOutcome::refused ? PcScheduleRefusal::overlap
                                    : hadFolder                      ? PcScheduleRefusal::ended
                                                                     : PcScheduleRefusal::noFolder);
                co_return std::nullopt;
            }
        }
        // No member is touched after this wait, so `self` needs no further test.
        co_await writing;
        co_return row.toMap();
    } catch (...) {
        pcLog(QStringLiteral("schedule failed (%1)").arg(pcWhy(std::current_exception())));
    }
    setRefusal(refusal, PcScheduleRefusal::failed);
    co_return std::nullopt;
}

// Changes nothing in the recorder, so `recordNow` can build a row, drop it and build another. The
// start is in milliseconds, the id in seconds.
PcRecordingRow PcRecorder::recordNowRow(const QJsonObject& map, const QString& title) {
    const qint64 at = now();
    qint64 id = at / 1000;
    // Keeps ids rising when two recordings begin within one second or the clock is set back: with
    // 1700000000 used last and the same second now, the id is 1700000001.
    if (id <= m_lastRecordNowId) id = m_lastRecordNowId + 1;
    if (m_store.get(id) || m_captures.contains(id) || m_resolving.contains(id)) id = freeId(id);
    return PcRecordingRow{
        .id = id,
        .title = title,
        .url = textOf(map, QStringLiteral("url")).value_or(QString()),
        .startAtMs = at,
        .durationMs = numberOf(map, QStringLiteral("durationMs")).value_or(m_limits.recordNowLengthMs),
        .channelId = textOf(map, QStringLiteral("channelId")).value_or(QString()),
        .playlistId = textOf(map, QStringLiteral("playlistId")).value_or(QString())};
}

QCoro::Task<std::optional<QJsonObject>> PcRecorder::recordNow(QJsonObject map, PcScheduleRefusal* refusal) {
    QPointer<PcRecorder> self(this);
    // Set first, so that a return without a more exact reason, after an exception or the
    // recorder's destruction, still reads as a failure.
    setRefusal(refusal, PcScheduleRefusal::failed);
    try {
        auto starting = init();
        co_await std::move(starting);
        if (!self) co_return std::nullopt;
        const auto url = textOf(map, QStringLiteral("url"));
        if (!url || url->isEmpty()) {
            setRefusal(refusal, PcScheduleRefusal::invalid);
            co_return std::nullopt;
        }
        const auto dir = usableFolder();
        if (!dir) {
            setRefusal(refusal, PcScheduleRefusal::noFolder);
            co_return std::nullopt;
        }
        // The limit is 629145600 + 314572800 = 943718400 bytes by default. Exactly that much is
        // enough, and so is having no reading.
        if (const auto reading = space(*dir); reading && reading->free < m_limits.startThresholdBytes()) {
            pcLog(QStringLiteral("record-now refused: not enough free space"));
            setRefusal(refusal, PcScheduleRefusal::noSpace);
            co_return std::nullopt;
        }
        const QString title = textOf(map, QStringLiteral("title")).value_or(QStringLiteral("Recording"));
        PcRecordingRow row = recordNowRow(map, title);
        PcCapture* blocker = blockerFor(row);
        if (blocker && blocker->stopped()) {
            // Only a capture writing the same first part blocks while stopping: let it close the
            // file, then continue its parts.
            std::shared_ptr<PcCapture> ending = m_captures.value(blocker->row().id);
            // The shared pointer keeps the capture alive during the wait even if the recorder lets
            // go of it. It is null when the id is no longer in the map, and the wait then ends at
            // once.
            auto waitEnd = [ending]() -> QCoro::Task<> {
                if (!ending) co_return;
                auto running = ending->run();
                co_await std::move(running);
            };
            try {
                // How the wait ends does not matter, so exceptions are swallowed; the second
                // `blockerFor` below decides.
                auto waiting = finishWithin(waitEnd, kStoppingWaitMs);
                co_await std::move(waiting);
            } catch (...) {
            }
            if (!self) co_return std::nullopt;
            // Up to 3 s have passed, so the start time and the id are taken afresh, and the
            // blocker is looked up for the row that will really be stored.
            row = recordNowRow(map, title);
            blocker = blockerFor(row);
        }
        // This also catches a capture that is still stopping after the wait.
        if (blocker) {
            pcLog(QStringLiteral("record-now refused: #%1 is already recording on that line").arg(blocker->row().id));
            setRefusal(refusal, PcScheduleRefusal::overlap);
            co_return std::nullopt;
        }
        // Claimed only once the row is accepted, so refused attempts use up no id. There is no
        // wait between the last blocker check and `begin`; one placed there would let another row
        // take the line in between.
        m_lastRecordNowId = row.id;
        const OneShot writing = m_store.put(row);
        begin(row);
        co_await writing;
        QJsonObject answer = row.toMap();
        // The path of the first part, index 0, worked out from the title and start time rather
        // than read from the capture.
        answer.insert(QStringLiteral("path"), pcPartPath(*dir, row.title, row.startAtMs, 0));
        setRefusal(refusal, PcScheduleRefusal::none);
        co_return answer;
    } catch (...) {
        pcLog(QStringLiteral("record-now failed (%1)").arg(pcWhy(std::current_exception())));
    }
    co_return std::nullopt;
}

// Cancel and stop now end a row alike: its timer and queue place go, the row leaves the store
// and a running capture stops; `what` names the operation in the log.
QCoro::Task<bool> PcRecorder::endRow(qint64 id, QString what) {
    QPointer<PcRecorder> self(this);
    try {
        auto starting = init();
        co_await std::move(starting);
        if (!self) co_return false;
        // The timer and queue place go before the capture stops, with no wait in between, so
        // neither can start the row again meanwhile.
        cancelStartTimer(id);
        forgetQueued(id);
        const OneShot removing = m_store.remove(id);
        // The stop is only requested, so the capture may still be closing its file when this
        // answers. True means the steps ran, not that a row with this id existed.
        if (PcCapture* capture = captureOf(id)) capture->stop();
        co_await removing;
        co_return true;
    } catch (...) {
        pcLog(QStringLiteral("%1 failed (%2)").arg(what, pcWhy(std::current_exception())));
    }
    co_return false;
}

QCoro::Task<bool> PcRecorder::cancel(qint64 id) { return endRow(id, QStringLiteral("cancel")); }

QCoro::Task<bool> PcRecorder::stopNow(qint64 id) { return endRow(id, QStringLiteral("stopNow")); }

QCoro::Task<QJsonArray> PcRecorder::list() {
    QPointer<PcRecorder> self(this);
    QJsonArray rows;
    try {
        auto starting = init();
        co_await std::move(starting);
        if (!self) co_return rows;
        // Rows whose window has passed are dropped first, so they do not appear in the answer.
        auto pruning = prune(now());
        co_await std::move(pruning);
        if (!self) co_return rows;
        for (const PcRecordingRow& row : m_store.all()) rows.append(row.toMap());
    } catch (...) {
        pcLog(QStringLiteral("list failed (%1)").arg(pcWhy(std::current_exception())));
        // A list that is only partly filled is thrown away, so callers get all rows or none.
        rows = {};
    }
    co_return rows;
}

QCoro::Task<QJsonArray> PcRecorder::runningRecordNows() {
    QPointer<PcRecorder> self(this);
    QJsonArray rows;
    try {
        auto starting = init();
        co_await std::move(starting);
        if (!self) co_return rows;
        auto pruning = prune(now());
        co_await std::move(pruning);
        if (!self) co_return rows;
        const auto dir = folder();
        if (!dir) co_return rows;
        const qint64 at = now();
        // The window includes its start and excludes its end. The loop walks the store, so a
        // cancelled row is left out even while its capture is still closing.
        for (const PcRecordingRow& row : m_store.all()) {
            // Only a row whose capture runs holds the line: a queued or refused one reads nothing.
            if (row.startAtMs > at || row.endAtMs() <= at || !m_captures.contains(row.id)) continue;
            QJsonObject map = row.toMap();
            map.insert(QStringLiteral("path"), pcPartPath(*dir, row.title, row.startAtMs, 0));
            rows.append(map);
        }
    } catch (...) {
        pcLog(QStringLiteral("runningRecordNows failed (%1)").arg(pcWhy(std::current_exception())));
        rows = {};
    }
    co_return rows;
}

QCoro::Task<std::optional<QJsonObject>> PcRecorder::runningRecordNow() {
    auto listing = runningRecordNows();
    const QJsonArray rows = co_await std::move(listing);
    // With several recordings running, this is the first in the store's order.
    if (rows.isEmpty()) co_return std::nullopt;
    co_return rows.first().toObject();
}

// Never suspends and does not wait for the restore, so it needs no `self` test. None means there
// is no usable folder or less free space than a start needs, the same rule as in `recordNow`.
QCoro::Task<std::optional<QJsonObject>> PcRecorder::target() {
    try {
        const auto dir = usableFolder();
        if (!dir) co_return std::nullopt;
        const auto reading = space(*dir);
        if (reading && reading->free < m_limits.startThresholdBytes()) co_return std::nullopt;
        co_return QJsonObject{{QStringLiteral("path"), *dir},
                              {QStringLiteral("freeBytes"), reading ? reading->free : kUnknownSpace},
                              {QStringLiteral("removable"), false}};
    } catch (...) {
        pcLog(QStringLiteral("target failed (%1)").arg(pcWhy(std::current_exception())));
    }
    co_return std::nullopt;
}

// Unlike `target`, this applies no space limit: a nearly full disk is still listed with its
// figures. The list holds one entry at most.
QCoro::Task<QJsonArray> PcRecorder::recordingVolumes() {
    try {
        const auto dir = usableFolder();
        if (!dir) co_return QJsonArray{};
        const auto reading = space(*dir);
        co_return QJsonArray{QJsonObject{{QStringLiteral("path"), *dir},
                                         {QStringLiteral("label"), QStringLiteral("This PC")},
                                         {QStringLiteral("freeBytes"), reading ? reading->free : kUnknownSpace},
                                         {QStringLiteral("totalBytes"), reading ? reading->total : kUnknownSpace},
                                         {QStringLiteral("removable"), false}}};
    } catch (...) {
        pcLog(QStringLiteral("recordingVolumes failed (%1)").arg(pcWhy(std::current_exception())));
    }
    co_return QJsonArray{};
}

QCoro::Task<bool> PcRecorder::deleteFile(QString path) {
    try {
        const auto dir = folder();
        // The name test first, then the file system's own answer: a link or a ".." that the text
        // hides must not lead a deletion out of the recordings folder.
        const QFileInfo file(path);
        // Empty when the folder does not exist, which the test below turns into a refusal for an
        // existing file.
        const QString realFolder = dir ? QFileInfo(*dir).canonicalFilePath() : QString();
        const bool inside = dir && pcIsInsideFolder(*dir, path) && !file.isSymLink() &&
                            (!file.exists() ||
                             (file.isFile() && !realFolder.isEmpty() && file.canonicalPath() == realFolder));
        if (!inside) {
            pcLog(QStringLiteral("refused to delete a file outside the recordings folder"));
            co_return false;
        }
        // Must come before the removal: a part that a capture still owns stays on disk.
        if (ownedByCapture(path)) co_return false;
        if (!file.exists()) co_return false;
        // True therefore means that this call removed the file, not merely that it is absent.
        co_return QFile::remove(path);
    } catch (...) {
    }
    co_return false;
}

} // namespace tarvo::recordings
