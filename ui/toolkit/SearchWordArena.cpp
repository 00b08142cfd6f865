#include "ui/toolkit/SearchWordArena.h"

#include <algorithm>
#include <cstring>

#include "ui/toolkit/WordList.h"

namespace toolkit {

namespace {

// Unused buffer space is reclaimed once it is this large and larger than the used part.
constexpr size_t kCompactMinChars = 4096;

// Eight characters at a time through the compiler's generic vectors: plain SSE2 on x86-64, NEON
// on ARM, no target flags.
constexpr size_t kBlockChars = 8;
using CharBlock = uint16_t __attribute__((vector_size(kBlockChars * sizeof(uint16_t))));

CharBlock LoadBlock(const char16_t* at) {
  CharBlock block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

// Bit k set when both the first and the last character of a query of length m could start at
// at + k.
uint32_t CandidateBits(const char16_t* at, CharBlock first, CharBlock last, size_t m) {
  const CharBlock hits = (LoadBlock(at) == first) & (LoadBlock(at + m - 1) == last);
  uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  if ((halves[0] | halves[1]) == 0) return 0;
  uint32_t bits = 0;
  for (size_t k = 0; k < kBlockChars; ++k) bits |= (hits[k] ? 1u : 0u) << k;
  return bits;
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

}  // namespace

uint64_t SearchCharMask(std::u16string_view text) {
  uint64_t mask = 0;
  for (char16_t c : text) {
    if (c != u'\0') mask |= SearchCharBit(c);
  }
  return mask;
}

int MatchOffset(std::u16string_view words, std::u16string_view query) {
  const size_t m = query.size();
  if (m == 0) return 0;
  const size_t n = words.size();
  if (m > n) return -1;
  const char16_t* s = words.data();
  const char16_t* q = query.data();
  // The first match in the buffer lies in the first word holding one: a query has no NUL, so
  // no match spans two words.
  const size_t lastStart = n - m;
  const CharBlock first = CharBlock{} + static_cast<uint16_t>(q[0]);
  const CharBlock last = CharBlock{} + static_cast<uint16_t>(q[m - 1]);
  for (size_t at = 0; at <= lastStart; at += kBlockChars) {
    // Candidates past lastStart read into the padding and are dropped below.
    for (uint32_t bits = CandidateBits(s + at, first, last, m); bits != 0; bits &= bits - 1) {
      const size_t pos = at + static_cast<size_t>(__builtin_ctz(bits));
      if (pos > lastStart) break;
      if (std::memcmp(s + pos + 1, q + 1, (m - 1) * sizeof(char16_t)) == 0) {
        return OffsetInWord(s, pos);
      }
    }
  }
  return -1;
}

CSearchWordArena::CSearchWordArena() { m_chars.assign(kArenaPadChars, u'\0'); }

void CSearchWordArena::Set(int32_t item, std::u16string_view words, int32_t wordCount) {
  if (item < 0) return;
  const auto index = static_cast<size_t>(item);
  if (index >= m_slots.size()) {
    m_slots.resize(index + 1);
    m_masks.resize(index + 1, 0);
  }
  Slot& slot = m_slots[index];
  m_unusedChars += slot.length;
  // The padding at the end becomes the start of this item's words and is put back after them.
  m_chars.resize(m_chars.size() - kArenaPadChars);
  slot.offset = static_cast<uint32_t>(m_chars.size());
  slot.length = static_cast<uint32_t>(words.size());
  slot.words = wordCount;
  m_chars.insert(m_chars.end(), words.begin(), words.end());
  m_chars.insert(m_chars.end(), kArenaPadChars, u'\0');
  m_masks[index] = SearchCharMask(words);
  if (m_unusedChars >= kCompactMinChars && m_unusedChars > m_chars.size() - m_unusedChars) {
    Compact();
  }
}

void CSearchWordArena::Set(int32_t item, const CWordList& list) {
  // The words of a list are its buffer (their NULs included) up to the last one.
  const std::u16string_view buffer = list.Buffer();
  Set(item, list.WordCount() > 0 ? buffer : std::u16string_view(), list.WordCount());
}

void CSearchWordArena::Clear() {
  m_chars.assign(kArenaPadChars, u'\0');
  m_slots.clear();
  m_masks.clear();
  m_unusedChars = 0;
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
  return m_chars.capacity() * sizeof(char16_t) + m_slots.capacity() * sizeof(Slot) +
         m_masks.capacity() * sizeof(uint64_t);
}

void CSearchWordArena::Compact() {
  std::vector<char16_t> chars;
  chars.reserve(m_chars.size() - m_unusedChars);
  for (Slot& slot : m_slots) {
    const auto from = m_chars.begin() + slot.offset;
    slot.offset = static_cast<uint32_t>(chars.size());
    chars.insert(chars.end(), from, from + slot.length);
  }
  chars.insert(chars.end(), kArenaPadChars, u'\0');
  m_chars = std::move(chars);
  m_unusedChars = 0;
}

}  // namespace toolkit
