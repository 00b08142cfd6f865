/*
 * Shares one scratch folder per process, kept in a function-local static: it is made on the first
 * call and used by every helper. A write aborts on any open, write or close failure, so a target
 * never runs on a partly written input.
 */
#include "fuzz/FuzzInput.h"

#include <memory>

#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"

namespace fuzz {

namespace {

testsupport::TempFolder& Scratch() {
  // Destroyed at exit, which removes the folder.
  static testsupport::TempFolder folder;
  return folder;
}

}  // namespace

const std::u16string& ScratchFolder() { return Scratch().Path(); }

std::u16string WriteScratchFile(std::u16string_view name, const uint8_t* data, size_t size) {
  const std::u16string path = Scratch().File(name);
  std::FILE* file = platform::OpenFile(path, "wb");
  if (file == nullptr) std::abort();
  // A zero size skips fwrite and leaves an empty file.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) std::abort();
  return path;
}

void RemoveScratchFile(std::u16string_view name) {
  const std::u16string path = Scratch().File(name);
  platform::RemoveFile(path);
  platform::RemoveFile(path + u".bad");
}

}  // namespace fuzz
