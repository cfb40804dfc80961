#pragma once

#include "core/WindowBridge.h"

#include <QPointer>

class QQuickWindow;

namespace tarvo::app {

// The window side of DesktopWindow over the app's QQuickWindow: full screen, the desktop's
// screen-saver inhibit for keep-awake, and the close button turned into an exit request.
class QtWindowBridge final : public WindowBridge {
    Q_OBJECT
public:
    explicit QtWindowBridge(QQuickWindow* window, QObject* parent = nullptr);
    ~QtWindowBridge() override;

    QCoro::Task<QVariant> setFullscreen(bool on) override;
    QCoro::Task<QVariant> isFullscreen() override;
    QCoro::Task<> setKeepSystemAwake(bool on) override;
    QCoro::Task<> setQuitInProgress(bool on) override;
    QCoro::Task<> exitNow() override;

    [[nodiscard]] bool quitInProgress() const { return m_quitting; }
    [[nodiscard]] bool keepingAwake() const { return m_inhibitCookie != 0; }

Q_SIGNALS:
    // The user asked the window to close; it stays open until the exit coordinator decides.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool windowIsFullscreen() const;

    QPointer<QQuickWindow> m_window;
    // Leaving full screen maximises the window again.
    bool m_maximisedBefore{false};
    // Full screen was asked for here and not left through here since.
    bool m_askedFullscreen{false};
    bool m_quitting{false};
    bool m_exiting{false};
    uint m_inhibitCookie{0};
};

} // namespace tarvo::app
