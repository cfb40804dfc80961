#pragma once

// Start-up's name for the device repository of the data layer.

#include "data/device/DeviceRepository.h"

namespace tarvo::app {
using DeviceIdentity = tarvo::DeviceRepository;
namespace device_id = tarvo::device_id;
using tarvo::kDeviceIdKey;
} // namespace tarvo::app
