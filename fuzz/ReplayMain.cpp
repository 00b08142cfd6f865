// The replay main: runs each file of the given files and folders (not recursively, in name
// order) once through the target, as CI does with the seed corpora. libFuzzer's own main takes
// its place in fuzzing builds. Exit status 1 when a path is missing or no input was found; a
// fault in the target ends the process as it would under libFuzzer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"

namespace {

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The target gets an allocation of exactly the input's size, as under libFuzzer: a vector's
  // spare capacity would hide a read past the end from AddressSanitizer.
  const size_t size = read.size();
  const std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  std::copy(read.begin(), read.end(), bytes.get());
  std::printf("replay %s (%zu bytes)\n", path.c_str(), size);
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(bytes.get(), size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 1;
  }
  size_t runs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(given, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(given, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) runs += RunFile(file) ? 1 : 0;
    } else if (std::filesystem::is_regular_file(given, ec)) {
      runs += RunFile(given) ? 1 : 0;
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 1;
    }
  }
  std::printf("%zu inputs replayed\n", runs);
  return runs > 0 ? 0 : 1;
}
