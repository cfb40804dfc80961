/*
 * Moves a splash bar by elapsed time rather than by work done. setRunning starts the clock, and a
 * chain of single timers calls tick, which recomputes the fill from the start time, so a late tick
 * causes no drift.
 */
#include "SplashProgress.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace tarvo::app {

namespace {

const QEasingCurve& easeOut() {
    // CSS "ease-out": cubic-bezier(0, 0, 0.58, 1).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

} // namespace

SplashProgress::SplashProgress(QObject* parent) : QObject(parent) {}

SplashProgress::~SplashProgress() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

double SplashProgress::fillAt(qint64 elapsedMs, qint64 durationMs) {
    // No duration means full at once, and it keeps the division below from a zero divisor.
    if (durationMs <= 0) return kCeiling;
    const double share = std::clamp(double(elapsedMs) / double(durationMs), 0.0, 1.0);
    // Half the time gives about 0.68 of the ceiling, as the curve starts fast and slows down.
    return easeOut().valueForProgress(share) * kCeiling;
}

QString SplashProgress::percentText() const { return QString::number(std::lround(m_value * 100.0)) + QLatin1Char('%'); }

void SplashProgress::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    if (m_timer) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
    }
    if (m_running) {
        m_startedAt = Clock::instance().monotonicMs();
        if (m_value != 0.0) {
            m_value = 0.0;
            Q_EMIT valueChanged();
        }
        schedule();
    }
    Q_EMIT runningChanged();
}

void SplashProgress::setDurationMs(int ms) {
    if (ms == m_durationMs) return;
    m_durationMs = ms;
    Q_EMIT durationMsChanged();
    if (m_running) tick();
}

void SplashProgress::schedule() {
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        // This timer has fired, so its id is dropped before tick emits anything.
        m_timer = 0;
        tick();
        // Once full (to its ceiling) the bar has nothing left to draw.
        if (m_running && m_value < kCeiling) schedule();
    });
}

void SplashProgress::tick() {
    const double next = fillAt(Clock::instance().monotonicMs() - m_startedAt, m_durationMs);
    if (next == m_value) return;
    m_value = next;
    Q_EMIT valueChanged();
}

} // namespace tarvo::app
