#include "app/SignalWatcher.h"
#include "app/startup/DesktopStartup.h"
#include "app/startup/KeyringChoice.h"
#include "app/startup/StartupSequence.h"
#include "core/BuildConfig.h"
#include "core/DesktopExit.h"
#include "core/Scrub.h"
#include "core/theme/TarvoType.h"
#include "core/utils/Log.h"
#include "core/utils/MemoryRelease.h"
#include "youtube_player/YoutubeSetup.h"

#include <QGuiApplication>

#include <clocale>

int main(int argc, char* argv[]) {
    using tarvo::log::line;

    // Before any thread exists: memory freed by big catalogue reads must go back to the system.
    tarvo::tuneAllocator();

    // Provider logins travel in stream addresses: nothing reaches standard output unscrubbed.
    tarvo::log::setFilter([](const QString& text) { return tarvo::scrubSecrets(text); });

    // Before the application object: the embedded YouTube player runs on Qt WebEngine.
    tarvo::youtube::prepareWebEngine();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TarvoTV"));
    QGuiApplication::setOrganizationName(QStringLiteral("TarvoTV"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(tarvo::build::kVersionName));
    // Before any text is laid out: Arabic-script words keep to one face.
    tarvo::theme::useScriptFaces();
    tarvo::youtube::installYoutubePlayer();
    // libmpv parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    line(u"APP", {{u"step", QStringLiteral("toolkit")},
                  {u"version", QGuiApplication::applicationVersion()},
                  {u"build", QString::fromLatin1(tarvo::build::kBuildNumber)},
                  {u"platform", QGuiApplication::platformName()}});

    // A termination signal closes like the close button: through the exit coordinator.
    tarvo::app::SignalWatcher watcher;
    QObject::connect(&watcher, &tarvo::app::SignalWatcher::terminationRequested, &app, [](int sig) {
        tarvo::log::line(u"APP", {{u"step", QStringLiteral("signal")}, {u"signal", QString::number(sig)}});
        tarvo::exitApp();
    });

    // Decided before anything touches the secure store: a keyring that cannot be reached must fail
    // fast rather than hold every secure-store call behind a prompt nobody sees.
    tarvo::app::chooseSecureBackend();

    tarvo::app::DesktopStartup services(tarvo::app::parseLaunchOptions(QCoreApplication::arguments()));
    tarvo::app::StartupSequence sequence(services);
    QObject::connect(&sequence, &tarvo::app::StartupSequence::appStarted, &app, [](bool ok) {
        if (!ok)
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    // Steps that wait resume from the event loop; the sequence ends by showing the window.
    [[maybe_unused]] auto starting = sequence.run();
    const int status = QGuiApplication::exec();
    tarvo::log::line(u"APP", {{u"step", QStringLiteral("exit")}, {u"status", QString::number(status)}});
    return status;
}
