/*
 * Builds point-list files in memory. The 4-byte header is assembled only when Bytes is called, so
 * Magic and Count may come before or after the points. Each point's offset is kept relative to the
 * body, and PointOffset adds the header so a test can find a byte to corrupt. WriteTo stores the
 * same bytes, whole or cut, in a file.
 */
#include "tests/support/builders/PointListFileBuilder.h"

#include <cstdio>

#include "engine/core/jLittleEndian.h"
#include "platform/files/File.h"

namespace testsupport {
namespace {

constexpr size_t kHeaderBytes = 4;

}  // namespace

PointListFileBuilder& PointListFileBuilder::Magic(uint16_t magic) {
  m_magic = magic;
  return *this;
}

PointListFileBuilder& PointListFileBuilder::Count(uint16_t count) {
  m_count = count;
  return *this;
}

PointListFileBuilder& PointListFileBuilder::Point(double latitudeRad, double longitudeRad,
                                                  std::u16string_view name) {
  // The length is the name's unit count cast to 16 bits, so names longer than 65535 units get a
  // wrapped length.
  return PointWithLength(latitudeRad, longitudeRad, static_cast<uint16_t>(name.size()), name);
}

PointListFileBuilder& PointListFileBuilder::PointWithLength(double latitudeRad, double longitudeRad,
                                                            uint16_t declaredLength,
                                                            std::u16string_view name) {
  m_pointOffsets.push_back(m_body.size());
  ::PutF64(m_body, latitudeRad);
  ::PutF64(m_body, longitudeRad);
  ::PutU16(m_body, declaredLength);
  // All units of name are written, whatever declaredLength says.
  for (char16_t unit : name) ::PutU16(m_body, static_cast<uint16_t>(unit));
  ++m_points;
  return *this;
}

std::string PointListFileBuilder::Bytes() const {
  std::string out;
  ::PutU16(out, m_magic);
  ::PutU16(out, m_count.value_or(m_points));
  return out + m_body;
}

// substr keeps the whole file when keep is beyond its size.
std::string PointListFileBuilder::Bytes(size_t keep) const { return Bytes().substr(0, keep); }

size_t PointListFileBuilder::PointOffset(int index) const {
  return kHeaderBytes + m_pointOffsets.at(static_cast<size_t>(index));
}

bool PointListFileBuilder::WriteTo(std::u16string_view path) const {
  return WriteTo(path, std::string::npos);
}

bool PointListFileBuilder::WriteTo(std::u16string_view path, size_t keep) const {
  const std::string bytes = Bytes(keep);
  std::FILE* file = platform::OpenFile(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failed close also makes the result false.
  return std::fclose(file) == 0 && written;
}

}  // namespace testsupport
