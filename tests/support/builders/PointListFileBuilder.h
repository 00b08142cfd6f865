// Writes point-list files in the binary form from its description, independently of the reader:
//   u16 magic (33), u16 count, then per point f64 latitude, f64 longitude (radians), u16 name
//   length in UTF-16 units and the name's units, all little-endian.
// The count is the number of points added unless a test sets another one, and any field can be
// made wrong on purpose, so tests can build truncated and inconsistent files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class PointListFileBuilder {
 public:
  static constexpr uint16_t kMagic = 33;

  PointListFileBuilder& Magic(uint16_t magic);
  // Declares a count other than the number of points added.
  PointListFileBuilder& Count(uint16_t count);
  PointListFileBuilder& Point(double latitudeRad, double longitudeRad, std::u16string_view name);
  // A point whose length field says declaredLength while name holds the units actually written.
  PointListFileBuilder& PointWithLength(double latitudeRad, double longitudeRad,
                                        uint16_t declaredLength, std::u16string_view name);

  // The file's bytes; Bytes(n) keeps only the first n of them.
  std::string Bytes() const;
  std::string Bytes(size_t keep) const;
  // Byte offset where point `index` starts (its latitude).
  size_t PointOffset(int index) const;
  bool WriteTo(std::u16string_view path) const;
  bool WriteTo(std::u16string_view path, size_t keep) const;

 private:
  uint16_t m_magic = kMagic;
  std::optional<uint16_t> m_count;
  uint16_t m_points = 0;
  std::string m_body;
  std::vector<size_t> m_pointOffsets;  // into m_body
};

}  // namespace testsupport
