#include "ui/toolkit/search/SearchQuery.h"

#include "platform/Text.h"
#include "ui/toolkit/search/T9CharMap.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {

namespace {

// Candidate lists of at least 1/kInOrderFraction of the items are matched in item order: the
// word lists are then read front to back instead of jumping about in group order, which costs
// far less than the pass over a bit per item does.
constexpr size_t kInOrderFraction = 64;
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
  SearchMasks queryMasks;
  for (const std::u16string& word : words) {
    const SearchMasks masks = SearchTextMasks(word);
    queryMasks.chars |= masks.chars;
    queryMasks.pairs |= masks.pairs;
  }

  const bool narrowing = upper.starts_with(m_previousQuery);
  // Narrowing reads the results while the buckets fill, so they are replaced only at the end.
  const std::vector<int32_t>& candidates = narrowing ? m_results : *group;
  const WordKind kind = m_t9 ? WordKind::kT9 : WordKind::kPlain;
  const size_t kindIndex = m_t9 ? 1 : 0;
  const CFirstKeyIndex* firstKeys = m_engine->FirstKeys(m_groupName);
  // One character searched over the whole group: answered already.
  if (firstKeys != nullptr && words.size() == 1 && words[0].size() == 1 &&
      firstKeys->Answers(*group) && (!narrowing || candidates == *group)) {
    const std::span<const int32_t> answer = firstKeys->Results(kindIndex, words[0][0]);
    m_results.assign(answer.begin(), answer.end());
    m_previousQuery = upper;
    return 1;
  }
  const CSearchWordArena& table = m_engine->Words(kind);
  const size_t slots = table.SlotCount();
  for (auto& bucket : m_buckets) bucket.clear();
  // Items without word lists never match; neither do numbers outside the items.
  if (candidates.size() >= slots / kInOrderFraction) {
    MatchInItemOrder(table, candidates, &candidates == group, words, queryMasks, firstKeys,
                     kindIndex);
    for (const int32_t index : candidates) {
      if (static_cast<size_t>(index) >= slots) continue;
      const int bucket = m_itemBucket[index];
      if (bucket >= 0) m_buckets[bucket].push_back(index);
    }
  } else {
    for (const int32_t index : candidates) {
      if (static_cast<size_t>(index) >= slots) continue;
      const int bucket = table.ItemMatch(index, words, queryMasks);
      if (bucket >= 0) m_buckets[bucket].push_back(index);
    }
  }
  m_results.clear();
  for (const auto& bucket : m_buckets) m_results.insert(m_results.end(), bucket.begin(), bucket.end());
  m_previousQuery = upper;
  return 1;
}

void CSearchQuery::MatchInItemOrder(const CSearchWordArena& table,
                                    const std::vector<int32_t>& candidates, bool wholeGroup,
                                    const std::vector<std::u16string>& words,
                                    const SearchMasks& masks, const CFirstKeyIndex* firstKeys,
                                    size_t kindIndex) {
  const size_t slots = table.SlotCount();
  m_candidateBits.assign((slots + kBitsPerWord - 1) / kBitsPerWord, 0);
  if (wholeGroup && firstKeys != nullptr && firstKeys->Answers(candidates)) {
    // The whole group the answers were made for: its items are marked there already.
    const std::vector<uint64_t>& held = firstKeys->Held();
    std::copy_n(held.begin(), std::min(held.size(), m_candidateBits.size()),
                m_candidateBits.begin());
    if (slots % kBitsPerWord != 0 && held.size() >= m_candidateBits.size()) {
      m_candidateBits.back() &= (uint64_t{1} << (slots % kBitsPerWord)) - 1;
    }
  } else {
    // Candidates come mostly in runs of rising numbers: a word's bits gather in a register and are
    // stored when the run leaves it, rather than each read back from the store before.
    size_t word = 0;
    uint64_t bits = 0;
    for (const int32_t index : candidates) {
      const auto item = static_cast<size_t>(index);
      if (item >= slots) continue;
      if (item / kBitsPerWord != word) {
        m_candidateBits[word] |= bits;
        word = item / kBitsPerWord;
        bits = 0;
      }
      bits |= uint64_t{1} << (item % kBitsPerWord);
    }
    if (!m_candidateBits.empty()) m_candidateBits[word] |= bits;
  }
  if (firstKeys != nullptr) {
    // Candidates left out are not matched at all: they read as no match.
    firstKeys->Shortlist(kindIndex, words, m_candidateBits);
    m_itemBucket.assign(slots, -1);
  }
  table.MatchMarked(m_candidateBits, words, masks, m_itemBucket);
}

}  // namespace toolkit
