#pragma once

#include <QQmlEngine>
#include <QQuickItem>

namespace tarvo::ui {

// The behaviour under TarvoFocusable: it takes keyboard focus, turns the activate keys into
// `select` and the more-options keys into `moreOptions`, tracks the focused and hovered
// flags, and reveals itself in its scroll views when focus arrives. The look lives in QML.
class FocusableBase : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool focused READ isFocused NOTIFY focusedChanged)
    Q_PROPERTY(bool hovered READ isHovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool autofocus READ autofocus WRITE setAutofocus NOTIFY autofocusChanged)
    // True while a `moreOptions` handler is connected: without one the more-options keys are
    // left to ancestors and a long press or right click does nothing.
    Q_PROPERTY(bool hasMoreOptions READ hasMoreOptions NOTIFY hasMoreOptionsChanged)
public:
    // Margin kept visible around a control scrolled into view, and how long that scroll takes.
    static constexpr double kRevealMarginPx = 18;
    static constexpr int kRevealMs = 200;

    explicit FocusableBase(QQuickItem* parent = nullptr);

    [[nodiscard]] bool isFocused() const { return m_focused; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    void setHovered(bool on);
    [[nodiscard]] bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool on);
    [[nodiscard]] bool hasMoreOptions() const;

    [[nodiscard]] static bool isActivateKey(int key, Qt::KeyboardModifiers mods);
    [[nodiscard]] static bool isMoreOptionsKey(int key, Qt::KeyboardModifiers mods);

    // Runs the select action (a tap, or the activate keys).
    Q_INVOKABLE void activate();
    // Runs the more-options action when there is one; false otherwise.
    Q_INVOKABLE bool openMoreOptions();

Q_SIGNALS:
    void select();
    void moreOptions();
    // Told before the focused look changes.
    void focusChange(bool focused);
    void focusedChanged();
    void hoveredChanged();
    void autofocusChanged();
    void hasMoreOptionsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void componentComplete() override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void onActiveFocus(bool on);
    void requestAutofocus();
    void syncViewCurrentIndex();

    bool m_focused{false};
    bool m_hovered{false};
    bool m_autofocus{false};
    bool m_autofocusDone{false};
};

} // namespace tarvo::ui
