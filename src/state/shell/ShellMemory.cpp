/*
 * Defines the two cells of the shell's memory, both starting blank: nothing dismissed, no update
 * check asked for or answered.
 */
#include "state/shell/ShellMemory.h"

namespace tarvo::state {

const StateProvider<bool> expiryNoticeDismissedProvider{"expiryNoticeDismissedProvider", [](Ref&) { return false; }};

const StateProvider<UpdateCheckMemo> updateCheckMemoProvider{"updateCheckMemoProvider",
                                                             [](Ref&) { return UpdateCheckMemo{}; }};

} // namespace tarvo::state
