// The item store behind every filtered list: the items, named groups of item numbers (the group
// named "" lists every item; callers make the others), and two word indexes, the plain words
// (upper-cased text split at blanks) and the T9 words (text mapped through the T9 character map,
// split at blanks). CSearchQuery searches them.
//
// Filling: SetItem at n, append n to the groups, SetWords of an empty list for both kinds; after
// the last item BuildWordIndex over the "" group, and BuildPrefixGroups to sort a group for
// display. Word lists live in one CSearchWordArena per kind; an item whose word lists were never
// set matches no query. Group pointers stay valid until Clear. User-interface thread only: the
// engine's own worker (BuildIndexInBackground, PrepareFirstKeys) is waited for before anything
// reads or changes what it makes.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/toolkit/search/FirstKeyIndex.h"
#include "ui/toolkit/search/SearchItem.h"
#include "ui/toolkit/search/SearchWordArena.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace toolkit {

class CWordList;

enum class WordKind { kPlain, kT9 };

using SearchGroup = std::vector<int32_t>;

// order := the positions of texts sorted as BuildPrefixGroups (depth) sorts a group's items.
void PrefixOrder(const std::vector<const char16_t*>& texts, int32_t depth,
                 std::vector<uint32_t>& order);
// order := PrefixOrder(texts, 0, order), found by merging the stretches of texts that are in
// that order already, or in its reverse (a map written in name order lists each chart's names
// so); only stretches of short runs are sorted, and the runs are merged in one pass. Texts in
// no order cost a packed key and a comparison each more.
void ListingOrder(const std::vector<const char16_t*>& texts, std::vector<uint32_t>& order);

class CSearchEngine {
 public:
  CSearchEngine() = default;
  ~CSearchEngine();
  CSearchEngine(const CSearchEngine&) = delete;
  CSearchEngine& operator=(const CSearchEngine&) = delete;

  // Stores a copy at index (>= 0), growing the items.
  void SetItem(int32_t index, const SearchItem& item);
  void SetItem(int32_t index, SearchItem&& item);
  // SetItem at GetItemCount(), the item made in place; its number.
  int32_t AppendItem(const char16_t* key, const char16_t* text, int32_t value, void* userData,
                     bool external);
  // Null outside the items.
  const SearchItem* GetItem(int32_t index) const;
  int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }

  void SetWords(WordKind kind, int32_t index, const CWordList& words);
  const CSearchWordArena& Words(WordKind kind) const;

  // A missing group is made empty when create is set, else null.
  SearchGroup* GetGroup(std::u16string_view name, bool create);
  const std::map<std::u16string, SearchGroup, std::less<>>& Groups() const { return m_groups; }

  void Clear();

  // Builds both word lists of every item the group lists. Records "Init start", "T9 start" and
  // "Split end" in the timing log.
  void BuildWordIndex(const SearchGroup& group);
  // BuildWordIndex of the items and then PrepareFirstKeys of the named group, made on a worker
  // thread while the list is shown: whatever reads or changes items, word lists or answers
  // waits for it first. "Split end" is recorded when the word lists are taken in.
  void BuildIndexInBackground(const SearchGroup& items, std::u16string_view firstKeysGroup);
  // Sorts the group by the first two upper-cased characters from depth on, then (at depth 0 and
  // 1) by the whole text without regard to case; equal items keep their order. Callers pass 0.
  void BuildPrefixGroups(SearchGroup& group, int32_t depth);
  // out := the groups, each in BuildPrefixGroups' order, merged into that order; on equal texts
  // an earlier group's item comes first, so the result is what sorting them joined would give.
  void MergePrefixGroups(const std::vector<SearchGroup>& groups, SearchGroup& out) const;
  // Room for this many items, so a bulk fill does not grow the arrays step by step.
  void ReserveItems(size_t count);

  // Makes the answers to every one-character text over the whole named group (both kinds), so
  // that the first key typed into a long list need not read every item. They are made on a
  // worker thread while the list is shown, and taken in when first asked for. They are dropped
  // when word lists change and unused once the group no longer holds what it held here.
  void PrepareFirstKeys(std::u16string_view groupName);
  // The answers made for the named group, while the word lists they were made from stand; when
  // they are still being made, once they are ready.
  const CFirstKeyIndex* FirstKeys(std::u16string_view groupName) const;

  bool IsIndexed() const;
  // Heap bytes held by items, texts, groups and word indexes, roughly.
  size_t MemoryBytes() const;

 private:
  std::vector<SearchItem> m_items;
  mutable bool m_indexed = false;
  std::map<std::u16string, SearchGroup, std::less<>> m_groups;
  CSearchWordArena m_plainWords;
  CSearchWordArena m_t9Words;
  // Word lists and answers being made on a worker. It reads the items and writes the word
  // lists (answers: reads them and its own copy of the group), so everything that touches
  // those first settles the job: waits for it and files its answers, or stops it when what it
  // makes is about to be dropped.
  struct IndexJob {
    bool words = false;  // a word index: taken in with "Split end"
    SearchGroup items;   // whose word lists it makes
    std::unique_ptr<CT9Table> t9;
    bool answersWanted = false;
    std::u16string group;
    SearchGroup members;
    CFirstKeyIndex answers;
    std::atomic<bool> stopAnswers{false};
    std::atomic<bool> stopAll{false};
    std::thread worker;
  };
  enum class SettleMode { kKeep, kDropAnswers, kDropAll };
  void StartIndexJob(const SearchGroup& items, std::u16string_view firstKeysGroup, bool words);
  void Settle(SettleMode mode) const;
  void FillWordLists(const SearchGroup& group, const CT9Table& t9, const std::atomic<bool>* stop);

  mutable std::map<std::u16string, CFirstKeyIndex, std::less<>> m_firstKeys;
  mutable std::unique_ptr<IndexJob> m_pending;
};

}  // namespace toolkit
