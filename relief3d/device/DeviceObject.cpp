#include "relief3d/device/DeviceObject.h"

namespace relief3d::device {
namespace {
// The device runs on its caller's thread alone, like the library that uses it.
int64_t g_liveObjects = 0;
}  // namespace

DeviceObject::DeviceObject() { ++g_liveObjects; }
DeviceObject::~DeviceObject() { --g_liveObjects; }

uint32_t DeviceObject::AddRef() { return ++m_references; }

uint32_t DeviceObject::Release() {
  const uint32_t left = --m_references;
  if (left == 0) delete this;
  return left;
}

int64_t LiveDeviceObjects() { return g_liveObjects; }

}  // namespace relief3d::device
