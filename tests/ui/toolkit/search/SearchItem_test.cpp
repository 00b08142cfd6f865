/*
 * Checks how SearchItem stores its text. With the external flag set it keeps the caller's pointer;
 * otherwise it holds its own copy, and copy, assignment and move all keep that choice. Key, value
 * and user data pass through unchanged, and a null text reads as an empty string.
 */
#include "ui/toolkit/search/SearchItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolkit {
namespace {

// The external item points into callers, so callers must outlive it. The owned item matches the
// text but lives at another address.
TEST(SearchItem, ExternalTextIsPointedAtOwnTextIsCopied) {
  std::u16string callers = u"улица Ленина";
  const SearchItem external(u"street", callers.c_str(), 7, &callers, true);
  const SearchItem owned(u"street", callers.c_str(), 8, nullptr, false);
  EXPECT_EQ(external.Text(), callers.c_str());
  EXPECT_NE(owned.Text(), callers.c_str());
  EXPECT_EQ(std::u16string(owned.Text()), callers);
  EXPECT_EQ(external.Value(), 7);
  EXPECT_EQ(external.UserData(), &callers);
  EXPECT_EQ(std::u16string(external.Key()), u"street");
}

TEST(SearchItem, CopiesKeepTheChoiceOfText) {
  const std::u16string callers = u"Main Street";
  for (const bool external : {false, true}) {
    // A two-character text and a long one, so every copy path is checked at both lengths.
    for (const char16_t* text : {u"ab", u"a text longer than any inline buffer"}) {
      SearchItem source(nullptr, external ? callers.c_str() : text, 1, nullptr, external);
      const char16_t* expected = external ? callers.c_str() : nullptr;
      SearchItem copy(source);
      SearchItem assigned;
      assigned = source;
      SearchItem temporary(source);
      SearchItem moved(std::move(temporary));
      for (const SearchItem* item : {&copy, &assigned, &moved}) {
        EXPECT_EQ(item->IsExternal(), external);
        EXPECT_EQ(std::u16string(item->Text()), std::u16string(source.Text()));
        if (expected) {
          EXPECT_EQ(item->Text(), expected);
        }
      }
      // A copy of an own text does not share it: the source may go first.
      if (!external) {
        EXPECT_NE(copy.Text(), source.Text());
      }
    }
  }
}

// Each text is a local that dies after its iteration, and the vector moves its items as it grows,
// so every item must carry its own text through those moves.
TEST(SearchItem, OwnTextsSurviveTheArrayGrowing) {
  std::vector<SearchItem> items;
  for (int i = 0; i < 500; ++i) {
    const std::u16string text = i % 2 ? u"x" : u"a somewhat longer name " + std::u16string(1, u'a' + i % 26);
    items.emplace_back(nullptr, text.c_str(), i, nullptr, false);
  }
  for (int i = 0; i < 500; ++i) {
    const std::u16string expected =
        i % 2 ? u"x" : u"a somewhat longer name " + std::u16string(1, u'a' + i % 26);
    EXPECT_EQ(std::u16string(items[i].Text()), expected) << i;
  }
}

// In both modes a null text reads as a non-null empty string, and a default item also has a null
// key.
TEST(SearchItem, NullTextIsEmpty) {
  for (const bool external : {false, true}) {
    const SearchItem item(nullptr, nullptr, 0, nullptr, external);
    ASSERT_NE(item.Text(), nullptr);
    EXPECT_EQ(item.Text()[0], u'\0');
    const SearchItem copy(item);
    EXPECT_EQ(copy.Text()[0], u'\0');
  }
  const SearchItem blank;
  EXPECT_EQ(blank.Text()[0], u'\0');
  EXPECT_EQ(blank.Key(), nullptr);
}

}  // namespace
}  // namespace toolkit
