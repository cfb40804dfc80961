#pragma once

#include "core/Preferences.h"

namespace tarvo::test {

// Preferences that live as long as the test process. The process-wide language holder keeps the
// store it was made on, so every test program makes it on this one before its first case, which
// ever case runs first in a shard (a case's own store goes with the case).
[[nodiscard]] Preferences& processStore();

} // namespace tarvo::test
