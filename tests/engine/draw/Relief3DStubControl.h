// The test side of the stub 3D libraries (Relief3DStub.cpp): opens a stub a second time, which
// gives the same loaded copy the binding under test uses, and reaches its Stub* exports to
// reset it, choose its results and read how often each entry point was called.
#pragma once

#include <cstdint>

#include "platform/DynamicLibrary.h"
#include "platform/files/Path.h"

namespace stubtest {

inline std::u16string CompleteStubPath() {
  return platform::FromNativePath(RELIEF3D_STUB_COMPLETE);
}
inline std::u16string IncompleteStubPath() {
  return platform::FromNativePath(RELIEF3D_STUB_INCOMPLETE);
}

class StubControl {
 public:
  explicit StubControl(const std::u16string& path) : m_library(path) {
    m_reset = m_library.Function<void (*)()>("StubReset");
    m_calls = m_library.Function<int32_t (*)(const char*)>("StubCalls");
    m_setResults = m_library.Function<void (*)(int32_t, int32_t, int32_t)>("StubSetResults");
    m_lastMapCount = m_library.Function<int32_t (*)()>("StubLastMapCount");
    m_lastFieldOfView = m_library.Function<float (*)()>("StubLastFieldOfView");
  }

  bool Ready() const {
    return m_reset != nullptr && m_calls != nullptr && m_setResults != nullptr &&
           m_lastMapCount != nullptr && m_lastFieldOfView != nullptr;
  }
  void Reset() const { m_reset(); }
  int Calls(const char* entryPoint) const { return m_calls(entryPoint); }
  // The results of the stub's Initialize, SetProjection and point conversions.
  void SetResults(int initialize, int projection, int trans) const {
    m_setResults(initialize, projection, trans);
  }
  int LastMapCount() const { return m_lastMapCount(); }
  float LastFieldOfView() const { return m_lastFieldOfView(); }

 private:
  platform::DynamicLibrary m_library;
  void (*m_reset)() = nullptr;
  int32_t (*m_calls)(const char*) = nullptr;
  void (*m_setResults)(int32_t, int32_t, int32_t) = nullptr;
  int32_t (*m_lastMapCount)() = nullptr;
  float (*m_lastFieldOfView)() = nullptr;
};

}  // namespace stubtest
