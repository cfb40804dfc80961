/*
 * Implements the full-screen interface by handing each call to DesktopWindow. The host has no
 * fields of its own, so one shared instance serves callers that were given no other host. Toggling
 * returns at once, while the query and the explicit set are coroutines that finish when
 * DesktopWindow's task does.
 */
#include "FullscreenHost.h"

#include "core/WindowBridge.h"

namespace tarvo::ui {

void DesktopWindowHost::listen() { DesktopWindow::listen(); }

void DesktopWindowHost::toggleFullscreen(const QString& reason) {
    // Queued inside DesktopWindow; the key handler does not wait for the window.
    [[maybe_unused]] QCoro::Task<> queued = DesktopWindow::toggleFullscreen(reason);
}

QCoro::Task<bool> DesktopWindowHost::isFullscreen() {
    QCoro::Task<bool> asking = DesktopWindow::isFullscreen();
    const bool on = co_await std::move(asking);
    co_return on;
}

QCoro::Task<> DesktopWindowHost::setFullscreen(bool on, const QString& reason) {
    QCoro::Task<> setting = DesktopWindow::setFullscreen(on, reason);
    co_await std::move(setting);
}

// Built on the first call and kept until the program exits, so callers may hold the reference but
// must not delete it.
DesktopWindowHost& DesktopWindowHost::shared() {
    static DesktopWindowHost host;
    return host;
}

} // namespace tarvo::ui
