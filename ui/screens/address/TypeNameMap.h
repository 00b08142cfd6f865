// The named objects of one kind of the current chart: a hash map from an object's exact name
// (UTF-16, compared code unit by code unit) to its feature index. It is given its size once,
// before the first name, and then never rehashes while the names it was sized for go in: open
// addressing over a power of two of slots, at least the buckets asked for, each slot a name's
// hash tag and its entry number. The entries themselves (name view, feature) lie in one array
// in the order they were entered, which is the order iteration gives; filling the map costs no
// allocation per name. Names are held by view: the owner keeps their text alive (the address
// index's arena does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace screens {

class TypeNameMap {
 public:
  using value_type = std::pair<std::u16string_view, int32_t>;
  using const_iterator = std::vector<value_type>::const_iterator;

  // The hash the map files name under: the name's units taken four at a time (eight bytes a
  // step, not one unit a step: a million names are hashed at every opening of the index).
  static uint64_t Hash(std::u16string_view name);
  // Hash of a zero-ended name, and its length.
  static uint64_t HashZ(const char16_t* name, size_t& length);
  // The same for a name among others in one block of texts that ends at end (a chart's text
  // section): nothing at or past end is read, so a name's last units may be read a word at a
  // time. A name that runs to end without a zero ends there.
  static uint64_t HashZ(const char16_t* name, const char16_t* end, size_t& length);

  // Room for this many buckets, taken before the first name.
  void Reserve(size_t buckets);
  // The feature of name (hash: Hash(name)), or null.
  int32_t* Find(std::u16string_view name, uint64_t hash);
  const int32_t* Find(std::u16string_view name) const;
  // Starts fetching the slot a name with this hash would take, for a Find soon after.
  void Prefetch(uint64_t hash) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[SlotOf(hash)]);
  }
  // Enters a name that is not in the map yet.
  void Add(std::u16string_view name, int32_t feature, uint64_t hash);
  // The feature of name (hash: Hash(name)); when the name is not in the map yet, enters it with
  // feature, holding the view keep(name) gives (the same text, where it is to stay), and sets
  // added. One search of the slots for both.
  template <class Keep>
  int32_t* FindOrAdd(std::u16string_view name, uint64_t hash, int32_t feature, Keep&& keep,
                     bool& added);

  // Standard map lookups, for readers that take the map as a whole.
  int32_t at(std::u16string_view name) const;
  size_t count(std::u16string_view name) const { return Find(name) != nullptr ? 1 : 0; }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  size_t MemoryBytes() const {
    return m_slots.capacity() * sizeof(uint64_t) + m_entries.capacity() * sizeof(value_type);
  }

 private:
  static constexpr uint64_t kEntryMask = 0xFFFFFFFFull;
  static constexpr unsigned kTagShift = 32;
  // Slots are at most this full (eighths) before the map grows: a map sized for its names never
  // does.
  static constexpr size_t kMaxLoadEighths = 7;

  size_t SlotOf(uint64_t hash) const { return static_cast<size_t>(hash >> m_shift); }
  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash); }
  void Grow();
  void Place(uint64_t hash, uint32_t entry);
  // The slot holding name (hash: Hash(name)), or the empty slot where it would go; the slots
  // must not be empty. Bytes compared at once: the names' characters one by one cost more than
  // the search.
  size_t Probe(std::u16string_view name, uint64_t hash) const {
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t at = SlotOf(hash);; at = (at + 1) & mask) {
      const uint64_t slot = m_slots[at];
      if (slot == 0) return at;
      if (static_cast<uint32_t>(slot >> kTagShift) != tag) continue;
      const value_type& entry = m_entries[(slot & kEntryMask) - 1];
      if (entry.first.size() == name.size() &&
          (name.empty() ||
           std::memcmp(entry.first.data(), name.data(), name.size() * sizeof(char16_t)) == 0)) {
        return at;
      }
    }
  }

  // Per slot: the tag in the upper half, the entry number + 1 in the lower (0: empty).
  std::vector<uint64_t> m_slots;
  std::vector<value_type> m_entries;
  unsigned m_shift = 64;
};

template <class Keep>
int32_t* TypeNameMap::FindOrAdd(std::u16string_view name, uint64_t hash, int32_t feature,
                                Keep&& keep, bool& added) {
  added = false;
  if ((m_entries.size() + 1) * 8 > m_slots.size() * kMaxLoadEighths) Grow();
  const size_t at = Probe(name, hash);
  if (m_slots[at] != 0) return &m_entries[(m_slots[at] & kEntryMask) - 1].second;
  m_entries.emplace_back(keep(name), feature);
  m_slots[at] = (uint64_t{TagOf(hash)} << kTagShift) | m_entries.size();
  added = true;
  return &m_entries.back().second;
}

}  // namespace screens
