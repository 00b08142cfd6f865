// The address search's script (tests/ui/screens/scripts/search-finish.txt) run in the program on
// Monaco: two streets typed in the search become the route's start and finish; the map then shows
// the route, and the recent destinations hold the finish under the street's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/fw/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"
#include "tests/support/FrameBmpFile.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ProgramFolderCopy.h"
#include "tests/support/TempFolder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The route line's colour on the day palette (0xRRGGBB).
constexpr uint32_t kRouteYellow = 0xFFFF00;

// How many pixels of a kept frame have the colour; the frame must have been written.
size_t RouteColoured(const std::string& path) {
  const testsupport::FramePixels frame = testsupport::ReadFrameBmpFile(path);
  EXPECT_FALSE(frame.pixels.empty()) << path;
  return testsupport::CountColour(frame, kRouteYellow);
}

TEST(SearchFinishScript, TwoStreetsBecomeTheRouteAndTheFinishIsARecentDestination) {
  const fs::path monaco = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm";
  if (!fs::exists(monaco)) GTEST_SKIP() << "no Monaco map in the build";
  testsupport::TempFolder dir;
  OrtnavOptions options;
  options.folder = testsupport::ProgramFolderCopy(ORTNAV_PROGRAM_FOLDER_DIR, fs::path(dir.NativePath()) / "program");
  // Monaco alone: the search then needs no map choice.
  fs::remove(fs::path(options.folder) / "democity.dcm");
  fs::copy_file(monaco, fs::path(options.folder) / "monaco.dcm");
  options.map = options.folder + "/monaco.dcm";
  options.profile = dir.NativePath() + "/Settings.reg";
  options.frames = dir.NativePath() + "/frames";
  options.script = "search-finish.txt";
  options.headless = true;

  std::string text;
  // Beside this test's folder: its golden folder's parent is tests/shell.
  const std::u16string script =
      testsupport::GoldenFolderBeside(__FILE__) + u"../../ui/screens/scripts/search-finish.txt";
  ASSERT_TRUE(platform::ReadWholeFile(script, text));
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseOrtnavScript(text, lines, error)) << error;
  platform::fw::HeadlessDisplay display(options.screen);
  VersionCheck nothingToSay = [](std::u16string&, std::u16string&) { return 3; };
  ASSERT_EQ(RunOrtnav(options, display, &display, lines, nothingToSay), kExitOk);
  platform::SetProgramFolder(u"");

  // The route between the two streets is drawn; before it, the search showed no route.
  EXPECT_EQ(RouteColoured(options.frames + "/action.bmp"), 0u);
  EXPECT_GT(RouteColoured(options.frames + "/finish.bmp"), 300u);
  // The finish is the first recent destination, named by its street, and "last10" showed it.
  std::string recent;
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(options.folder + "/bmfinish.dat"), recent));
  EXPECT_NE(recent.find("\nAvenue Princesse Grace|43.7"), std::string::npos) << recent;
  // The list covers the map.
  EXPECT_EQ(RouteColoured(options.frames + "/last10.bmp"), 0u);
}

}  // namespace
}  // namespace shell
