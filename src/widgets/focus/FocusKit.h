#pragma once

#include "FocusGeometry.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

class QQuickItem;
class QKeyEvent;

namespace tarvo::ui {

// Focus placement helpers for screens (QML singleton `FocusKit`).
class FocusKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Direction {
        Up = int(FocusDirection::Up),
        Right = int(FocusDirection::Right),
        Down = int(FocusDirection::Down),
        Left = int(FocusDirection::Left)
    };
    Q_ENUM(Direction)

    explicit FocusKit(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool moveFocus(QQuickItem* item) const;
    Q_INVOKABLE bool moveFocusFirst(const QList<QQuickItem*>& items) const;
    // A rect in window coordinates, or undefined before the item is laid out.
    Q_INVOKABLE QVariant focusRect(QQuickItem* item) const;
    Q_INVOKABLE bool moveFocusDirectionally(int direction) const;
    // Scrolls the enclosing scroll views until the item shows with the margin a focused control
    // keeps, as a focusable control does for itself (text inputs do not).
    Q_INVOKABLE void reveal(QQuickItem* item) const;

    // Page Up and Page Down in a ListView whose row holds the focus: the focus moves a
    // screenful of rows (stopping at the first and the last), into rows not built yet. True when
    // the key was one of them and the focus is in the list (also when it stays on an end row).
    Q_INVOKABLE bool pageList(QQuickItem* listView, int qtKey) const;

    // Up under a chip bar: inside the content first, at its top to the selected chip.
    // `event` is the key event handed to Keys.onPressed. True when handled.
    Q_INVOKABLE bool handleChipContentUp(QQuickItem* content, QObject* event, QQuickItem* chip) const;
    Q_INVOKABLE bool atChipContentTop(QQuickItem* content) const;

    // C++ forms of the two chip rules.
    static bool handleChipContentUp(QQuickItem* content, int key, QQuickItem* chip);
    static bool atChipContentTopOf(QQuickItem* content);
};

} // namespace tarvo::ui
