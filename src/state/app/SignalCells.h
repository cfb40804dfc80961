#pragma once

// Small cells through which screens signal one another: which VOD tab is selected, pulses that
// move focus or switch tabs, and the time of the last key press.

#include "core/utils/Clock.h"
#include "state/cells/Cell.h"

#include <QDateTime>

namespace tarvo::state {

// Set by the main scaffold to whether the Movies (Series) tab is the selected one.
inline const StateProvider<bool> moviesTabActiveProvider{"moviesTabActiveProvider", [](Ref&) { return false; }};
inline const StateProvider<bool> seriesTabActiveProvider{"seriesTabActiveProvider", [](Ref&) { return false; }};

// The scaffold moves focus from the navigation bar down into the tab's content.
inline const StateProvider<int> navDownToContentPulseProvider{"navDownToContentPulseProvider", [](Ref&) { return 0; }};
// Up on Home's hero carousel: the scaffold focuses the selected tab in the navigation bar.
inline const StateProvider<int> homeExitTopPulseProvider{"homeExitTopPulseProvider", [](Ref&) { return 0; }};
// The player gave the provider line to another device: the scaffold leaves Live TV for Home.
inline const StateProvider<int> yieldedLineToOtherDevicePulseProvider{"yieldedLineToOtherDevicePulseProvider",
                                                                      [](Ref&) { return 0; }};

// Stamped by the scaffold on every key press; starts at the cell's creation.
inline const StateProvider<QDateTime> lastInteractionAtProvider{
    "lastInteractionAtProvider", [](Ref&) { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()); }};

} // namespace tarvo::state
