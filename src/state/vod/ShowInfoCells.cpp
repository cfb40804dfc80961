/*
 * Looks up one show per name and year and schedules another try when the answer is empty. The show
 * cell watches the sources document and its own retry counter, so a change in either runs the
 * look-up again. An empty answer starts a timer that raises the counter, which closes the loop.
 */
#include "state/vod/ShowInfoCells.h"

#include "core/utils/Clock.h"
#include "state/vod/RemoteSources.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace tarvo::state {

namespace {

// The service is built on the manager, so the manager must stay declared first: it is constructed
// before the service and destroyed after it.
struct OwnedClient {
    QNetworkAccessManager network;
    TvmazeService service{network};
};

} // namespace

std::shared_ptr<const TvmazeService> makeTvmazeService() {
    auto owned = std::make_shared<OwnedClient>();
    // Points at the service but shares ownership of the whole pair, so the manager lives as long
    // as the last holder of the service.
    return {owned, &owned->service};
}

const Family<TvmazeArgs, FutureProvider<TvmazeShow>> tvmazeShowProvider{
    "tvmazeShowProvider", [](const TvmazeArgs& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<TvmazeShow> {
            // Returns before any retry is scheduled, so a switched-off source is not polled;
            // switching it on runs this again.
            if (!ref->watch(remoteSourcesProvider).on(QStringLiteral("tvmaze"))) co_return TvmazeShow{};
            (void)ref->watch(tvmazeRetryProvider, key);
            const std::shared_ptr<const TvmazeService> service = ref->read(tvmazeServiceProvider);
            QCoro::Task<TvmazeShow> looking = service->lookup(key.name, key.year);
            TvmazeShow show = co_await std::move(looking);
            // The cell may have been dropped during the wait, and then no timer may be started for
            // it.
            if (ref->cancelled()) co_return show;
            // A blank name can't give a better answer later, so it gets no retry.
            if (show.isEmpty() && !key.name.trimmed().isEmpty()) {
                // Not cached for the whole run: a service that was down or did not know the show yet
                // is asked again after the back-off.
                QPointer<Container> container(&ref->container());
                const Clock::TimerId timer = Clock::instance().callLater(
                    kShowInfoRetryMs, container.data(), [container, key] {
                        // Only the change matters, not the number: 0 becomes 1 and the show cell
                        // runs again.
                        if (container) container->cell(tvmazeRetryProvider, key).update([](int n) { return n + 1; });
                    });
                // Without this, a timer from an earlier run could still raise the counter after
                // the cell had been rebuilt or dropped.
                ref->onDispose([timer] { Clock::instance().cancel(timer); });
            }
            co_return show;
        };
    }};

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<const TvmazeService>> tvmazeServiceProvider{"tvmazeServiceProvider",
                                                                           [](Ref&) { return makeTvmazeService(); }};

const Family<TvmazeArgs, StateProvider<int>> tvmazeRetryProvider{
    "tvmazeRetryProvider", [](const TvmazeArgs&) { return [](Ref&) { return 0; }; }};

} // namespace tarvo::state
