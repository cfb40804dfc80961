/*
 * Provides the shared do-nothing guide grid by default, not a null pointer.
 */
#include "state/guide/GuideGridSeam.h"

namespace tarvo::state {

const Provider<GuideGridSeam*> guideGridSeamProvider{"guideGridSeamProvider", [](Ref&) { return noGuideGrid(); }};

} // namespace tarvo::state
