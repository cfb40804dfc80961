#include "app/QtWindowBridge.h"
#include "app/SignalWatcher.h"
#include "widgets/artwork/ArtworkImageProvider.h"
#include "core/BuildConfig.h"
#include "core/CrashLog.h"
#include "core/DesktopExit.h"
#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "core/Scrub.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoType.h"
#include "core/theme/ThemeChoice.h"
#include "core/utils/Log.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <clocale>

int main(int argc, char* argv[]) {
    using tarvo::log::line;

    // Provider logins travel in stream addresses: nothing reaches standard output unscrubbed.
    tarvo::log::setFilter([](const QString& text) { return tarvo::scrubSecrets(text); });

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TarvoTV"));
    QGuiApplication::setOrganizationName(QStringLiteral("TarvoTV"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(tarvo::build::kVersionName));
    // Errors Qt reports from here on are printed scrubbed and kept for the next start's upload.
    tarvo::installErrorCapture();
    [[maybe_unused]] auto crashLogReady = tarvo::CrashLog::init();
    // libmpv parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    line(u"APP", {{u"step", QStringLiteral("toolkit")},
                  {u"version", QGuiApplication::applicationVersion()},
                  {u"build", QString::fromLatin1(tarvo::build::kBuildNumber)},
                  {u"platform", QGuiApplication::platformName()}});

    // The saved look and language apply before any screen exists, so the first frame is right.
    tarvo::theme::checkTypefaces();
    const auto& palette = tarvo::theme::loadThemeChoice(tarvo::Preferences::instance());
    const auto& locale = tarvo::i18n::LocaleController::instance();
    line(u"APP", {{u"step", QStringLiteral("look")}, {u"palette", palette.id}, {u"language", locale.languageCode()}});

    // These complete at once on the desktop; the first screen reads them.
    [[maybe_unused]] auto tierReady = tarvo::DeviceTier::init();
    [[maybe_unused]] auto betaReady = tarvo::BetaFlag::load();
    [[maybe_unused]] auto nameReady = tarvo::MyDeviceName::load();
    tarvo::DesktopExit::install();

    // A termination signal closes like the close button: through the exit coordinator.
    tarvo::app::SignalWatcher watcher;
    QObject::connect(&watcher, &tarvo::app::SignalWatcher::terminationRequested, &app, [](int sig) {
        tarvo::log::line(u"APP", {{u"step", QStringLiteral("signal")}, {u"signal", QString::number(sig)}});
        tarvo::exitApp();
    });

    QQmlApplicationEngine engine;
    // Qt 6.4 does not search the resource root for QML modules by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Every artwork Image of the views loads through this one provider ("image://artwork/...").
    engine.addImageProvider(QString::fromLatin1(tarvo::ui::ArtworkImageProvider::kName), new tarvo::ui::ArtworkImageProvider);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/TarvoTV/App/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        line(u"APP", {{u"step", QStringLiteral("window")}, {u"result", QStringLiteral("failed")}});
        return 1;
    }
    tarvo::app::QtWindowBridge windowBridge(qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst()));
    tarvo::DesktopWindow::setBridge(&windowBridge);
    QObject::connect(&windowBridge, &tarvo::app::QtWindowBridge::closeRequested, &app, [] { tarvo::exitApp(); });
    line(u"APP", {{u"step", QStringLiteral("window")}, {u"result", QStringLiteral("shown")}});

    const int status = tarvo::initObservability([] { return QGuiApplication::exec(); });
    tarvo::DesktopWindow::setBridge(nullptr);
    line(u"APP", {{u"step", QStringLiteral("exit")}, {u"status", QString::number(status)}});
    return status;
}
