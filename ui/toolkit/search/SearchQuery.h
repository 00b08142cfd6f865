// The filter state of one list: the engine and group it shows, the item numbers that pass the
// typed text, the last text searched (upper-cased) and whether typing goes through T9.
//
// Search splits the upper-cased text at every blank (empty words kept). An item passes when it
// has at least as many words as the query and every query word is a substring of one of its
// words; the first such word gives the match offset, and the largest offset over the query
// words (4 or more count alike) picks the item's bucket. Results are bucket 0 to 4, each in
// candidate order. While the new text extends the last one (it starts with it) only the current
// results are searched, so typing one more letter narrows; any other text searches the whole
// group again. An empty text shows the whole group and keeps the last text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/search/SEngine.h"

namespace toolkit {

class CSearchQuery {
 public:
  // 0 for a null engine. Else attaches to the engine's group (made holding every item when
  // missing), shows the whole group, keeps the last text and returns 1.
  int32_t SetEngine(CSearchEngine* engine, std::u16string_view groupName);
  // 1 when filtered; 0 without engine or group (the results stay).
  int32_t Search(std::u16string_view text);

  void SetT9(bool on) { m_t9 = on; }
  bool IsT9() const { return m_t9; }

  const std::vector<int32_t>& Results() const { return m_results; }
  CSearchEngine* Engine() const { return m_engine; }
  const std::u16string& GroupName() const { return m_groupName; }
  const std::u16string& PreviousQuery() const { return m_previousQuery; }

 private:
  static constexpr size_t kBuckets = kMaxMatchOffset + 1;

  // Fills m_itemBucket for every candidate, visiting the items in memory order; with first-key
  // lists, candidates that lack a query character are not visited and get -1. wholeGroup: the
  // candidates are the group itself.
  void MatchInItemOrder(const CSearchWordArena& table, const std::vector<int32_t>& candidates,
                        bool wholeGroup, const std::vector<std::u16string>& words,
                        const SearchMasks& masks, const CFirstKeyIndex* firstKeys,
                        size_t kindIndex);

  std::vector<int32_t> m_results;
  CSearchEngine* m_engine = nullptr;
  std::u16string m_groupName;
  std::u16string m_previousQuery;
  bool m_t9 = false;
  std::array<std::vector<int32_t>, kBuckets> m_buckets;
  // Scratch of MatchInItemOrder: a bit per item, and each candidate's bucket by item number.
  std::vector<uint64_t> m_candidateBits;
  std::vector<int8_t> m_itemBucket;
};

}  // namespace toolkit
