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
#include <string_view>
#include <utility>
#include <vector>

namespace screens {

class TypeNameMap {
 public:
  using value_type = std::pair<std::u16string_view, int32_t>;
  using const_iterator = std::vector<value_type>::const_iterator;

  // The hash the map files name under.
  static uint64_t Hash(std::u16string_view name) {
    uint64_t hash = 0;
    for (const char16_t c : name) hash = hash * kHashFactor + c;
    return hash * kHashMixer;
  }
  // Hash of a zero-ended name, and its length, in one pass over it.
  static uint64_t HashZ(const char16_t* name, size_t& length) {
    uint64_t hash = 0;
    const char16_t* c = name;
    for (; *c != u'\0'; ++c) hash = hash * kHashFactor + *c;
    length = static_cast<size_t>(c - name);
    return hash * kHashMixer;
  }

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
  static constexpr uint64_t kHashFactor = 33;
  static constexpr uint64_t kHashMixer = 0x9E3779B97F4A7C15ull;

  size_t SlotOf(uint64_t hash) const { return static_cast<size_t>(hash >> m_shift); }
  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash); }
  void Grow();
  void Place(uint64_t hash, uint32_t entry);

  // Per slot: the tag in the upper half, the entry number + 1 in the lower (0: empty).
  std::vector<uint64_t> m_slots;
  std::vector<value_type> m_entries;
  unsigned m_shift = 64;
};

}  // namespace screens
