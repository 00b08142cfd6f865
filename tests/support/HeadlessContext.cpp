/*
 * Resolves a module file name by appending it to the program folder's path.
 */
#include "tests/support/HeadlessContext.h"

#include "platform/Path.h"

namespace testsupport {

std::u16string HeadlessContext::GetModulePath(std::u16string_view fileName) const {
  // The name is concatenated as given, so the folder path must already end in its separator.
  return platform::ProgramFolder() + std::u16string(fileName);
}

}  // namespace testsupport
