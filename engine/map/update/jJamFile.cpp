#include "engine/map/update/jJamFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/map/jByteCursor.h"
#include "engine/map/update/jPackedBlock.h"

namespace jam_file {

constexpr char kAllocName[] = "jJamFile";
constexpr size_t kSignatureBytes = 5;  // "JA", kind, two version digits
constexpr size_t kV3RecordBytes = kJamV3RecordBytes;
constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kAbsent = -1;

// Which of the second and third values each of the six version-4 groups carries.
constexpr const bool (&kCarriesForward)[kJamGroupCount] = kJamGroupCarriesSecond;
constexpr const bool (&kCarriesBackward)[kJamGroupCount] = kJamGroupCarriesThird;

enum class Column { kRoad, kForward, kBackward, kTime, kFourth };

const char* ColumnName(Column column) {
  switch (column) {
    case Column::kRoad: return "first-value";
    case Column::kForward: return "second-value";
    case Column::kBackward: return "third-value";
    case Column::kTime: return "time";
    case Column::kFourth: return "fourth-value";
  }
  return "?";
}

void LogBadFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogBadFile(const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  jErrorLogDated("bad jam file: %s", reason);
}

// Logs the refusal and records it with the line's numbers.
template <typename... Args>
void Refuse(jJamRefusal kind, const char* format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    LogBadFile("%s", format);
  } else {
    LogBadFile(format, args...);
  }
  jRefuseNumbers(kind, nullptr, args...);
}

// One engine block, given back when it goes out of scope unless released to an owner.
class EngineBlock {
 public:
  explicit EngineBlock(uint64_t size)
      : m_block(size == 0 || size > UINT32_MAX
                    ? nullptr
                    : jAlloc(static_cast<uint32_t>(size), kAllocName, __LINE__)) {}
  ~EngineBlock() {
    if (m_block != nullptr) jFree(m_block, kAllocName, __LINE__);
  }
  EngineBlock(const EngineBlock&) = delete;
  EngineBlock& operator=(const EngineBlock&) = delete;

  void* Get() const { return m_block; }
  void* Release() {
    void* block = m_block;
    m_block = nullptr;
    return block;
  }

 private:
  void* m_block;
};

// Allocates count records, notes the block in peakBytes and has fill write them: the filled
// records, or null (logged) when there is no memory for them.
template <typename Fill>
jJamRecord* AllocateRecords(uint32_t count, uint64_t& peakBytes, Fill fill) {
  const uint64_t bytes = uint64_t{count} * sizeof(jJamRecord);
  EngineBlock block(bytes);
  auto* records = static_cast<jJamRecord*>(block.Get());
  if (records == nullptr) {
    Refuse(jJamRefusal::kNoMemory, "no memory for %u records", count);
    return nullptr;
  }
  peakBytes = bytes;
  fill(records);
  return static_cast<jJamRecord*>(block.Release());
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

constexpr int kColumns = kJamColumnCount;
// Values decoded per column before they are gathered into records: small enough to stay in
// the cache, so the records are written in one sequential pass.
constexpr uint32_t kChunkValues = 512;

// One version-4 group, checked and ready to decode: every block lies inside the file and holds
// the group's values.
struct GroupPlan {
  uint32_t count = 0;
  double baseDays = 0;
  jPackedColumn columns[kColumns];
};

// Takes one length-prefixed packed block and opens it for g values.
bool OpenColumn(jByteCursor& cursor, int group, Column column, uint32_t g, jPackedColumn* out) {
  uint32_t length = 0;
  const uint8_t* block = nullptr;
  if (cursor.ReadU32(&length)) block = cursor.Take(length);
  if (block == nullptr) {
    Refuse(jJamRefusal::kBlockPastEnd, "group %d: the %s block passes the end of the file", group,
           ColumnName(column));
    return false;
  }
  if (!out->Open(g, block, length)) {
    Refuse(jJamRefusal::kBlockTooShort,
           "group %d: the %s block of %u bytes does not hold %u values", group, ColumnName(column),
           length, g);
    return false;
  }
  return true;
}

// Walks the six groups without allocating: every count must fit what is left of the header's
// count and every block must lie in the file and hold its values. The counts must add up.
bool PlanGroups(const uint8_t* body, size_t size, uint32_t count, GroupPlan* plans) {
  jByteCursor cursor(body, size);
  uint32_t total = 0;
  for (int group = 0; group < kJamGroupCount; ++group) {
    GroupPlan& plan = plans[group];
    if (!cursor.ReadU32(&plan.count)) {
      Refuse(jJamRefusal::kCountPastEnd, "group %d: its count passes the end of the file", group);
      return false;
    }
    const uint32_t g = plan.count;
    if (g == 0) continue;
    if (g > count - total) {
      Refuse(jJamRefusal::kGroupTooLarge, "group %d: %u records, %u of the header's %u left", group,
             g, count - total, count);
      return false;
    }
    total += g;
    auto open = [&](Column column) {
      return OpenColumn(cursor, group, column, g, &plan.columns[static_cast<int>(column)]);
    };
    if (!open(Column::kRoad)) return false;
    if (kCarriesForward[group] && !open(Column::kForward)) return false;
    if (kCarriesBackward[group] && !open(Column::kBackward)) return false;
    if (!cursor.ReadF64(&plan.baseDays)) {
      Refuse(jJamRefusal::kBaseTimePastEnd, "group %d: its base time passes the end of the file",
             group);
      return false;
    }
    if (!open(Column::kTime) || !open(Column::kFourth)) return false;
  }
  if (total != count) {
    Refuse(jJamRefusal::kCountMismatch, "the groups hold %u records, the header says %u", total,
           count);
    return false;
  }
  return true;
}

// Decodes a planned group into its g records, chunk by chunk.
void DecodeGroup(int group, GroupPlan& plan, jJamRecord* records) {
  int32_t values[kColumns][kChunkValues];
  const bool forward = kCarriesForward[group];
  const bool backward = kCarriesBackward[group];
  for (uint32_t first = 0; first < plan.count; first += kChunkValues) {
    const uint32_t n = plan.count - first < kChunkValues ? plan.count - first : kChunkValues;
    for (Column column :
         {Column::kRoad, Column::kForward, Column::kBackward, Column::kTime, Column::kFourth}) {
      const int c = static_cast<int>(column);
      if ((column == Column::kForward && !forward) || (column == Column::kBackward && !backward)) {
        continue;
      }
      plan.columns[c].Decode(first, n, values[c]);
    }
    jJamRecord* out = records + first;
    for (uint32_t j = 0; j < n; ++j) {
      out[j].road = values[static_cast<int>(Column::kRoad)][j];
      out[j].forward = forward ? values[static_cast<int>(Column::kForward)][j] : kAbsent;
      out[j].backward = backward ? values[static_cast<int>(Column::kBackward)][j] : kAbsent;
      out[j].timeDays = plan.baseDays + values[static_cast<int>(Column::kTime)][j] / kSecondsPerDay;
      out[j].fourth = values[static_cast<int>(Column::kFourth)][j];
    }
  }
}

}  // namespace jam_file

jJamFile::~jJamFile() { Clear(); }

void jJamFile::Clear() {
  if (m_records != nullptr) jFree(m_records, jam_file::kAllocName, __LINE__);
  m_records = nullptr;
  m_count = 0;
  m_version = 0;
  m_name[0] = '\0';
  m_mapVersion = 0;
  m_secondValue = 0;
}

int32_t jJamFile::Parse(const void* data, size_t size, const char* /*keyText*/,
                        int32_t /*keyLength*/, int32_t /*keyFlag*/) {
  Clear();
  m_peakBytes = 0;
  if (data == nullptr) size = 0;
  jByteCursor cursor(static_cast<const uint8_t*>(data), size);

  uint8_t signature[jam_file::kSignatureBytes] = {};
  if (!cursor.Read(signature, sizeof(signature))) {
    jam_file::Refuse(jJamRefusal::kShortHeader, "%zu bytes are too few for a header", size);
    return 0;
  }
  if (signature[0] != 'J' || signature[1] != 'A') {
    jam_file::Refuse(jJamRefusal::kBadSignature, "no \"JA\" signature: 0x%02X 0x%02X", signature[0],
                     signature[1]);
    return 0;
  }
  const uint8_t kind = signature[2];
  if (kind != kJamKindPlain && kind != kJamKindScrambled) {
    jam_file::Refuse(jJamRefusal::kUnknownKind, "unknown kind 0x%02X", kind);
    return 0;
  }
  if (!jam_file::IsDigit(signature[3]) || !jam_file::IsDigit(signature[4])) {
    jam_file::Refuse(jJamRefusal::kBadVersionDigits, "the version is not two digits: 0x%02X 0x%02X",
                     signature[3], signature[4]);
    return 0;
  }
  const int32_t version = (signature[3] - '0') * 10 + (signature[4] - '0');
  if (version != 3 && version != 4) {
    jam_file::Refuse(jJamRefusal::kUnsupportedVersion, "version %d is not supported (3 or 4)",
                     version);
    return 0;
  }

  uint8_t nameLength = 0;
  char name[kNameBytes] = {};
  uint32_t mapVersion = 0;
  uint32_t secondValue = 0;
  uint32_t count = 0;
  cursor.ReadU8(&nameLength);
  cursor.Read(name, nameLength);
  cursor.ReadU32(&mapVersion);
  cursor.ReadU32(&secondValue);
  cursor.ReadU32(&count);
  if (!cursor.Ok()) {
    jam_file::Refuse(jJamRefusal::kHeaderCutShort,
                     "the header is cut short at %zu bytes (name of %u bytes, %zu needed)", size,
                     nameLength, jam_file::kSignatureBytes + 1 + size_t{nameLength} + 12);
    return 0;
  }
  if (kind == kJamKindScrambled) {
    // Plain files are all the traffic server sends to this program; the scrambled body needs
    // a key scheme it does not have.
    jam_file::Refuse(jJamRefusal::kScrambled, "scrambled bodies are not supported");
    return 0;
  }
  if (count > kMaxRecords) {
    jam_file::Refuse(jJamRefusal::kTooManyRecords, "%u records, more than %u", count, kMaxRecords);
    return 0;
  }

  if (count != 0) {
    const uint8_t* body = static_cast<const uint8_t*>(data) + cursor.Offset();
    const bool read = version == 3 ? ReadRecordsV3(body, cursor.Remaining(), count)
                                   : ReadRecordsV4(body, cursor.Remaining(), count);
    if (!read) return 0;
  }
  m_version = version;
  std::memcpy(m_name, name, nameLength);
  m_name[nameLength] = '\0';
  m_mapVersion = mapVersion;
  m_secondValue = secondValue;
  m_count = count;
  return 1;
}

bool jJamFile::ReadRecordsV3(const uint8_t* body, size_t size, uint32_t count) {
  const uint64_t needed = uint64_t{count} * jam_file::kV3RecordBytes;
  if (needed > size) {
    jam_file::Refuse(jJamRefusal::kBodyTooShort, "%u records need %llu bytes, %zu left", count,
                     static_cast<unsigned long long>(needed), size);
    return false;
  }
  m_records = jam_file::AllocateRecords(count, m_peakBytes, [&](jJamRecord* records) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* raw = body + size_t{i} * jam_file::kV3RecordBytes;
      jJamRecord& record = records[i];
      std::memcpy(&record.road, raw + 0, 4);
      std::memcpy(&record.forward, raw + 4, 4);
      std::memcpy(&record.backward, raw + 8, 4);
      std::memcpy(&record.timeDays, raw + 16, 8);
      std::memcpy(&record.fourth, raw + 24, 4);
    }
  });
  return m_records != nullptr;
}

bool jJamFile::ReadRecordsV4(const uint8_t* body, size_t size, uint32_t count) {
  jam_file::GroupPlan plans[kJamGroupCount];
  if (!jam_file::PlanGroups(body, size, count, plans)) return false;

  // Only a file whose every block checked out gets its records allocated; the counts add up
  // to count, so one block holds them all and each group decodes into its own slice.
  m_records = jam_file::AllocateRecords(count, m_peakBytes, [&](jJamRecord* records) {
    uint32_t done = 0;
    for (int group = 0; group < kJamGroupCount; ++group) {
      jam_file::DecodeGroup(group, plans[group], records + done);
      done += plans[group].count;
    }
  });
  return m_records != nullptr;
}
