/*
 * Starts or stops a recording of a live channel, and brings the preview back when a recording that
 * stood in its way ends. onRecord lets one run in at a time and passes it to recordOrStop, which
 * either stops the channel's own recording or goes through line check, confirmation, storage
 * check, preview stop, address building and recorder start. The tab can close during each wait
 * there, so gone() is asked after it before the host or the tap is used. recordingsChanged
 * compares two snapshots of the running recordings and leaves the selecting to the record action
 * while that is busy.
 */
#include "features/live/LiveRecordFlow.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Loopback.h"
#include "state/cells/Cell.h"
#include "state/playback/OpenPlayer.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tarvo::ui {

namespace {

QString recordTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// A missing, empty or blank playlist id becomes none, so the recording lookups and the line
// question see one form of "no playlist".
std::optional<QString> trimmedPlaylist(const LiveChannel& channel) {
    const QString id = channel.playlistId().value_or(QString()).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// "45m", "2h", "1h 30m".
QString minutesText(int minutes) {
    // 90 gives 1 hour and rest 30, so "1h 30m"; 120 leaves rest 0, so "2h". A negative count is
    // treated as 0 and gives "0m".
    const int hours = std::max(0, minutes) / 60;
    const int rest = std::max(0, minutes) % 60;
    if (hours == 0) return QString::number(rest) + u'm';
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

} // namespace

LiveRecordFlow::LiveRecordFlow(state::Container* container, LiveTabHost& host, LiveChannelTap& tap, QObject* parent)
    : QObject(parent), m_container(container), m_host(host), m_tap(tap) {}

QCoro::Task<> LiveRecordFlow::onRecord(LiveChannel channel) {
    if (m_busy || !m_host.tabAlive()) co_return;
    QPointer<LiveRecordFlow> self(this);
    // The flag stays set while the dialogs are open, so a second press in that time does nothing.
    // It has to be cleared on the error path too, or the button would stay dead.
    m_busy = true;
    try {
        auto running = recordOrStop(std::move(channel));
        co_await std::move(running);
    } catch (...) {
        if (self) m_busy = false;
        throw;
    }
    if (self) m_busy = false;
}

QCoro::Task<std::optional<QString>> LiveRecordFlow::spaceWarning() {
    auto asking = m_container->read(state::recorderProvider)->recordingSpaceLeftMinutes();
    const std::optional<int> left = co_await std::move(asking);
    std::optional<QString> warning;
    // A negative answer means there is no volume to record to, so it is tested before the
    // short-space limit, which it would also pass. No answer at all gives no warning.
    if (left && *left < 0) warning = recordTr(QStringLiteral("recording_no_volume_pc"));
    else if (left && *left < kShortSpaceMinutes)
        warning =
            recordTr(QStringLiteral("recording_space_short_pc")).replace(QStringLiteral("%a"), minutesText(*left));
    co_return warning;
}

QCoro::Task<> LiveRecordFlow::recordOrStop(LiveChannel channel) {
    QPointer<LiveRecordFlow> self(this);
    // self is tested first because m_host is reached through this object, which may be gone.
    const auto gone = [&] { return !self || !m_host.tabAlive(); };
    auto* recorder = m_container->read(state::recorderProvider);
    const auto playlist = trimmedPlaylist(channel);

    // A channel already being recorded turns the button into a stop, and this run ends inside the
    // branch without asking for the line.
    if (const auto recording = state::readRecordingForChannel(m_container->read(state::activeRecordingsProvider),
                                                              channel.streamId(), channel.name(), playlist)) {
        // Stopping throws away nothing, but it ends what the user set going: ask first.
        auto asking = m_host.confirmAction(recordTr(QStringLiteral("stop_recording")), channel.name(),
                                           recordTr(QStringLiteral("stop_recording")));
        const bool stop = co_await std::move(asking);
        if (gone() || !stop) co_return;
        auto stopping = recorder->stopRecordNow(*recording);
        co_await std::move(stopping);
        if (gone()) co_return;
        m_tap.selectForPreview(channel, false);
        m_host.showSnack(recordTr(QStringLiteral("recording_stopped")) + QStringLiteral(" · ") + channel.name());
        co_return;
    }

    auto* line = m_container->read(state::lineSeamProvider);
    auto asking = line->askLine(channel.streamId(), channel.name(), playlist);
    const state::LineAnswer answer = co_await std::move(asking);
    if (gone()) co_return;

    // Filled only when the user agrees to give up a running recording; the stop itself waits until
    // the storage check has passed.
    std::optional<state::ActiveRecording> toStop;
    if (answer.allowed) {
        auto warning = spaceWarning();
        const std::optional<QString> shortSpace = co_await std::move(warning);
        if (gone()) co_return;
        QString body = recordTr(answer.limit == 1 ? QStringLiteral("record_confirm_body_max1")
                                                  : QStringLiteral("record_confirm_body"));
        if (shortSpace) body += QStringLiteral("\n\n") + *shortSpace;
        QString title = recordTr(QStringLiteral("record_confirm_title"));
        // Only the first placeholder is replaced, by position, so a channel name that contains
        // "%s" itself is left alone. A title without one is used as it is.
        if (const auto at = title.indexOf(QStringLiteral("%s")); at >= 0) title.replace(at, 2, channel.name());
        auto confirming = m_host.confirmAction(title, body, recordTr(QStringLiteral("record")));
        const bool go = co_await std::move(confirming);
        if (gone() || !go) co_return;
    } else {
        auto confirming = m_host.confirmAction(recordTr(QStringLiteral("already_recording_title")),
                                               recordTr(QStringLiteral("already_recording_body")) +
                                                   QStringLiteral(" \"") + answer.names() + QStringLiteral("\"."),
                                               recordTr(QStringLiteral("record")));
        const bool go = co_await std::move(confirming);
        if (gone() || !go) co_return;
        // Only a record-now of this device can be stopped here; a scheduled recording keeps the line.
        if (const auto use = answer.firstRecording(); use && use->recorderRowId) {
            // The recordings are read again after the dialog, since the one in the answer may have
            // ended while it was open; then nothing is left to stop and the start goes on.
            const auto running = m_container->read(state::activeRecordingsProvider);
            const auto it = std::find_if(running.begin(), running.end(),
                                         [&](const auto& r) { return r.rowId == *use->recorderRowId; });
            if (it != running.end()) toStop = *it;
        }
    }

    // Checked before anything is stopped: with low storage the old recording and the preview both
    // carry on.
    auto checking = recorder->recordingStorageLow();
    const bool low = co_await std::move(checking);
    if (gone()) co_return;
    if (low) {
        m_host.showSnack(recordTr(QStringLiteral("recording_no_space_pc")));
        co_return;
    }
    if (toStop) {
        auto stopping = recorder->stopRecordNow(*toStop);
        co_await std::move(stopping);
        if (gone()) co_return;
    }

    // The preview must be stopped before the pause and the address building, so that its stream is
    // closed by the time the recorder opens its own.
    m_tap.stopPreview();
    auto pause = sleepFor(kRecorderOpenDelayMs, this);
    co_await pause;
    if (gone()) co_return;

    auto building = buildOrNone(m_tap.builder(), channel, nullptr, QStringLiteral("live.recordAddress"));
    const std::optional<playback::Playable> playable = co_await std::move(building);
    if (gone()) co_return;
    bool started = false;
    // Without a playable the recorder is never called and started stays false, which leads to the
    // same ending as a failed start.
    if (playable) {
        auto starting = recorder->startRecordNowRaw(channel.streamId(), playable->playlistId().value_or(QString()),
                                                    channel.name(), playable->url(), playable->isAdult());
        started = co_await std::move(starting);
        if (gone()) co_return;
    }
    if (started) {
        // Bumping the revision tells whatever reads it that the recordings changed.
        m_container->bump(state::recordingsRevisionProvider);
        m_host.showSnack(recordTr(QStringLiteral("recording_started")) + QStringLiteral(" · ") + channel.name());
    } else {
        // The preview was stopped for a recording that did not come about, so the channel is
        // selected again.
        m_tap.selectForPreview(channel, false);
        m_host.showSnack(recordTr(recorder->lastFailureKey()));
    }
}

void LiveRecordFlow::recordingsChanged(const QList<state::ActiveRecording>& previous,
                                       const QList<state::ActiveRecording>& next) {
    QList<state::ActiveRecording> ended;
    // Rows are compared by rowId: with 1 and 2 before and only 2 now, 1 has ended. A newly added
    // row alone ends nothing.
    for (const auto& r : previous)
        if (std::none_of(next.begin(), next.end(), [&](const auto& n) { return n.rowId == r.rowId; })) ended << r;
    if (ended.isEmpty()) return;
    const auto& channel = m_tap.previewChannel();
    // Only a preview that is still the highlighted channel is brought back; if the user moved on,
    // there is nothing to restore.
    if (!channel || m_tap.highlightedId() != channel->identity()) return;
    const QString stream = channel->streamId();
    const QString name = channel->name();
    const auto playlist = trimmedPlaylist(*channel);
    const auto matches = [&](const auto& r) { return r.matches(stream, name, playlist); };
    // While another running recording still covers this channel, the preview is left as it is.
    if (std::any_of(next.begin(), next.end(), matches)) return;
    const auto& url = m_tap.previewUrl();
    // Three states call for a new start: the preview plays from this app's own server, the tap had
    // refused the channel, or nothing plays and the ended recording was of this very channel. A
    // preview with any other address is not disturbed.
    const bool onRelay = url && isOwnServerUrl(*url);
    const bool refused = m_tap.refusedId() == channel->identity();
    const bool stoppedForIt = !url && std::any_of(ended.begin(), ended.end(), matches);
    if (!onRelay && !refused && !stoppedForIt) return;
    // Cleared before the busy test, so the refusal is also gone when the record action does the
    // selecting.
    m_tap.clearRefused();
    // The record action re-selects by itself.
    if (m_busy) return;
    const LiveChannel wanted = *channel;
    const std::optional<QString> relay = onRelay ? url : std::nullopt;
    // Runs on the next turn of the event loop, by when the tab, the preview or the highlight may
    // have changed, so all three are tested again. With this as context, the call is dropped if
    // the flow is destroyed first.
    QTimer::singleShot(0, this, [this, wanted, relay] {
        if (!m_host.tabAlive() || !m_tap.previewChannel() || m_tap.highlightedId() != wanted.identity()) return;
        // Stops the preview only if it still plays the address seen earlier; one that has since
        // moved to another address is not stopped here.
        if (relay && m_tap.previewUrl() == relay) m_tap.stopPreview();
        m_tap.selectForPreview(wanted, true);
    });
}

} // namespace tarvo::ui
