#pragma once

// The maker's web service: its one client and this installation's device id.

#include "data/api/TarvonetApi.h"
#include "data/device/DeviceRepository.h"
#include "state/cells/Cell.h"

#include <memory>

namespace tarvo::state {

// One client for the container's life; its address is the service's at each request (tests
// put a client of a loopback fake in its place).
extern const Provider<std::shared_ptr<tarvonet::TarvonetApi>> tarvonetApiProvider;

// The device id, over the app's secure store.
extern const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider;

} // namespace tarvo::state
