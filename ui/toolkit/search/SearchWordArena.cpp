#include "ui/toolkit/search/SearchWordArena.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ui/toolkit/search/WordList.h"

namespace toolkit {

namespace {

// Unused buffer space is reclaimed once it is this large and larger than the used part.
constexpr size_t kCompactMinChars = 4096;

// Eight characters at a time through the compiler's generic vectors: plain SSE2 on x86-64, NEON
// on ARM, no target flags.
constexpr size_t kBlockChars = 8;
using CharBlock = uint16_t __attribute__((vector_size(kBlockChars * sizeof(uint16_t))));
// A block's compare result read as two 64-bit halves of four 16-bit lanes, lane 0 lowest.
static_assert(std::endian::native == std::endian::little);
constexpr size_t kLanesPerHalf = 4;
constexpr unsigned kBitsPerLane = 16;
constexpr uint64_t kLaneMask = 0xFFFF;

CharBlock LoadBlock(const char16_t* at) {
  CharBlock block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

// The match at pos counted from the start of its word, which is the last NUL before it.
int OffsetInWord(const char16_t* words, size_t pos) {
  int offset = 0;
  while (offset < kMaxMatchOffset && pos > static_cast<size_t>(offset) &&
         words[pos - offset - 1] != u'\0') {
    ++offset;
  }
  return offset;
}

inline bool SameMiddle(const char16_t* at, const char16_t* query, size_t m) {
  for (size_t k = 1; k + 1 < m; ++k) {
    if (at[k] != query[k]) return false;
  }
  return true;
}

inline int FindOffset(const char16_t* s, size_t n, const char16_t* q, size_t m) {
  if (m == 0) return 0;
  if (m > n) return -1;
  // The first match in the buffer lies in the first word holding one: a query has no NUL, so
  // no match spans two words.
  const size_t lastStart = n - m;
  const CharBlock first = CharBlock{} + static_cast<uint16_t>(q[0]);
  const CharBlock last = CharBlock{} + static_cast<uint16_t>(q[m - 1]);
  for (size_t at = 0; at <= lastStart; at += kBlockChars) {
    // Lanes are all ones where both the first and the last character of the query fit.
    const auto hits = (LoadBlock(s + at) == first) & (LoadBlock(s + at + m - 1) == last);
    uint64_t lanes[2];
    std::memcpy(lanes, &hits, sizeof lanes);
    for (size_t half = 0; half < 2; ++half) {
      for (uint64_t bits = lanes[half]; bits != 0;) {
        const unsigned lane = static_cast<unsigned>(__builtin_ctzll(bits)) / kBitsPerLane;
        bits &= ~(kLaneMask << (lane * kBitsPerLane));
        const size_t pos = at + half * kLanesPerHalf + lane;
        // Candidates past lastStart read into the padding.
        if (pos > lastStart) return -1;
        if (SameMiddle(s + pos, q, m)) return OffsetInWord(s, pos);
      }
    }
  }
  return -1;
}

}  // namespace

SearchMasks SearchTextMasks(std::u16string_view words) {
  SearchMasks masks;
  char16_t previous = u'\0';
  for (const char16_t c : words) {
    if (c != u'\0') {
      masks.chars |= SearchCharBit(c);
      if (previous != u'\0') masks.pairs |= SearchPairBit(previous, c);
    }
    previous = c;
  }
  return masks;
}

int MatchOffset(std::u16string_view words, std::u16string_view query) {
  return FindOffset(words.data(), words.size(), query.data(), query.size());
}

CSearchWordArena::CSearchWordArena() { m_chars.assign(kArenaPadChars, u'\0'); }

void CSearchWordArena::Reserve(size_t moreChars, size_t itemCount) {
  const size_t chars = m_used + moreChars + kArenaPadChars;
  if (chars > m_chars.size()) m_chars.resize(chars, u'\0');
  if (itemCount > m_slots.size()) m_slots.reserve(itemCount);
}

void CSearchWordArena::Room(size_t chars) {
  const size_t needed = m_used + chars + kArenaPadChars;
  // Grown with NULs, which become the padding behind the words.
  if (needed > m_chars.size()) m_chars.resize(std::max(needed, m_chars.size() * 2), u'\0');
}

void CSearchWordArena::Commit(int32_t item, size_t length, int32_t wordCount,
                              const SearchMasks& masks) {
  const auto index = static_cast<size_t>(item);
  if (index >= m_slots.size()) m_slots.resize(index + 1);
  Slot& slot = m_slots[index];
  m_unusedChars += slot.length;
  slot.offset = static_cast<uint32_t>(m_used);
  slot.length = static_cast<uint32_t>(length);
  slot.words = wordCount;
  slot.masks = masks;
  m_used += length;
  if (m_unusedChars >= kCompactMinChars && m_unusedChars > m_used - m_unusedChars) Compact();
}

void CSearchWordArena::Set(int32_t item, std::u16string_view words, int32_t wordCount) {
  if (item < 0) return;
  Room(words.size());
  std::copy(words.begin(), words.end(), m_chars.begin() + static_cast<std::ptrdiff_t>(m_used));
  Commit(item, words.size(), wordCount, SearchTextMasks(words));
}

void CSearchWordArena::Set(int32_t item, const CWordList& list) {
  // The words of a list are its buffer (their NULs included) up to the last one.
  const std::u16string_view buffer = list.Buffer();
  Set(item, list.WordCount() > 0 ? buffer : std::u16string_view(), list.WordCount());
}

void CSearchWordArena::Clear() {
  m_chars.assign(kArenaPadChars, u'\0');
  m_used = 0;
  m_slots.clear();
  m_unusedChars = 0;
}

inline int CSearchWordArena::MatchSlot(const Slot& slot, const std::vector<std::u16string>& query,
                                       const SearchMasks& masks) const {
  if (!slot.masks.Cover(masks) || slot.words < static_cast<int32_t>(query.size())) return -1;
  const char16_t* words = m_chars.data() + slot.offset;
  int offset = 0;
  for (const std::u16string& word : query) {
    const int wordOffset = FindOffset(words, slot.length, word.data(), word.size());
    if (wordOffset < 0) return -1;
    offset = std::max(offset, wordOffset);
  }
  return offset;
}

int CSearchWordArena::ItemMatch(int32_t item, const std::vector<std::u16string>& query,
                                const SearchMasks& masks) const {
  return MatchSlot(m_slots[item], query, masks);
}

void CSearchWordArena::MatchMarked(const std::vector<uint64_t>& marks,
                                   const std::vector<std::u16string>& query,
                                   const SearchMasks& masks, std::vector<int8_t>& buckets) const {
  constexpr size_t kBitsPerMark = 64;
  // The marked items lie scattered over the slots and the words, mostly beyond the caches: each
  // item's slot is fetched kSlotsAhead items before it is matched, and its words (where the
  // fetched slot points) kWordsAhead before, so that the waits overlap.
  constexpr size_t kSlotsAhead = 32;
  constexpr size_t kWordsAhead = 16;
  const size_t blocks = std::min(marks.size(), (m_slots.size() + kBitsPerMark - 1) / kBitsPerMark);
  buckets.resize(m_slots.size());
  std::vector<uint32_t> items;
  for (size_t block = 0; block < blocks; ++block) {
    for (uint64_t bits = marks[block]; bits != 0; bits &= bits - 1) {
      const size_t item = block * kBitsPerMark + static_cast<size_t>(__builtin_ctzll(bits));
      if (item >= m_slots.size()) break;
      items.push_back(static_cast<uint32_t>(item));
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (i + kSlotsAhead < items.size()) __builtin_prefetch(&m_slots[items[i + kSlotsAhead]]);
    if (i + kWordsAhead < items.size()) {
      const Slot& ahead = m_slots[items[i + kWordsAhead]];
      if (ahead.masks.Cover(masks)) __builtin_prefetch(m_chars.data() + ahead.offset);
    }
    buckets[items[i]] = static_cast<int8_t>(MatchSlot(m_slots[items[i]], query, masks));
  }
}

std::u16string_view CSearchWordArena::Words(int32_t item) const {
  if (WordCount(item) == kNoWordList) return {};
  const Slot& slot = m_slots[item];
  return {m_chars.data() + slot.offset, slot.length};
}

std::u16string_view CSearchWordArena::Word(int32_t item, int32_t word) const {
  if (word < 0 || word >= WordCount(item)) return {};
  std::u16string_view rest = Words(item);
  for (int32_t i = 0; i < word; ++i) rest.remove_prefix(rest.find(u'\0') + 1);
  return rest.substr(0, rest.find(u'\0'));
}

size_t CSearchWordArena::MemoryBytes() const {
  return m_chars.capacity() * sizeof(char16_t) + m_slots.capacity() * sizeof(Slot);
}

void CSearchWordArena::Compact() {
  std::vector<char16_t> chars;
  chars.reserve(m_used - m_unusedChars + kArenaPadChars);
  for (Slot& slot : m_slots) {
    const auto from = m_chars.begin() + slot.offset;
    slot.offset = static_cast<uint32_t>(chars.size());
    chars.insert(chars.end(), from, from + slot.length);
  }
  m_used = chars.size();
  chars.insert(chars.end(), kArenaPadChars, u'\0');
  m_chars = std::move(chars);
  m_unusedChars = 0;
}

}  // namespace toolkit
