#pragma once

// The gate in front of an adult item: it opens at once for an item that is not adult or while
// adult content is visible, stays shut without a profile or for a kid profile, and otherwise asks
// for the profile's PIN, unlocking adult content when the PIN is right.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

// Asks the user for the current profile's PIN with the given text; none when the user cancelled.
// The app installs its PIN dialog here; without one the gate never opens for hidden adult items.
using AdultPinPrompt = std::function<QCoro::Task<std::optional<QString>>(QString text)>;

extern const Provider<AdultPinPrompt> adultPinPromptProvider;

// True when the item may be shown or opened now. A wrong PIN or a cancelled prompt is a no.
QCoro::Task<bool> passAdultGate(Container& container, bool adult);

} // namespace tarvo::state
