#include "state/app/ServiceCells.h"

#include "state/app/RepositoryCells.h"

namespace tarvo::state {

const Provider<std::shared_ptr<tarvonet::TarvonetApi>> tarvonetApiProvider{
    "tarvonetApiProvider", [](Ref&) { return std::make_shared<tarvonet::TarvonetApi>(); }};

const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider{
    "deviceRepositoryProvider",
    [](Ref& ref) { return std::make_shared<DeviceRepository>(ref.read(secureStorageProvider)); }};

} // namespace tarvo::state
