#pragma once

#include "core/WindowBridge.h"

#include <QtQml/qqml.h> // QML_FOREIGN needs the full registration types, whatever was included before
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// QML's name for the player window holds: `PlayerFullscreen.enter()` answers a hold that
// `PlayerFullscreen.leave(hold)` gives back.
struct PlayerFullscreenForeign {
    Q_GADGET
    QML_FOREIGN(tarvo::PlayerFullscreen)
    QML_NAMED_ELEMENT(PlayerFullscreen)
    QML_SINGLETON
public:
    static tarvo::PlayerFullscreen* create(QQmlEngine* qml, QJSEngine* js);
};

} // namespace tarvo::ui
