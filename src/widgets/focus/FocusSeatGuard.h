#pragma once

#include "core/utils/Clock.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <optional>

class QQuickWindow;

namespace tarvo::ui {

// Puts focus back on a control when it has fallen onto a focus scope that holds nothing (a
// list reloaded, a dialog closed), so the arrow keys never go dead. While it cannot, a select
// key closes the topmost route so the user is never trapped. It holds off while pages are still
// made between frames: a page takes its own first focus once it is whole.
class FocusSeatGuard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool armed READ isArmed NOTIFY stateChanged)
    Q_PROPERTY(int ticks READ ticks NOTIFY stateChanged)
public:
    static constexpr qint64 kTickMs = 200;
    // About 15 s of attempts, counted once nothing is being made, before giving up.
    static constexpr int kLastTick = 76;

    explicit FocusSeatGuard(QQuickItem* parent = nullptr);
    ~FocusSeatGuard() override;

    [[nodiscard]] bool isArmed() const { return m_armed; }
    // The tick counter, or -1 while idle.
    [[nodiscard]] int ticks() const { return m_ticks.value_or(-1); }
    [[nodiscard]] bool timerRunning() const { return m_timer != 0; }

    // Gives focus to the top-left control inside `scope`; text fields only when nothing else.
    static bool seatFocusWithin(QQuickItem* scope);
    [[nodiscard]] static bool isSelectKey(int key);

Q_SIGNALS:
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void onFocusChanged();
    void tick();
    void schedule();
    void standDown();
    [[nodiscard]] QQuickItem* primaryFocus() const;
    [[nodiscard]] bool focusIsOnScope() const;
    // Whether the engine is still making objects between frames (asynchronous loaders).
    [[nodiscard]] bool objectsBeingMade() const;
    // Where to seat: the focused scope, or the scope around a focused control that went away.
    [[nodiscard]] QQuickItem* seatScope() const;

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watched;
    Clock::TimerId m_timer{0};
    std::optional<int> m_ticks;
    bool m_armed{false};
};

} // namespace tarvo::ui
