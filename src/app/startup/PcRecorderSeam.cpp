/*
 * Carries the state container's recording requests to the process's recorder and keeps the
 * container's list of active recordings in step with it. A record-now is started, watched until
 * its file grows, and only then given a lease, a relay route and a list entry; stopping or
 * forgetting takes these away again. Recordings already running are adopted by the same list,
 * judged by how recently their files changed. The container is held weakly and may vanish during a
 * wait, so the longer coroutines check it again after awaiting. The last failure is kept as a text
 * key for the caller to ask for.
 */
#include "app/startup/PcRecorderSeam.h"

#include "app/startup/PcRecordingService.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/StreamUrl.h"
#include "features/recordings/pc/PcDiskThread.h"
#include "features/recordings/pc/PcLog.h"
#include "state/playback/ContentActions.h"
#include "state/playback/LineArbiter.h"
#include "state/recordings/FinishedRecordings.h"
#include "state/recordings/RecordingCells.h"
#include "state/recordings/RecordingPlaylists.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvo::app {

namespace {

constexpr qint64 kLowStorageBytes = 524'288'000;  // 500 MiB
constexpr qint64 kKeptFreeBytes = 629'145'600;    // a fixed drive keeps 600 MiB free
constexpr qint64 kBytesPerSecond = 1'125'000;     // a 9 Mbit/s stream
constexpr qint64 kShortCapacitySeconds = 30 * 60; // under this the user is warned

// Turns a refusal into the text key that lastFailureKey hands out. Refusals without a text of
// their own share the general key, and the switch has no default so that a compiler can point out
// an enumerator added later.
QString failureKeyOf(recordings::PcScheduleRefusal refusal) {
    using R = recordings::PcScheduleRefusal;
    switch (refusal) {
    case R::overlap: return QStringLiteral("already_recording_body");
    case R::noFolder: return QStringLiteral("recording_no_volume_pc");
    case R::noSpace: return QStringLiteral("recording_no_space_pc");
    case R::ended: return QStringLiteral("programme_already_finished");
    case R::none:
    case R::invalid:
    case R::failed: break;
    }
    return QStringLiteral("recording_failed");
}

} // namespace

// Adds up the sizes of the parts and keeps the newest change time. A missing first part does not
// end the search, and with no file at all the bytes stay as they began and the time stays invalid,
// which restoreActiveRecording reads as not running.
state::RecordingProgress pcRecordingProgress(const QString& firstPart) {
    state::RecordingProgress progress;
    auto add = [&](const QFileInfo& info) {
        progress.bytes += info.size();
        if (!progress.modified.isValid() || info.lastModified() > progress.modified)
            progress.modified = info.lastModified();
    };
    if (const QFileInfo first(firstPart); first.exists()) add(first);
    QString stem = firstPart;
    // "Show.ts" becomes "Show", from which "Show_part2.ts" and so on are built; a name without the
    // suffix is used whole.
    if (stem.toLower().endsWith(QStringLiteral(".ts"))) stem.chop(3);
    for (int n = 2; n <= 64; ++n) {
        const QFileInfo part(stem + QStringLiteral("_part") + QString::number(n) + QStringLiteral(".ts"));
        // Parts count only while their numbers are unbroken: with _part2 and _part4 on disk but no
        // _part3, _part4 is left out.
        if (!part.exists()) break;
        add(part);
    }
    return progress;
}

QCoro::Task<state::RecordingProgress> pcRecordingProgressOffMain(QString firstPart) {
    // The path is copied into the job, which runs on another thread.
    auto measuring = recordings::onDiskThread<state::RecordingProgress>(
        [firstPart] { return pcRecordingProgress(firstPart); });
    const state::RecordingProgress progress = co_await std::move(measuring);
    co_return progress;
}

PcRecorderSeam::PcRecorderSeam(state::Container& container, recordings::PcRecorder& recorder, Limits limits)
    : m_container(&container), m_recorder(recorder), m_limits(limits) {
    // A stored provider row keeps no address: it is built again from its playlist's login.
    QPointer<state::Container> cells(&container);
    // The recorder can hold this builder longer than the container lives, hence the weak pointer.
    // No login for the playlist means no address.
    m_recorder.setAddressBuilder([cells](QString playlistId, QString channelId) -> QCoro::Task<std::optional<QString>> {
        if (!cells) co_return std::nullopt;
        auto looking = state::contextForOwner(*cells, playlistId);
        const auto login = co_await std::move(looking);
        if (!login) co_return std::nullopt;
        co_return StreamUrlBuilder::live(login->base, login->username, login->password, channelId);
    });
}

// The address builder stays: it answers none once its container is gone, and the container that
// replaces this one installs its own (which a rebuild may do before this one goes).
PcRecorderSeam::~PcRecorderSeam() { m_relay->stop(); }

// Waits before each look, so with the default limits it gives up after about 40 × 200 ms = 8 s.
// Size alone decides: 37,600 bytes is enough, 37,599 is not.
QCoro::Task<bool> PcRecorderSeam::fileStartedGrowing(QString path) {
    for (int probe = 0; probe < m_limits.growthProbes; ++probe) {
        auto pause = sleepFor(m_limits.growthProbeMs, m_context.get());
        co_await pause;
        const QFileInfo file(path);
        if (file.exists() && file.size() >= m_limits.growthBytes) co_return true;
    }
    co_return false;
}

// Answers true only once the capture has written data and the recording is listed. Each await may
// outlast the container, so it is tested again before it is used; a false answer leaves a key in
// m_lastFailure wherever the recorder refused or nothing was saved.
QCoro::Task<bool> PcRecorderSeam::startRecordNowRaw(QString channelId, QString playlistId, QString title, QString url,
                                                    bool isAdult) {
    QPointer<state::Container> cells = m_container;
    if (!cells || !cells->read(state::canRecordProvider)) co_return false;
    // Either the channel's flag or the title is enough. The mark is made before the recorder is
    // asked, so it stands even if the start then fails.
    if (isAdult || isAdultTitleStrict(title)) PcRecordingService::markAdult(cells.data(), title);
    // Starts as the general failure, so a missing row still gives a usable key if no refusal is
    // filled in.
    recordings::PcScheduleRefusal refusal = recordings::PcScheduleRefusal::failed;
    auto starting = m_recorder.recordNow(QJsonObject{{QStringLiteral("channelId"), channelId},
                                                     {QStringLiteral("playlistId"), playlistId},
                                                     {QStringLiteral("title"), title},
                                                     {QStringLiteral("url"), url}},
                                         &refusal);
    const std::optional<QJsonObject> row = co_await std::move(starting);
    // A row that was created resets the key to the general one, so an older refusal is not
    // reported for this recording.
    m_lastFailure = failureKeyOf(row ? recordings::PcScheduleRefusal::failed : refusal);
    if (!row || !cells) co_return false;
    const qint64 id = qint64(row->value(QStringLiteral("id")).toDouble());
    const QString path = row->value(QStringLiteral("path")).toString();
    auto growing = fileStartedGrowing(path);
    const bool grew = co_await std::move(growing);
    // A capture that saved nothing, or has no container left to list it, is stopped in the
    // recorder instead of running on unseen.
    if (!grew || !cells) {
        auto stopping = m_recorder.stopNow(id);
        co_await std::move(stopping);
        forgetRecording(id); // an adoption meanwhile may have listed it
        m_lastFailure = QStringLiteral("recording_nothing_saved");
        co_return false;
    }
    // The line is claimed only after the file has grown, so a failed start takes no lease. No
    // lease does not stop the recording; it merely clears an older entry under the same id.
    std::shared_ptr<state::LineLease> lease =
        cells->read(state::lineArbiterProvider)->acquire(state::LineUser::Recording, title);
    if (lease) m_leases.insert(id, lease);
    else m_leases.remove(id);
    // The relay may give no address; the recording is then listed with an empty one.
    const std::optional<QString> relayUrl = m_relay->start(path, id);
    auto remembering = state::rememberRecordingPlaylist(id, playlistId);
    co_await std::move(remembering);
    if (!cells) co_return false;
    state::ActiveRecording recording{.rowId = id,
                                     .streamId = channelId,
                                     .title = title,
                                     .playlistId = playlistId,
                                     .relayUrl = relayUrl.value_or(QString()),
                                     .filePath = path,
                                     .startedAt = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs())};
    // Read only now, after the last await, so changes made to the list meanwhile are kept.
    // Removing the id first leaves one entry even if an adoption has listed this recording
    // already.
    QList<state::ActiveRecording> list = cells->read(state::activeRecordingsProvider);
    list.removeIf([id](const state::ActiveRecording& r) { return r.rowId == id; });
    list.append(recording);
    cells->set(state::activeRecordingsProvider, list);
    co_return true;
}

// Id 0 stands for no row in the recorder, so only the list entry is dropped. Otherwise the capture
// ends first, then its relay route, and the lease last, so the line is not given back while the
// capture still uses it.
QCoro::Task<> PcRecorderSeam::stopRecordNow(state::ActiveRecording recording) {
    QPointer<state::Container> cells = m_container;
    const qint64 id = recording.rowId;
    if (id != 0) {
        auto stopping = m_recorder.stopNow(id);
        co_await std::move(stopping);
        m_relay->stop(id);
        if (const auto lease = m_leases.take(id)) lease->release();
    }
    if (!cells) co_return;
    QList<state::ActiveRecording> list = cells->read(state::activeRecordingsProvider);
    list.removeIf([id](const state::ActiveRecording& r) { return r.rowId == id; });
    cells->set(state::activeRecordingsProvider, list);
    refreshLists();
}

// Has the schedule read again and bumps the revision that the recordings and kept-recordings lists
// watch, which makes both list the folders anew.
void PcRecorderSeam::refreshLists() {
    if (!m_container) return;
    m_container->invalidate(state::scheduledRecordingsProvider);
    m_container->bump(state::recordingsRevisionProvider);
}

QCoro::Task<std::optional<state::ScheduleTarget>> PcRecorderSeam::target() {
    recordings::PcRecorder* recorder = &m_recorder;
    auto asking = pcRecorderCall<std::optional<QJsonObject>>([recorder] { return recorder->target(); }, std::nullopt);
    const std::optional<QJsonObject> map = co_await std::move(asking);
    if (!map) co_return std::nullopt;
    // A target without a numeric free size reports 0 bytes, and only a literal true counts as
    // removable.
    const QJsonValue free = map->value(QStringLiteral("freeBytes"));
    co_return state::ScheduleTarget{.freeBytes = free.isDouble() ? qint64(free.toDouble()) : 0,
                                    .removable = map->value(QStringLiteral("removable")) == QJsonValue(true)};
}

// Only ever adds a mark: passing false leaves an earlier mark for the same title in place.
QCoro::Task<> PcRecorderSeam::markRecordingAdult(QString title, bool isAdult) {
    if (isAdult) PcRecordingService::markAdult(m_container.data(), title);
    co_return;
}

QCoro::Task<QJsonArray> PcRecorderSeam::runningRows() {
    recordings::PcRecorder* recorder = &m_recorder;
    auto asking = pcRecorderCall<QJsonArray>([recorder] { return recorder->runningRecordNows(); }, QJsonArray{});
    const QJsonArray rows = co_await std::move(asking);
    co_return rows;
}

// Touches the recorder alone. The list entry, lease and relay route stay until forgetRecording or
// stopRecordNow removes them.
QCoro::Task<> PcRecorderSeam::stopInRecorder(qint64 id) {
    recordings::PcRecorder* recorder = &m_recorder;
    auto stopping = pcRecorderCall<bool>([recorder, id] { return recorder->stopNow(id); }, false);
    co_await std::move(stopping);
}

// The counterpart of stopInRecorder: it clears what this side holds and does not ask the recorder
// for anything. An id that is not listed or has no lease is harmless here.
void PcRecorderSeam::forgetRecording(qint64 id) {
    if (!m_container) return;
    QList<state::ActiveRecording> list = m_container->read(state::activeRecordingsProvider);
    list.removeIf([id](const state::ActiveRecording& r) { return r.rowId == id; });
    m_container->set(state::activeRecordingsProvider, list);
    if (const auto lease = m_leases.take(id)) lease->release();
    m_relay->stop(id);
    refreshLists();
}

QCoro::Task<> PcRecorderSeam::restoreActiveRecording() {
    // One adoption at a time: a second call while one runs would list the same rows twice over.
    if (m_adopting) co_return;
    // Stays set across the awaits below and is cleared at the end. The early returns skip that
    // because the seam, and this flag with it, is gone by then.
    m_adopting = true;
    QPointer<state::Container> cells = m_container;
    // Expires together with the seam. After each await it is tested before any member is touched,
    // and that order has to hold for awaits added later.
    const std::weak_ptr<char> life = m_life; // this seam may go while the recorder answers
    auto asking = runningRows();
    const QJsonArray rows = co_await std::move(asking);
    if (life.expired()) co_return;
    QList<state::ScheduledRecording> schedule;
    // The bookings serve only to give adopted rows their start times, so they are not asked for
    // when nothing runs.
    if (!rows.isEmpty()) {
        auto listing = pcRecorderCall<QList<state::ScheduledRecording>>([this] { return scheduled(); }, {});
        schedule = co_await std::move(listing);
        if (life.expired()) co_return;
    }
    for (const QJsonValue& value : rows) {
        if (!cells) break;
        const QJsonObject row = value.toObject();
        // Without a numeric id and a path, the row could be neither matched to the list nor
        // measured.
        if (!row.value(QStringLiteral("id")).isDouble() || !row.value(QStringLiteral("path")).isString()) continue;
        const qint64 id = qint64(row.value(QStringLiteral("id")).toDouble());
        const QString path = row.value(QStringLiteral("path")).toString();
        const auto listed = cells->read(state::activeRecordingsProvider);
        // Read afresh for each row, since a record-now may have listed itself during the awaits of
        // an earlier one.
        if (std::any_of(listed.begin(), listed.end(), [id](const auto& r) { return r.rowId == id; })) continue;
        state::RecordingProgress progress;
        // Carries a failed measurement past the catch, so the checks on the seam and the container
        // still run before the loop goes on.
        bool measured = true;
        try {
            auto measuring = pcRecordingProgressOffMain(path);
            progress = co_await std::move(measuring);
        } catch (...) {
            measured = false; // a file busy or gone: the next adoption looks again
        }
        if (life.expired()) co_return;
        if (!cells) break;
        if (!measured) continue;
        // No file yet, or none that changed in the last 30 s: a capture that is not running.
        if (!progress.modified.isValid() || Clock::instance().nowMs() - progress.modified.toMSecsSinceEpoch() >= 30'000)
            continue;
        // Reached only by files changed less than 30 s ago: 29,999 ms passes, 30,000 ms does not.
        const std::optional<QString> relayUrl = m_relay->start(path, id);
        // Stays invalid when no booking carries this id, so the recording is listed without a
        // known start.
        QDateTime startedAt;
        for (const auto& booked : schedule)
            if (booked.id == QString::number(id)) startedAt = booked.start;
        auto reading = state::recordingPlaylistOf(id);
        const std::optional<QString> playlist = co_await std::move(reading);
        if (life.expired()) co_return;
        if (!cells) break;
        state::ActiveRecording recording{
            .rowId = id,
            .streamId = row.value(QStringLiteral("channelId")).toString(),
            .title = row.value(QStringLiteral("title")).toString(QStringLiteral("Recording")),
            .playlistId = playlist.value_or(QString()),
            .relayUrl = relayUrl.value_or(QString()),
            .filePath = path,
            .startedAt = startedAt};
        // Read again because the playlist lookup awaited; the copy taken earlier could overwrite
        // newer entries.
        QList<state::ActiveRecording> list = cells->read(state::activeRecordingsProvider);
        list.removeIf([id](const state::ActiveRecording& r) { return r.rowId == id; });
        list.append(recording);
        cells->set(state::activeRecordingsProvider, list);
        recordings::pcLog(QStringLiteral("adopted #%1, still recording").arg(id));
    }
    // Also reached when the loop breaks because the container is gone.
    m_adopting = false;
}

QCoro::Task<state::RecordingProgress> PcRecorderSeam::recordingProgress(QString filePath) {
    co_return pcRecordingProgress(filePath);
}

// No recording target counts as low, while a failed query counts as not low, so an error alone
// raises no warning. Exactly 524,288,000 free bytes is not low yet.
QCoro::Task<bool> PcRecorderSeam::recordingStorageLow() {
    try {
        auto asking = m_recorder.target();
        const auto target = co_await std::move(asking);
        if (!target) co_return true;
        co_return qint64(target->value(QStringLiteral("freeBytes")).toDouble()) < kLowStorageBytes;
    } catch (...) {
        co_return false;
    }
}

// Three kinds of answer: -1 when there is no target, a number of minutes when space is short, and
// none when there is plenty or the query failed.
QCoro::Task<std::optional<int>> PcRecorderSeam::recordingSpaceLeftMinutes() {
    try {
        auto asking = m_recorder.target();
        const auto target = co_await std::move(asking);
        if (!target) co_return -1;
        const qint64 free = qint64(target->value(QStringLiteral("freeBytes")).toDouble());
        // Free space below the reserve gives 0, not a negative figure. The upper bound is itself
        // kept at 0 or more because std::clamp needs its bounds in order, even for a negative free
        // size.
        const qint64 usable = std::clamp<qint64>(free - kKeptFreeBytes, 0, std::max<qint64>(0, free));
        // Rounded to the nearest second. With 2,000,000,000 bytes free, 1,370,854,400 are usable,
        // which is 1219 s and is returned as 20 minutes.
        const qint64 seconds = (usable + kBytesPerSecond / 2) / kBytesPerSecond;
        // Compared in seconds before the cut to minutes: 1799 s still returns 29, 1800 s returns
        // none.
        if (seconds >= kShortCapacitySeconds) co_return std::nullopt;
        co_return int(seconds / 60);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Books the programme with its padding, cut to what still lies ahead. A programme at 20:00 lasting
// 3600 s, padded by 5 and 10 minutes and booked at 19:58, runs from 19:58 to 21:10, so 72 minutes
// are stored.
QCoro::Task<bool> PcRecorderSeam::schedule(state::ScheduleRequest request) {
    const qint64 nowMs = Clock::instance().nowMs();
    // Padding outside 0 to 60 minutes is pulled to the nearer bound: -5 becomes 0 and 90 becomes
    // 60.
    const qint64 before = std::clamp(request.padBeforeMinutes, 0, 60) * 60'000LL;
    const qint64 after = std::clamp(request.padAfterMinutes, 0, 60) * 60'000LL;
    const qint64 programmeStart = request.start.toMSecsSinceEpoch();
    const qint64 start = std::max(programmeStart - before, nowMs);
    // Counted from the programme's own start, not the adjusted one, so a late booking gets shorter
    // and does not run past the padded end.
    const qint64 end = programmeStart + request.durationSeconds * 1000 + after;
    // A programme that is over is not recorded from now under its name.
    if (end <= nowMs) {
        m_lastFailure = failureKeyOf(recordings::PcScheduleRefusal::ended);
        co_return false;
    }
    bool numbered = false;
    const qint64 id = request.id.toLongLong(&numbered);
    QJsonObject map{{QStringLiteral("title"), request.title},
                    {QStringLiteral("url"), request.url},
                    {QStringLiteral("startAtMs"), start},
                    {QStringLiteral("durationMs"), end - start},
                    {QStringLiteral("channelId"), request.channelId},
                    {QStringLiteral("playlistId"), request.playlistId}};
    // A request whose id is not a positive number gets the current time in whole seconds as its
    // id.
    map.insert(QStringLiteral("id"), numbered && id > 0 ? id : nowMs / 1000);
    recordings::PcScheduleRefusal refusal = recordings::PcScheduleRefusal::failed;
    auto scheduling = m_recorder.schedule(map, &refusal);
    const auto row = co_await std::move(scheduling);
    // Written only on refusal; a successful booking leaves the previous key as it was.
    if (!row) m_lastFailure = failureKeyOf(refusal);
    co_return row.has_value();
}

// An id that is not a number is ignored. A cancel the recorder turns down is thrown, so the caller
// cannot take it for done.
QCoro::Task<> PcRecorderSeam::cancel(QString rowId) {
    bool numbered = false;
    const qint64 id = rowId.toLongLong(&numbered);
    if (!numbered) co_return;
    auto cancelling = m_recorder.cancel(id);
    if (!co_await std::move(cancelling)) throw std::runtime_error("the recording could not be cancelled");
}

// Rows lacking a numeric id, start or duration are skipped, not shown with zeros. Ids become
// decimal strings, the form restoreActiveRecording compares against, and durations are cut to
// whole seconds. The result is ordered by start, earliest first.
QCoro::Task<QList<state::ScheduledRecording>> PcRecorderSeam::scheduled() {
    auto listing = m_recorder.list();
    const QJsonArray rows = co_await std::move(listing);
    QList<state::ScheduledRecording> out;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        if (!row.value(QStringLiteral("id")).isDouble() || !row.value(QStringLiteral("startAtMs")).isDouble() ||
            !row.value(QStringLiteral("durationMs")).isDouble())
            continue;
        out.append(state::ScheduledRecording{
            .id = QString::number(qint64(row.value(QStringLiteral("id")).toDouble())),
            .title = row.value(QStringLiteral("title")).toString(QStringLiteral("Recording")),
            .url = row.value(QStringLiteral("url")).toString(),
            .start =
                QDateTime::fromMSecsSinceEpoch(qint64(row.value(QStringLiteral("startAtMs")).toDouble())).toLocalTime(),
            .durationSeconds = qint64(row.value(QStringLiteral("durationMs")).toDouble()) / 1000,
            .playlistId = row.value(QStringLiteral("playlistId")).toString(),
            .channelId = row.value(QStringLiteral("channelId")).toString()});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    co_return out;
}

} // namespace tarvo::app
