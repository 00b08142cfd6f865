/*
 * Copies a damaged file whole to its path plus ".bad" and logs the outcome either way.
 */
#include "engine/core/text/jDamagedFile.h"

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/Text.h"

bool KeepDamagedFile(std::u16string_view path) {
  std::string contents;
  const std::u16string copy = std::u16string(path) + kDamagedFileSuffix;
  // A failed read skips the write, so an older copy stays in place; the copy gets mode 0600, read
  // and write for the owner only.
  const bool kept = platform::ReadWholeFile(path, contents) &&
                    platform::WriteFileAtomically(copy, contents, 0600);
  if (kept) {
    jErrorLogDated("%s is damaged: kept as %s", platform::Utf16ToUtf8(path).c_str(),
                   platform::Utf16ToUtf8(copy).c_str());
  } else {
    jErrorLogDated("%s is damaged and could not be kept as %s",
                   platform::Utf16ToUtf8(path).c_str(), platform::Utf16ToUtf8(copy).c_str());
  }
  return kept;
}
