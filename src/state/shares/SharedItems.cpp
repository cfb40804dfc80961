/*
 * The default is a null pointer, so callers must test it before use.
 */
#include "state/shares/SharedItems.h"

namespace tarvo::state {

const Provider<ShareActions*> shareActionsProvider{"shareActionsProvider",
                                                   [](Ref&) -> ShareActions* { return nullptr; }};

} // namespace tarvo::state
