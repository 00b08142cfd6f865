// The software device's adapter object: the entry point the library creates first. It answers
// capability, identifier and format questions from the adapter profile in force (the default
// one unless a test chose another) and creates devices.
#pragma once

#include <cstdint>

#include "relief3d/device/DeviceObject.h"
#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {

class SoftDevice;

class SoftAdapter : public DeviceObject {
 public:
  Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* id) const;
  Result GetDeviceCaps(uint32_t adapter, uint32_t deviceType, DeviceCaps* caps) const;
  Result CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                uint32_t targetFormat, uint32_t depthFormat) const;
  Result CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                           uint32_t usage, uint32_t resourceType, uint32_t format) const;
  // The parameters are read, never changed; the window is only remembered.
  Result CreateDevice(uint32_t adapter, uint32_t deviceType, void* window, uint32_t behavior,
                      PresentParameters* params, SoftDevice** device);
};

// Null unless sdkVersion is kSdkVersion.
SoftAdapter* CreateSoftAdapter(uint32_t sdkVersion);

// The capability record of the profile in force.
DeviceCaps ProfileCaps();

}  // namespace relief3d::device
