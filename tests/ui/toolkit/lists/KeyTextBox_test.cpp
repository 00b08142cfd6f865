#include "ui/toolkit/lists/KeyTextBox.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

// Every character 10 pixels wide, the caret 4.
int32_t FixedWidth(std::u16string_view run) {
  int32_t width = 0;
  for (char16_t ch : run) {
    width += ch == u'|' ? 4 : 10;
  }
  return width;
}

TEST(KeyTextBoxTest, CursorFollowsTextAndClamps) {
  KeyTextBox box;
  box.SetText(u"abc");
  EXPECT_EQ(box.GetCursor(), 3);
  EXPECT_EQ(box.GetLength(), 3);
  box.SetCursor(-5);
  EXPECT_EQ(box.GetCursor(), 0);
  box.SetCursor(99);
  EXPECT_EQ(box.GetCursor(), 3);
}

TEST(KeyTextBoxTest, TypingInsertsOrOverwrites) {
  struct Case {
    int32_t mode;
    int32_t cursor;
    std::u16string text;
    int32_t cursorAfter;
  };
  const Case cases[] = {
      {KeyTextBox::kInsertMode, 1, u"aXbc", 2},
      {KeyTextBox::kInsertMode, 3, u"abcX", 4},
      {KeyTextBox::kOverwriteMode, 1, u"aXc", 1},
      // Overwrite at the end appends; the cursor stands on the new character.
      {KeyTextBox::kOverwriteMode, 3, u"abcX", 3},
  };
  for (const Case& c : cases) {
    KeyTextBox box;
    box.SetText(u"abc");
    box.SetMode(c.mode);
    box.SetCursor(c.cursor);
    box.TypeChar(u'X');
    EXPECT_EQ(box.GetText(), c.text) << c.mode << " " << c.cursor;
    EXPECT_EQ(box.GetCursor(), c.cursorAfter) << c.mode << " " << c.cursor;
  }
}

TEST(KeyTextBoxTest, BackspaceRemovesBeforeCursorAndReturnsToInsert) {
  KeyTextBox box;
  box.SetText(u"abc");
  box.SetCursor(2);
  box.SetMode(KeyTextBox::kOverwriteMode);
  box.Backspace();
  EXPECT_EQ(box.GetText(), u"ac");
  EXPECT_EQ(box.GetCursor(), 1);
  EXPECT_EQ(box.GetMode(), KeyTextBox::kInsertMode);

  box.SetCursor(0);
  box.SetMode(KeyTextBox::kOverwriteMode);
  box.Backspace();
  EXPECT_EQ(box.GetText(), u"ac");
  EXPECT_EQ(box.GetCursor(), 0);
  EXPECT_EQ(box.GetMode(), KeyTextBox::kInsertMode);
}

TEST(KeyTextBoxTest, InsertDisplayRecordsKeysAroundCaret) {
  KeyTextBox box;
  box.SetText(u"abcd");
  box.SetCursor(2);
  const auto parts = box.LayoutDisplay(FixedWidth, 0, 0, 100, 20);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].text, u"ab");
  EXPECT_EQ(parts[1].text, u"|");
  EXPECT_EQ(parts[1].xPx, 20);
  EXPECT_EQ(parts[2].text, u"cd");
  EXPECT_EQ(parts[2].xPx, 24);
  const auto& keys = box.GetKeyRects();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(box.KeyAtPoint(5, 5), 0);
  EXPECT_EQ(box.KeyAtPoint(15, 5), 1);
  EXPECT_EQ(box.KeyAtPoint(22, 5), -1);  // on the caret
  EXPECT_EQ(box.KeyAtPoint(30, 5), 2);
  // The last character reaches the right edge.
  EXPECT_EQ(keys.back().rect.right, 100);
  EXPECT_EQ(box.KeyAtPoint(90, 5), 3);
  EXPECT_EQ(box.KeyAtPoint(90, 25), -1);
}

TEST(KeyTextBoxTest, NarrowDisplayDropsLeadingCharacters) {
  KeyTextBox box;
  box.SetText(u"abcdefghij");  // 100 px before the cursor at the end
  // 58 px wide less two carets leaves 50: five characters stay.
  const auto parts = box.LayoutDisplay(FixedWidth, 10, 0, 68, 20);
  EXPECT_EQ(parts[0].text, u"fghij");
  EXPECT_EQ(parts[0].xPx, 10);
  // A tap on the first visible character gives its index in the whole text.
  EXPECT_EQ(box.KeyAtPoint(12, 5), 5);
  EXPECT_EQ(box.KeyAtPoint(55, 5), 9);
}

TEST(KeyTextBoxTest, OverwriteDisplayUnderlinesCursorCharacterWithoutKey) {
  KeyTextBox box;
  box.SetText(u"abcd");
  box.SetCursor(1);
  box.SetMode(KeyTextBox::kOverwriteMode);
  const auto parts = box.LayoutDisplay(FixedWidth, 0, 0, 100, 20);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1].text, u"b");
  EXPECT_TRUE(parts[1].underlined);
  EXPECT_EQ(box.KeyAtPoint(15, 5), -1);
  // The text after the underlined character keeps its own indices.
  EXPECT_EQ(box.KeyAtPoint(25, 5), 2);
  EXPECT_EQ(box.KeyAtPoint(35, 5), 3);
}

TEST(KeyTextBoxTest, UnevenWidthsScaleToThePartWidth) {
  KeyTextBox box;
  box.SetText(u"ab");
  box.SetCursor(0);
  // Measured one by one the characters are 3 and 4 wide, together 10: scaled to 4.29 and 5.71.
  const KeyTextBox::WidthFn widthOf = [](std::u16string_view run) -> int32_t {
    if (run == u"|") return 2;
    if (run == u"a") return 3;
    if (run == u"b") return 4;
    return 10;
  };
  box.LayoutDisplay(widthOf, 0, 0, 50, 10);
  const auto& keys = box.GetKeyRects();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].rect.left, 2);
  EXPECT_EQ(keys[0].rect.right, 6);
  EXPECT_EQ(keys[1].rect.right, 50);
}

}  // namespace
}  // namespace toolkit
