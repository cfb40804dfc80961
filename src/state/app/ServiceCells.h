#pragma once

// The maker's web service: its one client and this installation's device id.

#include "data/api/TarvonetApi.h"
#include "data/device/DeviceRepository.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/cells/Cell.h"

#include <memory>

namespace tarvo::state {

// One client for the container's life; its address is the service's at each request (tests
// put a client of a loopback fake in its place).
extern const Provider<std::shared_ptr<tarvonet::TarvonetApi>> tarvonetApiProvider;

// The device id, over the app's secure store.
extern const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider;

// The gateway to the service over the client, the device id, the database and the secure store;
// the app runner gives it the program's version and build number.
extern const Provider<std::shared_ptr<tarvonet::TarvonetRepository>> tarvonetRepositoryProvider;
// The same repository with parts of the environment of the caller's (the app's build facts).
[[nodiscard]] std::shared_ptr<tarvonet::TarvonetRepository> makeTarvonetRepository(
    Ref& ref, tarvonet::ServiceEnvironment environment);

} // namespace tarvo::state
