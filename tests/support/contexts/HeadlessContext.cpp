/*
 * Resolves module file names against the program folder, which tests move with
 * ScopedProgramFolder.
 */
#include "tests/support/contexts/HeadlessContext.h"

#include "platform/files/Path.h"

namespace testsupport {

std::u16string HeadlessContext::GetModulePath(std::u16string_view fileName) const {
  return platform::ProgramFolder() + std::u16string(fileName);
}

}  // namespace testsupport
