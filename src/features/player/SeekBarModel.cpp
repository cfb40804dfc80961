/*
 * Keeps up to three positions and shows the first one set: the target being nudged, the target
 * already sent, then the engine's own. nudge() moves the pending target and restarts the commit
 * timer; commit() makes it the committed target and emits seekRequested. setPosition() or the
 * settle timer then drops it. A nudge made while a seek settles therefore continues from the
 * sought target, not from the old position.
 */
#include "features/player/SeekBarModel.h"

#include "core/utils/TextUtils.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

SeekBarModel::SeekBarModel(QObject* parent) : QObject(parent) {}

SeekBarModel::~SeekBarModel() {
    cancel(m_commitTimer);
    cancel(m_settleTimer);
}

void SeekBarModel::cancel(Clock::TimerId& timer) {
    if (timer != 0) Clock::instance().cancel(timer);
    timer = 0;
}

void SeekBarModel::setPosition(qint64 seconds) {
    if (seconds == m_position) return;
    m_position = seconds;
    // The engine arrived near the sought target: show the real position from now on.
    if (m_committed && std::abs(seconds - *m_committed) <= kSettleWindowSeconds) {
        cancel(m_settleTimer);
        m_committed.reset();
    }
    Q_EMIT changed();
}

void SeekBarModel::setDuration(qint64 seconds) {
    if (seconds == m_duration) return;
    m_duration = seconds;
    Q_EMIT changed();
}

qint64 SeekBarModel::shownPosition() const { return m_pending.value_or(m_committed.value_or(m_position)); }

QString SeekBarModel::leftText() const { return DurationFormatter::clock(shownPosition()); }

QString SeekBarModel::rightText() const { return m_duration < 1 ? u"--:--"_s : DurationFormatter::clock(m_duration); }

bool SeekBarModel::handleKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_AudioRewind: return nudge(-1);
    case Qt::Key_Right:
    case Qt::Key_AudioForward: return nudge(+1);
    default: return false;
    }
}

bool SeekBarModel::nudge(int direction) {
    if (m_duration <= 0) return false;
    Q_EMIT activity();
    const qint64 base = m_pending.value_or(m_committed.value_or(m_position));
    // The count is read before it grows: eight nudges one way cover 80 s, the next eight 240 s
    // more. commit() sets it back to zero.
    const qint64 step = m_nudges < 8 ? 10 : m_nudges < 16 ? 30 : 60;
    m_pending = std::clamp<qint64>(base + (direction < 0 ? -step : step), 0, m_duration);
    ++m_nudges;
    // Each nudge restarts the wait, so a run of presses ends in one seek.
    cancel(m_commitTimer);
    m_commitTimer = Clock::instance().callLater(kCommitMs, this, [this] {
        m_commitTimer = 0;
        commit();
    });
    Q_EMIT changed();
    return true;
}

void SeekBarModel::commit() {
    m_nudges = 0;
    if (m_pending) {
        const qint64 target = *m_pending;
        m_committed = target;
        m_pending.reset();
        cancel(m_settleTimer);
        m_settleTimer = Clock::instance().callLater(kSettleMs, this, [this] {
            m_settleTimer = 0;
            settle();
        });
        Q_EMIT changed();
        // Emitted after the state is complete, so a handler that reports a position at once finds
        // m_committed set.
        Q_EMIT seekRequested(int(target));
        return;
    }
    Q_EMIT changed();
}

void SeekBarModel::settle() {
    if (!m_committed) return;
    m_committed.reset();
    Q_EMIT changed();
}

} // namespace tarvo::features::player
