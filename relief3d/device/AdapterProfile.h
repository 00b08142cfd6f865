// What the software adapter claims to be. The library always runs the default profile; tests
// choose another (a power-of-two texture device, one without the alpha format, little memory)
// and make single calls fail through DeviceTestHook, an RAII guard that restores the default.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace relief3d::device {

struct AdapterProfile {
  std::string driverName = "Relief3D software device";
  uint32_t devCaps = 0;
  uint32_t textureCaps = 0;
  uint32_t maxTextureWidth = 2048;
  uint32_t maxTextureHeight = 2048;
  uint32_t maxTextureAspectRatio = 0;
  uint32_t maxPrimitiveCount = 100000;
  std::vector<uint32_t> depthFormats;
  std::vector<uint32_t> textureFormats;
  uint32_t systemPoolBytes = 64u << 20;
  uint32_t videoPoolBytes = 32u << 20;
  uint32_t maxTargetSide = 4096;
  // Some drivers report a pitch narrower than a locked row; 0 reports width × 2. A narrower
  // value here is given by every surface lock whose rows are wider.
  uint32_t lockPitchBytes = 0;
};

AdapterProfile DefaultAdapterProfile();

// Calls a test can make fail.
enum class DeviceCall {
  kCreateAdapter,
  kGetAdapterIdentifier,
  kCheckDepthStencilMatch,
  kCheckDeviceFormat,
  kCreateDevice,
  kGetDeviceCaps,
  kGetDisplayMode,
  kClear,
  kGetViewport,
  kSetViewport,
  kCreateVertexBuffer,
  kCreateIndexBuffer,
  kCreateTexture,
  kCreateImageSurface,
  kGetSurfaceLevel,
  kCopyRects,
  kGetRenderTarget,
  kLockRect,
  kLockBuffer,
  kBeginScene,
  kSetTransform,
  kSetMaterial,
  kSetLight,
  kSetRenderState,
  kDraw,
};

class DeviceTestHook {
 public:
  explicit DeviceTestHook(const AdapterProfile& profile);
  DeviceTestHook();
  ~DeviceTestHook();
  DeviceTestHook(const DeviceTestHook&) = delete;
  DeviceTestHook& operator=(const DeviceTestHook&) = delete;

  void Fail(DeviceCall call) { m_failing.insert(call); }
  void Pass(DeviceCall call) { m_failing.erase(call); }
  AdapterProfile& Profile() { return m_profile; }

  // Used by the device itself.
  static const AdapterProfile& Current();
  static bool Fails(DeviceCall call);

 private:
  AdapterProfile m_profile;
  std::set<DeviceCall> m_failing;
  DeviceTestHook* m_previous = nullptr;
};

}  // namespace relief3d::device
