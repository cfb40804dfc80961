#pragma once

#include "player/MpvVideoItem.h"

#include <QtQml/qqmlregistration.h>

namespace tarvo {

// The video surface screens place in QML: `VideoView { engine: player.engine; fit: "contain" }`.
// Give it the engine before opening a stream: the engine waits for the view's renderer.
class VideoView : public player::MpvVideoItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit VideoView(QQuickItem* parent = nullptr) : player::MpvVideoItem(parent) {}
};

} // namespace tarvo
