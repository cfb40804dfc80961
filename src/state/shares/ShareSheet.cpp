#include "state/shares/ShareSheet.h"

namespace tarvo::state {

const Provider<ShareToFriendSheet> shareToFriendSheetProvider{
    "shareToFriendSheetProvider", [](Ref&) -> ShareToFriendSheet { return [](ShareableContent) {}; }};

} // namespace tarvo::state
