/*
 * Translates between the scaffold's plain recording rows and the container's cells and recorder.
 * Lists are read from the active and scheduled recordings cells, starting and stopping go to the
 * recorder, and playback and preview changes go through openPlayer, the player presenter or
 * request cells. The container is a guarded pointer: methods that need it answer with an empty
 * result, false or nothing once it is gone, and coroutines that use it again after an await check
 * it again.
 */
#include "app/startup/AppRecordingsSeam.h"

#include "app/startup/PcRecorderSeam.h"
#include "core/utils/Detached.h"
#include "features/guide/NotificationsInboxState.h"
#include "state/app/AppCells.h"
#include "state/cells/SettledValue.h"
#include "state/health/PlaylistHealth.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveSignals.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingLine.h"
#include "state/shares/ShareSheet.h"

#include <algorithm>

namespace tarvo::app {

namespace {

// How long the recording-soon notice waits for the channel list before it shows without a channel.
constexpr qint64 kChannelLookupMs = 5'000;

// An invalid start time becomes nullopt, so a row does not show a made-up moment as its start.
ActiveRecordingRow rowOf(const state::ActiveRecording& r) {
    return ActiveRecordingRow{.id = r.rowId,
                              .streamId = r.streamId,
                              .title = r.title,
                              .playlistId = r.playlistId,
                              .relayUrl = r.relayUrl,
                              .startMs = r.startedAt.isValid() ? std::optional(r.startedAt.toMSecsSinceEpoch())
                                                               : std::nullopt};
}

// The recorder's text id becomes a number, and one that does not parse becomes 0. Durations change
// from seconds to milliseconds: 5400 seconds, an hour and a half, become 5400000.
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

// Plays the recording's relay address as a live stream. Empty stream and playlist ids become
// nullopt, so the player sees them as absent rather than as ids that happen to be empty.
playback::Playable relayPlayable(const ActiveRecordingRow& r) {
    return playback::Playable({.url = r.relayUrl,
                               .title = r.title,
                               .kind = playback::PlayKind::Live,
                               .contentId = r.streamId.isEmpty() ? std::nullopt : std::optional(r.streamId),
                               .playlistId = r.playlistId.isEmpty() ? std::nullopt : std::optional(r.playlistId)});
}

QCoro::Task<> watchWithLiveAddress(QPointer<QObject> context, QPointer<state::Container> cells,
                                   ActiveRecordingRow recording, LiveChannel channel) {
    if (!cells) co_return;
    auto building = state::buildLivePlayable(*cells, channel);
    const std::optional<playback::Playable> live = co_await std::move(building);
    // The container or the caller may have been destroyed while the live address was being built,
    // so both are tested again before the player opens.
    if (!cells || !context) co_return;
    state::OpenPlayerOptions options;
    // A channel without a live address still opens on the relay; only this option stays unset.
    if (live) options.recordingLiveUrl = live->url();
    auto opening = state::openPlayer(context.data(), *cells, relayPlayable(recording), std::move(options));
    co_await std::move(opening);
}

} // namespace

// The recorder is kept as a plain reference and has to outlive this seam, while the container may
// go first.
AppRecordingsSeam::AppRecordingsSeam(state::Container& container, PcRecorderSeam& recorder)
    : m_container(&container), m_recorder(recorder) {}

QCoro::Task<std::vector<ScheduledRecordingRow>> AppRecordingsSeam::schedule() {
    auto listing = m_recorder.scheduled();
    const QList<state::ScheduledRecording> rows = co_await std::move(listing);
    // Kept so that loadedSchedule can answer without waiting when the cell has nothing to give.
    m_schedule = rowsOf(rows);
    co_return m_schedule;
}

std::vector<ScheduledRecordingRow> AppRecordingsSeam::loadedSchedule() const {
    // The schedule cell's answer when it has one (it follows every change), else the last read.
    if (m_container && m_container->contains(state::scheduledRecordingsProvider))
        if (const auto* rows = m_container->read(state::scheduledRecordingsProvider).value()) return rowsOf(*rows);
    // Reached when the cell is absent or has no value yet. An empty list in the cell is an answer
    // of its own and does not fall back to the last read.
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
    // The last entry of the list counts as the current one when several recordings run.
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
    // The entry is copied, so it stays valid across the await even if the cell's list changes. An
    // id that is not listed still reaches the recorder, in a record that carries nothing but that
    // id.
    state::ActiveRecording recording = it != list.end() ? *it : state::ActiveRecording{.rowId = id};
    auto stopping = m_recorder.stopRecordNow(recording);
    co_await std::move(stopping);
}

QCoro::Task<void> AppRecordingsSeam::stopScheduled(qint64 id) {
    auto stopping = m_recorder.stopInRecorder(id);
    co_await std::move(stopping);
    // The order matters: the recorder has stopped the entry before the cell is invalidated and
    // m_schedule is read anew, so neither picks up the schedule from before the stop.
    if (m_container) m_container->invalidate(state::scheduledRecordingsProvider);
    auto reading = schedule();
    co_await std::move(reading);
}

QCoro::Task<bool> AppRecordingsSeam::startRecordNow(LiveChannel channel) {
    QPointer<state::Container> cells = m_container;
    if (!cells) co_return false;
    auto building = state::buildLivePlayable(*cells, channel);
    const std::optional<playback::Playable> playable = co_await std::move(building);
    // Ends with false before the recorder is asked, either because no address could be built or
    // because the container went away meanwhile.
    if (!playable || !cells) co_return false;
    auto starting = m_recorder.startRecordNowRaw(channel.streamId(), playable->playlistId().value_or(QString()),
                                                 channel.name(), playable->url(), playable->isAdult());
    const bool started = co_await std::move(starting);
    co_return started;
}

QString AppRecordingsSeam::lastFailureKey() const { return m_recorder.lastFailureKey(); }

// Starts from a single stream and looks for proof of the opposite. A limit of 2 returns false at
// once; a limit of 1, a missing limit or an account still loading goes on to the public check. A
// public state that is not known yet leaves the answer true.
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

// Returns true only after the player has been closed. It needs an open player route, a recorded
// line use and a line that is busy for that use; if one of them is missing, the player stays open
// and the answer is false.
QCoro::Task<bool> AppRecordingsSeam::closePlayerIfLineFull() {
    if (!m_container || !m_container->read(state::playerGuardProvider).playerRouteOpen()) co_return false;
    const std::optional<state::LineUse> use = m_container->read(state::playerLineUseProvider);
    if (!use) co_return false;
    // A missing content id is passed as an empty text, but an empty playlist id as nullopt.
    if (!state::lineBusySync(*m_container, use->contentId.value_or(QString()), use->title,
                             use->playlistId.isEmpty() ? std::nullopt : std::optional(use->playlistId)))
        co_return false;
    auto closing = m_container->read(state::playerPresenterProvider)->closePlayer();
    co_await std::move(closing);
    co_return true;
}

QCoro::Task<void> AppRecordingsSeam::playRelay(ActiveRecordingRow recording) {
    // A recording without a relay address has nothing to play, so the call ends without opening
    // the player.
    if (!m_container || recording.relayUrl.isEmpty()) co_return;
    auto opening = state::openPlayer(m_context.get(), *m_container, relayPlayable(recording));
    co_await std::move(opening);
}

void AppRecordingsSeam::watchRecordingOf(const ActiveRecordingRow& recording, const LiveChannel& channel) {
    if (recording.relayUrl.isEmpty()) return;
    // Runs on after this method returns, so the coroutine takes copies of the recording and the
    // channel instead of the caller's references. It also gets m_context as a guarded pointer and
    // stops before opening the player if the seam has gone.
    runDetached(watchWithLiveAddress(m_context.get(), m_container, recording, channel),
                QStringLiteral("watch-recording"));
}

void AppRecordingsSeam::subscribe(QObject* context, std::function<void()> onChange) {
    if (!m_container) return;
    // Both connections end when context is destroyed. The callback is the same for both cells and
    // is not told which of them changed.
    QObject::connect(&m_container->cell(state::activeRecordingsProvider), &state::CellBase::changed, context,
                     [onChange] { onChange(); });
    QObject::connect(&m_container->cell(state::scheduledRecordingsProvider), &state::CellBase::changed, context,
                     [onChange] { onChange(); });
}

void AppRecordingsSeam::previewOnLive(const QString& streamId) {
    // An empty stream id is dropped here, so it does not overwrite a preview request already in
    // the cell.
    if (m_container && !streamId.isEmpty())
        m_container->set(state::livePreviewChannelRequestProvider, std::optional<QString>(streamId));
}

void AppRecordingsSeam::shareChannel(const LiveChannel& channel) {
    // The recording-soon notice has closed by now: the sheet's outcome shows on the scaffold.
    if (m_container)
        state::showShareToFriendSheet(*m_container, state::shareableFromChannel(channel),
                                      [](const QString& text) { scaffoldHooks().snack(text); });
}

void AppRecordingsSeam::releaseLivePreview() {
    // Only a pulse: it carries no value, and the method does not wait for the preview to react.
    if (m_container) m_container->bump(state::stopLivePreviewPulseProvider);
}

void AppRecordingsSeam::restoreLivePreview() {
    if (m_container) m_container->bump(state::restoreLivePreviewPulseProvider);
}

QCoro::Task<std::optional<LiveChannel>> AppRecordingsSeam::channelForStream(QString streamUrl) {
    // An address that yields no channel id ends the search before the channel list is waited for.
    const std::optional<QString> streamId = features::guide::channelIdFromStreamUrl(streamUrl);
    if (!streamId || !m_container) co_return std::nullopt;
    // Bounded by kChannelLookupMs, so a channel list that does not settle within 5 seconds gives
    // nullopt, the same answer as a list without the channel.
    auto listing = state::settledValue(m_container, state::SettleBound{kChannelLookupMs}, state::liveChannelsProvider,
                                       QString());
    const std::optional<QList<LiveChannel>> channels = co_await std::move(listing);
    if (!channels) co_return std::nullopt;
    for (const LiveChannel& channel : *channels)
        if (channel.streamId() == *streamId) co_return channel;
    co_return std::nullopt;
}

} // namespace tarvo::app
