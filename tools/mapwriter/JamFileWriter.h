// Writes jam files (versions 3 and 4) from the format's description, independently of the
// decoder (only the format's numbers are shared: jJamFormat.h), so that the demo generator
// writes its jam file and tests and benchmarks build good files, and bad ones on purpose.
//
//   "JA", kind ('M' plain, 'C' scrambled), version as two decimal digits, u8 name length, name,
//   u32 map version, u32 second header value, u32 record count N, body; all little-endian.
//   Version 3 body: N records of 28 bytes: i32 first, i32 second, i32 third, 4 unused bytes,
//   f64 time in days, i32 fourth.
//   Version 4 body: six groups, carrying of the second and third values in turn (third),
//   (second), (both), (third), (second), (both). A group is u32 g; for g > 0 then the packed
//   blocks (u32 length + bytes) of the first values, [second], [third], the f64 base time in
//   days, the block of time offsets in seconds, the block of fourth values.
//   Packed block: encoding byte, then 0 raw: g i32; 1 scaled: numbers c, s, a 5-bit width w and
//   g fields of w bits, value = c + s * field; 2 delta: numbers c, s, f, width w and g - 1
//   fields, value 0 = f, value i = value i-1 + c + s * field. Fields are written last value
//   first. Bit streams fill each byte from its least significant bit; a field is written least
//   significant bit first. A number is a sign bit (1 positive), a 2-bit selector of 2, 13, 21 or
//   32 magnitude bits, and the magnitude. Arithmetic is modulo 2^32.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/map/update/jJamFormat.h"

namespace mapwriter {

// An LSB-first bit stream.
class JamBitWriter {
 public:
  // The low `width` (0..32) bits of value.
  JamBitWriter& Bits(uint32_t value, int width);
  // A number spelled out: sign bit, selector, magnitude (its low bits when it does not fit).
  JamBitWriter& Number(bool positive, int selector, uint32_t magnitude);
  // A number in the narrowest selector that holds |value| (|value| < 2^32); 0 is positive.
  JamBitWriter& Number(int64_t value);

  size_t BitCount() const { return m_bits; }
  // The stream, the last byte padded with zero bits.
  std::string Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
  size_t m_bits = 0;
};

enum class JamEncoding : uint8_t {
  kRaw = kPackedRaw,
  kScaled = kPackedScaled,
  kDelta = kPackedDelta,
  kSmallest = 255,
};

// Packed blocks, encoding byte first, without their length prefix.
std::string JamRawBlock(const std::vector<int32_t>& values);
// The narrowest scaled / delta block for the values; nullopt when a field would need more
// than 31 bits.
std::optional<std::string> JamScaledBlock(const std::vector<int32_t>& values);
std::optional<std::string> JamDeltaBlock(const std::vector<int32_t>& values);
// The block in the asked encoding, raw when that encoding cannot hold the values; kSmallest
// picks the shortest of the three.
std::string JamBlock(const std::vector<int32_t>& values, JamEncoding encoding);
// Hand-made bit-packed blocks: numbers and width as given, fields listed in value order
// (fields[0] belongs to value 0 for scaled, to value 1 for delta) and written backwards.
std::string JamScaledBlock(int64_t base, int64_t step, int width,
                           const std::vector<uint32_t>& fields);
std::string JamDeltaBlock(int64_t base, int64_t step, int64_t first, int width,
                          const std::vector<uint32_t>& fields);

struct JamRecordV3 {
  int32_t first = 0;
  int32_t second = -1;
  int32_t third = -1;
  double timeDays = 0;
  int32_t fourth = 0;
};

// A version-4 record; second or third is not written where its group does not carry it.
struct JamRecordV4 {
  int32_t first = 0;
  int32_t second = -1;
  int32_t third = -1;
  int32_t timeOffsetS = 0;
  int32_t fourth = 0;
};

enum class JamColumn { kFirst = 0, kSecond, kThird, kTime, kFourth };

struct JamGroup {
  std::vector<JamRecordV4> records;
  double baseTimeDays = 0;
  std::array<JamEncoding, kJamColumnCount> encoding{JamEncoding::kSmallest, JamEncoding::kSmallest,
                                                    JamEncoding::kSmallest, JamEncoding::kSmallest,
                                                    JamEncoding::kSmallest};
  // Replaces a column's packed block (the bytes after the length prefix).
  std::array<std::optional<std::string>, kJamColumnCount> blockOverride;
  // Replaces a column block's length prefix.
  std::array<std::optional<uint32_t>, kJamColumnCount> lengthOverride;
  // Replaces g.
  std::optional<uint32_t> declaredCount;
};

class JamFileWriter {
 public:
  JamFileWriter& Kind(char kind);
  JamFileWriter& Version(int version);  // written as two digits
  JamFileWriter& VersionText(const std::string& twoCharacters);
  JamFileWriter& Name(const std::string& name);
  JamFileWriter& MapVersion(uint32_t value);
  JamFileWriter& SecondValue(uint32_t value);
  // Declares a record count other than the records added.
  JamFileWriter& Count(uint32_t count);
  // Version 3 records.
  JamFileWriter& Record(const JamRecordV3& record);
  // Version 4 groups, 0..5; groups never set are empty.
  JamFileWriter& Group(int index, const JamGroup& group);
  // Replaces the whole body.
  JamFileWriter& Body(const std::string& bytes);
  // Bytes appended after the body.
  JamFileWriter& Trailer(const std::string& bytes);

  std::string Bytes() const;
  // The records added, as many as the body holds (version 3 records, or the version-4 groups'
  // records in group order).
  uint32_t RecordCount() const;
  // Offset of the body in Bytes().
  size_t BodyOffset() const;

 private:
  std::string Header() const;
  std::string BodyV3() const;
  std::string BodyV4() const;

  char m_kind = kJamKindPlain;
  std::string m_version = "04";
  std::string m_name = "Map";
  uint32_t m_mapVersion = 0;
  uint32_t m_secondValue = 0;
  std::optional<uint32_t> m_count;
  std::vector<JamRecordV3> m_records;
  std::array<JamGroup, kJamGroupCount> m_groups;
  std::optional<std::string> m_body;
  std::string m_trailer;
};

}  // namespace mapwriter
