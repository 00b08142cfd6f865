/*
 * Builds a skin pack archive from named entries, with XML stored as UTF-16LE text and GIFs from
 * the gif writer. After the archive is written, it can overwrite the uncompressed size recorded in
 * the file's central directory for chosen entries, so that a pack can declare a size other than
 * its content's. WriteTo first writes the archive, then patches the file in place.
 */
#include "tests/support/skin/SkinPackBuilder.h"

#include <cstdio>
#include <cstring>

#include "platform/files/Path.h"
#include "platform/Text.h"

namespace testsupport {

namespace {

// The ZIP central directory header: its signature, its fixed 46-byte part (with the name length at
// offset 28), and the uncompressed size at offset 24.
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr size_t kCentralHeaderBytes = 46;
constexpr size_t kUncompressedSizeOffset = 24;

uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t{uint8_t(b[at])} | uint32_t{uint8_t(b[at + 1])} << 8 |
         uint32_t{uint8_t(b[at + 2])} << 16 | uint32_t{uint8_t(b[at + 3])} << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// An empty list leaves the file untouched. Otherwise the whole file is read, every central header
// whose name matches gets the size written little-endian, and the file is rewritten. If a name is
// listed twice, the later size is the one that stays.
bool PatchDeclaredSizes(const std::string& native,
                        const std::vector<std::pair<std::string, uint32_t>>& sizes) {
  if (sizes.empty()) return true;
  std::FILE* file = std::fopen(native.c_str(), "rb");
  if (!file) return false;
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  for (size_t at = 0; at + kCentralHeaderBytes <= bytes.size(); ++at) {
    if (Le32(bytes, at) != kCentralHeaderSignature) continue;
    const size_t nameLength = Le16(bytes, at + 28);
    if (at + kCentralHeaderBytes + nameLength > bytes.size()) break;
    const std::string name = bytes.substr(at + kCentralHeaderBytes, nameLength);
    for (const auto& [entry, size] : sizes) {
      if (entry != name) continue;
      for (int k = 0; k < 4; ++k) {
        bytes[at + kUncompressedSizeOffset + k] = static_cast<char>(size >> (8 * k));
      }
    }
  }
  file = std::fopen(native.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

// Each UTF-16 unit is written low byte first, after an optional FF FE byte-order mark: "A" gives
// 41 00.
std::string Utf16LeBytes(std::string_view utf8, bool withBom) {
  std::string out;
  if (withBom) out += "\xFF\xFE";
  for (char16_t c : platform::Utf8ToUtf16(utf8)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

SkinPackBuilder& SkinPackBuilder::AddXml(std::string_view name, std::string_view utf8, bool withBom) {
  return AddRaw(name, Utf16LeBytes(utf8, withBom));
}

SkinPackBuilder& SkinPackBuilder::AddGif(std::string_view name) {
  return AddGif(name, gifwriter::GradientGif(2, 2));
}

SkinPackBuilder& SkinPackBuilder::AddGif(std::string_view name, const gifwriter::GifSpec& spec) {
  return AddRaw(name, gifwriter::WriteGif(spec));
}

SkinPackBuilder& SkinPackBuilder::AddRaw(std::string_view name, std::string_view bytes) {
  m_archive.Add(name, bytes);
  return *this;
}

SkinPackBuilder& SkinPackBuilder::DeclareSize(std::string_view name, uint32_t sizeBytes) {
  m_declaredSizes.emplace_back(std::string(name), sizeBytes);
  return *this;
}

// The patch runs only if the archive was written, and both steps must succeed for true.
bool SkinPackBuilder::WriteTo(std::u16string_view path) const {
  return m_archive.WriteTo(path) && PatchDeclaredSizes(platform::ToNativePath(path), m_declaredSizes);
}

}  // namespace testsupport
