/*
 * Defines the cells the main scaffold shares with its screens, each built with a neutral first
 * value. The request and fact cells start empty, zero or false, while Home's readiness starts as
 * loaded data so nothing waits on it. The seams cell hands out one shared default object, which
 * answers for subsystems until another is put in its place.
 */
#include "state/shell/ShellCells.h"

#include "core/DesktopExit.h"

namespace tarvo::state {

// The namespace must stay on the call: a bare exitApp() here would find this method and recurse
// without end.
void ShellSeams::exitApp() { tarvo::exitApp(); }

// Built on the first call and kept until the process ends; callers get a borrowed pointer and must
// not delete it.
ShellSeams* defaultShellSeams() {
    static ShellSeams seams;
    return &seams;
}

} // namespace tarvo::state

namespace tarvo::state {

const StateProvider<bool> liveTabActiveProvider{"liveTabActiveProvider", [](Ref&) { return false; }};

const StateProvider<std::optional<QString>> currentActivityProvider{"currentActivityProvider",
                                                                    [](Ref&) { return std::optional<QString>{}; }};

const StateProvider<std::optional<int>> requestShellTabProvider{"requestShellTabProvider",
                                                                [](Ref&) { return std::optional<int>{}; }};

const StateProvider<int> exitQuestionRequestProvider{"exitQuestionRequestProvider", [](Ref&) { return 0; }};
const StateProvider<int> requestNavFocusProvider{"requestNavFocusProvider", [](Ref&) { return 0; }};

const StateProvider<AsyncValue<bool>> homeReadyProvider{"homeReadyProvider",
                                                        [](Ref&) { return AsyncValue<bool>::ofData(true); }};

const StateProvider<std::optional<QString>> heroPreviewSlotProvider{"heroPreviewSlotProvider",
                                                                    [](Ref&) { return std::optional<QString>{}; }};

const StateProvider<BackInterceptor> liveBackInterceptorProvider{"liveBackInterceptorProvider",
                                                                 [](Ref&) { return BackInterceptor{}; }};

const Provider<ShellSeams*> shellSeamsProvider{"shellSeamsProvider", [](Ref&) { return defaultShellSeams(); }};

} // namespace tarvo::state
