/*
 * Routes exit to tarvo::exitApp() and lends one shared static ShellSeams; callers must not delete
 * it.
 */
#include "app/scaffold/ShellCells.h"

#include "core/DesktopExit.h"

namespace tarvo::app {

void ShellSeams::exitApp() { tarvo::exitApp(); }

ShellSeams* defaultShellSeams() {
    static ShellSeams seams;
    return &seams;
}

} // namespace tarvo::app
