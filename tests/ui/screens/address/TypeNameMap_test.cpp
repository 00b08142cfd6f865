#include "ui/screens/address/TypeNameMap.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace screens
