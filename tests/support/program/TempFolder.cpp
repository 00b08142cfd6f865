/*
 * TempFolder makes a unique folder with mkdtemp and removes it with its contents on destruction.
 * ScopedProgramFolder sets the program folder to it after the base is built, and clears that
 * setting before the base removes the folder.
 */
#include "tests/support/program/TempFolder.h"

#include <cstdlib>
#include <filesystem>

#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace testsupport {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, and mkdtemp replaces the six X's in place in
  // pattern's buffer.
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/ortnav-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  m_path = platform::FromNativePath(pattern) + u"/";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(NativePath(), ec);
}

std::string TempFolder::NativePath() const { return platform::ToNativePath(m_path); }

ScopedProgramFolder::ScopedProgramFolder() { platform::SetProgramFolder(Path()); }

ScopedProgramFolder::~ScopedProgramFolder() { platform::SetProgramFolder(u""); }

std::string ReadFileText(std::u16string_view path) {
  std::string text;
  return platform::ReadWholeFile(path, text) ? text : std::string("<missing>");
}

}  // namespace testsupport
