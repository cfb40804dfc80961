#pragma once

#include <QCoroTask>
#include <QString>

namespace tarvo::ui {

// What the desktop shell keys need of the window's full-screen state. Requests may be queued
// to the window host, hence the awaited forms.
class FullscreenHost {
public:
    virtual ~FullscreenHost() = default;
    // Makes sure the window host's own full-screen changes are heard (idempotent).
    virtual void listen() {}
    virtual void toggleFullscreen(const QString& reason) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> isFullscreen() = 0;
    virtual QCoro::Task<> setFullscreen(bool on, const QString& reason) = 0;
};

// The app's window through DesktopWindow (its request queue and native bridge).
class DesktopWindowHost final : public FullscreenHost {
public:
    void listen() override;
    void toggleFullscreen(const QString& reason) override;
    [[nodiscard]] QCoro::Task<bool> isFullscreen() override;
    QCoro::Task<> setFullscreen(bool on, const QString& reason) override;

    [[nodiscard]] static DesktopWindowHost& shared();
};

} // namespace tarvo::ui
