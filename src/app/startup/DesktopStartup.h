#pragma once

#include "StartupSequence.h"

#include <QStringList>

#include <memory>

namespace tarvo::app {

class AppRoot;

// The entry point's steps on the desktop, over the real services.
// What the command line asks of this run.
struct LaunchOptions {
    bool demo{false}; // --demo: start with demo mode on (the built-in demo catalogue)
};
// Reads the options this program knows; others are left alone (Qt's own are taken by the
// application object first).
[[nodiscard]] LaunchOptions parseLaunchOptions(const QStringList& arguments);

class DesktopStartup final : public StartupServices {
public:
    explicit DesktopStartup(LaunchOptions options = {});
    ~DesktopStartup() override;

    QCoro::Task<> initCrashLog() override;
    QCoro::Task<> initDeviceFacts() override;
    QCoro::Task<> loadBetaFlag() override;
    QCoro::Task<> loadDeviceName() override;
    QCoro::Task<std::optional<QString>> loadVodScope() override;
    QCoro::Task<> loadThemeChoice() override;
    QCoro::Task<> loadClockFormat() override;
    QCoro::Task<> loadPlaybackDiag() override;
    QCoro::Task<> initLineArbiter() override;
    DeviceClass deviceClass() override;
    void recordCrashNote(const QString& kind, const QString& text) override;
    void limitImageCache(const ImageCacheLimits& limits) override;
    void watchMemoryPressure() override;
    void initMediaLibrary() override;
    QCoro::Task<PackageInfo> packageInfo() override;
    QCoro::Task<QString> rawDeviceId() override;
    QCoro::Task<> flushCrashLog(QString version, QString deviceId) override;
    bool runGuarded(const std::function<void()>& appRunner) override;
    void loadChannelLogoCache() override;
    QCoro::Task<> initRecorder() override;
    QCoro::Task<> disposeRecorder() override;
    QCoro::Task<> exitNow() override;
    void runApp(std::optional<QString> savedVodScope) override;

    [[nodiscard]] AppRoot* root() const { return m_root.get(); }

private:
    LaunchOptions m_options;
    std::unique_ptr<AppRoot> m_root;
};

// Drops every decoded picture the app holds; the toolkit has no memory-pressure event on the
// desktop, so nothing calls this there yet.
void clearImageCaches();

} // namespace tarvo::app
