#include "ui/toolkit/search/FirstKeyIndex.h"
#include "ui/toolkit/search/Utf16Units.h"

#include <algorithm>

namespace toolkit {

namespace {

constexpr size_t kBuckets = kMaxMatchOffset + 1;
constexpr size_t kBitsPerMark = 64;
constexpr size_t kItemsBetweenStopChecks = 4096;

// Calls visit(c, bucket) once per character of the words, at its first occurrence: bucket is its
// offset within its word, kMaxMatchOffset or more counting alike. A word list holds its words
// with a NUL after each; the stamp table marks the characters already met in this item.
template <class Visit>
void VisitFirstOccurrences(std::u16string_view words, std::vector<int32_t>& seenBy, int32_t stamp,
                           Visit visit) {
  int offset = 0;
  for (const char16_t c : words) {
    if (c == u'\0') {
      offset = 0;
      continue;
    }
    if (seenBy[c] != stamp) {
      seenBy[c] = stamp;
      visit(c, static_cast<size_t>(std::min(offset, kMaxMatchOffset)));
    }
    ++offset;
  }
}

}  // namespace

namespace first_key_index {

// A mask's character bits, then its pair bits.
constexpr size_t kMaskBits = 128;
constexpr size_t kCharBits = 64;
// The rarest character's list narrows a search too when it holds at most 1/kShortListFraction of
// the group: marking a long list item by item costs more than the matches it saves.
constexpr size_t kShortListFraction = 16;

}  // namespace first_key_index

void CFirstKeyIndex::Build(const std::vector<int32_t>& group, const CSearchWordArena& plain,
                           const CSearchWordArena& t9, const std::atomic<bool>* stop) {
  m_group = group;
  m_held.clear();
  for (const int32_t item : group) {
    if (item < 0) continue;
    const auto at = static_cast<size_t>(item) / kBitsPerMark;
    if (at >= m_held.size()) m_held.resize(at + 1, 0);
    m_held[at] |= uint64_t{1} << (static_cast<size_t>(item) % kBitsPerMark);
  }
  BuildTable(group, plain, m_tables[0], stop);
  BuildTable(group, t9, m_tables[1], stop);
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
  BuildSlices(plain, m_slices[0]);
  BuildSlices(t9, m_slices[1]);
}

void CFirstKeyIndex::BuildSlices(const CSearchWordArena& words,
                                 std::vector<uint64_t>& slices) const {
  const size_t blocks = m_held.size();
  slices.assign(first_key_index::kMaskBits * blocks, 0);
  const size_t slots = words.SlotCount();
  for (size_t block = 0; block < blocks; ++block) {
    for (uint64_t held = m_held[block]; held != 0; held &= held - 1) {
      const size_t item = block * kBitsPerMark + static_cast<size_t>(__builtin_ctzll(held));
      // Items without word lists have empty masks: they are in no slice and match nothing.
      if (item >= slots) break;
      const SearchMasks& masks = words.Masks(static_cast<int32_t>(item));
      const uint64_t itemBit = uint64_t{1} << (item % kBitsPerMark);
      for (uint64_t bits = masks.chars; bits != 0; bits &= bits - 1) {
        slices[static_cast<size_t>(__builtin_ctzll(bits)) * blocks + block] |= itemBit;
      }
      for (uint64_t bits = masks.pairs; bits != 0; bits &= bits - 1) {
        slices[(first_key_index::kCharBits + static_cast<size_t>(__builtin_ctzll(bits))) * blocks +
               block] |= itemBit;
      }
    }
  }
}

void CFirstKeyIndex::BuildTable(const std::vector<int32_t>& group, const CSearchWordArena& words,
                                Table& table, const std::atomic<bool>* stop) {
  auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  // A counting sort of (character, bucket, position in the group): counted in a first pass,
  // placed in a second.
  std::vector<uint32_t> counts(kUtf16Units * kBuckets + 1, 0);
  std::vector<int32_t> seenBy(kUtf16Units, -1);
  // Items without word lists, or outside them, never match.
  auto listed = [&](int32_t item) { return words.WordCount(item) != kNoWordList; };
  for (size_t at = 0; at < group.size(); ++at) {
    if (at % kItemsBetweenStopChecks == 0 && stopped()) return;
    if (!listed(group[at])) continue;
    VisitFirstOccurrences(words.Words(group[at]), seenBy, static_cast<int32_t>(at),
                          [&](char16_t c, size_t bucket) { ++counts[c * kBuckets + bucket + 1]; });
  }
  table.chars.clear();
  table.starts.clear();
  for (size_t c = 0; c < kUtf16Units; ++c) {
    uint32_t total = 0;
    for (size_t b = 0; b < kBuckets; ++b) total += counts[c * kBuckets + b + 1];
    if (total == 0) continue;
    table.chars.push_back(static_cast<char16_t>(c));
  }
  for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
  // counts[k] is now where key k's items begin; a character's answer runs from its bucket 0 to
  // the end of its bucket 4.
  for (const char16_t c : table.chars) table.starts.push_back(counts[c * kBuckets]);
  table.starts.push_back(counts.back());
  table.items.assign(counts.back(), 0);
  std::fill(seenBy.begin(), seenBy.end(), -1);
  for (size_t at = 0; at < group.size(); ++at) {
    if (at % kItemsBetweenStopChecks == 0 && stopped()) return;
    const int32_t item = group[at];
    if (!listed(item)) continue;
    VisitFirstOccurrences(words.Words(item), seenBy, static_cast<int32_t>(at),
                          [&](char16_t c, size_t bucket) { table.items[counts[c * kBuckets + bucket]++] = item; });
  }
}

std::span<const int32_t> CFirstKeyIndex::Results(size_t kind, char16_t c) const {
  const Table& table = m_tables[kind];
  const auto found = std::lower_bound(table.chars.begin(), table.chars.end(), c);
  if (found == table.chars.end() || *found != c) return {};
  const auto k = static_cast<size_t>(found - table.chars.begin());
  return std::span<const int32_t>(table.items).subspan(table.starts[k], table.starts[k + 1] - table.starts[k]);
}

void CFirstKeyIndex::Shortlist(size_t kind, const std::vector<std::u16string>& query,
                               std::vector<uint64_t>& marks) const {
  std::span<const int32_t> rarest;
  bool found = false;
  SearchMasks masks;
  for (const std::u16string& word : query) {
    const SearchMasks wordMasks = SearchTextMasks(word);
    masks.chars |= wordMasks.chars;
    masks.pairs |= wordMasks.pairs;
    for (const char16_t c : word) {
      const std::span<const int32_t> items = Results(kind, c);
      if (!found || items.size() < rarest.size()) rarest = items;
      found = true;
    }
  }
  if (!found) return;  // only empty query words: every item may match
  const size_t blocks = m_held.size();
  const size_t common = std::min(marks.size(), blocks);
  // The slices of the query's bits, anded block by block.
  std::vector<const uint64_t*> slices;
  const std::vector<uint64_t>& sliced = m_slices[kind];
  for (uint64_t bits = masks.chars; bits != 0; bits &= bits - 1) {
    slices.push_back(sliced.data() + static_cast<size_t>(__builtin_ctzll(bits)) * blocks);
  }
  for (uint64_t bits = masks.pairs; bits != 0; bits &= bits - 1) {
    slices.push_back(sliced.data() +
                     (first_key_index::kCharBits + static_cast<size_t>(__builtin_ctzll(bits))) *
                         blocks);
  }
  if (sliced.size() == first_key_index::kMaskBits * blocks) {
    for (size_t i = 0; i < common; ++i) {
      uint64_t keep = ~uint64_t{0};
      for (const uint64_t* slice : slices) keep &= slice[i];
      marks[i] &= keep | ~m_held[i];
    }
  }
  if (rarest.size() * first_key_index::kShortListFraction > m_group.size()) return;
  std::vector<uint64_t> keep(blocks, 0);
  for (const int32_t item : rarest) {
    keep[static_cast<size_t>(item) / kBitsPerMark] |= uint64_t{1} << (static_cast<size_t>(item) % kBitsPerMark);
  }
  for (size_t i = 0; i < common; ++i) marks[i] &= keep[i] | ~m_held[i];
}

size_t CFirstKeyIndex::MemoryBytes() const {
  size_t bytes = m_group.capacity() * sizeof(int32_t) + m_held.capacity() * sizeof(uint64_t);
  for (const std::vector<uint64_t>& slices : m_slices)
    bytes += slices.capacity() * sizeof(uint64_t);
  for (const Table& table : m_tables) {
    bytes += table.chars.capacity() * sizeof(char16_t) + table.starts.capacity() * sizeof(uint32_t) +
             table.items.capacity() * sizeof(int32_t);
  }
  return bytes;
}

}  // namespace toolkit
