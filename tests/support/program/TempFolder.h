// A fresh folder under the system's temporary directory for one test, removed with everything
// in it when the test ends. ScopedProgramFolder also makes it the program folder meanwhile.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, ending in '/'.
  const std::u16string& Path() const { return m_path; }
  std::u16string File(std::u16string_view name) const { return m_path + std::u16string(name); }
  std::string NativePath() const;

 private:
  std::u16string m_path;
};

class ScopedProgramFolder : public TempFolder {
 public:
  ScopedProgramFolder();
  ~ScopedProgramFolder();
};

// Whole contents of a file, or "<missing>" when it cannot be read.
std::string ReadFileText(std::u16string_view path);

}  // namespace testsupport
