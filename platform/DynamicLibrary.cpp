/*
 * Wraps a dlopen handle that the object alone owns. Moves pass the handle on and leave the source
 * empty. Open closes any previous library first, and the text of the last failure stays in
 * m_lastError.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "platform/files/Path.h"

namespace platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_lastError(std::move(other.m_lastError)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  // The self-check stops a self-move from closing the handle it is meant to keep.
  if (this != &other) {
    Close();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_lastError = std::move(other.m_lastError);
  }
  return *this;
}

bool DynamicLibrary::Open(std::u16string_view path) {
  // The old handle is always dropped first, so a failed Open leaves the object with no library.
  Close();
  m_lastError.clear();
  if (path.empty()) {
    m_lastError = "empty library path";
    return false;
  }
  // Local symbols: two libraries with the same exports (a test's stubs) must not resolve into
  // each other.
  m_handle = dlopen(ToNativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_handle == nullptr) {
    const char* why = dlerror();
    m_lastError = why != nullptr ? why : "cannot load library";
    return false;
  }
  return true;
}

void DynamicLibrary::Close() {
  if (m_handle != nullptr) {
    dlclose(m_handle);
    m_handle = nullptr;
  }
}

void* DynamicLibrary::Symbol(const char* name) const {
  // Null for an unopened library or a null name; a name that is not found gives dlsym's own null.
  if (m_handle == nullptr || name == nullptr) return nullptr;
  return dlsym(m_handle, name);
}

}  // namespace platform
