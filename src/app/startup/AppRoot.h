#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QQmlApplicationEngine;

namespace tarvo {
class LoopbackOnly;
}

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {
class CellPosterLookups;
}

namespace tarvo::app {

class AppWiring;
class QtWindowBridge;

// The restart element with what it holds: the state container (with the saved VOD scope) and
// the window showing the app root. restart() throws both away and builds them from scratch.
class AppRoot : public QObject {
    Q_OBJECT
public:
    // `demoAtStart`: every container it builds starts with demo mode on (the --demo option).
    explicit AppRoot(std::optional<QString> savedVodScope, bool demoAtStart = false, QObject* parent = nullptr);
    ~AppRoot() override;

    // Builds the container and the window; false when the window could not be made.
    bool start();
    // Rebuilds everything below the restart element on the next turn of the event loop.
    Q_INVOKABLE void restart();

    [[nodiscard]] state::Container* container() const { return m_container.get(); }
    [[nodiscard]] QQmlApplicationEngine* engine() const { return m_engine.get(); }
    [[nodiscard]] static AppRoot* current();

Q_SIGNALS:
    void started(bool ok);

private:
    void followDemoMode();
    void tearDown();

    std::optional<QString> m_savedVodScope;
    bool m_demoAtStart{false};
    // Held while the demo runs.
    std::unique_ptr<LoopbackOnly> m_loopbackOnly;
    std::unique_ptr<state::Container> m_container;
    std::unique_ptr<AppWiring> m_wiring;
    // The poster cards' fallbacks over this container's cells; goes before the container.
    std::unique_ptr<ui::CellPosterLookups> m_posterLookups;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QtWindowBridge> m_bridge;
};

} // namespace tarvo::app
