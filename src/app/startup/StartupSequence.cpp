/*
 * Drives start-up as one coroutine over the StartupServices interface. run() awaits the loads one
 * at a time, applies the cache limits and the package version, starts the crash upload without
 * awaiting it, and then hands appRunner() to the guarded scope. The saved VOD scope is read early,
 * kept in a member and passed on when the app is built. The services are held by reference, so
 * they must outlive the sequence.
 */
#include "StartupSequence.h"

#include "core/DesktopExit.h"
#include "core/utils/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace tarvo::app {

namespace {

void step(const char* name) { log::line(u"APP", {{u"step", QString::fromLatin1(name)}}); }

// Gives the readable type name of a caught exception for the log. `error` must not be null, since
// rethrowing a null pointer is undefined; both callers pass the exception they are handling.
QString typeNameOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        char* readable = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        const QString name = QString::fromLatin1(status == 0 && readable ? readable : typeid(e).name());
        // __cxa_demangle allocates its result with malloc, so it is released with free once the
        // name has been copied; free accepts null.
        std::free(readable);
        return name;
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

// The first test wins: a device with both flags set gets 24 MiB and 60 images, not 48 MiB and 150.
std::optional<ImageCacheLimits> imageCacheLimitsFor(const DeviceClass& device) {
    if (device.holdsFewerImages) return ImageCacheLimits{25'165'824, 60};
    if (device.isTv) return ImageCacheLimits{50'331'648, 150};
    return std::nullopt;
}

StartupSequence::StartupSequence(StartupServices& services, QObject* parent) : QObject(parent), m_services(services) {}

StartupSequence::~StartupSequence() {
    // The function is empty until appRunner() has registered the step, so a sequence destroyed
    // earlier has nothing to remove.
    if (m_removeRecorderStep) m_removeRecorderStep();
}

QCoro::Task<> StartupSequence::run() {
    // The first frame reads all of these, so each is in place before the next one starts.
    step("crash-log");
    QCoro::Task<> crashLog = m_services.initCrashLog();
    co_await std::move(crashLog);
    step("device-facts");
    QCoro::Task<> facts = m_services.initDeviceFacts();
    co_await std::move(facts);
    step("beta-flag");
    QCoro::Task<> beta = m_services.loadBetaFlag();
    co_await std::move(beta);
    step("device-name");
    QCoro::Task<> name = m_services.loadDeviceName();
    co_await std::move(name);
    step("vod-scope");
    QCoro::Task<std::optional<QString>> scope = m_services.loadVodScope();
    m_savedVodScope = co_await std::move(scope);
    step("palette");
    QCoro::Task<> palette = m_services.loadThemeChoice();
    co_await std::move(palette);
    step("clock-format");
    QCoro::Task<> clock = m_services.loadClockFormat();
    co_await std::move(clock);
    step("playback-diag");
    QCoro::Task<> diag = m_services.loadPlaybackDiag();
    co_await std::move(diag);
    step("line-arbiter");
    QCoro::Task<> arbiter = m_services.initLineArbiter();
    co_await std::move(arbiter);

    const DeviceClass device = m_services.deviceClass();
    if (device.tvDetectionFailed)
        m_services.recordCrashNote(kTvDetectFailedKind, QStringLiteral("TV detection probe failed"));
    if (const auto limits = imageCacheLimitsFor(device)) m_services.limitImageCache(*limits);
    m_services.watchMemoryPressure();
    step("media-library");
    m_services.initMediaLibrary();

    step("package-info");
    try {
        QCoro::Task<PackageInfo> info = m_services.packageInfo();
        // Applied before the version is logged and before the upload starts, as both read
        // appVersion().
        applyPackageInfo(co_await std::move(info));
    } catch (const std::exception& e) {
        log::line(u"APP", {{u"package_info_failed", QString::fromUtf8(e.what())}});
    }
    log::line(u"APP", {{u"version", appVersion()}, {u"build", QString::number(appBuildNumber())}});

    // Network work the first screen need not wait for.
    uploadCrashes();

    step("app-runner");
    // Set before the runner starts, so handedOver() is already true while it runs and stays true
    // when it fails.
    m_handedOver = true;
    const bool ok = m_services.runGuarded([this] { appRunner(); });
    m_runnerFailed = !ok;
    Q_EMIT appStarted(ok);
}

// run() does not await this task, so both handlers turn a failure into a log line instead of
// letting it out.
QCoro::Task<> StartupSequence::uploadCrashes() {
    try {
        QCoro::Task<QString> id = m_services.rawDeviceId();
        const QString deviceId = co_await std::move(id);
        QCoro::Task<> flush = m_services.flushCrashLog(appVersion(), deviceId);
        co_await std::move(flush);
        log::line(u"APP", {{u"crash_upload", QStringLiteral("done")}});
    } catch (const std::exception& e) {
        // The queue stays on disk for the next start; the reason is logged so a missing keyring
        // or a refused upload can be told apart.
        log::line(u"APP", {{u"crash_upload", QStringLiteral("skipped")}, {u"reason", QString::fromUtf8(e.what())}});
    } catch (...) {
        log::line(u"APP",
                  {{u"crash_upload", QStringLiteral("skipped")}, {u"reason", typeNameOf(std::current_exception())}});
    }
}

// Catches everything because appRunner() drops the task: a recorder that fails to start is logged
// and the app still opens.
QCoro::Task<> StartupSequence::startRecorder() {
    try {
        QCoro::Task<> init = m_services.initRecorder();
        co_await std::move(init);
    } catch (...) {
        log::line(u"PcRecorder.init", QStringLiteral("failed: ") + typeNameOf(std::current_exception()));
    }
}

void StartupSequence::appRunner() {
    m_services.loadChannelLogoCache();
    startRecorder();
    DesktopExit::install();
    // The exit callbacks capture the services and not `this`, so they do not touch the sequence
    // when they run.
    StartupServices* services = &m_services;
    m_removeRecorderStep = DesktopExit::addStep(QStringLiteral("recorder"),
                                                [services] { return services->disposeRecorder(); });
    DesktopExit::setHardExit([services] { return services->exitNow(); });
    m_services.runApp(m_savedVodScope);
}

} // namespace tarvo::app
