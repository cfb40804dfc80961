/*
 * Times the back-and-forth slide of a text too long for its box, leaving the movement itself to
 * whoever handles animate and jump. The phases run resting, out, end, back and resting again, each
 * step setting the timer for the next. Steps carry the generation they were scheduled under, and
 * stop() raises it, so a step from an earlier run ends without effect.
 */
#include "ScrollingTextDriver.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

ScrollingTextDriver::ScrollingTextDriver(QObject* parent) : QObject(parent) {}

ScrollingTextDriver::~ScrollingTextDriver() { stop(); }

int ScrollingTextDriver::slideMs(qreal overflow) {
    // 60 ms per pixel, held between 3.5 and 30 s: 100 px takes 6000 ms, 40 px is raised from 2400
    // to 3500, and 600 px is cut from 36000 to 30000. Clamping happens in 64 bits, before the
    // narrowing to int.
    const auto ms = static_cast<qint64>(std::llround(60.0 * overflow));
    return static_cast<int>(std::clamp<qint64>(ms, 3500, 30000));
}

void ScrollingTextDriver::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    Q_EMIT textChanged();
    // The old chain ends before the jump, so none of its slides can follow the reset to 0.
    stop();
    Q_EMIT jump(0);
    // The new line is measured by the next frame; start from there.
    QMetaObject::invokeMethod(this, &ScrollingTextDriver::start, Qt::QueuedConnection);
}

void ScrollingTextDriver::setOverflow(qreal overflow) {
    // qFuzzyCompare is unreliable when one side is 0, a normal overflow here, hence the shift by
    // 1.
    if (qFuzzyCompare(overflow + 1, m_overflow + 1)) return;
    m_overflow = overflow;
    Q_EMIT overflowChanged();
}

void ScrollingTextDriver::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (!shown) stop();
}

void ScrollingTextDriver::stop() {
    ++m_generation;
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = 0;
    setPhase(QStringLiteral("idle"));
}

void ScrollingTextDriver::start() {
    if (!m_shown) return;
    // Makes a repeated start() restart the chain instead of running two side by side.
    stop();
    if (laidOutOverflow() > 0) {
        setPhase(QStringLiteral("resting"));
        after(kRestMs, &ScrollingTextDriver::scrollOut);
    }
}

void ScrollingTextDriver::after(qint64 ms, void (ScrollingTextDriver::*step)(int)) {
    if (!m_shown) return;
    const int generation = m_generation;
    m_timer = Clock::instance().callLater(ms, this, [this, step, generation] {
        m_timer = 0;
        (this->*step)(generation);
    });
}

void ScrollingTextDriver::scrollOut(int generation) {
    if (!m_shown || generation != m_generation) return;
    // Asked anew after the rest, since the width may have changed meanwhile.
    const qreal overflow = laidOutOverflow();
    if (overflow > 0) {
        const int ms = slideMs(overflow);
        setPhase(QStringLiteral("out"));
        Q_EMIT animate(overflow, ms, false);
        // The rest at the end is timed from the slide's planned end, so a slide the view could
        // not run still moves the chain on.
        m_timer = Clock::instance().callLater(ms, this, [this, generation] {
            m_timer = 0;
            if (!m_shown || generation != m_generation) return;
            setPhase(QStringLiteral("end"));
            after(kEndRestMs, &ScrollingTextDriver::scrollBack);
        });
    } else {
        // Nothing to slide at the moment: the phase stays and the check repeats after another
        // rest, so a later overflow is still picked up.
        after(kRestMs, &ScrollingTextDriver::scrollOut);
    }
}

void ScrollingTextDriver::scrollBack(int generation) {
    if (!m_shown || generation != m_generation) return;
    if (m_overflow >= 0) {
        setPhase(QStringLiteral("back"));
        Q_EMIT animate(0, static_cast<int>(kBackMs), true);
    }
    // Set even when the slide back was skipped, so the cycle goes on.
    m_timer = Clock::instance().callLater(kBackMs, this, [this, generation] {
        m_timer = 0;
        if (!m_shown || generation != m_generation) return;
        setPhase(QStringLiteral("resting"));
        after(kRestMs, &ScrollingTextDriver::scrollOut);
    });
}

void ScrollingTextDriver::setPhase(const QString& phase) {
    if (phase == m_phase) return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

} // namespace tarvo::ui
