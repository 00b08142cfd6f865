// What the fuzz targets share: the one entry point every target defines, a scratch folder for
// readers that take a path, and the bytes as the text some readers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Called once per input, by libFuzzer or by the replay main; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A folder of the process's own under the temporary directory, made on first use and removed
// with what is in it when the process ends. Ends in '/'.
const std::u16string& ScratchFolder();

// Writes the bytes to name in the scratch folder, replacing what was there; the file's path.
std::u16string WriteScratchFile(std::u16string_view name, const uint8_t* data, size_t size);

// Removes the file name (and "name.bad", which readers make of damaged files) from the scratch
// folder, so that no input sees what an earlier one left.
void RemoveScratchFile(std::u16string_view name);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
