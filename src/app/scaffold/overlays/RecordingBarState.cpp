/*
 * Keeps the recording bar's chips in step with the recorder. refresh() rebuilds them from the
 * active and the running scheduled recordings, and runs on the recorder's notifications, after a
 * stop and on a one-second ticker. When more scheduled recordings run than are active, it starts
 * adopt(), which may end in the dialog about the occupied line. The sheet's actions copy the
 * selected chip, close the sheet and then run as coroutines, which check after each wait that this
 * object still exists.
 */
#include "app/scaffold/overlays/RecordingBarState.h"

#include "app/scaffold/overlays/OverlayText.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/app/UiContext.h"
#include "state/cells/Cell.h"

#include <QSet>

namespace tarvo::app {

namespace {
constexpr qint64 kTickMs = 1000;
}

RecordingBarState::RecordingBarState(QObject* parent) : RecordingBarState(ui::appContainer(), parent) {}

RecordingBarState::RecordingBarState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    QPointer self(this);
    recordings().subscribe(this, [self] {
        if (self) self->refresh();
    });
    refresh();
}

// Cancels the pending tick, whose callback uses this object.
RecordingBarState::~RecordingBarState() { armTicker(false); }

// Looked up on each call and never null, as the null recorder fills in when there is no container
// or seam.
RecordingsSeam& RecordingBarState::recordings() const {
    RecordingsSeam* seam = m_container ? m_container->read(recordingsSeamProvider) : nullptr;
    return seam ? *seam : *nullRecordings();
}

void RecordingBarState::refresh() {
    auto& recorder = recordings();
    // One time for the whole rebuild, so all chips are measured from the same moment.
    const qint64 now = Clock::instance().nowMs();
    const auto active = recorder.activeRecordings();
    const auto schedule = recorder.loadedSchedule();
    const auto running = recorder.runningScheduled(now);

    std::vector<RecordingChip> chips;
    // A scheduled recording can also be in the active list; its id is kept here so that it gets
    // one chip, the active one.
    QSet<qint64> activeIds;
    for (const auto& rec : active) {
        activeIds.insert(rec.id);
        // Without a start time the chip shows no elapsed text.
        chips.push_back({RecordingChip::Kind::RecordNow, rec.id, rec.streamId, rec.title,
                         rec.startMs ? recordingElapsed(now - *rec.startMs) : QString(), rec.relayUrl});
    }
    for (const auto& row : running) {
        if (activeIds.contains(row.id)) continue;
        chips.push_back({RecordingChip::Kind::Scheduled, row.id, QString(), row.title,
                         recordingElapsed(now - row.startMs), QString()});
    }
    m_chips.setRows(std::move(chips));
    // Ticks on while anything is scheduled, even with no chip, so a recording whose start time
    // comes is picked up by a later rebuild.
    armTicker(shown() || !schedule.empty());
    Q_EMIT changed();

    // With 2 running and 1 active this adopts. refresh() can run each second, so m_adopting keeps
    // a second adoption from starting while one is waiting.
    if (!running.empty() && !m_adopting && active.size() < running.size()) adopt();
}

QCoro::Task<void> RecordingBarState::adopt() {
    QPointer self(this);
    m_adopting = true;
    try {
        auto task = recordings().adoptRunning();
        co_await task;
    } catch (...) {
        log::caught(u"RecordingBarState.adopt list");
        // A later rebuild tries again.
    }
    if (!self) co_return;
    // Reached after a failure as well; otherwise the flag would stay set and block every later
    // attempt.
    m_adopting = false;
    if (!recordings().currentRecording()) co_return;
    bool closed = false;
    try {
        auto check = recordings().closePlayerIfLineFull();
        closed = co_await check;
    } catch (...) {
        log::caught(u"RecordingBarState.adopt close");
        closed = false;
    }
    // The dialog is only for a player that was really closed; a failed check counts as not closed.
    if (!self || !closed) co_return;
    // Asked again because the recording may have ended during the wait.
    if (const auto current = recordings().currentRecording()) {
        m_lineDialog = *current;
        Q_EMIT changed();
    }
}

// Can be called on every rebuild: a ticker already pending is left alone, so there is never more
// than one.
void RecordingBarState::armTicker(bool wanted) {
    if (wanted && !m_ticker) {
        m_ticker = Clock::instance().callLater(kTickMs, this, [this] { tick(); });
    } else if (!wanted && m_ticker) {
        Clock::instance().cancel(m_ticker);
        m_ticker = 0;
    }
}

void RecordingBarState::tick() {
    // The timer fires once. Clearing its id first lets refresh() arm the next one; with the old id
    // still set, armTicker() would do nothing and the ticking would end.
    m_ticker = 0;
    refresh();
}

QString RecordingBarState::sheetHeading() const {
    return m_sheet ? overlayTr("recording_now") + QStringLiteral(" · ") + m_sheet->title : QString();
}

QString RecordingBarState::lineDialogBody() const {
    return m_lineDialog ? fillFirst(overlayTr("recording_took_line_body"), QStringLiteral("%s"), m_lineDialog->title)
                        : QString();
}

void RecordingBarState::openSheet(int index) {
    // The rows may have been rebuilt since the tap, so an index outside the current list is
    // ignored.
    if (index < 0 || index >= m_chips.count()) return;
    m_sheet = m_chips.at(index);
    Q_EMIT changed();
}

void RecordingBarState::closeSheet() {
    if (!m_sheet) return;
    m_sheet.reset();
    Q_EMIT changed();
}

void RecordingBarState::watchSelected() {
    if (!sheetCanWatch()) return;
    // Copied first, because closeSheet() empties m_sheet.
    const RecordingChip chip = *m_sheet;
    closeSheet();
    watchAndReturn(chip);
}

void RecordingBarState::stopSelected() {
    if (!m_sheet) return;
    const RecordingChip chip = *m_sheet;
    closeSheet();
    stop(chip);
}

// Takes the chip by value, so the coroutine has its own copy after the caller has returned. The
// live screen is asked for only once playRelay() has finished.
QCoro::Task<void> RecordingBarState::watchAndReturn(RecordingChip chip) {
    QPointer self(this);
    ActiveRecordingRow row;
    row.id = chip.id;
    row.streamId = chip.streamId;
    row.title = chip.title;
    row.relayUrl = chip.relayUrl;
    auto play = recordings().playRelay(row);
    co_await play;
    if (!self) co_return;
    recordings().previewOnLive(chip.streamId);
    Q_EMIT showLiveRequested();
}

QCoro::Task<void> RecordingBarState::stop(RecordingChip chip) {
    QPointer self(this);
    try {
        // The two kinds are stopped by different recorder calls, each with its own chip's id.
        if (chip.kind == RecordingChip::Kind::RecordNow) {
            auto task = recordings().stopRecordNow(chip.id);
            co_await task;
        } else {
            auto task = recordings().stopScheduled(chip.id);
            co_await task;
        }
    } catch (...) {
        log::caught(u"RecordingBarState.stop");
        // Shown as stopped only when it stopped.
        co_return;
    }
    if (!self) co_return;
    // Rebuilds the chips before the message goes out, without waiting for the next tick.
    refresh();
    Q_EMIT snackRequested(overlayTr("recording_stopped") + QStringLiteral(" · ") + chip.title);
}

void RecordingBarState::lineDialogWatch() {
    if (!m_lineDialog) return;
    // Copied before the reset, as the relay address is still needed once the dialog has closed. An
    // empty address only closes it.
    const ActiveRecordingRow row = *m_lineDialog;
    m_lineDialog.reset();
    Q_EMIT changed();
    if (!row.relayUrl.isEmpty()) recordings().playRelay(row);
}

void RecordingBarState::lineDialogDismiss() {
    if (!m_lineDialog) return;
    m_lineDialog.reset();
    Q_EMIT changed();
}

} // namespace tarvo::app
