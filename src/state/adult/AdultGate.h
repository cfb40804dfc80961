#pragma once

// The gate in front of an adult item: it opens at once for an item that is not adult or while
// adult content is visible, stays shut without a profile or for a kid profile, and otherwise asks
// for the profile's PIN, unlocking adult content for that profile when the PIN is right. A profile
// that has no PIN is asked to choose one first: no built-in code opens anything.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// The PIN sheet of the app, installed by the app runner; without it nothing is unlocked. Titles
// are text keys.
struct PinPrompts {
    // True once the profile's PIN was entered right; the sheet counts wrong ones and locks entry.
    std::function<QCoro::Task<bool>(QString profileId, QString titleKey)> verify;
    // Asks for a new four-digit PIN (twice) and stores it for the profile; true once stored.
    std::function<QCoro::Task<bool>(QString profileId, QString titleKey)> create;
};

extern const Provider<PinPrompts> pinPromptsProvider;

// Whether the profile's PIN was entered right; false when cancelled or without a sheet. The
// title is a text key, so that it follows a change of language while the sheet is up.
QCoro::Task<bool> showPinPrompt(Container& container, QString profileId, QString titleKey);

// True when the item may be shown or opened now. A cancelled prompt is a no.
QCoro::Task<bool> passAdultGate(Container& container, bool adult);

} // namespace tarvo::state
