/*
 * Watches the active recordings and stops those the service orders stopped or whose files no
 * longer grow. A change of the active list arms a one-shot timer; each firing sets the next one
 * and starts a detached tick, and an empty list ends the cycle and clears the remembered sizes. A
 * tick fetches the recorder's rows, obeys a stop order first and tests growth only if no order was
 * carried out. In both cases the recorder is stopped before the recording is forgotten. The
 * watchdog can vanish during any wait, so the steps check a QPointer before going on.
 */
#include "app/startup/RecordingWatchdog.h"

#include "app/startup/PcRecorderSeam.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/recordings/RecordingPlaylists.h"
#include "state/recordings/RecordingServiceCells.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo::app {

// An order without lines means every recording. Otherwise a recording is spared only when its line
// is known and not named: with lines {a} and keys 1=a, 2=b, 3=unknown, recordings 1 and 3 are
// stopped and 2 goes on.
QList<state::ActiveRecording> recordingsOrderedToStop(const QList<state::ActiveRecording>& active,
                                                      const QStringList& lines,
                                                      const QHash<qint64, std::optional<QString>>& lineKeys) {
    if (lines.isEmpty()) return active;
    QList<state::ActiveRecording> out;
    for (const auto& r : active) {
        const std::optional<QString> key = lineKeys.value(r.rowId);
        if (!key || key->isEmpty() || lines.contains(*key)) out << r;
    }
    return out;
}

RecordingWatchdog::RecordingWatchdog(state::Container& container, PcRecorderSeam& seam, LineKeyOf lineKeyOf,
                                     QObject* parent)
    : QObject(parent), m_container(&container), m_seam(seam), m_lineKeyOf(std::move(lineKeyOf)) {
    connect(&container.cell(state::activeRecordingsProvider), &state::CellBase::changed, this, [this] { arm(); });
    // Recordings already active at construction send no change signal, so the first arming is done
    // by hand.
    arm();
}

RecordingWatchdog::~RecordingWatchdog() { disarm(); }

// Runs on every change of the list. A timer already running is left alone, so frequent changes
// cannot keep pushing the next tick back.
void RecordingWatchdog::arm() {
    if (!m_container) return;
    if (m_container->read(state::activeRecordingsProvider).isEmpty()) {
        disarm();
        m_lastSizes.clear();
        m_grewAtMs.clear();
        return;
    }
    if (m_timer == 0) schedule();
}

void RecordingWatchdog::disarm() {
    if (m_timer != 0) Clock::instance().cancel(m_timer);
    m_timer = 0;
}

void RecordingWatchdog::schedule() {
    // A tick is not waited for: one still waiting on the service or the disk after 5 s overlaps
    // the next, and every step of a tick is safe to repeat.
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        // This timer has fired, so its id is dropped first; if the list is empty now, a later arm
        // sees 0 and can start a new cycle.
        m_timer = 0;
        if (!m_container || m_container->read(state::activeRecordingsProvider).isEmpty()) return;
        schedule();
        runDetached(tick(), QStringLiteral("recording-watchdog"));
    });
}

// Answers true when at least one recording was ordered to stop, which makes the tick skip its
// growth test.
QCoro::Task<bool> RecordingWatchdog::obeyStopOrder(const QList<state::ActiveRecording>& active) {
    QPointer<RecordingWatchdog> self(this);
    auto asking = m_container->read(state::recordingStopOrdersProvider)();
    const state::RecordingStopOrder order = co_await std::move(asking);
    if (!self || !m_container || !order.stop) co_return false;
    QHash<qint64, std::optional<QString>> keys;
    for (const auto& r : active) {
        QString playlist = r.playlistId.trimmed();
        if (playlist.isEmpty()) {
            auto remembered = state::recordingPlaylistOf(r.rowId);
            playlist = (co_await std::move(remembered)).value_or(QString()).trimmed();
            if (!self) co_return false;
        }
        // Stays empty when the playlist is unknown or the lookup throws, and an empty key counts
        // as ordered to stop.
        std::optional<QString> key;
        if (!playlist.isEmpty() && m_lineKeyOf) {
            try {
                auto looking = m_lineKeyOf(playlist);
                key = co_await std::move(looking);
            } catch (...) {
                log::caught(u"recording watchdog line key");
            }
            if (!self) co_return false;
        }
        keys.insert(r.rowId, key);
    }
    const QList<state::ActiveRecording> toStop = recordingsOrderedToStop(active, order.lines, keys);
    // The order names only lines that none of these recordings use, so the tick goes on to its
    // growth test.
    if (toStop.isEmpty()) co_return false;
    log::line(u"RECORDING:", QStringLiteral("stop ordered for %1 line(s) — finalising %2 of %3")
                                 .arg(order.lines.size())
                                 .arg(toStop.size())
                                 .arg(active.size()));
    for (const auto& r : toStop) {
        auto stopping = m_seam.stopInRecorder(r.rowId);
        co_await std::move(stopping);
        if (!self) co_return true;
        m_seam.forgetRecording(r.rowId);
    }
    co_return true;
}

// Counts ticks that ran to their end, early returns included; a tick that throws is not counted.
QCoro::Task<> RecordingWatchdog::tick() {
    QPointer<RecordingWatchdog> self(this);
    auto ticking = tickSteps();
    co_await std::move(ticking);
    if (self) ++m_ticksDone;
}

QCoro::Task<> RecordingWatchdog::tickSteps() {
    QPointer<RecordingWatchdog> self(this);
    if (!m_container) co_return;
    const QList<state::ActiveRecording> active = m_container->read(state::activeRecordingsProvider);
    if (active.isEmpty()) co_return;
    auto asking = m_seam.runningRows();
    const QJsonArray rows = co_await std::move(asking);
    if (!self || !m_container) co_return;
    // Only rows with a numeric id are taken, since a missing or textual id would otherwise turn
    // into 0. JSON numbers are doubles, exact for whole numbers up to 2^53.
    QHash<qint64, QString> pathOf;
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        if (row.value(QStringLiteral("id")).isDouble())
            pathOf.insert(qint64(row.value(QStringLiteral("id")).toDouble()),
                          row.value(QStringLiteral("path")).toString());
    }
    // The service is asked only while the recorder has rows in their window.
    if (!rows.isEmpty()) {
        bool obeyed = false;
        try {
            auto obeying = obeyStopOrder(active);
            obeyed = co_await std::move(obeying);
        } catch (...) {
            log::caught(u"recording watchdog stop order");
        }
        if (!self) co_return;
        if (obeyed) co_return; // no growth test in a tick that obeyed an order
    }
    for (const auto& r : active) {
        if (!m_container) co_return;
        const qint64 id = r.rowId;
        // The recorder's own row decides the path; the one in the active list serves only for an
        // id without a row.
        const QString path = pathOf.value(id, r.filePath);
        if (path.isEmpty()) {
            m_seam.forgetRecording(id);
            continue;
        }
        try {
            auto measuring = pcRecordingProgressOffMain(path);
            const state::RecordingProgress progress = co_await std::move(measuring);
            if (!self) co_return;
            const qint64 now = Clock::instance().nowMs();
            // The default of -1 makes even a first size of 0 bytes count as growth, which starts
            // the clock. A second reading of 0 is not greater than 0, so from then on the
            // recording counts as still.
            if (progress.bytes > m_lastSizes.value(id, -1)) {
                m_lastSizes.insert(id, progress.bytes);
                m_grewAtMs.insert(id, now);
                continue;
            }
            // Without a stored growth time this falls back to now, giving a stillness of 0 ms; the
            // branch below stores that time so later ticks measure from it.
            const qint64 grewAt = m_grewAtMs.value(id, now);
            if (now - grewAt >= kStillMs) {
                log::line(u"RECORDING:",
                          QStringLiteral("#%1 has not grown for %2 s — stopping").arg(id).arg((now - grewAt) / 1000));
                auto stopping = m_seam.stopInRecorder(id);
                co_await std::move(stopping);
                if (!self) co_return;
                m_seam.forgetRecording(id);
                // The size and time go too, so nothing stale is left under this id.
                m_lastSizes.remove(id);
                m_grewAtMs.remove(id);
            } else if (!m_grewAtMs.contains(id)) {
                m_grewAtMs.insert(id, grewAt);
            }
        } catch (...) {
            // A failure is confined to its own recording, and the loop still tests the others.
            log::caught(u"recording watchdog growth");
        }
        if (!self) co_return;
    }
}

} // namespace tarvo::app
