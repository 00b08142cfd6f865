#include "ui/toolkit/search/SearchQuery.h"

#include "platform/Text.h"
#include "ui/toolkit/search/T9CharMap.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {

namespace {

// Candidate lists of at least 1/kInOrderFraction of the items are matched in item order: the
// word lists are then read front to back instead of jumping about in group order.
constexpr size_t kInOrderFraction = 8;
constexpr size_t kBitsPerWord = 64;

}  // namespace

int32_t CSearchQuery::SetEngine(CSearchEngine* engine, std::u16string_view groupName) {
  if (!engine) return 0;
  m_engine = engine;
  m_groupName.assign(groupName);
  SearchGroup* group = engine->GetGroup(groupName, false);
  if (!group) {
    group = engine->GetGroup(groupName, true);
    group->resize(static_cast<size_t>(engine->GetItemCount()));
    for (size_t i = 0; i < group->size(); ++i) (*group)[i] = static_cast<int32_t>(i);
  }
  m_results = *group;
  return 1;
}

int32_t CSearchQuery::Search(std::u16string_view typed) {
  if (!m_engine) return 0;
  // A typed text ends at its first NUL, as the item texts do. In T9 a letter typed on a
  // phone-style key stands for its key, as the key's digit does.
  typed = typed.substr(0, typed.find(u'\0'));
  const std::u16string upper = platform::ToUpper(m_t9 ? MapT9Text(typed) : std::u16string(typed));
  const SearchGroup* group = m_engine->GetGroup(m_groupName, false);
  if (!group) return 0;
  if (upper.empty()) {
    m_results = *group;
    return 1;
  }
  std::vector<std::u16string> words;
  SplitString(upper, u" ", &words);
  uint64_t queryMask = 0;
  for (const std::u16string& word : words) queryMask |= SearchCharMask(word);

  const bool narrowing = upper.starts_with(m_previousQuery);
  // Narrowing reads the results while the buckets fill, so they are replaced only at the end.
  const std::vector<int32_t>& candidates = narrowing ? m_results : *group;
  const CSearchWordArena& table = m_engine->Words(m_t9 ? WordKind::kT9 : WordKind::kPlain);
  const size_t slots = table.SlotCount();
  for (auto& bucket : m_buckets) bucket.clear();
  // Items without word lists never match; neither do numbers outside the items.
  if (candidates.size() >= slots / kInOrderFraction) {
    MatchInItemOrder(table, candidates, words, queryMask);
    for (const int32_t index : candidates) {
      if (static_cast<size_t>(index) >= slots) continue;
      const int bucket = m_itemBucket[index];
      if (bucket >= 0) m_buckets[bucket].push_back(index);
    }
  } else {
    for (const int32_t index : candidates) {
      if (static_cast<size_t>(index) >= slots) continue;
      const int bucket = table.ItemMatch(index, words, queryMask);
      if (bucket >= 0) m_buckets[bucket].push_back(index);
    }
  }
  m_results.clear();
  for (const auto& bucket : m_buckets) m_results.insert(m_results.end(), bucket.begin(), bucket.end());
  m_previousQuery = upper;
  return 1;
}

void CSearchQuery::MatchInItemOrder(const CSearchWordArena& table,
                                    const std::vector<int32_t>& candidates,
                                    const std::vector<std::u16string>& words, uint64_t mask) {
  const size_t slots = table.SlotCount();
  m_candidateBits.assign((slots + kBitsPerWord - 1) / kBitsPerWord, 0);
  for (const int32_t index : candidates) {
    const auto item = static_cast<size_t>(index);
    if (item < slots) m_candidateBits[item / kBitsPerWord] |= uint64_t{1} << (item % kBitsPerWord);
  }
  table.MatchMarked(m_candidateBits, words, mask, m_itemBucket);
}

}  // namespace toolkit
