/*
 * Listens to the events of the whole application and keeps a single flag, set by a key press and
 * cleared by a mouse press, a double click or a touch.
 */
#include "features/favourites/hub/HubHighlightMode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

namespace tarvo::features::favourites {

HubHighlightMode::HubHighlightMode(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

HubHighlightMode& HubHighlightMode::instance() {
    // Created on the first call, which must come after the application object exists, or no filter
    // is installed.
    static auto* mode = new HubHighlightMode(QCoreApplication::instance());
    return *mode;
}

HubHighlightMode* HubHighlightMode::create(QQmlEngine*, QJSEngine*) {
    HubHighlightMode* mode = &instance();
    // Keeps the QML engine from deleting an object that C++ code also uses.
    QQmlEngine::setObjectOwnership(mode, QQmlEngine::CppOwnership);
    return mode;
}

bool HubHighlightMode::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: setKeys(true); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin: setKeys(false); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void HubHighlightMode::setKeys(bool keys) {
    if (m_keys == keys) return;
    m_keys = keys;
    Q_EMIT keysChanged();
}

} // namespace tarvo::features::favourites
