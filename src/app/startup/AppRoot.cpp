#include "AppRoot.h"

#include "AppWiring.h"
#include "QtWindowBridge.h"
#include "TextScale.h"

#include "core/DesktopExit.h"
#include "core/ServiceAddress.h"
#include "core/WindowBridge.h"
#include "core/utils/Log.h"
#include "core/utils/Loopback.h"
#include "data/repositories/DemoMedia.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/cells/Cell.h"
#include "state/scope/Scopes.h"
#include "widgets/artwork/ArtworkImageProvider.h"
#include "widgets/cards/CellPosterLookups.h"
#include "widgets/navigation/RootNavigator.h"
#include "widgets/shell/PcShellInput.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

namespace tarvo::app {

namespace {
AppRoot* g_current = nullptr;
}

AppRoot::AppRoot(std::optional<QString> savedVodScope, bool demoAtStart, QObject* parent)
    : QObject(parent), m_savedVodScope(std::move(savedVodScope)), m_demoAtStart(demoAtStart) {
    g_current = this;
}

AppRoot::~AppRoot() {
    tearDown();
    if (g_current == this) g_current = nullptr;
}

AppRoot* AppRoot::current() { return g_current; }

bool AppRoot::start() {
    m_container = std::make_unique<state::Container>();
    m_wiring = std::make_unique<AppWiring>(*m_container);
    state::startVodScope(*m_container, m_savedVodScope);
    if (m_demoAtStart) {
        m_container->set(state::demoModeProvider, true);
        log::line(u"APP", {{u"demo", QStringLiteral("on")}});
    }
    followDemoMode();
    m_wiring->start();
    ui::setAppContainer(m_container.get());
    m_posterLookups = std::make_unique<ui::CellPosterLookups>(*m_container);
    ui::PosterLookups::install(m_posterLookups.get());
    bindTextScale(*m_container, this);

    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Qt 6.4 does not search the resource root for QML modules by itself.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Every artwork Image of the views loads through this one provider ("image://artwork/...").
    m_engine->addImageProvider(QString::fromLatin1(ui::ArtworkImageProvider::kName), new ui::ArtworkImageProvider);
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/TarvoTV/App/Main.qml")));
    auto* window = m_engine->rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    if (!window) {
        log::line(u"APP", {{u"step", QStringLiteral("window")}, {u"result", QStringLiteral("failed")}});
        Q_EMIT started(false);
        return false;
    }
    m_bridge = std::make_unique<QtWindowBridge>(window);
    DesktopWindow::setBridge(m_bridge.get());
    connect(m_bridge.get(), &QtWindowBridge::closeRequested, this, [] { exitApp(); });
    // Back on the shell with nothing to close: a player hold still there was left behind.
    if (auto* shell = window->findChild<ui::PcShellInput*>(QStringLiteral("shellInput")))
        connect(shell, &ui::PcShellInput::releaseStaleFullscreenHolds, PlayerFullscreen::instance(),
                &PlayerFullscreen::releaseStale);
    log::line(u"APP", {{u"step", QStringLiteral("window")}, {u"result", QStringLiteral("shown")}});
    Q_EMIT started(true);
    return true;
}

// While the demo runs, what the program would ask of the web service goes to its own loopback
// server, which has none of it, and every other connection to a host outside this machine (the
// Free Hub's feeds among them) is refused: a demo reaches no host outside this machine.
void AppRoot::followDemoMode() {
    auto& demo = m_container->cell(state::demoModeProvider);
    const auto apply = [this] {
        if (!m_container) return;
        const bool demo = m_container->read(state::demoModeProvider);
        setSessionServiceBaseUrl(demo ? demoServiceBaseUrl() : QString());
        if (!demo) m_loopbackOnly.reset();
        else if (!m_loopbackOnly) m_loopbackOnly = std::make_unique<LoopbackOnly>();
    };
    // Queued: a cell announces a change before its new value can be read.
    connect(&demo, &state::CellBase::changed, this, apply, Qt::QueuedConnection);
    apply();
}

void AppRoot::tearDown() {
    setSessionServiceBaseUrl(QString());
    m_loopbackOnly.reset();
    if (m_bridge) DesktopWindow::setBridge(nullptr);
    m_bridge.reset();
    m_engine.reset();
    if (ui::appContainer() == m_container.get()) ui::setAppContainer(nullptr);
    ui::PosterLookups::install(nullptr);
    m_posterLookups.reset();
    m_container.reset();
    // After the container: its cells hold the wiring's services until they are disposed.
    m_wiring.reset();
}

void AppRoot::restart() {
    // Not from inside a handler of the window that is about to go.
    QTimer::singleShot(0, this, [this] {
        log::line(u"APP", {{u"step", QStringLiteral("restart")}});
        tearDown();
        start();
    });
}

} // namespace tarvo::app
