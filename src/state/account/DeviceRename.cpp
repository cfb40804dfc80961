#include "state/account/DeviceRename.h"

namespace tarvo::state {

namespace {

QCoro::Task<std::optional<QString>> notRegistered(QString) { co_return std::nullopt; }

} // namespace

const Provider<RenameThisDevice> renameThisDeviceProvider{"renameThisDeviceProvider",
                                                          [](Ref&) { return RenameThisDevice(notRegistered); }};

} // namespace tarvo::state
