#include "FullscreenHost.h"

#include "core/WindowBridge.h"

namespace tarvo::ui {

void DesktopWindowHost::listen() { DesktopWindow::listen(); }

void DesktopWindowHost::toggleFullscreen(const QString& reason) {
    // Queued inside DesktopWindow; the key handler does not wait for the window.
    [[maybe_unused]] QCoro::Task<> queued = DesktopWindow::toggleFullscreen(reason);
}

QCoro::Task<bool> DesktopWindowHost::isFullscreen() {
    const bool on = co_await DesktopWindow::isFullscreen();
    co_return on;
}

QCoro::Task<> DesktopWindowHost::setFullscreen(bool on, const QString& reason) {
    co_await DesktopWindow::setFullscreen(on, reason);
}

DesktopWindowHost& DesktopWindowHost::shared() {
    static DesktopWindowHost host;
    return host;
}

} // namespace tarvo::ui
