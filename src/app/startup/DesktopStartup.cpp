/*
 * Forwards start-up steps to the services that do the work and leaves their order to the caller.
 * Steps that may wait hold the service's task in a local and await it, while the preference reads
 * finish without suspending and keep the same task shape. Some steps prepare others: deviceClass()
 * reads the tier that initDeviceFacts() initialises, and the device id hook and the logo service
 * factory go in before the loads beside them. runApp() creates the root object, which this object
 * then owns.
 */
#include "DesktopStartup.h"

#include "AppRoot.h"
#include "DeviceIdentity.h"

#include "core/BuildConfig.h"
#include "core/CrashLog.h"
#include "core/DesktopExit.h"
#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "core/WindowBridge.h"
#include "core/theme/TarvoType.h"
#include "core/theme/ThemeChoice.h"
#include "core/utils/Log.h"
#include "data/api/TarvonetSeams.h"
#include "features/recordings/pc/PcRecorder.h"
#include "player/MediaKitEngine.h"
#include "player/MpvLibrary.h"
#include "player/diag/PlaybackDiag.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/playback/LineArbiter.h"
#include "state/prefs/PrefHolders.h"
#include "state/scope/Scopes.h"
#include "widgets/artwork/ArtworkCache.h"

#include <QPixmapCache>

#include <stdexcept>

namespace tarvo::app {

void clearImageCaches() {
    QPixmapCache::clear();
    ui::SoftwareImageCache::instance().clear();
}

LaunchOptions parseLaunchOptions(const QStringList& arguments) {
    // An empty list never enters the loop and gives the defaults. The match is exact and
    // case-sensitive: "--demo" in second place turns demo on, while "--demo=1" or "--Demo" is
    // passed over.
    LaunchOptions options;
    // The first entry is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--demo")) options.demo = true;
    }
    return options;
}

DesktopStartup::DesktopStartup(LaunchOptions options) : m_options(options) {}
// Defined here, where AppRoot is a complete type; the header only declares it, and the owning
// pointer needs the full type to delete it.
DesktopStartup::~DesktopStartup() = default;

QCoro::Task<> DesktopStartup::initCrashLog() {
    QCoro::Task<> t = CrashLog::init();
    co_await std::move(t);
}
QCoro::Task<> DesktopStartup::initDeviceFacts() {
    QCoro::Task<> t = DeviceTier::init();
    co_await std::move(t);
}
QCoro::Task<> DesktopStartup::loadBetaFlag() {
    QCoro::Task<> t = BetaFlag::load();
    co_await std::move(t);
}
QCoro::Task<> DesktopStartup::loadDeviceName() {
    QCoro::Task<> t = MyDeviceName::load();
    co_await std::move(t);
}
QCoro::Task<std::optional<QString>> DesktopStartup::loadVodScope() {
    co_return state::loadVodScope(Preferences::instance());
}
QCoro::Task<> DesktopStartup::loadThemeChoice() {
    theme::checkTypefaces();
    const auto& palette = theme::loadThemeChoice(Preferences::instance());
    log::line(u"APP", {{u"palette", palette.id}});
    co_return;
}
QCoro::Task<> DesktopStartup::loadClockFormat() {
    state::loadClockFormat(Preferences::instance());
    co_return;
}
QCoro::Task<> DesktopStartup::loadPlaybackDiag() {
    // Reports go out with the crash log under this device's id.
    player::PlaybackDiag::setDeviceId([]() -> QCoro::Task<QString> {
        // The identity object lives in this coroutine's frame, so it stays valid while the id is
        // awaited. The lambda captures nothing, so a late call depends on no state of the start-up
        // object.
        DeviceIdentity identity(appSecureStorage);
        QCoro::Task<QString> id = identity.getOrCreateRawId();
        QString value = co_await std::move(id);
        co_return value;
    });
    QCoro::Task<> t = player::PlaybackDiag::load();
    co_await std::move(t);
}
// Read once, before the first screen: the arbiter the app installs keeps the mode for the run.
QCoro::Task<> DesktopStartup::initLineArbiter() {
    state::loadLineArbiterEnforcing(Preferences::instance());
    co_return;
}

DeviceClass DesktopStartup::deviceClass() {
    // Asks the tier afresh on each call and keeps no copy, so initDeviceFacts() has to be finished
    // before the answer is used.
    return DeviceClass{DeviceTier::holdsFewerImages(), DeviceTier::isTv(), false};
}
void DesktopStartup::recordCrashNote(const QString& kind, const QString& text) { CrashLog::record(kind, text); }
void DesktopStartup::limitImageCache(const ImageCacheLimits& limits) {
    // Qt counts this limit in kilobytes, so the byte count is divided down: 67,108,864 bytes
    // become 65,536. A remainder below 1,024 bytes is dropped.
    QPixmapCache::setCacheLimit(int(limits.bytes / 1024));
}
void DesktopStartup::watchMemoryPressure() {}

void DesktopStartup::initMediaLibrary() {
    const auto& mpv = player::MpvLibrary::instance();
    log::line(u"APP", {{u"libmpv", mpv.loaded() ? mpv.path() : QStringLiteral("missing")}, {u"error", mpv.error()}});
    // Every player's release is a close step of the exit coordinator.
    player::MediaKitEngine::setCloseStepHook([](const QString& name, std::function<void()> release) {
        // The step keeps its own copy of the release function, because the hook's parameter is
        // gone by the time the exit runs it. What addStep() returns goes back to the engine.
        return DesktopExit::addStep(name, [release]() -> QCoro::Task<> {
            release();
            co_return;
        });
    });
}

QCoro::Task<PackageInfo> DesktopStartup::packageInfo() {
    co_return PackageInfo{QString::fromLatin1(build::kVersionName), QString::fromLatin1(build::kBuildNumber)};
}

QCoro::Task<QString> DesktopStartup::rawDeviceId() {
    DeviceIdentity identity(appSecureStorage);
    QCoro::Task<QString> id = identity.getOrCreateRawId();
    QString value = co_await std::move(id);
    co_return value;
}
// Both strings are taken by value, so the coroutine frame owns them across the wait even if the
// caller's copies are gone.
QCoro::Task<> DesktopStartup::flushCrashLog(QString version, QString deviceId) {
    QCoro::Task<> t = CrashLog::flush(version, deviceId);
    co_await std::move(t);
}

bool DesktopStartup::runGuarded(const std::function<void()>& appRunner) {
    // The runner returns nothing, so the lambda supplies 0 once it comes back normally. Any other
    // code from initObservability() turns into false.
    return initObservability([&] {
               appRunner();
               return 0;
           }) == 0;
}

void DesktopStartup::loadChannelLogoCache() {
    // A short-lived client per batch: the lookup keeps nothing of the service between batches.
    state::ChannelLogoCache::instance().setServiceFactory(
        [] { return std::make_unique<tarvonet::ServiceChannelLogos>(std::make_shared<tarvonet::TarvonetApi>()); });
    // Loaded after the factory is set, so a lookup that the load sets off already has a service to
    // ask.
    state::loadChannelLogoCache();
}
QCoro::Task<> DesktopStartup::initRecorder() {
    QCoro::Task<> t = recordings::PcRecorder::instance().init();
    co_await std::move(t);
}
QCoro::Task<> DesktopStartup::disposeRecorder() {
    QCoro::Task<> t = recordings::PcRecorder::instance().dispose();
    co_await std::move(t);
}

QCoro::Task<> DesktopStartup::exitNow() {
    QCoro::Task<> t = DesktopWindow::exitNow();
    co_await std::move(t);
}

void DesktopStartup::runApp(std::optional<QString> savedVodScope) {
    m_root = std::make_unique<AppRoot>(savedVodScope, m_options.demo);
    // A failed start leaves as an exception, since this step has no result to return. The root is
    // already stored by then and is destroyed with this object.
    if (!m_root->start()) throw std::runtime_error("the window could not be created");
}

} // namespace tarvo::app
