// The input of map_entries: a map archive's entries as plain bytes, so that a mutation lands in
// an entry's content and the archive built from them carries the right CRC for it (a mutated
// archive is refused by its CRCs before anything is drawn). Each entry is
//   method (1 byte: 0 stored, else deflated), name length (1 byte), name, size (4 bytes,
//   little-endian), the bytes;
// an entry cut short keeps what is there, and what follows the last whole header is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapwriter/MapArchiveBuilder.h"

namespace fuzz {

struct ArchiveEntry {
  std::string name;
  std::string bytes;
  mapwriter::ArchiveMethod method = mapwriter::ArchiveMethod::Deflated;
};

inline std::string EncodeEntries(const std::vector<ArchiveEntry>& entries) {
  std::string out;
  for (const ArchiveEntry& entry : entries) {
    out.push_back(entry.method == mapwriter::ArchiveMethod::Stored ? '\0' : '\1');
    out.push_back(static_cast<char>(entry.name.size() & 0xFF));
    out.append(entry.name, 0, entry.name.size() & 0xFF);
    const auto size = static_cast<uint32_t>(entry.bytes.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    out += entry.bytes;
  }
  return out;
}

inline std::vector<ArchiveEntry> DecodeEntries(std::string_view in) {
  std::vector<ArchiveEntry> entries;
  size_t at = 0;
  while (in.size() - at >= 2) {
    ArchiveEntry entry;
    entry.method =
        in[at] == '\0' ? mapwriter::ArchiveMethod::Stored : mapwriter::ArchiveMethod::Deflated;
    const size_t nameLength = static_cast<uint8_t>(in[at + 1]);
    at += 2;
    if (in.size() - at < nameLength + 4) break;
    entry.name = in.substr(at, nameLength);
    at += nameLength;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    at += 4;
    const size_t taken = size < in.size() - at ? size : in.size() - at;
    entry.bytes = in.substr(at, taken);
    at += taken;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace fuzz
