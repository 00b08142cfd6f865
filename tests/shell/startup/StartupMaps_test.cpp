// The maps a start without a map list opens, and the view it opens at.
#include "shell/startup/StartupMaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"

namespace shell {
namespace {

// These are the exact centres the named views must give; they are compared with EXPECT_EQ, so the
// doubles must match bit for bit.
constexpr double kPetersburgLat = 1.0461820314;
constexpr double kPetersburgLon = 0.5292247921;
constexpr double kMoscowLat = 0.9730610609;
constexpr double kMoscowLon = 0.6566462891;

TEST(StartupMaps, NamedMapsNarrowTheChoiceAndSetTheView) {
  struct Case {
    const char* label;
    std::vector<std::u16string> found;
    std::vector<std::u16string> kept;
    double scale;
    double lat;
    double lon;
  };
  // From the cases: a second 78spb replaces the first in list order; 50mos keeps 77mos too, at
  // 1,000,000; 47len keeps 78spb, at 500,000; and EURASIA matches in upper case and drops the
  // other maps.
  const Case cases[] = {
      {"the later of two 78spb",
       {u"/a/78spb.dcm", u"/a/other.dcm", u"/b/78spb.dcm"},
       {u"/b/78spb.dcm"},
       200000.0, kPetersburgLat, kPetersburgLon},
      {"50mos wins over 77mos",
       {u"/m/77mos.dcm", u"/m/50mos.dcm", u"/m/x.dcm"},
       {u"/m/77mos.dcm", u"/m/50mos.dcm"},
       1000000.0, kMoscowLat, kMoscowLon},
      {"77mos alone", {u"/m/77mos.dcm"}, {u"/m/77mos.dcm"}, 200000.0, kMoscowLat, kMoscowLon},
      {"47len before 78spb",
       {u"/s/78spb.dcm", u"/s/47len.dcm"},
       {u"/s/78spb.dcm", u"/s/47len.dcm"},
       500000.0, kPetersburgLat, kPetersburgLon},
      {"the continent alone", {u"/e/EURASIA.DCM", u"/e/a.dcm"}, {u"/e/EURASIA.DCM"}, 2000000.0,
       kMoscowLat, kMoscowLon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const StartupMapChoice choice = ChooseStartupMaps(c.found);
    EXPECT_EQ(choice.maps, c.kept);
    EXPECT_TRUE(choice.namedView);
    // The scale is compared exactly, so it is expected to be a fixed table value and not a
    // computed one.
    EXPECT_EQ(choice.scale, c.scale);
    EXPECT_EQ(choice.centre.latitude, c.lat);
    EXPECT_EQ(choice.centre.longitude, c.lon);
  }
}

// The named-map test matches the whole file name: "x78spb.dcm" ends like "78spb.dcm" but is kept
// as an ordinary map.
TEST(StartupMaps, WithoutANamedMapEveryMapIsKeptUpToTheTablesSize) {
  // A name that only ends like a named map is not one.
  std::vector<std::u16string> found{u"/a/x78spb.dcm", u"/a/b.dcm"};
  StartupMapChoice choice = ChooseStartupMaps(found);
  EXPECT_EQ(choice.maps, found);
  EXPECT_FALSE(choice.namedView);

  found.clear();
  // 300 names are more than kMaxStartupMaps, so the list is cut to the table's size. Keeping the
  // first name shows that the cut drops names from the end.
  for (int i = 0; i < 300; ++i) found.push_back(u"/m/" + platform::Utf8ToUtf16(std::to_string(i)) + u".dcm");
  choice = ChooseStartupMaps(found);
  ASSERT_EQ(choice.maps.size(), kMaxStartupMaps);
  EXPECT_EQ(choice.maps.front(), found.front());
  // An empty scan gives an empty choice rather than failing.
  EXPECT_TRUE(ChooseStartupMaps({}).maps.empty());
}

// Expected result: subfolders are searched; names and folders starting with a dot are skipped,
// including ".dcm" itself; the extension matches in any case; ".dcm.zip" and the symlink are not
// taken; names come sorted within a folder, and the folders in argument order.
TEST(StartupMaps, TheScanTakesMapFilesOnly) {
  testsupport::TempFolder first;
  testsupport::TempFolder second;
  const std::filesystem::path root(first.NativePath());
  std::filesystem::create_directories(root / "sub");
  std::filesystem::create_directories(root / ".hidden");
  for (const char* name : {"b.dcm", "a.DCM", "sub/c.dcm", ".d.dcm", ".hidden/e.dcm", "x.dcm.zip",
                           ".dcm", "notes.txt"}) {
    // The temporary stream writes and closes at the end of the statement, so every file exists
    // before the scan.
    std::ofstream(root / name) << "x";
  }
  std::filesystem::create_symlink(root / "b.dcm", root / "link.dcm");
  std::ofstream(std::filesystem::path(second.NativePath()) / "z.dcm") << "x";

  const std::vector<std::u16string> found = ScanMapFolders({first.Path(), second.Path()});
  const std::vector<std::u16string> expected{first.File(u"a.DCM"), first.File(u"b.dcm"),
                                             first.File(u"sub/c.dcm"), second.File(u"z.dcm")};
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace shell
