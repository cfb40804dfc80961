/*
 * Reports the height the platform's input method covers, reading it afresh on each call and
 * signalling when it may have changed.
 */
#include "widgets/keyboard/DeviceKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace tarvo::ui {

DeviceKeyboard::DeviceKeyboard(QObject* parent) : QObject(parent) {
    QInputMethod* input = QGuiApplication::inputMethod();
    // The inset depends on both visibility and rectangle, so either change must notify.
    connect(input, &QInputMethod::visibleChanged, this, &DeviceKeyboard::insetChanged);
    connect(input, &QInputMethod::keyboardRectangleChanged, this, &DeviceKeyboard::insetChanged);
}

qreal DeviceKeyboard::inset() const {
    const QInputMethod* input = QGuiApplication::inputMethod();
    return input->isVisible() ? input->keyboardRectangle().height() : 0;
}

} // namespace tarvo::ui
