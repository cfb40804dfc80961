/*
 * The default is an empty std::function, which tests false, so the hub offers no live entry.
 */
#include "features/space/SpaceLiveSeam.h"

namespace tarvo::features::space {

const state::Provider<MakeSpaceLivePanel> spaceLivePanelProvider{"spaceLivePanelProvider",
                                                                 [](state::Ref&) -> MakeSpaceLivePanel { return {}; }};

} // namespace tarvo::features::space
