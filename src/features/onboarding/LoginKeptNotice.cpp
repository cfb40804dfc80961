/*
 * Defines the cell that holds the latest notice, starting with an empty name and serial 0.
 */
#include "features/onboarding/LoginKeptNotice.h"

namespace tarvo::ui {

const state::StateProvider<LoginKeptNotice> loginKeptNoticeProvider{"loginKeptNoticeProvider",
                                                                    [](state::Ref&) { return LoginKeptNotice{}; }};

} // namespace tarvo::ui
