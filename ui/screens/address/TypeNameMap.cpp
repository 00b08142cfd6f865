#include "ui/screens/address/TypeNameMap.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace screens {

namespace {

constexpr size_t kMinSlots = 16;
// Slots are at most this full (eighths) before the map grows: a map sized for its names never does.
constexpr size_t kMaxLoadEighths = 7;
constexpr uint64_t kEntryMask = 0xFFFFFFFFull;
constexpr unsigned kTagShift = 32;

}  // namespace

void TypeNameMap::Reserve(size_t buckets) {
  if (!m_entries.empty() || buckets <= m_slots.size()) return;
  const size_t slots = std::bit_ceil(std::max(buckets, kMinSlots));
  m_slots.assign(slots, 0);
  m_shift = static_cast<unsigned>(64 - std::countr_zero(slots));
  m_entries.reserve(buckets);
}

int32_t* TypeNameMap::Find(std::u16string_view name, uint64_t hash) {
  if (m_slots.empty()) return nullptr;
  const size_t mask = m_slots.size() - 1;
  const uint32_t tag = TagOf(hash);
  for (size_t at = SlotOf(hash);; at = (at + 1) & mask) {
    const uint64_t slot = m_slots[at];
    if (slot == 0) return nullptr;
    if (static_cast<uint32_t>(slot >> kTagShift) != tag) continue;
    value_type& entry = m_entries[(slot & kEntryMask) - 1];
    // Bytes compared at once: the names' characters one by one cost more than the search.
    if (entry.first.size() == name.size() &&
        (name.empty() ||
         std::memcmp(entry.first.data(), name.data(), name.size() * sizeof(char16_t)) == 0)) {
      return &entry.second;
    }
  }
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
