// The answers to every one-character text typed into a whole group, ready before the first key.
// A first letter matches a large share of a long list (a third of a city's names), and
// searching it means reading every item's words; these answers turn that key into a copy.
//
// For one group and one word kind it lists, per character, the group's items whose words hold
// the character, in the order a search gives them: by the offset of its first occurrence within
// its word (4 or more alike), then in group order. Answers belong to the group's contents and
// the word lists they were made from: the engine drops them when word lists change, and they
// answer only while the group holds what it held when they were made.
//
// The same lists narrow longer searches: an item holds every character of every query word, so
// of the items the group held, only those in the shortest list of those characters can match.
// So do the items' masks (SearchMasks), kept sliced: per mask bit, a bit per item that has it.
// Anding the slices of a query's bits finds the items whose masks cover the query's, a few
// thousand words read in a row, instead of reading the mask of every candidate item, which are
// scattered over the word lists: a key that extends a common one keeps most items as
// candidates, and reading their masks one by one is what such a key costs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/toolkit/search/SearchWordArena.h"

namespace toolkit {

class CFirstKeyIndex {
 public:
  // Answers for the group's items over the word lists of each kind (plain, T9). A set stop
  // flag (may be null) cuts the work short; the answers are then unusable.
  void Build(const std::vector<int32_t>& group, const CSearchWordArena& plain,
             const CSearchWordArena& t9, const std::atomic<bool>* stop);
  // Whether the answers were made for exactly this group.
  bool Answers(const std::vector<int32_t>& group) const { return group == m_group; }
  // A bit per item the group held (bit i % 64 of word i / 64).
  const std::vector<uint64_t>& Held() const { return m_held; }
  // The items a search for c gives over the group (kind 0 plain, 1 T9); empty when none.
  std::span<const int32_t> Results(size_t kind, char16_t c) const;
  // Clears in marks (bit i % 64 of marks[i / 64] for item i) the items of the group whose masks
  // lack a bit of the query words' masks, and those that lack a character of them when the list
  // of the rarest one is short. Items the group did not hold stay marked.
  void Shortlist(size_t kind, const std::vector<std::u16string>& query,
                 std::vector<uint64_t>& marks) const;
  size_t MemoryBytes() const;

 private:
  struct Table {
    std::vector<char16_t> chars;   // ascending
    std::vector<uint32_t> starts;  // where each character's items begin in items, and the end
    std::vector<int32_t> items;
  };
  static void BuildTable(const std::vector<int32_t>& group, const CSearchWordArena& words,
                         Table& table, const std::atomic<bool>* stop);
  // Fills slices from the masks of the items held.
  void BuildSlices(const CSearchWordArena& words, std::vector<uint64_t>& slices) const;

  std::vector<int32_t> m_group;
  // A bit per item the group held.
  std::vector<uint64_t> m_held;
  std::array<Table, 2> m_tables;
  // Per kind, bit b of the masks' 128 (the 64 character bits, then the 64 pair bits): from
  // b * m_held.size(), a bit per item of the group whose mask has it.
  std::array<std::vector<uint64_t>, 2> m_slices;
};

}  // namespace toolkit
