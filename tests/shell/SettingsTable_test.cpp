/*
 * Checks the settings table's lookup by name and the text and integer encodings kept in the
 * profile: stop-over lists, key-code lists, touch-button values and stored angles.
 */
#include "shell/SettingsTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shell {
namespace {

// Each name must find its own entry, so a second entry with the same name would be found in its
// place and fail.
TEST(SettingsTableTest, TableNamesAreUniqueAndFindable) {
  for (const SettingSpec& spec : SettingsTable()) {
    EXPECT_EQ(FindSetting(spec.name), &spec) << spec.name;
  }
  ASSERT_NE(FindSetting("touchbuttons2"), nullptr);
  EXPECT_EQ(FindSetting("Nothing"), nullptr);
  EXPECT_EQ(FindSetting("UpdServer")->strDefault, u"localhost");
  EXPECT_EQ(FindSetting("ShowStartMenu")->intDefault, 1);
  EXPECT_EQ(FindSetting("UpdLogin")->writes, kWriteNever);
}

TEST(SettingsTableTest, StopOvers) {
  std::vector<jGeoPoint> points = {{1.0, 0.5}, {-0.25, 0.125}};
  std::u16string text = EncodeStopOvers(points);
  // Each point becomes "latitude longitude|" scaled by 1e8 to integers: 1.0 gives 100000000 and
  // -0.25 gives -25000000.
  EXPECT_EQ(text, u"100000000 50000000|-25000000 12500000|");
  auto back = DecodeStopOvers(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_DOUBLE_EQ(back[1].latitude, -0.25);
  EXPECT_DOUBLE_EQ(back[1].longitude, 0.125);

  struct Case {
    std::u16string_view text;
    size_t count;
  } cases[] = {
      {u"", 0},
      {u"1 2|3 x|5 6|", 1},     // a bad group ends the list
      {u"1 2 3 4|", 1},         // past the next bar
      {u"1 2", 1},              // no bar follows: the list ends after it
      {u"1 2|3 4", 2},
      {u"99999999999 1|", 0},   // out of range
      {u"  7   8|", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeStopOvers(c.text).size(), c.count) << std::string(c.text.begin(), c.text.end());
}

TEST(SettingsTableTest, KeyListsAndButtons) {
  uint32_t codes[5] = {13, 37, 38, 39, 40};
  // Codes are written in hex, separated by spaces: 13 is "D", 37 is "25".
  EXPECT_EQ(EncodeKeyList(codes), u"D 25 26 27 28");
  uint32_t read[5] = {9, 9, 9, 9, 9};
  // Hex is read in either case and over repeated spaces; slots with no value left are set to 0,
  // and a token that is not hex gives 0.
  DecodeKeyList(u"C1  c2 C3", read);
  EXPECT_EQ(read[0], 0xC1u);
  EXPECT_EQ(read[1], 0xC2u);
  EXPECT_EQ(read[2], 0xC3u);
  EXPECT_EQ(read[3], 0u);
  EXPECT_EQ(read[4], 0u);
  DecodeKeyList(u"zz", read);
  EXPECT_EQ(read[0], 0u);

  EXPECT_EQ(ReadTouchButtons(2), 0x8C);
  EXPECT_EQ(ReadTouchButtons(0), 0x80);
  EXPECT_EQ(ReadTouchButtons(0x301), 0x381);
  EXPECT_EQ(StoredTouchButtons(0xFFFF), 0x138D);
  // A stored angle read and stored again must come back to the same integer.
  EXPECT_EQ(AngleToStored(StoredToAngle(-123456789)), -123456789);
}

}  // namespace
}  // namespace shell
