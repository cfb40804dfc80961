#pragma once

// Every seam cell whose default does nothing, and who fills it: the app root (`AppWiring`) for
// the services this program has, or the later subsystem that brings the service. The table in
// docs/ARCHITECTURE.md ("Seam census") mirrors this list; the app root's test checks that each
// seam marked `wired` holds more than its default once the root has started.

#include <QString>

#include <functional>
#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

struct SeamCell {
    QString cell;   // the cell's name
    QString filler; // what fills it, or the subsystem that will
    // The service behind it exists in this program, so the app root must fill the seam.
    bool wired{false};
    // Whether `container` holds something other than the cell's default. Empty for a cell whose
    // default cannot be told apart from a filled one by its value (a future cell, a value list);
    // their own journeys cover those.
    std::function<bool(state::Container& container)> filled;
};

[[nodiscard]] const std::vector<SeamCell>& seamCensus();

} // namespace tarvo::app
