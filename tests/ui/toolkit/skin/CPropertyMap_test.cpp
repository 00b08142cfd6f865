/*
 * Tests CPropertyMap, a map from string keys to string values that also keeps the order in which
 * keys were first set. Typed getters parse the leading number of a value and fall back to a
 * default; typed setters write numbers with '.' whatever the locale. Copy takes over another map's
 * contents and sizes its table to them. Two serial forms are checked: a byte stream of a count
 * followed by length-prefixed UTF-16 strings, and a Base64 text. Both round-trip, and on broken
 * input they return E_FAIL and leave the map empty.
 */
#include "ui/toolkit/skin/CPropertyMap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {
namespace {

// GetInt skips leading blanks, accepts a sign and stops at the first non-digit. Text with no
// leading number gives the default, and a number beyond the int32 range is clamped to the nearest
// limit.
TEST(PropertyMap, TypedReadsScanTheLeadingNumber) {
  struct Case {
    const char16_t* value;
    int32_t expected;
  } cases[] = {
      {u"12abc", 12},
      {u"abc12", -7},  // the default
      {u"  -42", -42},
      {u"+5", 5},
      {u"", -7},
      {u"99999999999", std::numeric_limits<int32_t>::max()},
      {u"-99999999999", std::numeric_limits<int32_t>::min()},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CPropertyMap map;
    map.SetString(u"k", cases[i].value);
    EXPECT_EQ(map.GetInt(u"k", -7), cases[i].expected) << "case " << i;
  }
  CPropertyMap map;
  EXPECT_EQ(map.GetInt(u"missing", 3), 3);
  EXPECT_DOUBLE_EQ(map.GetDouble(u"missing", 2.5), 2.5);
}

TEST(PropertyMap, NumbersIgnoreTheLocale) {
  // The name is copied because the string setlocale returns may be overwritten by the next
  // setlocale call.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  // A decimal comma locale, when the machine has one; the "C" locale otherwise.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  CPropertyMap map;
  map.SetDouble(u"d", 1.5);
  map.SetInt(u"i", -12);
  // Doubles are written with six decimals and a '.' even when the numeric locale uses a comma.
  EXPECT_EQ(map.GetString(u"d"), u"1.500000");
  EXPECT_EQ(map.GetString(u"i"), u"-12");
  map.SetString(u"x", u"2.25px");
  // GetDouble reads only the leading number, so "2.25px" gives 2.25.
  EXPECT_DOUBLE_EQ(map.GetDouble(u"x", 0), 2.25);
  EXPECT_DOUBLE_EQ(map.GetDouble(u"i", 0), -12.0);
  // Restores the saved locale so later tests run under it.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Setting "b" again replaces its value but keeps its first place in the key order, so the order
// stays b, a.
TEST(PropertyMap, SettingAKeyTwiceKeepsOneAssociationAndOneOrderEntry) {
  CPropertyMap map;
  map.SetString(u"b", u"1");
  map.SetString(u"a", u"2");
  map.SetString(u"b", u"3");
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_EQ(map.KeyOrder(), (std::vector<std::u16string>{u"b", u"a"}));
  EXPECT_EQ(map.GetString(u"b"), u"3");
  EXPECT_EQ(map.GetRaw(u"none", u"dflt"), u"dflt");
  EXPECT_EQ(map.GetString(u"none"), u"");
  EXPECT_FALSE(map.Contains(u"B"));  // keys are exact
}

TEST(PropertyMap, HashIsTimes33OverUtf16Units) {
  // The hash starts at 0 and, for each UTF-16 unit, multiplies by 33 and adds the unit: "ab" gives
  // 0*33+97 = 97, then 97*33+98 = 3299.
  EXPECT_EQ(CPropertyMap::HashKey(u""), 0u);
  EXPECT_EQ(CPropertyMap::HashKey(u"ab"), 97u * 33u + 98u);
  // Many keys in 17 buckets that never rehash still all answer.
  CPropertyMap map;
  // Key i ends with 'A'+i%26 and '0'+i/26. For i = 181, 181%26 = 25 gives 'Z' and 181/26 = 6 gives
  // '6', so "keyZ6" must read back 181.
  for (int i = 0; i < 200; ++i) map.SetInt(u"key" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26), i);
  EXPECT_EQ(map.BucketCount(), CPropertyMap::kDefaultBuckets);
  EXPECT_EQ(map.Count(), 200u);
  EXPECT_EQ(map.GetInt(u"keyZ6", -1), 181);
}

TEST(PropertyMap, CopySizesTheTableAndTakesEveryAssociation) {
  CPropertyMap source;
  for (int i = 0; i < 5; ++i) source.SetInt(std::u16string(1, char16_t(u'a' + i)), i);
  CPropertyMap copy;
  copy.SetString(u"old", u"x");
  // Copy drops what the target held and resizes its table to the source's five associations.
  EXPECT_EQ(copy.Copy(&source), S_OK);
  EXPECT_EQ(copy.BucketCount(), 5u);
  EXPECT_EQ(copy.Count(), 5u);
  EXPECT_FALSE(copy.Contains(u"old"));
  EXPECT_EQ(copy.GetInt(u"e", -1), 4);
  // A null source is refused with E_POINTER.
  EXPECT_EQ(copy.Copy(nullptr), E_POINTER);
  CPropertyMap constructed(source);
  EXPECT_EQ(constructed.GetInt(u"c", -1), 2);
}

TEST(PropertyMap, Base64RoundTripGivesTheSameAssociations) {
  CPropertyMap source;
  source.SetString(u"name", u"main");
  source.SetString(u"\u0438\u043c\u044f", u"\u0437\u043d\u0430\u0447");  // Cyrillic both sides
  source.SetString(u"empty", u"");
  source.SetInt(u"n", 7);
  std::u16string text;
  ASSERT_EQ(source.ToBase64(text), S_OK);
  // The Base64 text has no line breaks.
  EXPECT_EQ(text.find(u'\n'), std::u16string::npos);
  CPropertyMap target;
  target.SetString(u"stale", u"1");
  // FromBase64 replaces the whole map, so "stale" is gone and the counts match.
  ASSERT_EQ(target.FromBase64(text), S_OK);
  EXPECT_EQ(target.Count(), source.Count());
  source.ForEach([&](const std::u16string& key, const std::u16string& value) {
    std::u16string got;
    EXPECT_TRUE(target.Lookup(key, got));
    EXPECT_EQ(got, value);
  });
  // An empty text is a valid empty map.
  EXPECT_EQ(target.FromBase64(u""), S_OK);
  EXPECT_EQ(target.Count(), 0u);
}

TEST(PropertyMap, StreamFormIsCountThenLengthPrefixedUtf16) {
  CPropertyMap map;
  map.SetString(u"k", u"vw");
  CSkinByteStream stream;
  ASSERT_EQ(map.Save(&stream), S_OK);
  // Little-endian uint32 count 1, then key length 1 and 'k' as UTF-16LE, then value length 2 and
  // 'v','w'. The lengths count UTF-16 units, not bytes.
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 'k', 0, 2, 0, 0, 0, 'v', 0, 'w', 0};
  EXPECT_EQ(stream.Bytes(), expected);
  EXPECT_EQ(map.Save(nullptr), E_POINTER);
  EXPECT_EQ(map.Load(nullptr), E_POINTER);
}

TEST(PropertyMap, BrokenStreamsAndTextsFailAndLeaveTheMapEmpty) {
  CPropertyMap good;
  good.SetString(u"key", u"value");
  good.SetString(u"k2", u"v2");
  CSkinByteStream saved;
  good.Save(&saved);
  const std::vector<uint8_t> bytes = saved.Bytes();

  std::vector<std::vector<uint8_t>> broken;
  // Every proper prefix of a good stream, starting with the empty one, must fail.
  for (size_t cut = 0; cut < bytes.size(); ++cut) broken.emplace_back(bytes.begin(), bytes.begin() + cut);
  auto longCount = bytes;
  // The entry count becomes 0x7F0000FF, roughly two thousand million, far more than the bytes that
  // follow.
  longCount[0] = 0xFF;
  longCount[3] = 0x7F;
  broken.push_back(longCount);
  auto longKey = bytes;
  longKey[4] = 0xFF;
  longKey[7] = 0xFF;  // a key of four thousand million characters
  broken.push_back(longKey);

  for (size_t i = 0; i < broken.size(); ++i) {
    CPropertyMap map;
    map.SetString(u"before", u"x");
    CSkinByteStream stream(broken[i]);
    // On failure even the entry that was there before the load is gone.
    EXPECT_EQ(map.Load(&stream), E_FAIL) << "case " << i;
    EXPECT_EQ(map.Count(), 0u) << "case " << i;
    // The key order list is emptied along with the associations.
    EXPECT_TRUE(map.KeyOrder().empty());
  }

  // Texts whose length is not a multiple of four, that have padding in the middle or at the start,
  // or that hold a non-Base64 character or a line break, must all fail and empty the map.
  for (const char16_t* text : {u"A", u"AAA", u"AAAA=AAA", u"A\u00e9AA", u"AA\nA", u"=AAA", u"AB=C"}) {
    CPropertyMap map;
    map.SetString(u"before", u"x");
    EXPECT_EQ(map.FromBase64(text), E_FAIL);
    EXPECT_EQ(map.Count(), 0u);
  }
}

}  // namespace
}  // namespace toolkit
