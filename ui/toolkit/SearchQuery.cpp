#include "ui/toolkit/SearchQuery.h"

#include "platform/Text.h"
#include "ui/toolkit/TinyXMLDocument.h"

namespace toolkit {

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
  // A typed text ends at its first NUL, as the item texts do.
  const std::u16string upper = platform::ToUpper(typed.substr(0, typed.find(u'\0')));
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
  const auto wordCount = static_cast<int32_t>(words.size());

  const bool narrowing = upper.starts_with(m_previousQuery);
  // Narrowing reads the results while the buckets fill, so they are replaced only at the end.
  const std::vector<int32_t>& candidates = narrowing ? m_results : *group;
  const CSearchWordArena& table = m_engine->Words(m_t9 ? WordKind::kT9 : WordKind::kPlain);
  const auto slots = static_cast<uint32_t>(table.SlotCount());
  for (auto& bucket : m_buckets) bucket.clear();
  for (const int32_t index : candidates) {
    // An item without word lists, or with fewer words than the query, never matches.
    if (static_cast<uint32_t>(index) >= slots) continue;
    if ((table.Mask(index) & queryMask) != queryMask) continue;
    if (table.WordCount(index) < wordCount) continue;
    const std::u16string_view itemWords = table.Words(index);
    int bucket = 0;
    for (const std::u16string& word : words) {
      const int offset = MatchOffset(itemWords, word);
      if (offset < 0) {
        bucket = -1;
        break;
      }
      bucket = std::max(bucket, offset);
    }
    if (bucket >= 0) m_buckets[bucket].push_back(index);
  }
  m_results.clear();
  for (const auto& bucket : m_buckets) m_results.insert(m_results.end(), bucket.begin(), bucket.end());
  m_previousQuery = upper;
  return 1;
}

}  // namespace toolkit
