#include "state/shell/ShellCells.h"

#include "core/DesktopExit.h"

namespace tarvo::state {

void ShellSeams::exitApp() { tarvo::exitApp(); }

ShellSeams* defaultShellSeams() {
    static ShellSeams seams;
    return &seams;
}

} // namespace tarvo::state
