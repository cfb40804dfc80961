#include "app/startup/AppRecordingsSeam.h"

#include "app/startup/PcRecorderSeam.h"
#include "state/app/AppCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/playback/ContentActions.h"
#include "state/recordings/Recorder.h"

#include <algorithm>

namespace tarvo::app {

namespace {

ActiveRecordingRow rowOf(const state::ActiveRecording& r) {
    return ActiveRecordingRow{.id = r.rowId,
                              .streamId = r.streamId,
                              .title = r.title,
                              .playlistId = r.playlistId,
                              .relayUrl = r.relayUrl,
                              .startMs = r.startedAt.isValid() ? std::optional(r.startedAt.toMSecsSinceEpoch())
                                                               : std::nullopt};
}

std::vector<ScheduledRecordingRow> rowsOf(const QList<state::ScheduledRecording>& rows) {
    std::vector<ScheduledRecordingRow> out;
    for (const auto& r : rows)
        out.push_back({.id = r.id.toLongLong(),
                       .title = r.title,
                       .streamUrl = r.url,
                       .startMs = r.start.toMSecsSinceEpoch(),
                       .durationMs = r.durationSeconds * 1000,
                       .playlistId = r.playlistId});
    return out;
}

} // namespace

AppRecordingsSeam::AppRecordingsSeam(state::Container& container, PcRecorderSeam& recorder)
    : m_container(&container), m_recorder(recorder) {}

QCoro::Task<std::vector<ScheduledRecordingRow>> AppRecordingsSeam::schedule() {
    auto listing = m_recorder.scheduled();
    const QList<state::ScheduledRecording> rows = co_await std::move(listing);
    m_schedule = rowsOf(rows);
    co_return m_schedule;
}

std::vector<ScheduledRecordingRow> AppRecordingsSeam::loadedSchedule() const {
    // The schedule cell's answer when it has one (it follows every change), else the last read.
    if (m_container && m_container->contains(state::scheduledRecordingsProvider))
        if (const auto* rows = m_container->read(state::scheduledRecordingsProvider).value()) return rowsOf(*rows);
    return m_schedule;
}

std::vector<ActiveRecordingRow> AppRecordingsSeam::activeRecordings() const {
    std::vector<ActiveRecordingRow> out;
    if (!m_container) return out;
    for (const auto& r : m_container->read(state::activeRecordingsProvider)) out.push_back(rowOf(r));
    return out;
}

std::optional<ActiveRecordingRow> AppRecordingsSeam::currentRecording() const {
    if (!m_container) return std::nullopt;
    const auto& list = m_container->read(state::activeRecordingsProvider);
    if (list.isEmpty()) return std::nullopt;
    return rowOf(list.last());
}

QCoro::Task<void> AppRecordingsSeam::adoptRunning() {
    auto adopting = m_recorder.restoreActiveRecording();
    co_await std::move(adopting);
}

QCoro::Task<void> AppRecordingsSeam::stopRecordNow(qint64 id) {
    if (!m_container) co_return;
    const auto list = m_container->read(state::activeRecordingsProvider);
    const auto it = std::find_if(list.begin(), list.end(), [id](const auto& r) { return r.rowId == id; });
    state::ActiveRecording recording = it != list.end() ? *it : state::ActiveRecording{.rowId = id};
    auto stopping = m_recorder.stopRecordNow(recording);
    co_await std::move(stopping);
}

QCoro::Task<void> AppRecordingsSeam::stopScheduled(qint64 id) {
    auto stopping = m_recorder.stopInRecorder(id);
    co_await std::move(stopping);
    if (m_container) m_container->invalidate(state::scheduledRecordingsProvider);
    auto reading = schedule();
    co_await std::move(reading);
}

QCoro::Task<bool> AppRecordingsSeam::startRecordNow(LiveChannel channel) {
    QPointer<state::Container> cells = m_container;
    if (!cells) co_return false;
    auto building = state::buildLivePlayable(*cells, channel);
    const std::optional<playback::Playable> playable = co_await std::move(building);
    if (!playable || !cells) co_return false;
    auto starting = m_recorder.startRecordNowRaw(channel.streamId(), playable->playlistId().value_or(QString()),
                                                 channel.name(), playable->url(), playable->isAdult());
    const bool started = co_await std::move(starting);
    co_return started;
}

QString AppRecordingsSeam::lastFailureKey() const { return m_recorder.lastFailureKey(); }

bool AppRecordingsSeam::singleStreamLine() const {
    if (!m_container) return false;
    if (const auto* account = m_container->read(state::activePlaylistAccountProvider).value())
        if (*account && (*account)->maxConnections().value_or(1) > 1) return false;
    const auto* playlist = m_container->read(state::activePlaylistProvider).value();
    if (playlist && *playlist)
        if (const auto* isPublic = m_container->read(state::playlistIsPublicProvider, (*playlist)->id).value();
            isPublic && *isPublic)
            return false;
    return true;
}

void AppRecordingsSeam::subscribe(QObject* context, std::function<void()> onChange) {
    if (!m_container) return;
    QObject::connect(&m_container->cell(state::activeRecordingsProvider), &state::CellBase::changed, context,
                     [onChange] { onChange(); });
    QObject::connect(&m_container->cell(state::scheduledRecordingsProvider), &state::CellBase::changed, context,
                     [onChange] { onChange(); });
}

} // namespace tarvo::app
