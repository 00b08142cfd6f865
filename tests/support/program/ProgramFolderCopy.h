// A private copy of the program folder's start-up files for tests that run the program: each
// run writes the map list ("atlas") into its program folder, and tests running at the same time
// must not share one. Header-only: the support library does not link the shell.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Copies the file name of the build's program folder from into into: false when the build has
// not made it (a map it could not import).
inline bool CopyProgramFile(const std::filesystem::path& from, const std::filesystem::path& into,
                            const std::string& name) {
  namespace fs = std::filesystem;
  if (!fs::exists(from / name)) return false;
  fs::copy_file(from / name, into / name, fs::copy_options::overwrite_existing);
  return true;
}

// Copies the files the program starts with from the build's program folder into into (made
// when missing); files the build has not made are left out. The copy's path.
inline std::string ProgramFolderCopy(const std::filesystem::path& from,
                                     const std::filesystem::path& into) {
  std::filesystem::create_directories(into);
  for (const char* name : {"LangPack.rsr", "system.oaf", "oa_intro.gif", "democity.dcm",
                           "democity.jam", "democity.ndx"}) {
    CopyProgramFile(from, into, name);
  }
  return into.string();
}

}  // namespace testsupport
