#include "state/playback/LineArbiter.h"

namespace tarvo::state {

const Provider<LineArbiter*> lineArbiterProvider{"lineArbiterProvider", [](Ref&) { return grantingLineArbiter(); }};

} // namespace tarvo::state
