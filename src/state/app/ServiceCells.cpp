/*
 * Builds the cells for the web service: its client, the device id store and the repository that
 * joins both with the database, the secure store and the playlists. The repository asks back
 * through two callbacks, one for the last delivery failure and one for whether a playlist may be
 * activated.
 */
#include "state/app/ServiceCells.h"

#include <QPointer>

#include "data/sources/StreamProbe.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/playback/PlayerServices.h"

namespace tarvo::state {

const Provider<std::shared_ptr<tarvonet::TarvonetApi>> tarvonetApiProvider{
    "tarvonetApiProvider", [](Ref&) { return std::make_shared<tarvonet::TarvonetApi>(); }};

const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider{
    "deviceRepositoryProvider",
    [](Ref& ref) { return std::make_shared<DeviceRepository>(ref.read(secureStorageProvider)); }};

std::shared_ptr<tarvonet::TarvonetRepository> makeTarvonetRepository(Ref& ref,
                                                                     tarvonet::ServiceEnvironment environment) {
    // A callback the caller has set is kept; the cell below passes an empty environment and so
    // gets this one.
    if (!environment.deliveryFailure) environment.deliveryFailure = [] { return lastDeliveryFailure(); };
    auto repository = std::make_shared<tarvonet::TarvonetRepository>(
        ref.read(tarvonetApiProvider), ref.read(deviceRepositoryProvider), ref.read(appDatabaseProvider),
        ref.read(secureStorageProvider), ref.read(playlistRepositoryProvider), std::move(environment));
    // A playlist the service adds never becomes the active one under a viewer's film.
    QPointer<Container> container(&ref.container());
    // Playback is looked up at each call. Once the container is gone the pointer is null and the
    // answer is no.
    repository->setMayActivate([container] { return container && !container->read(nowWatchingProvider); });
    return repository;
}

const Provider<std::shared_ptr<tarvonet::TarvonetRepository>> tarvonetRepositoryProvider{
    "tarvonetRepositoryProvider", [](Ref& ref) { return makeTarvonetRepository(ref, {}); }};

} // namespace tarvo::state
