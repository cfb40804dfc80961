/*
 * Supplies the answers the player gets while no real service is plugged in. Each coroutine
 * completes without waiting on anything, and the answers let playback go on: no other device on
 * the line, nothing written, no recording left to wait for. The provider hands out one shared
 * instance, and the presence cell starts empty.
 */
#include "state/playback/PlayerServices.h"

namespace tarvo::state {

QCoro::Task<bool> PlayerServices::recordProgress(HistoryWrite write) {
    (void)write;
    co_return false;
}

QCoro::Task<std::optional<LineBusy>> PlayerServices::lineBusy(QString playlistId, bool recovering) {
    (void)playlistId;
    (void)recovering;
    co_return std::nullopt;
}

QCoro::Task<> PlayerServices::switchRequest() { co_return; }

QCoro::Task<int> PlayerServices::stopOtherRecordings() { co_return 0; }

// True reads as "the line is free", so a waiting caller goes on at once; false would read as a
// time-out.
QCoro::Task<bool> PlayerServices::waitForRecordersToStop(QString playlistId) {
    (void)playlistId;
    co_return true;
}

QCoro::Task<DeliveryVerdict> PlayerServices::probeDelivery(QString address) {
    (void)address;
    co_return DeliveryVerdict::unknown;
}

// Built at the first call and kept for the whole run, so callers must not delete it.
PlayerServices* noPlayerServices() {
    static PlayerServices services;
    return &services;
}

} // namespace tarvo::state

namespace tarvo::state {

const StateProvider<std::optional<NowWatching>> nowWatchingProvider{"nowWatchingProvider",
                                                                    [](Ref&) { return std::optional<NowWatching>{}; }};

const Provider<PlayerServices*> playerServicesProvider{"playerServicesProvider",
                                                       [](Ref&) { return noPlayerServices(); }};

} // namespace tarvo::state
