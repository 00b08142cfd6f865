// The settings store's removal: a key file read, then names removed from it, written back and
// read again. The input is the file, a zero byte, and the names to remove, one a line (without
// a zero byte, the name part of each of the file's own lines). No removed name may have a value
// after the next read: neither its own line nor a line the store kept unparsed may bring it back.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/files/SettingsStore.h"

namespace {

std::vector<std::string> NamesToRemove(std::string_view file, std::string_view list, bool given) {
  std::vector<std::string> names;
  std::string_view text = given ? list : file;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!given) line = line.substr(0, line.find('='));
    names.emplace_back(line);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  const size_t zero = input.find('\0');
  const std::string_view file = input.substr(0, zero);
  const std::string_view list =
      zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  fuzz::RemoveScratchFile(u"Settings");
  const std::u16string path = fuzz::WriteScratchFile(
      u"Settings", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  const std::vector<std::string> names = NamesToRemove(file, list, zero != std::string_view::npos);
  platform::SettingsStore store(path);
  for (const std::string& name : names) store.Remove(name);
  if (!store.Flush()) return 0;
  const platform::SettingsStore again(path);
  for (const std::string& name : names) {
    // A removed name that comes back is a lost removal: stop as a crash would.
    if (again.Has(name)) __builtin_trap();
  }
  return 0;
}
