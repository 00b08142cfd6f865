// Jam file: the live-traffic records of one map, received whole from the traffic server and
// stored in the program folder as the map's stem + ".jam". The file is untrusted: every count,
// length and width in it is checked against the bytes that hold it before anything is allocated
// or read, and a bad file gives 0 and one error-log line.
//
// Layout (little-endian):
//   0       2  "JA"
//   2       1  kind: 'M' plain body, 'C' scrambled body (not read here)
//   3       2  version, two decimal digits: "03" or "04"
//   5       1  name length n
//   6       n  name (8-bit, no terminator)
//   6+n     4  map version
//   10+n    4  second header value (kept, not interpreted)
//   14+n    4  record count N, at most kMaxRecords
//   18+n       body
// Version 3 body: N records of 28 bytes: first, second, third value (i32 each), 4 ignored
// bytes, time (f64, days), fourth value (i32).
// Version 4 body: six column groups, carrying in turn (third), (second), (both), (third),
// (second), (both) of the second and third values. A group is a u32 count g (0: nothing
// follows) and, for g > 0, the packed blocks (jPackedBlock.h), each a u32 length L and L bytes,
// of the g first values, [the second values], [the third values], then the base time (f64,
// days), the block of g time offsets (seconds) and the block of g fourth values. The group
// counts add up to N; the records follow in group order. A value a group does not carry is -1;
// a record's time is base time + offset / 86400.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/text/jRefusal.h"
#include "engine/map/update/jJamFormat.h"

// What reading a jam file refused (see jRefusal.h); the values are the numbers its log line
// names, in its order.
enum class jJamRefusal : uint8_t {
  kNone,
  kNoMemory,            // records
  kBlockPastEnd,        // group
  kBlockTooShort,       // group, block bytes, values
  kCountPastEnd,        // group
  kGroupTooLarge,       // group, records, records left, header's records
  kBaseTimePastEnd,     // group
  kCountMismatch,       // records in the groups, header's records
  kShortHeader,         // file bytes
  kBadSignature,        // the two bytes found
  kUnknownKind,         // kind byte
  kBadVersionDigits,    // the two bytes found
  kUnsupportedVersion,  // version
  kHeaderCutShort,      // file bytes, name bytes, bytes needed
  kScrambled,           // (none)
  kTooManyRecords,      // records, most records
  kBodyTooShort,        // records, bytes needed, bytes left
  kTooLarge,            // the loader: file bytes, most bytes
  kShortRead,           // the loader: bytes read, file bytes
  kMapVersion,          // the loader: map version named, most map version
};

struct jJamRecord {
  int32_t road;      // first value: the road (object index) the record is about
  int32_t forward;   // second value, -1 = absent
  int32_t backward;  // third value, -1 = absent
  double timeDays;   // days, on the traffic server's date scale
  int32_t fourth;
};

class jJamFile {
 public:
  static constexpr uint32_t kMaxRecords = 0xFFFFF;
  static constexpr size_t kNameBytes = 256;  // 255 name bytes and the terminating zero

  jJamFile() = default;
  ~jJamFile();
  jJamFile(const jJamFile&) = delete;
  jJamFile& operator=(const jJamFile&) = delete;

  // Reads the file held in data[0, size) into this object, replacing what it held: 1 when the
  // file was read, else 0 with the object cleared. The key text, its length and the flag belong
  // to files of the scrambled kind, which are refused.
  int32_t Parse(const void* data, size_t size, const char* keyText = nullptr, int32_t keyLength = 0,
                int32_t keyFlag = 0);
  void Clear();

  int32_t Version() const { return m_version; }
  const char* Name() const { return m_name; }
  uint32_t MapVersion() const { return m_mapVersion; }
  uint32_t SecondValue() const { return m_secondValue; }
  uint32_t Count() const { return m_count; }
  // Null when Count() is 0.
  const jJamRecord* Records() const { return m_records; }
  // The most engine-block bytes the last Parse held at once.
  uint64_t PeakBytes() const { return m_peakBytes; }

 private:
  bool ReadRecordsV3(const uint8_t* body, size_t size, uint32_t count);
  bool ReadRecordsV4(const uint8_t* body, size_t size, uint32_t count);

  int32_t m_version = 0;
  char m_name[kNameBytes] = {};
  uint32_t m_mapVersion = 0;
  uint32_t m_secondValue = 0;
  uint32_t m_count = 0;
  jJamRecord* m_records = nullptr;  // jAlloc block of m_count records
  uint64_t m_peakBytes = 0;
};
