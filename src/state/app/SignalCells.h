#pragma once

// Small cells through which screens signal one another: which VOD tab is selected, pulses that
// move focus or switch tabs, and the time of the last key press.

#include "core/utils/Clock.h"
#include "state/cells/Cell.h"

#include <QDateTime>

namespace tarvo::state {

// Set by the main scaffold to whether the Movies (Series) tab is the selected one.
extern const StateProvider<bool> moviesTabActiveProvider;
extern const StateProvider<bool> seriesTabActiveProvider;

// The scaffold moves focus from the navigation bar down into the tab's content.
extern const StateProvider<int> navDownToContentPulseProvider;
// Up on Home's hero carousel: the scaffold focuses the selected tab in the navigation bar.
extern const StateProvider<int> homeExitTopPulseProvider;
// The player gave the provider line to another device: the scaffold leaves Live TV for Home.
extern const StateProvider<int> yieldedLineToOtherDevicePulseProvider;

// Stamped by the scaffold on every key press; starts at the cell's creation.
extern const StateProvider<QDateTime> lastInteractionAtProvider;

} // namespace tarvo::state
