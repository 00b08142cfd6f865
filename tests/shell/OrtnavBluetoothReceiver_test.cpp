// The Bluetooth receiver as a user switches it on: from the default profile through the main
// menu's pages to "Settings: options", the GPS options, "Bluetooth receiver" checked and the
// menus closed; then the GPS button. The radio is the rfkill one on a fake device file whose one
// Bluetooth device is soft-blocked: the GPS start lifts the block (a "change all" event with
// soft 0 written after the device's own), and the receiver, nmea-feed on a pseudo-terminal named
// as port 1, is followed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/serial/BluetoothRadio.h"
#include "platform/serial/RfkillBluetoothRadio.h"
#include "platform/Text.h"
#include "tests/support/fakes/FakeRfkillDevice.h"
#include "tests/support/program/NmeaFeedProcess.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace bluetooth_receiver_test {
namespace {

using testsupport::OrtnavHeadlessRun;

// A drive west and east along a street west of the demo city's centre, long enough on the
// feed's clock for a slow port search on a busy machine.
std::string WriteDrive(const std::string& base) {
  const std::string path = base + "/drive.txt";
  std::ofstream(path) << "55.7495 37.6100\n55.7495 37.6170\n55.7495 37.6100\n";
  return path;
}

// The menu button (bottom left) opens the start menu; "Menu" the main menu, its first page
// "Destination"; five pages on, "Settings: options". In the GPS options the fourth row is
// "Bluetooth receiver": selected by a tap, checked by the check button, kept by "OK". The
// GPS button is the bottom row's middle cell.
constexpr char kSwitchOnTheBluetoothReceiver[] =
    "await idle 20000\n"
    "tap item closedlg\n"
    "tap 20 295\n"
    "tap item allscreens\n"
    "tap item finish\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item opt_gps\n"
    "tap 80 147\n"
    "tap item setcheck\n"
    "tap item StdButtonClose\n"
    "tap item closedlg\n"
    "await idle 20000\n"
    "tap 120 293\n"
    "await gps-fix 60000\n"
    "await following 60000\n"
    "close\n";

TEST(OrtnavBluetoothReceiverTest, TheReceiverSwitchedOnInTheOptionsLiftsTheRadiosSoftBlock) {
  OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  testsupport::NmeaFeedProcess feed(
      NMEA_FEED_PROGRAM, "--generate " + WriteDrive(run.Base()) + " --speed-kmh 40 --speed 4");
  ASSERT_FALSE(feed.Path().empty());
  run.SetGpsPort(feed.Path());
  const std::string device = run.Base() + "/rfkill";
  std::ofstream(device, std::ios::binary)
      << testsupport::RfkillAdd(0, testsupport::kRfkillBluetooth, true, false);
  platform::RfkillBluetoothRadio radio(device);
  platform::SetBluetoothRadio(&radio);

  const int status = run.Run(kSwitchOnTheBluetoothReceiver);
  platform::SetBluetoothRadio(nullptr);
  feed.Stop();
  ASSERT_EQ(status, kExitOk);

  // The device's own "add" event, then the program's change: every Bluetooth device unblocked.
  // The file does not apply the change as the kernel would, so at the close the radio still
  // reads off and is left alone: nothing more is written.
  std::ifstream in(device, std::ios::binary);
  const std::string events{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  using Event = testsupport::RfkillEventFields;
  constexpr uint8_t kBluetooth = testsupport::kRfkillBluetooth;
  EXPECT_EQ(testsupport::RfkillEvents(events),
            (std::vector{Event{0, kBluetooth, testsupport::kRfkillAdd, 1, 0},
                         Event{0, kBluetooth, testsupport::kRfkillChangeAll, 0, 0}}));
  platform::SettingsStore stored(platform::Utf8ToUtf16(run.options.profile));
  EXPECT_EQ(stored.GetInt("UseBth", 0), 1);
}

}  // namespace
}  // namespace bluetooth_receiver_test
}  // namespace shell
