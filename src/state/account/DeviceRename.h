#pragma once

// Renaming this device as the other linked devices show it. The app installs the service's
// call; without it, the device counts as not registered and every rename is refused.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::tarvonet {
class TarvonetRepository;
}

namespace tarvo::state {

// The name the service stored (possibly empty), or none when the device has no service key or
// the service refused. On success the call also keeps that name as the device's own name.
using RenameThisDevice = std::function<QCoro::Task<std::optional<QString>>(QString name)>;

extern const Provider<RenameThisDevice> renameThisDeviceProvider;

// The rename through the service gateway. An answer that is no answer (no connection, a time-out,
// an error status) is the service not saying yes: none, like its refusal. Other failures (the
// device's identity could not be read) pass to the caller.
[[nodiscard]] RenameThisDevice renameThroughService(std::shared_ptr<tarvonet::TarvonetRepository> repository);

} // namespace tarvo::state
