#include "ui/screens/address/TypeNameMap.h"

#include <bit>
#include <cstring>
#include <string>
#include <stdexcept>

namespace screens {

namespace {

constexpr size_t kMinSlots = 16;
constexpr uint64_t kHashSeed = 0x243F6A8885A308D3ull;
constexpr uint64_t kWordFactor = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kFinishFactor = 0xFF51AFD7ED558CCDull;
constexpr uint64_t kFinishFactor2 = 0xC4CEB9FE1A85EC53ull;
// Each 16-bit lane's lowest and highest bit: a word with a zero unit shows it in its lane's high
// bit of (w - ones) & ~w & highs, the lowest such lane being the first zero.
constexpr uint64_t kLaneOnes = 0x0001000100010001ull;
constexpr uint64_t kLaneHighs = 0x8000800080008000ull;
constexpr size_t kWordUnits = 4;

// One word of four units (the last of a name padded with zero units) into the hash.
uint64_t MixWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * kWordFactor;
  return hash ^ (hash >> 32);
}

// The length goes in last: a zero-ended name learns it only at its end. The slot is taken from
// the high bits and the tag from the low ones, so both are mixed from every word.
uint64_t FinishHash(uint64_t hash, size_t length) {
  hash ^= static_cast<uint64_t>(length);
  hash ^= hash >> 33;
  hash *= kFinishFactor;
  hash ^= hash >> 33;
  hash *= kFinishFactor2;
  return hash ^ (hash >> 33);
}

}  // namespace

uint64_t TypeNameMap::Hash(std::u16string_view name) {
  uint64_t hash = kHashSeed;
  const char16_t* units = name.data();
  const size_t count = name.size();
  size_t at = 0;
  for (; at + kWordUnits <= count; at += kWordUnits) {
    uint64_t word;
    std::memcpy(&word, units + at, sizeof word);
    hash = MixWord(hash, word);
  }
  if (at < count) {
    uint64_t word = 0;
    std::memcpy(&word, units + at, (count - at) * sizeof(char16_t));
    hash = MixWord(hash, word);
  }
  return FinishHash(hash, count);
}

uint64_t TypeNameMap::HashZ(const char16_t* name, size_t& length) {
  length = std::char_traits<char16_t>::length(name);
  return Hash({name, length});
}

uint64_t TypeNameMap::HashZ(const char16_t* name, const char16_t* end, size_t& length) {
  if constexpr (std::endian::native != std::endian::little) {
    const char16_t* unit = name;
    while (unit < end && *unit != u'\0') ++unit;
    length = static_cast<size_t>(unit - name);
    return Hash({name, length});
  }
  uint64_t hash = kHashSeed;
  const char16_t* at = name;
  while (end - at >= static_cast<std::ptrdiff_t>(kWordUnits)) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const uint64_t zeros = (word - kLaneOnes) & ~word & kLaneHighs;
    if (zeros != 0) {
      const unsigned lane = static_cast<unsigned>(std::countr_zero(zeros)) / 16;
      // The units before the zero, as Hash pads the last word.
      if (lane > 0) hash = MixWord(hash, word & ((uint64_t{1} << (16 * lane)) - 1));
      length = static_cast<size_t>(at - name) + lane;
      return FinishHash(hash, length);
    }
    hash = MixWord(hash, word);
    at += kWordUnits;
  }
  // Fewer than four units before end: one at a time.
  uint64_t word = 0;
  unsigned lane = 0;
  while (at + lane < end && at[lane] != u'\0') {
    word |= uint64_t{at[lane]} << (16 * lane);
    ++lane;
  }
  if (lane > 0) hash = MixWord(hash, word);
  length = static_cast<size_t>(at - name) + lane;
  return FinishHash(hash, length);
}

void TypeNameMap::Reserve(size_t buckets) {
  if (!m_entries.empty() || buckets <= m_slots.size()) return;
  const size_t slots = std::bit_ceil(std::max(buckets, kMinSlots));
  m_slots.assign(slots, 0);
  m_shift = static_cast<unsigned>(64 - std::countr_zero(slots));
  m_entries.reserve(buckets);
}

int32_t* TypeNameMap::Find(std::u16string_view name, uint64_t hash) {
  if (m_slots.empty()) return nullptr;
  const uint64_t slot = m_slots[Probe(name, hash)];
  return slot == 0 ? nullptr : &m_entries[(slot & kEntryMask) - 1].second;
}

const int32_t* TypeNameMap::Find(std::u16string_view name) const {
  return const_cast<TypeNameMap*>(this)->Find(name, Hash(name));
}

int32_t TypeNameMap::at(std::u16string_view name) const {
  const int32_t* feature = Find(name);
  if (feature == nullptr) throw std::out_of_range("TypeNameMap::at");
  return *feature;
}

void TypeNameMap::Add(std::u16string_view name, int32_t feature, uint64_t hash) {
  if ((m_entries.size() + 1) * 8 > m_slots.size() * kMaxLoadEighths) Grow();
  m_entries.emplace_back(name, feature);
  Place(hash, static_cast<uint32_t>(m_entries.size()));
}

void TypeNameMap::Place(uint64_t hash, uint32_t entry) {
  const size_t mask = m_slots.size() - 1;
  size_t at = SlotOf(hash);
  while (m_slots[at] != 0) at = (at + 1) & mask;
  m_slots[at] = (uint64_t{TagOf(hash)} << kTagShift) | entry;
}

void TypeNameMap::Grow() {
  const size_t slots = std::max(kMinSlots, m_slots.size() * 2);
  m_slots.assign(slots, 0);
  m_shift = static_cast<unsigned>(64 - std::countr_zero(slots));
  for (uint32_t e = 0; e < m_entries.size(); ++e) Place(Hash(m_entries[e].first), e + 1);
}

}  // namespace screens
