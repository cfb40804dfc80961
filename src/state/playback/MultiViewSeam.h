#pragma once

// How the full-screen player hands the screen to Multi-View: it stops its own engine, calls
// `show` with its playing live channel and the zap list it was opened with, waits until the page
// closes, then opens its channel again. The Multi-View feature provides the app's presenter;
// until it is wired the default shows nothing and completes at once.

#include "data/playback/Playable.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QList>

namespace tarvo::state {

class MultiViewSeam {
public:
    virtual ~MultiViewSeam() = default;
    // Asked before the player stops its engine: false when the user does not go on (the
    // provider reports fewer than two connections and the warning was not answered "Try Anyway").
    virtual QCoro::Task<bool> confirmConnections() { co_return true; }
    virtual QCoro::Task<> show(playback::Playable playable, QList<playback::Playable> zapList) {
        (void)playable;
        (void)zapList;
        co_return;
    }
};

inline MultiViewSeam* noMultiView() {
    static MultiViewSeam none;
    return &none;
}

extern const Provider<MultiViewSeam*> multiViewSeamProvider;

} // namespace tarvo::state
