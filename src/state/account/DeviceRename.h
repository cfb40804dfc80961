#pragma once

// Renaming this device as the other linked devices show it. The account service installs the
// call; until it does, the device counts as not registered and every rename is refused.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

// The name the service stored (possibly empty), or none when the device has no service key or
// the service refused. On success the call also keeps that name as the device's own name.
using RenameThisDevice = std::function<QCoro::Task<std::optional<QString>>(QString name)>;

extern const Provider<RenameThisDevice> renameThisDeviceProvider;

} // namespace tarvo::state
