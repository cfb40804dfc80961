#pragma once

// The longest time the main thread went without running its event loop while a measured
// operation ran: the longest gap between ticks of a 10 ms timer, less the interval.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tarvo::bench {

class MainThreadBlockMeter {
public:
    MainThreadBlockMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Milliseconds; call once, when the operation ended.
    double stopMs() {
        m_timer.stop();
        m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed() - m_lastNs);
        return std::max(0.0, double(m_longestNs) / 1e6 - 10.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs{0};
    qint64 m_longestNs{0};
};

} // namespace tarvo::bench
