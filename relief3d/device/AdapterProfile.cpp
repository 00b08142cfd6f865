/*
 * Hooks nest as a stack: each saves the hook it replaced and puts it back when destroyed, so they
 * must end in reverse order of creation. With none installed, the device sees a default profile
 * and no call fails.
 */
#include "relief3d/device/AdapterProfile.h"

#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {
namespace {
DeviceTestHook* g_hook = nullptr;
}  // namespace

AdapterProfile DefaultAdapterProfile() {
  AdapterProfile p;
  p.devCaps = kDevCapsLockableBackBuffer | kDevCapsTextureVideoMemory;
  p.depthFormats = {kDepth24S8, kDepth32, kDepth24X8, kDepth24X4S4};
  p.textureFormats = {kFormatR5G6B5, kFormatA1R5G5B5};
  return p;
}

DeviceTestHook::DeviceTestHook(const AdapterProfile& profile)
    : m_profile(profile), m_previous(g_hook) {
  g_hook = this;
}

DeviceTestHook::DeviceTestHook() : DeviceTestHook(DefaultAdapterProfile()) {}

DeviceTestHook::~DeviceTestHook() { g_hook = m_previous; }

const AdapterProfile& DeviceTestHook::Current() {
  // Built on the first call and shared afterwards.
  static const AdapterProfile kDefault = DefaultAdapterProfile();
  return g_hook != nullptr ? g_hook->m_profile : kDefault;
}

bool DeviceTestHook::Fails(DeviceCall call) {
  return g_hook != nullptr && g_hook->m_failing.count(call) != 0;
}

}  // namespace relief3d::device
