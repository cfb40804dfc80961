#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <deque>

class QQuickWindow;

namespace tarvo::ui {

class FullscreenHost;
class RootNavigator;

// The desktop window's stand-ins for a remote's back key and a TV's full-screen handling.
// Escape, Browser Back and the mouse back button go back (out of a focused text field, else a
// page or dialog closes, else full screen is left); F11 and Alt+Enter toggle full screen before
// any screen sees them. Screens that handle Escape themselves see it first.
class PcShellInput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::ui::RootNavigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
public:
    explicit PcShellInput(QQuickItem* parent = nullptr);
    ~PcShellInput() override;

    [[nodiscard]] static bool isPcBackKey(int key);
    [[nodiscard]] static bool isPcFullscreenKey(int key, bool alt, bool control, bool meta);

    [[nodiscard]] RootNavigator* navigator() const { return m_navigator; }
    void setNavigator(RootNavigator* navigator);
    // Not owned; the app's DesktopWindow when never set.
    void setFullscreenHost(FullscreenHost* host);

    // The back action; `source` names the trigger ("Escape", "mouse back").
    QCoro::Task<> back(QString source);

Q_SIGNALS:
    void navigatorChanged();
    // Back on the first route drops every player full-screen hold before leaving full screen.
    void releaseStaleFullscreenHolds(const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    // True when the event was a back key and is now handled.
    bool onBackKey(QKeyEvent* event);
    bool onEarlyKey(QKeyEvent* event);
    void attachTo(QQuickWindow* window);
    void rememberFocus();
    bool leaveTextField();
    [[nodiscard]] FullscreenHost& host() const;

    QPointer<RootNavigator> m_navigator;
    FullscreenHost* m_host{nullptr};
    QPointer<QQuickWindow> m_window;
    bool m_redelivering{false};
    // Recently focused controls, newest last: where focus goes when it leaves a text field.
    std::deque<QPointer<QQuickItem>> m_focusHistory;
};

} // namespace tarvo::ui
