/*
 * Keeps the current container in one plain pointer, which it does not own.
 */
#include "state/app/UiContext.h"

namespace tarvo::ui {

namespace {
state::Container* g_container = nullptr;
}

state::Container* appContainer() { return g_container; }
void setAppContainer(state::Container* container) { g_container = container; }

} // namespace tarvo::ui
