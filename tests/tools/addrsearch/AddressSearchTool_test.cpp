// addrsearch on the demo city: typing, houses, crossroads and its argument checks.
#include "tools/addrsearch/AddressSearchTool.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/map/jNameChartKey.h"
#include "host/DeviceDependent.h"
#include "platform/Text.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/NamesMap.h"
#include "tools/mapwriter/NameCorpus.h"
#include "ui/screens/address/ContentEnumerator.h"

namespace {

class AddressSearchToolTest : public ::testing::Test {
 protected:
  // A failed write of the demo city stops the test here, before any search runs against an empty
  // folder.
  void SetUp() override { ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder)); }

  // Puts the folder and map arguments in front so each test passes only its own flags and text;
  // expected is the exit code that Run must return, 0 unless the test expects a failure.
  std::vector<std::string> Run(std::vector<std::string> args, int expected = 0) {
    args.insert(args.begin(), {"--folder", m_folder.NativePath(), "--map", "democity"});
    addrsearch::Options options;
    std::string error;
    // Parsing and the exit code are checked with EXPECT, so a failure is reported and the test
    // still receives the lines that were produced.
    EXPECT_TRUE(addrsearch::ParseOptions(args, options, error)) << error;
    std::vector<std::string> lines;
    EXPECT_EQ(addrsearch::Run(options, lines, error), expected) << error;
    return lines;
  }

  testsupport::TempFolder m_folder;
};

// Three typed letters give one output line per keystroke: the first line shows only "Р" typed, and
// the third lists Речная first.
TEST_F(AddressSearchToolTest, EveryKeystrokeNarrowsToTheStreet) {
  const std::vector<std::string> lines = Run({"--lang", "ru", "РЕЧ"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"typed\":\"Р\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find("\"names\":[\"Речная\""), std::string::npos) << lines[2];
}

TEST_F(AddressSearchToolTest, HousesAndCrossingStreetsOfAStreet) {
  const std::vector<std::string> houses = Run({"--lang", "ru", "--houses", "Речная"});
  ASSERT_FALSE(houses.empty());
  // rfind with position 0 only matches at the start, so this checks that each house line begins
  // with the house field.
  EXPECT_EQ(houses[0].rfind("{\"house\":\"", 0), 0u) << houses[0];
  const std::vector<std::string> crossings = Run({"--lang", "ru", "--crossroads", "Речная"});
  ASSERT_FALSE(crossings.empty());
  // The crossing streets of Речная must not include Речная itself.
  for (const std::string& line : crossings) {
    EXPECT_EQ(line.find("\"name\":\"Речная\""), std::string::npos) << line;
  }
  // An unknown street makes Run return 1 instead of producing lines.
  Run({"--lang", "ru", "--crossroads", "Нет такой"}, 1);
}

TEST(AddressSearchToolNamesMap, StreetsOfANamesMapCrossAndHaveTheirHouses) {
  testsupport::TempFolder folder;
  mapgen::NamesMapSummary summary;
  std::string error;
  ASSERT_TRUE(mapgen::WriteNamesMap({2000, 4, 5}, folder.File(u"names.dcm"), &summary, &error))
      << error;
  // Pins the generator's summary, so a change in how many streets or content lines it writes shows
  // up here.
  EXPECT_EQ(summary.streets, 500u);
  EXPECT_EQ(summary.contentLines, 200u);
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--folder", folder.NativePath(), "--map", "names", "--lang", "ru"});
    addrsearch::Options options;
    EXPECT_TRUE(addrsearch::ParseOptions(args, options, error)) << error;
    std::vector<std::string> lines;
    EXPECT_EQ(addrsearch::Run(options, lines, error), 0) << error;
    return lines;
  };
  // The first name is a street: it crosses others and has its five houses.
  const std::vector<std::string> typed = run({"а"});
  ASSERT_EQ(typed.size(), 1u);
  // The corpus's first name, converted to UTF-8 so it can be passed as a command-line argument.
  const std::string first = platform::Utf16ToUtf8(mapwriter::NameCorpus(5).Next());
  EXPECT_GE(run({"--houses", first}).size(), 5u);
  EXPECT_FALSE(run({"--crossroads", first}).empty());
}

// Spread over name charts, a street of the last chart still has its houses and crossings.
TEST(AddressSearchToolNamesMap, AStreetOfANameChartCrossesAndHasItsHouses) {
  testsupport::TempFolder folder;
  mapgen::NamesMapOptions options{2000, 4, 5};
  // Small charts spread the names over several name charts; the next assertion needs at least
  // three.
  options.chartBytes = 12000;
  mapgen::NamesMapSummary summary;
  std::string error;
  ASSERT_TRUE(mapgen::WriteNamesMap(options, folder.File(u"names.dcm"), &summary, &error)) << error;
  ASSERT_GE(summary.charts, 3u);
  // A street the index lists from the last name chart.
  std::u16string street;
  {
    // Code page 1251 is active only while the index is read, and 1252 is set again before the tool
    // runs.
    shellbase::SetUiCodePage(1251);
    testsupport::MapFixtureHost host;
    ASSERT_NE(testsupport::OpenRoadMap(host, folder.File(u"names.dcm")), nullptr);
    // Makes the last entry of the map table the current map before the index is built.
    host.context.MapTable().current = host.context.MapTable().count - 1;
    screens::CFixedContentSource source;
    source.context = &host.context;
    screens::ContentSourceScope scope(&source);
    screens::CContentEnumerator index;
    index.Refresh(screens::kRefreshRebuild);
    int32_t slot = 0;
    // Keeps the street with the highest chart slot, and the strict comparison keeps the first one
    // found. If every key is in slot 0, street stays empty and the check after this block fails.
    for (const auto& [name, key] : *index.TypeNames(screens::GetStreetWord())) {
      if (NameChartSlot(key) > slot) {
        slot = NameChartSlot(key);
        street = name;
      }
    }
  }
  shellbase::SetUiCodePage(1252);
  ASSERT_FALSE(street.empty());
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--folder", folder.NativePath(), "--map", "names", "--lang", "ru"});
    addrsearch::Options parsed;
    EXPECT_TRUE(addrsearch::ParseOptions(args, parsed, error)) << error;
    std::vector<std::string> lines;
    EXPECT_EQ(addrsearch::Run(parsed, lines, error), 0) << error;
    return lines;
  };
  // A street found through the last chart gives exactly five houses, not just at least five.
  EXPECT_EQ(run({"--houses", platform::Utf16ToUtf8(street)}).size(), 5u);
  EXPECT_FALSE(run({"--crossroads", platform::Utf16ToUtf8(street)}).empty());
}

TEST(AddressSearchToolOptions, BadArgumentsAreRefused) {
  // The cases leave out --map, leave out the search text, ask for language de, give --radius
  // without --at, give a negative radius, and give an --at of 95,2.
  const std::vector<std::vector<std::string>> cases = {
      {"--folder", "x", "TEXT"},
      {"--folder", "x", "--map", "m"},
      {"--folder", "x", "--map", "m", "--lang", "de", "a"},
      {"--folder", "x", "--map", "m", "--radius", "100", "a"},
      {"--folder", "x", "--map", "m", "--radius", "-1", "--at", "1,2", "a"},
      {"--folder", "x", "--map", "m", "--at", "95,2", "a"},
  };
  for (const auto& args : cases) {
    addrsearch::Options options;
    std::string error;
    EXPECT_FALSE(addrsearch::ParseOptions(args, options, error)) << args.back();
    // A refusal must also come with an error message, not just a false return.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
