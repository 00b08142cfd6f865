/*
 * Holds searchable items by index, named groups of item indices, and two word arenas built from
 * item texts: one upper-cased, one passed through the T9 table. BuildWordIndex fills both arenas
 * only for the members of one group, so items must be set before it runs. BuildPrefixGroups
 * reorders a group by its members' upper-cased texts. Clear drops everything and marks the index
 * unbuilt.
 */
#include "ui/toolkit/SEngine.h"

#include <algorithm>
#include <numeric>

#include "platform/Text.h"
#include "ui/toolkit/T9CharMap.h"
#include "ui/toolkit/TimingLog.h"
#include "ui/toolkit/WordList.h"

namespace toolkit {

namespace {

constexpr char16_t kWordSeparator = u' ';
// BuildPrefixGroups orders by the characters up to this position, then by whole text.
constexpr int32_t kPrefixDepth = 1;

// out := text with map applied to every character, each separator turned into a NUL, and a
// final NUL; the word count.
template <class Map>
int32_t MakeWords(const char16_t* text, Map map, std::u16string& out) {
  out.clear();
  // Counting starts at one, so an empty text yields one empty word and adjacent separators yield
  // empty words. Example: "ab cd" upper-cased gives AB, NUL, CD, NUL and returns 2.
  int32_t words = 1;
  for (const char16_t* c = text; *c != u'\0'; ++c) {
    const char16_t mapped = map(*c);
    // The test is on the mapped character, so anything the map turns into a space also splits
    // words.
    if (mapped == kWordSeparator) {
      out.push_back(u'\0');
      ++words;
    } else {
      out.push_back(mapped);
    }
  }
  out.push_back(u'\0');
  return words;
}

}  // namespace

void CSearchEngine::SetItem(int32_t index, const SearchItem& item) {
  SetItem(index, SearchItem(item));
}

void CSearchEngine::SetItem(int32_t index, SearchItem&& item) {
  if (index < 0) return;
  const auto at = static_cast<size_t>(index);
  // Growing fills skipped indices with default-constructed items.
  if (at >= m_items.size()) m_items.resize(at + 1);
  m_items[at] = std::move(item);
}

const SearchItem* CSearchEngine::GetItem(int32_t index) const {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return &m_items[index];
}

void CSearchEngine::SetWords(WordKind kind, int32_t index, const CWordList& words) {
  (kind == WordKind::kT9 ? m_t9Words : m_plainWords).Set(index, words);
}

SearchGroup* CSearchEngine::GetGroup(std::u16string_view name, bool create) {
  auto found = m_groups.find(name);
  if (found != m_groups.end()) return &found->second;
  if (!create) return nullptr;
  return &m_groups.emplace(std::u16string(name), SearchGroup()).first->second;
}

void CSearchEngine::Clear() {
  m_items.clear();
  m_plainWords.Clear();
  m_t9Words.Clear();
  m_groups.clear();
  m_indexed = false;
}

void CSearchEngine::BuildWordIndex(const SearchGroup& group) {
  CTimingLog& log = *CTimingLog::Instance();
  log.Add(u"Init start");
  const CT9Table t9(GetT9CharMap());
  log.Add(u"T9 start");
  std::u16string words;
  // Indices with no item are skipped. The words buffer is reused because MakeWords clears it
  // first.
  for (const int32_t index : group) {
    const SearchItem* item = GetItem(index);
    if (!item) continue;
    const int32_t plainCount =
        MakeWords(item->Text(), [](char16_t c) { return platform::ToUpper(c); }, words);
    m_plainWords.Set(index, words, plainCount);
    const int32_t t9Count = MakeWords(item->Text(), [&t9](char16_t c) { return t9.Map(c); }, words);
    m_t9Words.Set(index, words, t9Count);
  }
  log.Add(u"Split end");
  m_indexed = true;
}

void CSearchEngine::BuildPrefixGroups(SearchGroup& group, int32_t depth) {
  if (depth < 0) depth = 0;
  // Upper-cased texts once, so the comparisons below are plain code-unit comparisons: the
  // platform's case-insensitive comparison is exactly that on upper-cased texts.
  std::u16string upper;
  std::vector<uint32_t> starts;
  starts.reserve(group.size() + 1);
  for (const int32_t index : group) {
    // starts[k] is where member k's text begins, and a missing item contributes an empty text. The
    // sentinel pushed after the loop lets text(k) end at starts[k + 1].
    starts.push_back(static_cast<uint32_t>(upper.size()));
    if (const SearchItem* item = GetItem(index)) {
      for (const char16_t* c = item->Text(); *c != u'\0'; ++c) upper.push_back(platform::ToUpper(*c));
    }
  }
  starts.push_back(static_cast<uint32_t>(upper.size()));
  auto text = [&](uint32_t at) {
    return std::u16string_view(upper).substr(starts[at], starts[at + 1] - starts[at]);
  };
  auto charAt = [&](uint32_t at, int32_t position) -> char16_t {
    const std::u16string_view t = text(at);
    // Reading past the end gives NUL, so a shorter text sorts before a longer one that shares its
    // prefix.
    return static_cast<size_t>(position) < t.size() ? t[position] : u'\0';
  };
  auto before = [&](uint32_t a, uint32_t b) {
    // Example with kPrefixDepth 1: depth 0 compares positions 0 and 1, then whole texts. Depth 2
    // compares only position 2 and treats equal characters there as equal items, leaving their
    // order unchanged.
    for (int32_t position = depth; position <= std::max(depth, kPrefixDepth); ++position) {
      const char16_t ca = charAt(a, position);
      const char16_t cb = charAt(b, position);
      if (ca != cb) return ca < cb;
      if (depth > kPrefixDepth) return false;
    }
    return text(a) < text(b);
  };
  std::vector<uint32_t> order(group.size());
  std::iota(order.begin(), order.end(), 0u);
  // The sort is stable, so members judged equal keep their previous group order.
  std::stable_sort(order.begin(), order.end(), before);
  SearchGroup sorted;
  sorted.reserve(group.size());
  for (const uint32_t at : order) sorted.push_back(group[at]);
  group = std::move(sorted);
}

size_t CSearchEngine::MemoryBytes() const {
  // Capacities are used rather than sizes, so reserved but unused space is counted too.
  size_t bytes = m_items.capacity() * sizeof(SearchItem);
  for (const SearchItem& item : m_items) bytes += item.OwnTextHeapBytes();
  for (const auto& [name, group] : m_groups) {
    bytes += name.capacity() * sizeof(char16_t) + group.capacity() * sizeof(int32_t);
  }
  return bytes + m_plainWords.MemoryBytes() + m_t9Words.MemoryBytes();
}

}  // namespace toolkit
