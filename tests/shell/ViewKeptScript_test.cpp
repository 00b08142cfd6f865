// The view a user leaves, tilted or flat, is the view of the next start: runs of the program on
// one profile, the first from the default profile, switching the screen through the menu as a
// user does (Menu, "Menu", the map page's "2D3D") and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "shell/OrtnavSession.h"
#include "tests/support/images/OrtnavFrames.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

using testsupport::ChangedShare;

// The start menu closed, the first drawing done.
constexpr char kStart[] = "answer menu StartUp1\nawait idle 20000\nawait answered 20000\n";
// The menu button (bottom left), the whole menu, the map page, its screen switch.
constexpr char kSwitchScreen[] =
    "tap 20 295\ntap item allscreens\ntap item chart_info\ntap item 2D3D\nawait idle 5000\n";

class ViewKeptScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { m_run.OpenMap("democity.dcm"); }

  // "Screen" as the last close wrote it; -1 when absent.
  int32_t StoredScreen() const {
    platform::SettingsStore stored(platform::Utf8ToUtf16(m_run.options.profile));
    return stored.GetInt("Screen", -1);
  }

  testsupport::OrtnavHeadlessRun m_run{ORTNAV_PROGRAM_FOLDER_DIR};
};

TEST_F(ViewKeptScriptTest, TheScreenLeftAtCloseIsTheScreenOfTheNextStart) {
  // From the default profile (the 3D view of the normal kind): flat at the first start, tilted
  // through the menu, closed tilted.
  ASSERT_EQ(m_run.Run(std::string(kStart) + kSwitchScreen + "close\n"), kExitOk);
  EXPECT_EQ(StoredScreen(), 1);
  // The next start is tilted: closed untouched, it is still tilted at its close.
  ASSERT_EQ(m_run.Run(std::string(kStart) + "close\n"), kExitOk);
  EXPECT_EQ(StoredScreen(), 1);
  // Switched flat and closed: flat at the next start, and still flat at its untouched close.
  ASSERT_EQ(m_run.Run(std::string(kStart) + kSwitchScreen + "close\n"), kExitOk);
  EXPECT_EQ(StoredScreen(), 0);
  ASSERT_EQ(m_run.Run(std::string(kStart) + "close\n"), kExitOk);
  EXPECT_EQ(StoredScreen(), 0);
}

TEST_F(ViewKeptScriptTest, TheNextStartShowsTheTiltedOrTheFlatMap) {
  // The overview kind tilts the map without the GPS position too (the normal kind only while
  // following it), so the frames show the tilt.
  {
    platform::SettingsStore profile(platform::Utf8ToUtf16(m_run.options.profile));
    profile.SetInt("DefState3D", 1);
    ASSERT_TRUE(profile.Flush());
  }
  ASSERT_EQ(
      m_run.Run(std::string(kStart) + "frame flat\n" + kSwitchScreen + "frame tilted\nclose\n"),
      kExitOk);
  const std::vector<uint32_t> flat = m_run.Frame("flat");
  const std::vector<uint32_t> tilted = m_run.Frame("tilted");
  ASSERT_FALSE(flat.empty() || tilted.empty());
  ASSERT_GT(ChangedShare(flat, tilted), 0.2);

  ASSERT_EQ(m_run.Run(std::string(kStart) + "frame again\nclose\n"), kExitOk);
  const std::vector<uint32_t> tiltedStart = m_run.Frame("again");
  ASSERT_FALSE(tiltedStart.empty());
  EXPECT_LT(ChangedShare(tiltedStart, tilted), ChangedShare(tiltedStart, flat));

  ASSERT_EQ(m_run.Run(std::string(kStart) + kSwitchScreen + "close\n"), kExitOk);
  ASSERT_EQ(m_run.Run(std::string(kStart) + "frame again\nclose\n"), kExitOk);
  const std::vector<uint32_t> flatStart = m_run.Frame("again");
  ASSERT_FALSE(flatStart.empty());
  EXPECT_LT(ChangedShare(flatStart, flat), ChangedShare(flatStart, tilted));
}

}  // namespace
}  // namespace shell
