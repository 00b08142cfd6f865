// The word lists of one kind (plain or T9) for all items of a search engine, in one buffer.
// Each item's slot names a stretch of the buffer that holds its words, each followed by a NUL,
// and the word count; a slot with no list (never set) has a count of kNoWordList. Beside the
// slots lie two 64-bit masks per item, one bit per hashed character of its words and one per
// hashed pair of neighbouring characters within a word, so a query word whose characters or
// pairs an item lacks is turned away without reading the item's text.
//
// Replacing an item's words leaves its old stretch unused; the buffer is compacted when the
// unused part outgrows the used one. The buffer always ends in at least kArenaPadChars NULs, so
// the block scan of MatchOffset may read a little past an item without leaving the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class CWordList;

inline constexpr int32_t kNoWordList = -1;
// Match offsets of this or more count alike.
inline constexpr int kMaxMatchOffset = 4;
inline constexpr size_t kArenaPadChars = 16;

inline uint64_t SearchCharBit(char16_t c) {
  return uint64_t{1} << ((c ^ (c >> 6)) & 63u);
}

inline uint64_t SearchPairBit(char16_t first, char16_t second) {
  // T9 words are mostly the keypad's key digits 2-9: each pair of them has a bit of its own, so
  // a two-key T9 word is found by its mask alone; other pairs share the bits.
  constexpr unsigned kKeyDigits = 8;
  const unsigned firstKey = static_cast<unsigned>(first) - u'2';
  const unsigned secondKey = static_cast<unsigned>(second) - u'2';
  if (firstKey < kKeyDigits && secondKey < kKeyDigits) {
    return uint64_t{1} << (firstKey * kKeyDigits + secondKey);
  }
  constexpr uint32_t kFirstFactor = 0x9E3779B1u;
  constexpr uint32_t kSecondFactor = 0x85EBCA6Bu;
  constexpr unsigned kBitShift = 26;  // the top six bits of 32
  return uint64_t{1} << ((first * kFirstFactor + second * kSecondFactor) >> kBitShift);
}

// The character bits and pair bits an item holds, or a query asks for: an item can match only
// when it holds all of the query's.
struct SearchMasks {
  uint64_t chars = 0;
  uint64_t pairs = 0;
  bool Cover(const SearchMasks& query) const {
    return (chars & query.chars) == query.chars && (pairs & query.pairs) == query.pairs;
  }
};

// The masks of words separated by NULs (a single query word has none).
SearchMasks SearchTextMasks(std::u16string_view words);

// words: the item's words, each followed by a NUL, inside a buffer that stays readable for
// kArenaPadChars characters past its end. -1 when no word contains query (a non-empty text
// without NUL); else the offset of the first match inside the first word that contains it, at
// most kMaxMatchOffset. An empty query matches at the start of the first word.
int MatchOffset(std::u16string_view words, std::u16string_view query);

class CSearchWordArena {
 public:
  CSearchWordArena();

  // words: the words with a NUL after each (the last included); wordCount of them.
  void Set(int32_t item, std::u16string_view words, int32_t wordCount);
  void Set(int32_t item, const CWordList& list);
  // Set of text's words made in place: map applied to every character, each character that
  // maps to separator ending a word. Builds an index without a copy per item.
  template <class Map>
  void SetMapped(int32_t item, std::u16string_view text, Map map, char16_t separator);
  void Clear();
  // Room for this many more characters and for items up to itemCount, so a bulk fill does not
  // grow the buffer step by step.
  void Reserve(size_t moreChars, size_t itemCount);

  int32_t WordCount(int32_t item) const {
    return item >= 0 && static_cast<size_t>(item) < m_slots.size() ? m_slots[item].words
                                                                    : kNoWordList;
  }
  // The item's bucket for the query words: the largest MatchOffset over them. -1 when the item
  // has no list, fewer words than the query, or no word holding one of the query words. masks:
  // of all query words together. item must be below SlotCount.
  int ItemMatch(int32_t item, const std::vector<std::u16string>& query,
                const SearchMasks& masks) const;
  // ItemMatch of every item whose bit is set in marks (bit i % 64 of marks[i / 64]) into
  // buckets[item]; items visited in memory order.
  void MatchMarked(const std::vector<uint64_t>& marks, const std::vector<std::u16string>& query,
                   const SearchMasks& masks, std::vector<int8_t>& buckets) const;
  uint64_t Mask(int32_t item) const { return m_slots[item].masks.chars; }
  // item must be below SlotCount.
  const SearchMasks& Masks(int32_t item) const { return m_slots[item].masks; }
  // The item's words with their NULs (empty without a list).
  std::u16string_view Words(int32_t item) const;
  std::u16string_view Word(int32_t item, int32_t word) const;
  size_t SlotCount() const { return m_slots.size(); }
  size_t MemoryBytes() const;

 private:
  // The mask sits with the rest, so turning an item away costs one memory access.
  struct Slot {
    SearchMasks masks;
    uint32_t offset = 0;
    uint32_t length = 0;
    int32_t words = kNoWordList;
  };

  void Compact();
  // Makes room for chars more characters (and the padding) behind the used part.
  void Room(size_t chars);
  // Points the item's slot at the last length characters written, with its count and masks.
  void Commit(int32_t item, size_t length, int32_t wordCount, const SearchMasks& masks);
  int MatchSlot(const Slot& slot, const std::vector<std::u16string>& query,
                const SearchMasks& masks) const;

  // m_chars[m_used ...] are NULs, at least kArenaPadChars of them.
  std::vector<char16_t> m_chars;
  size_t m_used = 0;
  std::vector<Slot> m_slots;
  size_t m_unusedChars = 0;
};

template <class Map>
void CSearchWordArena::SetMapped(int32_t item, std::u16string_view text, Map map,
                                 char16_t separator) {
  if (item < 0) return;
  Room(text.size() + 1);
  char16_t* out = m_chars.data() + m_used;
  int32_t words = 1;
  SearchMasks masks;
  char16_t previous = u'\0';  // within the word
  for (const char16_t c : text) {
    const char16_t mapped = map(c);
    if (mapped == separator) {
      ++words;
      previous = u'\0';
      *out++ = u'\0';
      continue;
    }
    masks.chars |= SearchCharBit(mapped);
    if (previous != u'\0') masks.pairs |= SearchPairBit(previous, mapped);
    previous = mapped;
    *out++ = mapped;
  }
  *out = u'\0';
  Commit(item, text.size() + 1, words, masks);
}

}  // namespace toolkit
