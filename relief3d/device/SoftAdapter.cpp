/*
 * Answers adapter queries from the AdapterProfile that DeviceTestHook::Current returns, and lets
 * DeviceTestHook::Fails force a chosen call to fail. Only adapter 0 with device type 0 is served,
 * and only R5G6B5 is accepted as display or target format. Depth and texture formats are looked up
 * in the profile's lists. CreateDevice checks the present parameters against the profile before
 * building a SoftDevice.
 */
#include "relief3d/device/SoftAdapter.h"

#include <algorithm>
#include <cstring>

#include "relief3d/device/AdapterProfile.h"
#include "relief3d/device/SoftDevice.h"

namespace relief3d::device {
namespace {

bool Contains(const std::vector<uint32_t>& list, uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Every query below rejects any other pair with kErrInvalidCall.
bool DefaultAdapter(uint32_t adapter, uint32_t deviceType) {
  return adapter == 0 && deviceType == 0;
}

}  // namespace

// The profile's limits are copied as they stand, but lights and streams are fixed at one whatever
// the profile holds.
DeviceCaps ProfileCaps() {
  const AdapterProfile& p = DeviceTestHook::Current();
  DeviceCaps caps;
  caps.devCaps = p.devCaps;
  caps.textureCaps = p.textureCaps;
  caps.maxTextureWidth = p.maxTextureWidth;
  caps.maxTextureHeight = p.maxTextureHeight;
  caps.maxTextureAspectRatio = p.maxTextureAspectRatio;
  caps.maxPrimitiveCount = p.maxPrimitiveCount;
  caps.maxActiveLights = 1;
  caps.maxStreams = 1;
  return caps;
}

SoftAdapter* CreateSoftAdapter(uint32_t sdkVersion) {
  // A wrong version and a failure forced by the test hook both give null, so callers see one
  // failure path.
  if (sdkVersion != kSdkVersion || DeviceTestHook::Fails(DeviceCall::kCreateAdapter)) {
    return nullptr;
  }
  return new SoftAdapter();
}

Result SoftAdapter::GetAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/,
                                         AdapterIdentifier* id) const {
  if (id == nullptr || adapter != 0 || DeviceTestHook::Fails(DeviceCall::kGetAdapterIdentifier)) {
    return kErrInvalidCall;
  }
  *id = AdapterIdentifier();
  // The record is reset first; each copy takes at most one byte fewer than its field, so a long
  // name is cut and the field's last byte keeps the value the reset left.
  const std::string& name = DeviceTestHook::Current().driverName;
  std::memcpy(id->driver, name.data(), std::min(name.size(), sizeof id->driver - 1));
  std::memcpy(id->description, name.data(), std::min(name.size(), sizeof id->description - 1));
  return kOk;
}

Result SoftAdapter::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, DeviceCaps* caps) const {
  if (caps == nullptr || !DefaultAdapter(adapter, deviceType) ||
      DeviceTestHook::Fails(DeviceCall::kGetDeviceCaps)) {
    return kErrInvalidCall;
  }
  *caps = ProfileCaps();
  return kOk;
}

Result SoftAdapter::CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType,
                                           uint32_t adapterFormat, uint32_t targetFormat,
                                           uint32_t depthFormat) const {
  if (!DefaultAdapter(adapter, deviceType) || adapterFormat != kFormatR5G6B5 ||
      targetFormat != kFormatR5G6B5 || DeviceTestHook::Fails(DeviceCall::kCheckDepthStencilMatch)) {
    return kErrInvalidCall;
  }
  // Bad arguments give kErrInvalidCall, while a depth format missing from the profile gives
  // kErrNotAvailable.
  return Contains(DeviceTestHook::Current().depthFormats, depthFormat) ? kOk : kErrNotAvailable;
}

Result SoftAdapter::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType,
                                      uint32_t adapterFormat, uint32_t usage,
                                      uint32_t resourceType, uint32_t format) const {
  if (!DefaultAdapter(adapter, deviceType) || adapterFormat != kFormatR5G6B5 ||
      (usage & ~kUsageMask) != 0 ||
      (resourceType != kResourceSurface && resourceType != kResourceTexture)) {
    return kErrInvalidCall;
  }
  // Unlike the other queries, a forced failure here reads as kErrNotAvailable. It is checked after
  // the arguments, so bad arguments still give kErrInvalidCall.
  if (DeviceTestHook::Fails(DeviceCall::kCheckDeviceFormat)) return kErrNotAvailable;
  return Contains(DeviceTestHook::Current().textureFormats, format) ? kOk : kErrNotAvailable;
}

Result SoftAdapter::CreateDevice(uint32_t adapter, uint32_t deviceType, void* window,
                                 uint32_t behavior, PresentParameters* params,
                                 SoftDevice** device) {
  if (params == nullptr || device == nullptr || !DefaultAdapter(adapter, deviceType) ||
      DeviceTestHook::Fails(DeviceCall::kCreateDevice)) {
    return kErrInvalidCall;
  }
  const AdapterProfile& p = DeviceTestHook::Current();
  const PresentParameters& pp = *params;
  // The depth format is checked only when an automatic depth buffer is asked for.
  if (pp.backBufferWidth == 0 || pp.backBufferHeight == 0 ||
      pp.backBufferWidth > p.maxTargetSide || pp.backBufferHeight > p.maxTargetSide ||
      pp.backBufferFormat != kFormatR5G6B5 ||
      (pp.enableAutoDepthStencil != 0 && !Contains(p.depthFormats, pp.autoDepthStencilFormat))) {
    return kErrInvalidCall;
  }
  CreationParameters creation;
  creation.adapterOrdinal = adapter;
  creation.deviceType = deviceType;
  creation.focusWindow = window;
  creation.behaviorFlags = behavior;
  // A lockable back buffer needs both the caller's flag and the profile's capability bit; when the
  // profile lacks the bit, the device is still created, just not lockable.
  const bool lockable = (pp.flags & kPresentLockableBackBuffer) != 0 &&
                        (p.devCaps & kDevCapsLockableBackBuffer) != 0;
  *device = new SoftDevice(this, creation, pp, lockable);
  return kOk;
}

}  // namespace relief3d::device
