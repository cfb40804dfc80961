/*
 * Builds the clip service and loads its feed through a cell; the default opener completes at once
 * and shows nothing.
 */
#include "state/home/ShortClipCells.h"

#include <QNetworkAccessManager>

namespace tarvo::state {

namespace {

// The manager is declared first because the service is built on it: members are constructed in
// this order and destroyed in reverse.
struct OwnedShortsClient {
    QNetworkAccessManager network;
    ShortClipsService service{network};
};

QCoro::Task<QList<ShortClip>> fetchShorts(std::shared_ptr<Ref> ref) {
    const auto service = ref->read(shortClipsServiceProvider);
    auto fetching = service->feed();
    auto clips = co_await std::move(fetching);
    co_return clips;
}

} // namespace

std::shared_ptr<const ShortClipsService> makeShortClipsService() {
    auto owned = std::make_shared<OwnedShortsClient>();
    // The aliasing pointer exposes the service but owns the whole struct, so the manager outlives
    // every user.
    return {owned, &owned->service};
}

const FutureProvider<QList<ShortClip>> trendingShortsProvider{"trendingShortsProvider", fetchShorts};

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<const ShortClipsService>> shortClipsServiceProvider{
    "shortClipsServiceProvider", [](Ref&) { return makeShortClipsService(); }};

const Provider<OpenShorts> openShortsProvider{
    "openShortsProvider", [](Ref&) -> OpenShorts { return [](QList<ShortClip>, int) -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state
