/*
 * Stores text values in a chained hash table and adds typed access, a first-insertion key order,
 * and a byte-stream and Base64 form on top. SetAt, Find and RemoveAll work on the table alone.
 * SetString, Clear and operator= also keep the key order in step, while Copy and Load fill the
 * table through SetAt, so they leave the order empty. Save walks the table with ForEach, so the
 * stream holds pairs in table order. Load reads them back through ReadChars, which checks each
 * length against the bytes left before it allocates.
 */
#include "ui/toolkit/skin/CPropertyMap.h"

#include <limits>
#include <string>

#include "engine/core/text/jTextNumbers.h"
#include "platform/Text.h"
#include "ui/toolkit/skin/SkinBase64.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {

namespace {

// Six digits after the point, the precision %lf uses, so SetDouble stores every number with six
// decimals.
constexpr int kDoubleDecimals = 6;  // "%lf"

// Number texts are ASCII; anything else ends the number where it stands.
std::string NarrowNumberText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Stopping here rather than skipping the unit means a non-ASCII unit inside a number cuts the
    // number there; the digits on either side are not joined.
    if (c >= 0x80) break;
    out += static_cast<char>(c);
  }
  return out;
}

// Reads a 32-bit character count and then that many UTF-16LE units, low byte first. The count is
// checked against half the bytes left before resize, so a count of 5 needs 10 bytes, and a forged
// count of a million with 10 bytes left fails without allocating.
bool ReadChars(CSkinByteStream& stream, std::u16string& text) {
  uint32_t length = 0;
  if (!stream.ReadUint32(length)) return false;
  if (length > stream.Remaining() / 2) return false;
  text.resize(length);
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t unit[2];
    if (!stream.Read(unit, 2)) return false;
    text[i] = static_cast<char16_t>(unit[0] | unit[1] << 8);
  }
  return true;
}

// Mirrors ReadChars: the count comes first, then each unit as its low byte and then its high byte,
// all written in one block.
void WriteChars(CSkinByteStream& stream, const std::u16string& text) {
  stream.WriteUint32(static_cast<uint32_t>(text.size()));
  std::vector<uint8_t> bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  stream.Write(bytes.data(), bytes.size());
}

}  // namespace

CPropertyMap::CPropertyMap() { InitHashTable(kDefaultBuckets); }

CPropertyMap::CPropertyMap(const CPropertyMap& other) : CPropertyMap() { Copy(&other); }

CPropertyMap& CPropertyMap::operator=(const CPropertyMap& other) {
  if (this != &other) {
    Copy(&other);
    m_keyOrder = other.m_keyOrder;
  }
  return *this;
}

// Worked: "ab" gives 0*33+97 = 97, then 97*33+98 = 3299, which lands in bucket 3299 % 17 = 1 of a
// default table. The unsigned arithmetic wraps on long keys.
uint32_t CPropertyMap::HashKey(std::u16string_view key) {
  uint32_t h = 0;
  for (char16_t c : key) h = h * 33u + c;
  return h;
}

// Zero buckets would make the modulo in Find and SetAt divide by zero, so zero becomes the default
// 17; an empty source in Copy asks for exactly this.
void CPropertyMap::InitHashTable(uint32_t buckets) {
  m_buckets.assign(buckets == 0 ? kDefaultBuckets : buckets, {});
  m_count = 0;
}

void CPropertyMap::RemoveAll() {
  for (auto& chain : m_buckets) chain.clear();
  m_count = 0;
}

const CPropertyMap::Association* CPropertyMap::Find(std::u16string_view key) const {
  const auto& chain = m_buckets[HashKey(key) % m_buckets.size()];
  for (const auto& association : chain) {
    if (association.first == key) return &association;
  }
  return nullptr;
}

// An existing key keeps its place in its chain and only changes value, so the count grows only for
// new keys.
void CPropertyMap::SetAt(std::u16string_view key, std::u16string_view value) {
  auto& chain = m_buckets[HashKey(key) % m_buckets.size()];
  for (auto& association : chain) {
    if (association.first == key) {
      association.second = value;
      return;
    }
  }
  // New associations go to the head of their chain, as the framework map puts them.
  chain.insert(chain.begin(), Association(std::u16string(key), std::u16string(value)));
  ++m_count;
}

bool CPropertyMap::Lookup(std::u16string_view key, std::u16string& value) const {
  const Association* found = Find(key);
  if (!found) return false;
  value = found->second;
  return true;
}

bool CPropertyMap::Contains(std::u16string_view key) const { return Find(key) != nullptr; }

void CPropertyMap::ForEach(
    const std::function<void(const std::u16string&, const std::u16string&)>& visit) const {
  for (const auto& chain : m_buckets) {
    for (const auto& association : chain) visit(association.first, association.second);
  }
}

int32_t CPropertyMap::GetInt(std::u16string_view key, int32_t def) const {
  const Association* found = Find(key);
  if (!found) return def;
  const std::optional<long long> value = ParseLeadingInteger(NarrowNumberText(found->second));
  if (!value) return def;
  // Worked: text "3000000000" parses beyond 32 bits and returns 2147483647; the minimum clamps the
  // same way.
  if (*value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (*value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(*value);
}

double CPropertyMap::GetDouble(std::u16string_view key, double def) const {
  const Association* found = Find(key);
  if (!found) return def;
  const std::string text = NarrowNumberText(found->second);
  size_t pos = 0;
  const std::optional<double> value = ParseLeadingDouble(text, pos);
  return value ? *value : def;
}

std::u16string CPropertyMap::GetString(std::u16string_view key, std::u16string_view def) const {
  const Association* found = Find(key);
  return found ? found->second : std::u16string(def);
}

std::u16string CPropertyMap::GetRaw(std::u16string_view key, std::u16string_view def) const {
  return GetString(key, def);
}

void CPropertyMap::SetInt(std::u16string_view key, int32_t value) {
  SetString(key, platform::WidenAscii(std::to_string(value)));
}

void CPropertyMap::SetDouble(std::u16string_view key, double value) {
  std::string text;
  AppendFixed(text, value, kDoubleDecimals);
  SetString(key, platform::WidenAscii(text));
}

void CPropertyMap::SetString(std::u16string_view key, std::u16string_view value) {
  // Find runs before SetAt so that a key joins the key order only the first time it is set; later
  // sets change just its value.
  if (!Find(key)) m_keyOrder.emplace_back(key);
  SetAt(key, value);
}

void CPropertyMap::Clear() {
  RemoveAll();
  m_keyOrder.clear();
}

// Returns E_POINTER for null and does nothing when copying itself. The table is rebuilt with one
// bucket per source entry (17 when the source is empty) and refilled pair by pair.
int32_t CPropertyMap::Copy(const CPropertyMap* other) {
  if (!other) return E_POINTER;
  if (other == this) return S_OK;
  // The key order belongs to the associations it names: it goes with them.
  m_keyOrder.clear();
  InitHashTable(static_cast<uint32_t>(other->m_count));
  other->ForEach([this](const std::u16string& key, const std::u16string& value) { SetAt(key, value); });
  return S_OK;
}

int32_t CPropertyMap::Save(CSkinByteStream* stream) const {
  if (!stream) return E_POINTER;
  // The count written is m_count, which equals the number of pairs ForEach visits, so Load reads
  // exactly as many pairs as were saved.
  stream->WriteUint32(static_cast<uint32_t>(m_count));
  ForEach([stream](const std::u16string& key, const std::u16string& value) {
    WriteChars(*stream, key);
    WriteChars(*stream, value);
  });
  return S_OK;
}

int32_t CPropertyMap::Load(CSkinByteStream* stream) {
  if (!stream) return E_POINTER;
  // Cleared before reading, so a stream that fails anywhere leaves the map empty; the second Clear
  // also drops pairs read before a bad one.
  Clear();
  uint32_t count = 0;
  // Each pair needs at least its two lengths.
  if (!stream->ReadUint32(count) || count > stream->Remaining() / 8) return E_FAIL;
  // With 16 bytes left after the count, at most 2 pairs pass the check, and a claimed count of 3
  // fails at once.
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string key, value;
    if (!ReadChars(*stream, key) || !ReadChars(*stream, value)) {
      Clear();
      return E_FAIL;
    }
    SetAt(key, value);
  }
  return S_OK;
}

int32_t CPropertyMap::ToBase64(std::u16string& out) const {
  // Cleared first, so out is empty whenever the result is not S_OK.
  out.clear();
  CSkinByteStream stream;
  const int32_t result = Save(&stream);
  if (result != S_OK) return result;
  out = EncodeBase64(stream.Bytes());
  return S_OK;
}

int32_t CPropertyMap::FromBase64(std::u16string_view text) {
  // Empty text is the empty map and succeeds; text that is not strict Base64 empties the map and
  // returns E_FAIL.
  if (text.empty()) {
    Clear();
    return S_OK;
  }
  std::optional<std::vector<uint8_t>> bytes = DecodeBase64Strict(text);
  if (!bytes) {
    Clear();
    return E_FAIL;
  }
  CSkinByteStream stream(std::move(*bytes));
  return Load(&stream);
}

}  // namespace toolkit
