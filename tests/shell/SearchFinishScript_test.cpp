// The address search's script (tests/ui/screens/scripts/search-finish.txt) run in the program on
// Monaco: two streets typed in the search become the route's start and finish; the map then shows
// the route, and the recent destinations hold the finish under the street's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/OrtnavSession.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace search_finish_script_test {

namespace fs = std::filesystem;

// The route line's colour on the day palette (0xRRGGBB).
constexpr uint32_t kRouteYellow = 0xFFFF00;

TEST(SearchFinishScript, TwoStreetsBecomeTheRouteAndTheFinishIsARecentDestination) {
  const fs::path monaco = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm";
  if (!fs::exists(monaco)) GTEST_SKIP() << "no Monaco map in the build";
  testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  // Monaco alone: the search then needs no map choice.
  fs::remove(fs::path(run.options.folder) / "democity.dcm");
  fs::copy_file(monaco, fs::path(run.options.folder) / "monaco.dcm");
  run.OpenMap("monaco.dcm");
  ASSERT_EQ(run.RunScreenScript("search-finish.txt"), kExitOk);

  // How many pixels of a kept frame have the route's colour; the frame must have been written.
  const auto routeColoured = [&run](const std::string& name) {
    return testsupport::CountColour(run.KeptFrame(name), kRouteYellow);
  };
  // The route between the two streets is drawn; before it, the search showed no route.
  EXPECT_EQ(routeColoured("action"), 0u);
  EXPECT_GT(routeColoured("finish"), 300u);
  // The finish is the first recent destination, named by its street, and "last10" showed it.
  const std::string recent = run.ReadProgramFile("bmfinish.dat");
  ASSERT_FALSE(recent.empty());
  EXPECT_NE(recent.find("\nAvenue Princesse Grace|43.7"), std::string::npos) << recent;
  // The list covers the map.
  EXPECT_EQ(routeColoured("last10"), 0u);
}

}  // namespace search_finish_script_test
}  // namespace shell
