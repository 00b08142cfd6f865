#include "ui/screens/address/TypeNameMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screens {
namespace {

// The type-word walk hashes zero-ended chart names in one pass; the map finds them by the
// hash of their views. Names alike but for length or one character stay apart.
TEST(TypeNameMap, ZeroEndedHashesFindWhatViewsEntered) {
  const std::vector<std::u16string> names = {u"",      u"a",          u"ab",           u"ba",
                                             u"улица", u"улица Мира", u"улица Мира 2", u"УЛИЦА"};
  TypeNameMap map;
  map.Reserve(names.size() * 2);
  for (size_t i = 0; i < names.size(); ++i) {
    size_t length = 99;
    const uint64_t hash = TypeNameMap::HashZ(names[i].c_str(), length);
    EXPECT_EQ(length, names[i].size());
    EXPECT_EQ(hash, TypeNameMap::Hash(names[i]));
    ASSERT_EQ(map.Find(names[i], hash), nullptr);
    map.Add(names[i], static_cast<int32_t>(i), hash);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const int32_t* found = map.Find(names[i]);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, static_cast<int32_t>(i));
  }
  EXPECT_EQ(map.Find(u"улица Мира 3"), nullptr);
  EXPECT_EQ(map.size(), names.size());
}

// Chart names are hashed a word of four units at a time inside their block of texts: each name
// of 0 to 9 units, at every place up to the block's very end (a heap block of exactly that size,
// so that a read past it shows under the address sanitizer), hashes as its view and has its
// length; a last name without a zero ends at the block's end.
TEST(TypeNameMap, NamesInABlockHashAsTheirViewsUpToTheBlocksEnd) {
  const std::u16string units = u"abcdefghi";
  for (size_t length = 0; length <= units.size(); ++length) {
    const std::u16string name = units.substr(0, length);
    for (size_t before = 0; before < 5; ++before) {
      for (const bool zeroEnded : {true, false}) {
        const size_t size = before + length + (zeroEnded ? 1 : 0);
        if (size == 0) continue;
        const auto block = std::make_unique<char16_t[]>(size);
        for (size_t i = 0; i < before; ++i) block[i] = u'x';
        for (size_t i = 0; i < length; ++i) block[before + i] = name[i];
        if (zeroEnded) block[size - 1] = u'\0';
        size_t got = 99;
        const uint64_t hash = TypeNameMap::HashZ(block.get() + before, block.get() + size, got);
        EXPECT_EQ(got, length) << length << " after " << before;
        EXPECT_EQ(hash, TypeNameMap::Hash(name)) << length << " after " << before;
      }
    }
  }
  // Names alike but for their last unit, their length or a unit in the middle hash apart.
  const std::vector<std::u16string> names = {u"",           u"\u0001", u"abcd",    u"abce",
                                             u"abcd\u0001", u"Мира 1", u"Мира 10", u"Мира 2"};
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_NE(TypeNameMap::Hash(names[i]), TypeNameMap::Hash(names[j])) << i << " " << j;
    }
  }
}

// A name met again is found in the same search of the slots that would have entered it; a new
// one is entered with the view its keeper gives, and the map grows past what it was sized for.
TEST(TypeNameMap, FindOrAddEntersOnceAndKeepsTheGivenView) {
  TypeNameMap map;
  map.Reserve(2);
  std::vector<std::u16string> kept;
  kept.reserve(64);
  const auto keep = [&](std::u16string_view name) -> std::u16string_view {
    return kept.emplace_back(name);
  };
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::u16string name = u"улица " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      bool added = false;
      int32_t* feature = map.FindOrAdd(name, TypeNameMap::Hash(name), i, keep, added);
      ASSERT_NE(feature, nullptr);
      EXPECT_EQ(added, round == 0) << i;
      EXPECT_EQ(*feature, i);
      if (!added) *feature = 100 + i;
    }
  }
  ASSERT_EQ(map.size(), 40u);
  ASSERT_EQ(kept.size(), 40u);
  int32_t i = 0;
  for (const auto& [name, feature] : map) {
    EXPECT_EQ(name.data(), kept[static_cast<size_t>(i)].data());  // the keeper's, in entry order
    EXPECT_EQ(feature, 100 + i);
    ++i;
  }
}

}  // namespace
}  // namespace screens
