/*
 * Gives the signal cells their starting values: no tab active and pulses at 0. The last
 * interaction starts at the current time instead of an empty date, so an idle time measured before
 * the first key press counts from the cell's creation.
 */
#include "state/app/SignalCells.h"

namespace tarvo::state {

const StateProvider<bool> moviesTabActiveProvider{"moviesTabActiveProvider", [](Ref&) { return false; }};

const StateProvider<bool> seriesTabActiveProvider{"seriesTabActiveProvider", [](Ref&) { return false; }};

const StateProvider<int> navDownToContentPulseProvider{"navDownToContentPulseProvider", [](Ref&) { return 0; }};

const StateProvider<int> homeExitTopPulseProvider{"homeExitTopPulseProvider", [](Ref&) { return 0; }};

const StateProvider<int> yieldedLineToOtherDevicePulseProvider{"yieldedLineToOtherDevicePulseProvider",
                                                               [](Ref&) { return 0; }};

const StateProvider<QDateTime> lastInteractionAtProvider{
    "lastInteractionAtProvider", [](Ref&) { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()); }};

} // namespace tarvo::state
