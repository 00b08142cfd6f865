// Every object the software device hands out is reference counted: the creator holds one
// reference and `Release` drops it; the object is deleted when the count reaches 0. A process-wide
// count of live objects lets tests see that everything made was released.
#pragma once

#include <cstdint>

namespace relief3d::device {

class DeviceObject {
 public:
  DeviceObject();
  virtual ~DeviceObject();
  DeviceObject(const DeviceObject&) = delete;
  DeviceObject& operator=(const DeviceObject&) = delete;

  virtual uint32_t AddRef();
  virtual uint32_t Release();

 private:
  uint32_t m_references = 1;
};

// Device objects alive in the process.
int64_t LiveDeviceObjects();

// Holds one reference and releases it at scope end or on replacement.
template <class T>
class DeviceRef {
 public:
  DeviceRef() = default;
  explicit DeviceRef(T* held) : m_held(held) {}
  ~DeviceRef() { Reset(nullptr); }
  DeviceRef(const DeviceRef&) = delete;
  DeviceRef& operator=(const DeviceRef&) = delete;
  void Reset(T* held) {
    if (m_held != nullptr) m_held->Release();
    m_held = held;
  }
  // Takes a new reference to held.
  void Share(T* held) {
    if (held != nullptr) held->AddRef();
    Reset(held);
  }
  T* Get() const { return m_held; }

 private:
  T* m_held = nullptr;
};

}  // namespace relief3d::device
