/*
 * Gives the QML engine the PlayerFullscreen instance that C++ code already uses, so both sides
 * work on the same object.
 */
#include "widgets/shell/PlayerFullscreenQml.h"

#include <QJSEngine>

namespace tarvo::ui {

tarvo::PlayerFullscreen* PlayerFullscreenForeign::create(QQmlEngine* qml, QJSEngine* js) {
    Q_UNUSED(qml);
    Q_UNUSED(js);
    tarvo::PlayerFullscreen* holds = tarvo::PlayerFullscreen::instance();
    // The engine would otherwise own the singleton it gets from create() and delete it on
    // shutdown, while C++ still holds the instance.
    QJSEngine::setObjectOwnership(holds, QJSEngine::CppOwnership);
    return holds;
}

} // namespace tarvo::ui
