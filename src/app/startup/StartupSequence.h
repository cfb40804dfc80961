#pragma once

#include "AppInfo.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::app {

// What the device facts say for the image cache (read after the device facts were loaded).
struct DeviceClass {
    bool holdsFewerImages{false};
    bool isTv{false};
    // The TV-detection probe ran and failed (never on the desktop, which runs none).
    bool tvDetectionFailed{false};
};

// Image-cache limits for small devices; none keeps the toolkit's own.
struct ImageCacheLimits {
    qint64 bytes{0};
    int images{0};
    bool operator==(const ImageCacheLimits&) const = default;
};
[[nodiscard]] std::optional<ImageCacheLimits> imageCacheLimitsFor(const DeviceClass& device);

inline const QString kTvDetectFailedKind = QStringLiteral("tv-detect-failed");

// Everything the entry point prepares, one call per step. The desktop program uses
// DesktopStartup; tests give a fake that records the calls and can hold any wait open.
class StartupServices {
public:
    virtual ~StartupServices() = default;

    // Awaited before the first screen, in this order.
    virtual QCoro::Task<> initCrashLog() = 0;
    virtual QCoro::Task<> initDeviceFacts() = 0;
    virtual QCoro::Task<> loadBetaFlag() = 0;
    virtual QCoro::Task<> loadDeviceName() = 0;
    // The saved VOD scope: a playlist id, or none.
    virtual QCoro::Task<std::optional<QString>> loadVodScope() = 0;
    // The saved palette becomes the active one.
    virtual QCoro::Task<> loadThemeChoice() = 0;
    virtual QCoro::Task<> loadClockFormat() = 0;
    virtual QCoro::Task<> loadPlaybackDiag() = 0;
    virtual QCoro::Task<> initLineArbiter() = 0;

    [[nodiscard]] virtual DeviceClass deviceClass() = 0;
    virtual void recordCrashNote(const QString& kind, const QString& text) = 0;
    virtual void limitImageCache(const ImageCacheLimits& limits) = 0;
    virtual void watchMemoryPressure() = 0;
    virtual void initMediaLibrary() = 0;
    // May throw; start-up then keeps the built-in version and build number.
    virtual QCoro::Task<PackageInfo> packageInfo() = 0;

    // The background upload task.
    virtual QCoro::Task<QString> rawDeviceId() = 0;
    virtual QCoro::Task<> flushCrashLog(QString version, QString deviceId) = 0;

    // Installs the error capture and runs `appRunner` inside its guarded scope; false when an
    // error escaped the runner.
    virtual bool runGuarded(const std::function<void()>& appRunner) = 0;

    // The app runner's parts.
    virtual void loadChannelLogoCache() = 0;
    virtual QCoro::Task<> initRecorder() = 0;
    virtual QCoro::Task<> disposeRecorder() = 0;
    // The close of last resort after every close step (the window's immediate exit).
    virtual QCoro::Task<> exitNow() = 0;
    // Builds the state container (starting the VOD scope from the saved one) and shows the app
    // root under the restart element.
    virtual void runApp(std::optional<QString> savedVodScope) = 0;
};

// The entry point's sequence: every awaited step finishes before the next starts; the device id
// and crash upload run in the background; then the app runner, inside the error capture's scope.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    explicit StartupSequence(StartupServices& services, QObject* parent = nullptr);
    ~StartupSequence() override;

    // Runs to the hand-over of the app runner; nothing needs to wait for it.
    QCoro::Task<> run();

    [[nodiscard]] bool handedOver() const { return m_handedOver; }
    [[nodiscard]] bool runnerFailed() const { return m_runnerFailed; }
    [[nodiscard]] const std::optional<QString>& savedVodScope() const { return m_savedVodScope; }

Q_SIGNALS:
    // The app runner has run (ok false: an error escaped it).
    void appStarted(bool ok);

private:
    void appRunner();
    QCoro::Task<> uploadCrashes();
    QCoro::Task<> startRecorder();

    StartupServices& m_services;
    std::optional<QString> m_savedVodScope;
    bool m_handedOver{false};
    bool m_runnerFailed{false};
    std::function<void()> m_removeRecorderStep;
};

} // namespace tarvo::app
