#include "support/ProcessStore.h"

#include <memory>

// Beside the test main, not in it: the benchmarks bring their own main and use the same store
// through the program fixture.
tarvo::Preferences& tarvo::test::processStore() {
    static const std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    return *prefs;
}
