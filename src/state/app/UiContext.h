#pragma once

// How screens reach the app's state: the one state container of the run. The app runner sets it
// before the first screen is built; tests set a container of their own (with overridden cells).
// Screen controllers read it when QML creates them, never keep a copy of a cell's value.

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// The container screens read from; nullptr before the app runner (or a test) set one.
[[nodiscard]] state::Container* appContainer();
void setAppContainer(state::Container* container);

// Sets the container for a scope (tests) and restores the previous one after.
class ScopedAppContainer {
public:
    explicit ScopedAppContainer(state::Container* container) : m_previous(appContainer()) {
        setAppContainer(container);
    }
    ~ScopedAppContainer() { setAppContainer(m_previous); }
    ScopedAppContainer(const ScopedAppContainer&) = delete;
    ScopedAppContainer& operator=(const ScopedAppContainer&) = delete;

private:
    state::Container* m_previous;
};

} // namespace tarvo::ui
