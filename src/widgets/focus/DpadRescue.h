#pragma once

#include "FocusGeometry.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>

#include <array>
#include <functional>

namespace tarvo::ui {

// Wraps a screen body and answers the arrow keys that nothing inside it took: the control's own
// KeyNavigation links and any nearer key handler go first (Qt delivers to them before the key
// bubbles up here), then the screen's handler for that direction, then the geometric search,
// then focus stays put; `lost` is raised when no control holds focus or the focused one can no
// longer take it. Inside a text field the arrows stay with the field, except Up and Down that a
// single-line input passes on (it has no lines to move between). It is a focus scope, so when a
// focused control disappears focus falls back onto this item and the next arrow reaches `lost`.
class DpadRescue : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Functions returning true when they handled the move (even without moving focus).
    Q_PROPERTY(QJSValue upHandler READ upHandler WRITE setUpHandler NOTIFY handlersChanged)
    Q_PROPERTY(QJSValue rightHandler READ rightHandler WRITE setRightHandler NOTIFY handlersChanged)
    Q_PROPERTY(QJSValue downHandler READ downHandler WRITE setDownHandler NOTIFY handlersChanged)
    Q_PROPERTY(QJSValue leftHandler READ leftHandler WRITE setLeftHandler NOTIFY handlersChanged)
public:
    using Handler = std::function<bool()>;

    explicit DpadRescue(QQuickItem* parent = nullptr);

    [[nodiscard]] QJSValue upHandler() const { return m_js[0]; }
    [[nodiscard]] QJSValue rightHandler() const { return m_js[1]; }
    [[nodiscard]] QJSValue downHandler() const { return m_js[2]; }
    [[nodiscard]] QJSValue leftHandler() const { return m_js[3]; }
    void setUpHandler(const QJSValue& fn) { setJs(FocusDirection::Up, fn); }
    void setRightHandler(const QJSValue& fn) { setJs(FocusDirection::Right, fn); }
    void setDownHandler(const QJSValue& fn) { setJs(FocusDirection::Down, fn); }
    void setLeftHandler(const QJSValue& fn) { setJs(FocusDirection::Left, fn); }

    // C++ handler for a direction; runs before the QML one.
    void setHandler(FocusDirection dir, Handler handler) { m_cpp[std::size_t(dir)] = std::move(handler); }

    // The rescue chain for one arrow press (what keyPressEvent runs).
    void invoke(FocusDirection dir);

    [[nodiscard]] static bool directionForKey(int key, Qt::KeyboardModifiers mods, FocusDirection& dir);

Q_SIGNALS:
    void lost();
    void handlersChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setJs(FocusDirection dir, const QJSValue& fn);
    bool runHandler(FocusDirection dir);
    void invokeChain(FocusDirection dir);

    std::array<QJSValue, 4> m_js;
    std::array<Handler, 4> m_cpp;
};

} // namespace tarvo::ui
