#include "ui/toolkit/search/SEngine.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <system_error>

#include "platform/Text.h"
#include "ui/toolkit/search/T9CharMap.h"
#include "ui/toolkit/TimingLog.h"
#include "ui/toolkit/search/Utf16Units.h"
#include "ui/toolkit/search/WordList.h"

namespace toolkit {

namespace search_engine {

constexpr char16_t kWordSeparator = u' ';
// BuildPrefixGroups orders by the characters up to this position, then by whole text.
constexpr int32_t kPrefixDepth = 1;
// 64-bit words of characters in a sort key; the rest of a text is compared only on a tie.
constexpr size_t kKeyWords = 2;
// Characters in a key when each takes a byte.
constexpr size_t kMaxKeyChars = kKeyWords * 8;
// ListingOrder merges runs of at least this many texts in order and sorts the others.
constexpr size_t kMinMergedRun = 64;
// Larger lists are first spread by the top kBucketBits of their keys (the first two characters
// where those take a byte), and only the items of one bucket are compared with each other: a
// country's names fall into thousands of small buckets.
constexpr size_t kBucketedSortItems = 4096;
constexpr unsigned kBucketBits = 16;
static_assert(kBucketBits % 8 == 0);
// Bytes of a sort key, and the bucket size below which the rest of them is not spread by but
// compared.
constexpr unsigned kKeyBytes = kKeyWords * 8;
constexpr size_t kRadixItems = 32;
// A worker asked to stop notices within this many items.
constexpr size_t kItemsBetweenStopChecks = 4096;

// platform::ToUpper for every UTF-16 unit, looked up instead of computed per character. Never
// destroyed: an engine's worker may still read it while statics are destroyed at exit.
const std::vector<char16_t>& UpperTable() {
  static const std::vector<char16_t>* const table = [] {
    auto* upper = new std::vector<char16_t>(kUtf16Units);
    for (size_t c = 0; c < kUtf16Units; ++c)
      (*upper)[c] = platform::ToUpper(static_cast<char16_t>(c));
    return upper;
  }();
  return *table;
}

// Each UTF-16 unit numbered by the rank of its upper-cased character among the upper-cased
// characters of the texts' first `ranked` units, from 1 (0 for the zero that ends a text and for
// characters none of those upper-case to): a sort key packs these, a byte each while fewer than
// 256 are present, one look-up a unit. Returns how many are present.
uint32_t RankCharacters(const std::vector<const char16_t*>& texts, size_t ranked,
                        std::vector<uint16_t>& rank) {
  const std::vector<char16_t>& upper = UpperTable();
  // The units met, as they are: the walk over the texts does no look-up.
  std::vector<uint8_t> seen(kUtf16Units, 0);
  for (const char16_t* text : texts) {
    for (size_t i = 0; i < ranked && text[i] != u'\0'; ++i) seen[text[i]] = 1;
  }
  std::vector<uint16_t> upperRank(kUtf16Units, 0);
  for (size_t c = 1; c < kUtf16Units; ++c) {
    if (seen[c] != 0) upperRank[upper[c]] = 1;
  }
  uint32_t ranks = 0;
  for (uint16_t& r : upperRank) r = r ? static_cast<uint16_t>(++ranks) : 0;
  rank.resize(kUtf16Units);
  for (size_t c = 0; c < kUtf16Units; ++c) rank[c] = upperRank[upper[c]];
  rank[0] = 0;
  return ranks;
}

}  // namespace search_engine

CSearchEngine::~CSearchEngine() { Settle(SettleMode::kDropAll); }

void CSearchEngine::SetItem(int32_t index, const SearchItem& item) {
  SetItem(index, SearchItem(item));
}

void CSearchEngine::SetItem(int32_t index, SearchItem&& item) {
  if (index < 0) return;
  Settle(SettleMode::kKeep);  // the worker reads item texts
  const auto at = static_cast<size_t>(index);
  if (at >= m_items.size()) m_items.resize(at + 1);
  m_items[at] = std::move(item);
}

int32_t CSearchEngine::AppendItem(const char16_t* key, const char16_t* text, int32_t value,
                                  void* userData, bool external) {
  Settle(SettleMode::kKeep);  // the worker reads item texts
  m_items.emplace_back(key, text, value, userData, external);
  return static_cast<int32_t>(m_items.size() - 1);
}

const SearchItem* CSearchEngine::GetItem(int32_t index) const {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return &m_items[index];
}

void CSearchEngine::SetWords(WordKind kind, int32_t index, const CWordList& words) {
  Settle(SettleMode::kDropAnswers);
  m_firstKeys.clear();
  (kind == WordKind::kT9 ? m_t9Words : m_plainWords).Set(index, words);
}

SearchGroup* CSearchEngine::GetGroup(std::u16string_view name, bool create) {
  auto found = m_groups.find(name);
  if (found != m_groups.end()) return &found->second;
  if (!create) return nullptr;
  return &m_groups.emplace(std::u16string(name), SearchGroup()).first->second;
}

const CSearchWordArena& CSearchEngine::Words(WordKind kind) const {
  Settle(SettleMode::kKeep);
  return kind == WordKind::kT9 ? m_t9Words : m_plainWords;
}

bool CSearchEngine::IsIndexed() const {
  Settle(SettleMode::kKeep);
  return m_indexed;
}

void CSearchEngine::Clear() {
  Settle(SettleMode::kDropAll);
  m_items.clear();
  m_plainWords.Clear();
  m_t9Words.Clear();
  m_groups.clear();
  m_firstKeys.clear();
  m_indexed = false;
}

void CSearchEngine::BuildWordIndex(const SearchGroup& group) {
  CTimingLog& log = *CTimingLog::Instance();
  log.Add(u"Init start");
  const CT9Table t9(GetT9CharMap());
  log.Add(u"T9 start");
  Settle(SettleMode::kDropAnswers);
  m_firstKeys.clear();
  FillWordLists(group, t9, nullptr);
  log.Add(u"Split end");
  m_indexed = true;
}

void CSearchEngine::FillWordLists(const SearchGroup& group, const CT9Table& t9,
                                  const std::atomic<bool>* stop) {
  const std::vector<char16_t>& upper = search_engine::UpperTable();
  size_t chars = 0;
  for (const int32_t index : group) {
    if (const SearchItem* item = GetItem(index)) chars += std::char_traits<char16_t>::length(item->Text()) + 1;
  }
  m_plainWords.Reserve(chars, m_items.size());
  m_t9Words.Reserve(chars, m_items.size());
  for (size_t at = 0; at < group.size(); ++at) {
    if (at % search_engine::kItemsBetweenStopChecks == 0 && stop != nullptr &&
        stop->load(std::memory_order_relaxed)) {
      return;
    }
    const SearchItem* item = GetItem(group[at]);
    if (!item) continue;
    const std::u16string_view text(item->Text());
    m_plainWords.SetMapped(
        group[at], text, [&upper](char16_t c) { return upper[c]; }, search_engine::kWordSeparator);
    m_t9Words.SetMapped(
        group[at], text, [&t9](char16_t c) { return t9.Map(c); }, search_engine::kWordSeparator);
  }
}

void PrefixOrder(const std::vector<const char16_t*>& texts, int32_t depth,
                 std::vector<uint32_t>& order) {
  if (depth < 0) depth = 0;
  // The order wanted is: the upper-cased character at depth (0 past the end), at depth 0 then
  // the one at 1, then at depth 0 and 1 the whole text compared without regard to case, which
  // is a plain comparison of the upper-cased texts; equal texts keep their order. That
  // comparison goes character by character, so the first characters in deciding order pack
  // into a few numbers (each as its rank among the characters present, 0 past the end), and
  // only the rest of texts that agree in all of them is compared. Ties end on the position,
  // which makes the sort stable.
  const std::vector<char16_t>& upperTable = search_engine::UpperTable();
  // Ranks are needed only of the characters that go into keys: the first keyChars (at most
  // kMaxKeyChars) or the one at depth; the rest is compared by its upper-cased units.
  const size_t ranked = std::max(search_engine::kMaxKeyChars, static_cast<size_t>(depth) + 1);
  std::vector<uint16_t> rank;
  const uint32_t ranks = search_engine::RankCharacters(texts, ranked, rank);
  const unsigned bitsPerChar = ranks < 0x100 ? 8 : 16;
  const size_t keyChars = search_engine::kKeyWords * 64 / bitsPerChar;
  const size_t perWord = keyChars / search_engine::kKeyWords;

  struct Entry {
    std::array<uint64_t, search_engine::kKeyWords> key;
    uint32_t at;    // position in texts
    bool longer;    // the text goes on past the key's characters
  };
  std::vector<Entry> entries(texts.size());
  std::vector<uint64_t> chars(keyChars);
  for (uint32_t at = 0; at < entries.size(); ++at) {
    Entry& entry = entries[at];
    entry = {{}, at, false};
    const char16_t* c = texts[at];
    if (depth > search_engine::kPrefixDepth) {
      const auto wanted = static_cast<size_t>(depth);
      size_t i = 0;
      for (; i < wanted && *c != u'\0'; ++i) ++c;
      entry.key[0] = i == wanted ? rank[*c] : 0;
      continue;
    }
    for (size_t i = 0; i < keyChars; ++i) {
      chars[i] = rank[*c];
      if (*c != u'\0') ++c;
    }
    entry.longer = *c != u'\0';
    if (depth == 1) std::swap(chars[0], chars[1]);
    // Word by word: a division per character shows in the opening of a country's index.
    for (size_t w = 0, i = 0; w < search_engine::kKeyWords; ++w) {
      uint64_t word = 0;
      for (size_t end = i + perWord; i < end; ++i) word = (word << bitsPerChar) | chars[i];
      entry.key[w] = word;
    }
  }
  // Texts whose keys agree: one that ends there comes first, and of two that go on, the
  // upper-cased rest decides. (Agreeing keys of texts that end within them are equal texts.)
  auto restOrder = [&](uint32_t a, uint32_t b) {
    const char16_t* x = texts[a] + keyChars;
    const char16_t* y = texts[b] + keyChars;
    for (;; ++x, ++y) {
      const char16_t ux = upperTable[*x];
      const char16_t uy = upperTable[*y];
      if (ux != uy) return static_cast<int>(ux) - static_cast<int>(uy);
      if (ux == u'\0') return 0;
    }
  };
  static_assert(search_engine::kKeyWords == 2);
  const bool wholeText = depth <= search_engine::kPrefixDepth;
  auto before = [&](const Entry& a, const Entry& b) {
    if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
    if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
    if (wholeText && a.longer != b.longer) return b.longer;  // one ends with the key
    if (wholeText && a.longer) {
      if (const int byText = restOrder(a.at, b.at); byText != 0) return byText < 0;
    }
    return a.at < b.at;
  };
  order.resize(entries.size());
  if (entries.size() < search_engine::kBucketedSortItems) {
    std::sort(entries.begin(), entries.end(), before);
    for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].at;
    return;
  }
  // The order compares the keys' first words first, as numbers: their top bits order buckets.
  constexpr unsigned kShift = 64 - search_engine::kBucketBits;
  std::vector<uint32_t> starts((size_t{1} << search_engine::kBucketBits) + 1, 0);
  for (const Entry& entry : entries) ++starts[(entry.key[0] >> kShift) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<Entry> bucketed(entries.size());
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  for (const Entry& entry : entries) bucketed[next[entry.key[0] >> kShift]++] = entry;
  // A bucket is spread further by the keys' next bytes (most significant first, which is the
  // order of the key words as numbers) until its parts are small enough to compare; the order
  // is total, so only what the comparisons see within a part decides it. entries is free now.
  std::vector<Entry>& scratch = entries;
  auto byteOf = [](const Entry& entry, unsigned byte) {
    return static_cast<unsigned>(entry.key[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFFu;
  };
  auto refine = [&](auto& self, size_t first, size_t last, unsigned byte) -> void {
    for (;;) {
      if (last - first <= search_engine::kRadixItems || byte >= search_engine::kKeyBytes) {
        std::sort(bucketed.begin() + static_cast<std::ptrdiff_t>(first),
                  bucketed.begin() + static_cast<std::ptrdiff_t>(last), before);
        return;
      }
      std::array<uint32_t, 257> counts{};
      for (size_t i = first; i < last; ++i) ++counts[byteOf(bucketed[i], byte) + 1];
      // One value of this byte for all: on to the next without moving anything.
      if (counts[byteOf(bucketed[first], byte) + 1] == last - first) {
        ++byte;
        continue;
      }
      for (size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
      std::array<uint32_t, 256> next;
      std::copy(counts.begin(), counts.end() - 1, next.begin());
      for (size_t i = first; i < last; ++i) {
        scratch[first + next[byteOf(bucketed[i], byte)]++] = bucketed[i];
      }
      std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(first),
                scratch.begin() + static_cast<std::ptrdiff_t>(last),
                bucketed.begin() + static_cast<std::ptrdiff_t>(first));
      for (size_t d = 0; d < 256; ++d) {
        if (counts[d + 1] - counts[d] > 1) {
          self(self, first + counts[d], first + counts[d + 1], byte + 1);
        }
      }
      return;
    }
  };
  constexpr unsigned kBucketBytes = search_engine::kBucketBits / 8;
  for (size_t b = 0; b + 1 < starts.size(); ++b) {
    if (starts[b + 1] - starts[b] > 1) refine(refine, starts[b], starts[b + 1], kBucketBytes);
  }
  for (size_t i = 0; i < bucketed.size(); ++i) order[i] = bucketed[i].at;
}

void ListingOrder(const std::vector<const char16_t*>& texts, std::vector<uint32_t>& order) {
  const std::vector<char16_t>& upper = search_engine::UpperTable();
  const size_t count = texts.size();
  if (count < search_engine::kMinMergedRun) {  // no run can be long enough
    PrefixOrder(texts, 0, order);
    return;
  }
  order.resize(count);
  // The first characters of each text packed into two numbers, each character as its rank
  // among those present (0 past the end), as PrefixOrder packs them: neighbours in a run share
  // their first characters often, and both finding the runs and merging them compare these
  // first, reading the texts past them only on a tie.
  std::vector<uint16_t> rank;
  const uint32_t ranks = search_engine::RankCharacters(texts, search_engine::kMaxKeyChars, rank);
  const unsigned bitsPerChar = ranks < 0x100 ? 8 : 16;
  const size_t perWord = 64 / bitsPerChar;
  const size_t keyChars = 2 * perWord;
  struct Key {
    uint64_t word[2];
    bool longer;  // the text goes on past the key's characters
  };
  std::vector<Key> keys(count);
  for (size_t i = 0; i < count; ++i) {
    const char16_t* c = texts[i];
    Key& key = keys[i];
    for (uint64_t& word : key.word) {
      word = 0;
      for (size_t k = 0; k < perWord; ++k) {
        word = (word << bitsPerChar) | rank[*c];
        if (*c != u'\0') ++c;
      }
    }
    key.longer = *c != u'\0';
  }
  // <0, 0, >0 as the upper-cased texts of positions a and b compare.
  auto compare = [&](uint32_t a, uint32_t b) {
    const Key& x = keys[a];
    const Key& y = keys[b];
    if (x.word[0] != y.word[0]) return x.word[0] < y.word[0] ? -1 : 1;
    if (x.word[1] != y.word[1]) return x.word[1] < y.word[1] ? -1 : 1;
    // Agreeing keys: a text that ends within them comes first.
    if (!x.longer || !y.longer) return static_cast<int>(x.longer) - static_cast<int>(y.longer);
    for (const char16_t *p = texts[a] + keyChars, *q = texts[b] + keyChars;; ++p, ++q) {
      const char16_t up = upper[*p];
      const char16_t uq = upper[*q];
      if (up != uq) return static_cast<int>(up) - static_cast<int>(uq);
      if (up == u'\0') return 0;
    }
  };
  // Runs [begin, end) of order, each sorted, in the order of their positions; equal texts of
  // two runs are taken from the earlier run, which keeps equal texts in their order overall.
  struct Run {
    uint32_t begin;
    uint32_t end;
  };
  std::vector<Run> runs;
  size_t unsorted = SIZE_MAX;  // where a stretch of short runs begun, waiting for a sort
  auto sortStretch = [&](size_t end) {
    if (unsorted == SIZE_MAX) return;
    if (unsorted == 0 && end == count) {  // no run long enough: the whole sort, as it was
      PrefixOrder(texts, 0, order);
      runs.push_back({0, static_cast<uint32_t>(count)});
      unsorted = SIZE_MAX;
      return;
    }
    std::vector<const char16_t*> part(texts.begin() + static_cast<std::ptrdiff_t>(unsorted),
                                      texts.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<uint32_t> partOrder;
    PrefixOrder(part, 0, partOrder);
    for (size_t i = 0; i < partOrder.size(); ++i) {
      order[unsorted + i] = static_cast<uint32_t>(unsorted + partOrder[i]);
    }
    runs.push_back({static_cast<uint32_t>(unsorted), static_cast<uint32_t>(end)});
    unsorted = SIZE_MAX;
  };
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    const bool falling = end < count && compare(begin, end) > 0;
    bool ties = false;  // equal neighbours in a falling run
    if (falling) {
      for (int byText = 1; end < count && (byText = compare(end - 1, end)) >= 0; ++end) {
        ties = ties || byText == 0;
      }
    } else {
      while (end < count && compare(end - 1, end) <= 0) ++end;
    }
    if (end - begin < search_engine::kMinMergedRun) {
      if (unsorted == SIZE_MAX) unsorted = begin;
      begin = end;
      continue;
    }
    sortStretch(begin);
    if (!falling) {
      std::iota(order.begin() + static_cast<std::ptrdiff_t>(begin),
                order.begin() + static_cast<std::ptrdiff_t>(end), static_cast<uint32_t>(begin));
    } else if (!ties) {
      for (size_t i = 0; i < end - begin; ++i)
        order[begin + i] = static_cast<uint32_t>(end - 1 - i);
    } else {
      // Read backwards, a run of equal texts at a time, each of them kept in its order.
      size_t out = begin;
      for (size_t last = end; last > begin;) {
        size_t first = last - 1;
        while (first > begin && compare(first - 1, first) == 0) --first;
        for (size_t i = first; i < last; ++i) order[out++] = static_cast<uint32_t>(i);
        last = first;
      }
    }
    runs.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
    begin = end;
  }
  sortStretch(count);
  if (runs.size() <= 1) return;
  // All runs merged in one pass through a tree of losers: each text is read and written once,
  // and placing one costs a comparison per level of the tree, as many as a pairwise merge
  // makes over all its passes. Of equal texts the earlier run's comes first.
  const auto runCount = static_cast<uint32_t>(runs.size());
  std::vector<uint32_t> head(runCount);  // each run's next place in order
  for (uint32_t r = 0; r < runCount; ++r) head[r] = runs[r].begin;
  auto before = [&](uint32_t r, uint32_t s) {
    if (head[r] == runs[r].end) return false;
    if (head[s] == runs[s].end) return true;
    const int byText = compare(order[head[r]], order[head[s]]);
    return byText < 0 || (byText == 0 && r < s);
  };
  // Node n of the tree (1 to runCount - 1) keeps the run that lost there; leaf runCount + r
  // stands for run r, and node n's children are 2n and 2n + 1.
  std::vector<uint32_t> loser(runCount);
  {
    std::vector<uint32_t> winner(2 * size_t{runCount});
    for (uint32_t r = 0; r < runCount; ++r) winner[runCount + r] = r;
    for (uint32_t n = runCount - 1; n >= 1; --n) {
      const uint32_t a = winner[2 * n];
      const uint32_t b = winner[2 * n + 1];
      const bool aFirst = before(a, b);
      winner[n] = aFirst ? a : b;
      loser[n] = aFirst ? b : a;
    }
    loser[0] = winner[1];
  }
  std::vector<uint32_t> merged(count);
  for (size_t out = 0; out < count; ++out) {
    uint32_t first = loser[0];
    merged[out] = order[head[first]++];
    for (uint32_t n = (runCount + first) / 2; n >= 1; n /= 2) {
      if (before(loser[n], first)) std::swap(loser[n], first);
    }
    loser[0] = first;
  }
  order.swap(merged);
}

void CSearchEngine::BuildPrefixGroups(SearchGroup& group, int32_t depth) {
  std::vector<const char16_t*> texts(group.size());
  for (size_t at = 0; at < group.size(); ++at) {
    const SearchItem* item = GetItem(group[at]);
    texts[at] = item != nullptr ? item->Text() : u"";
  }
  std::vector<uint32_t> order;
  PrefixOrder(texts, depth, order);
  SearchGroup sorted(group.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = group[order[i]];
  group = std::move(sorted);
}

void CSearchEngine::MergePrefixGroups(const std::vector<SearchGroup>& groups,
                                      SearchGroup& out) const {
  const std::vector<char16_t>& upper = search_engine::UpperTable();
  auto text = [&](int32_t number) {
    const SearchItem* item = GetItem(number);
    return item != nullptr ? item->Text() : u"";
  };
  // a's upper-cased text against b's, code unit by code unit (a shorter text first): <0, 0, >0.
  auto compare = [&](const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
      const char16_t ua = upper[*a];
      const char16_t ub = upper[*b];
      if (ua != ub) return static_cast<int>(ua) - static_cast<int>(ub);
      if (ua == u'\0') return 0;
    }
  };
  // The head of every group not used up; the heap's top is the one to take next.
  struct Head {
    const char16_t* text;
    size_t group;
    size_t next;
  };
  auto later = [&](const Head& a, const Head& b) {
    const int order = compare(a.text, b.text);
    return order != 0 ? order > 0 : a.group > b.group;
  };
  std::vector<Head> heads;
  size_t count = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    count += groups[g].size();
    if (!groups[g].empty()) heads.push_back({text(groups[g][0]), g, 0});
  }
  std::make_heap(heads.begin(), heads.end(), later);
  SearchGroup merged;
  merged.reserve(count);
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), later);
    Head& head = heads.back();
    const SearchGroup& group = groups[head.group];
    merged.push_back(group[head.next]);
    if (++head.next < group.size()) {
      head.text = text(group[head.next]);
      std::push_heap(heads.begin(), heads.end(), later);
    } else {
      heads.pop_back();
    }
  }
  out = std::move(merged);
}

void CSearchEngine::PrepareFirstKeys(std::u16string_view groupName) {
  StartIndexJob({}, groupName, false);
}

void CSearchEngine::BuildIndexInBackground(const SearchGroup& items,
                                           std::u16string_view firstKeysGroup) {
  CTimingLog& log = *CTimingLog::Instance();
  log.Add(u"Init start");
  Settle(SettleMode::kDropAnswers);
  m_firstKeys.clear();
  log.Add(u"T9 start");
  StartIndexJob(items, firstKeysGroup, true);
}

void CSearchEngine::StartIndexJob(const SearchGroup& items, std::u16string_view firstKeysGroup,
                                  bool words) {
  Settle(SettleMode::kKeep);
  const SearchGroup* group = GetGroup(firstKeysGroup, false);
  if (!words && group == nullptr) return;
  if (const auto old = m_firstKeys.find(firstKeysGroup); old != m_firstKeys.end()) m_firstKeys.erase(old);
  auto pending = std::make_unique<IndexJob>();
  IndexJob& job = *pending;
  job.words = words;
  job.items = items;
  job.t9 = std::make_unique<CT9Table>(GetT9CharMap());
  job.answersWanted = group != nullptr;
  job.group.assign(firstKeysGroup);
  if (group != nullptr) job.members = *group;
  auto work = [&job, this] {
    if (!job.items.empty()) FillWordLists(job.items, *job.t9, &job.stopAll);
    if (job.answersWanted && !job.stopAll) {
      job.answers.Build(job.members, m_plainWords, m_t9Words, &job.stopAnswers);
    }
  };
  try {
    job.worker = std::thread(work);
  } catch (const std::system_error&) {
    work();  // no thread to be had: made here, at once
  }
  m_pending = std::move(pending);
}

void CSearchEngine::Settle(SettleMode mode) const {
  if (!m_pending) return;
  std::unique_ptr<IndexJob> job = std::move(m_pending);
  if (mode != SettleMode::kKeep) job->stopAnswers = true;
  if (mode == SettleMode::kDropAll) job->stopAll = true;
  if (job->worker.joinable()) job->worker.join();
  if (job->words && mode != SettleMode::kDropAll) {
    m_indexed = true;
    CTimingLog::Instance()->Add(u"Split end");
  }
  if (mode == SettleMode::kKeep && job->answersWanted) {
    m_firstKeys.insert_or_assign(job->group, std::move(job->answers));
  }
}

const CFirstKeyIndex* CSearchEngine::FirstKeys(std::u16string_view groupName) const {
  Settle(SettleMode::kKeep);
  const auto found = m_firstKeys.find(groupName);
  return found != m_firstKeys.end() ? &found->second : nullptr;
}

void CSearchEngine::ReserveItems(size_t count) {
  Settle(SettleMode::kKeep);
  m_items.reserve(count);
  m_plainWords.Reserve(0, count);
  m_t9Words.Reserve(0, count);
}

size_t CSearchEngine::MemoryBytes() const {
  Settle(SettleMode::kKeep);
  size_t bytes = m_items.capacity() * sizeof(SearchItem);
  for (const SearchItem& item : m_items) bytes += item.OwnTextHeapBytes();
  for (const auto& [name, group] : m_groups) {
    bytes += name.capacity() * sizeof(char16_t) + group.capacity() * sizeof(int32_t);
  }
  for (const auto& [name, answers] : m_firstKeys) bytes += answers.MemoryBytes();
  return bytes + m_plainWords.MemoryBytes() + m_t9Words.MemoryBytes();
}

}  // namespace toolkit
