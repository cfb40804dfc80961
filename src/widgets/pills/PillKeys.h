#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// The Up and Down rules of the pills that screens put above their lists (header buttons,
// list switches, two-half toggles), as the QML singleton `PillKeys`. The pill's owner gives
// the callbacks; a key the rules do not take goes on to the screen's directional focus.
class PillKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PillKeys(QObject* parent = nullptr) : QObject(parent) {}

    // Whether the key was consumed. Down: calls `onDown` when it is a function and consumes the
    // key only when that answers true. Up: calls `onUp` when it is a function and consumes the
    // key; without one, consumes it only when `upAlwaysConsumed`. Every other key passes.
    Q_INVOKABLE bool handle(int key, const QJSValue& onDown, const QJSValue& onUp, bool upAlwaysConsumed = false) const;
};

} // namespace tarvo::ui
