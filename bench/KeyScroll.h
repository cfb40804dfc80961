#pragma once

// Shared by the benchmarks that scroll a view by keys: holding a key down at the pace of a held
// key's repeats while recording each frame's work time on the window (from the start of the
// frame, animations advanced, to its swap), and the percentile of those times.

#include "support/QmlHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tarvo::bench {

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Holds `key` down for `presses` repeats, one every `paceMs`, then lets `settleMs` pass; every
// frame's work time meanwhile is appended to `frames`.
inline void holdKey(test::QmlHarness& h, int key, int presses, int paceMs, int settleMs, std::vector<double>& frames) {
    QQuickWindow* w = h.window();
    QElapsedTimer clock;
    clock.start();
    qint64 frameStart = -1;
    auto begin = QObject::connect(w, &QQuickWindow::afterAnimating, w, [&] { frameStart = clock.nsecsElapsed(); });
    auto end = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
        if (frameStart >= 0) frames.push_back(double(clock.nsecsElapsed() - frameStart) / 1e6);
        frameStart = -1;
    });
    // The harness pumps events outside any running event loop, where Qt never carries out a
    // deleteLater posted from another thread (the image reader's answers): the program's own loop
    // does, so each pause here does too, or the figures would count objects the program frees.
    const auto pause = [&](int ms) {
        h.settle(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    h.keyDown(key);
    for (int i = 0; i < presses; ++i) {
        pause(paceMs);
        h.keyDown(key, Qt::NoModifier, true);
    }
    h.keyUp(key);
    pause(settleMs);
    QObject::disconnect(begin);
    QObject::disconnect(end);
}

} // namespace tarvo::bench
