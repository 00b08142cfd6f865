// A shared library loaded at run time and its exported symbols looked up by name: the program's
// stand-in for loading a library by file name and asking for its entry points. The object owns
// the library: closing it, or destroying the object, unloads it, after which every symbol taken
// from it is dangling. Move-only.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  // Opens path at once; IsOpen tells whether that worked.
  explicit DynamicLibrary(std::u16string_view path) { Open(path); }
  ~DynamicLibrary() { Close(); }
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads the library at path with every symbol resolved now, closing any library held before.
  // A path without a separator is looked for where the system looks for libraries. False when
  // it cannot be loaded; LastError then says why.
  bool Open(std::u16string_view path);
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }

  // The address of an exported symbol; null when the library is not open or lacks the name.
  void* Symbol(const char* name) const;
  // The same, as a pointer to a function of type F (a plain-function pointer type).
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

  // Why the last Open failed ("" after a success).
  const std::string& LastError() const { return m_lastError; }

 private:
  void* m_handle = nullptr;
  std::string m_lastError;
};

}  // namespace platform
