// The rfkill radio over fake device files speaking the kernel's event format: the mode read from
// the Bluetooth devices listed, the change written to set it, the failures the GPS reader logs.
#include "platform/serial/RfkillBluetoothRadio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "tests/support/fakes/FakeRfkillDevice.h"
#include "tests/support/program/TempFolder.h"

namespace rfkill_radio_test {

using namespace platform;
using namespace testsupport;
using Mode = BluetoothRadioMode;

namespace {

// Turns a GetMode result into text so cases compare one string. Any nonzero error wins over the
// mode, and "?" covers values outside the enum.
std::string DescribeMode(int error, Mode mode) {
  if (error != 0) return "error " + std::to_string(error);
  switch (mode) {
    case Mode::kOff: return "off";
    case Mode::kConnectable: return "connectable";
    case Mode::kDiscoverable: return "discoverable";
  }
  return "?";
}

std::string ReadMode(RfkillBluetoothRadio& radio) {
  // Starts from kDiscoverable so that a failed read, which leaves mode untouched, still yields the
  // error text.
  Mode mode = Mode::kDiscoverable;
  const int error = radio.GetMode(&mode);
  return DescribeMode(error, mode);
}

// A change-all event for Bluetooth with the given soft block and index 0. The fields follow
// rfkill's order: index, type, operation, soft, hard.
RfkillEventFields ChangeAll(uint8_t soft) {
  return {0, kRfkillBluetooth, kRfkillChangeAll, soft, 0};
}

}  // namespace

TEST(RfkillBluetoothRadio, TheModeIsOffOnlyWhenEveryBluetoothDeviceIsBlocked) {
  struct Case {
    const char* label;
    std::vector<std::string> events;  // as the device hands them out, one a read
    const char* mode;
  };
  // Expected texts for the errno values GetMode returns: EIO for a truncated event, ENODEV when no
  // Bluetooth device is left.
  const std::string eio = "error " + std::to_string(EIO);
  const std::string enodev = "error " + std::to_string(ENODEV);
  // A soft or hard block counts as off. The mode is connectable if any Bluetooth device is
  // unblocked, and a device changed or removed by a later event is judged by its last state. The
  // fifth RfkillAdd argument sets the event's byte size.
  const Case cases[] = {
      {"one device, on", {RfkillAdd(0, kRfkillBluetooth, false, false)}, "connectable"},
      {"soft-blocked", {RfkillAdd(0, kRfkillBluetooth, true, false)}, "off"},
      {"held off by a switch", {RfkillAdd(0, kRfkillBluetooth, false, true)}, "off"},
      {"one of two on, in a later kernel's longer events",
       {RfkillAdd(0, kRfkillBluetooth, true, false, 12),
        RfkillAdd(3, kRfkillBluetooth, false, false, 12)},
       "connectable"},
      {"both blocked, events of mixed sizes",
       {RfkillAdd(0, kRfkillBluetooth, true, false, 8),
        RfkillAdd(1, kRfkillBluetooth, false, true, 9)},
       "off"},
      {"a wireless LAN device on is not the radio",
       {RfkillAdd(0, kRfkillWlan, false, false), RfkillAdd(1, kRfkillBluetooth, true, false)},
       "off"},
      {"only a wireless LAN device", {RfkillAdd(0, kRfkillWlan, false, false)}, enodev.c_str()},
      {"no device at all", {}, enodev.c_str()},
      {"added, then removed",
       {RfkillAdd(1, kRfkillBluetooth, false, false),
        RfkillEvent({1, kRfkillBluetooth, kRfkillDelete, 0, 0})},
       enodev.c_str()},
      {"added blocked, then unblocked",
       {RfkillAdd(1, kRfkillBluetooth, true, false),
        RfkillEvent({1, kRfkillBluetooth, kRfkillChange, 0, 0})},
       "connectable"},
      {"an event cut short",
       {RfkillAdd(1, kRfkillBluetooth, false, false).substr(0, 5)},
       eio.c_str()},
  };
  // One temporary folder serves every case; each case writes its own rfkill file there in turn.
  TempFolder folder;
  for (const Case& c : cases) {
    // A new pipe per case, so no event from an earlier case is left to read.
    RfkillEventPipe device;
    ASSERT_TRUE(device.Ready());
    for (const std::string& event : c.events) ASSERT_TRUE(device.Queue(event)) << c.label;
    RfkillBluetoothRadio radio(device.Path());
    EXPECT_EQ(ReadMode(radio), c.mode) << c.label;
    // Take returns whatever the radio left unread, so an empty result means it consumed the whole
    // list.
    EXPECT_EQ(device.Take(), "") << c.label << ": every event read";

    // A file of the same first-version events shows the same devices at every open.
    std::string file;
    bool firstVersion = true;
    for (const std::string& event : c.events) {
      file += event;
      // Only lists whose events are each at most 8 bytes get a file form.
      firstVersion = firstVersion && event.size() <= 8;
    }
    if (!firstVersion) continue;  // longer events have no file form
    ASSERT_TRUE(WriteFileAtomically(folder.File(u"rfkill"), file)) << c.label;
    RfkillBluetoothRadio fileRadio(folder.NativePath() + "rfkill");
    EXPECT_EQ(ReadMode(fileRadio), c.mode) << c.label << " (file)";
    // Reading twice shows each GetMode opens the file afresh and sees the list from its start.
    EXPECT_EQ(ReadMode(fileRadio), c.mode) << c.label << " (file, again)";
  }
}

TEST(RfkillBluetoothRadio, SettingTheModeWritesOneChangeForEveryBluetoothDevice) {
  struct Case {
    Mode mode;
    uint8_t soft;
  };
  for (const Case c :
       {Case{Mode::kConnectable, 0}, Case{Mode::kDiscoverable, 0}, Case{Mode::kOff, 1}}) {
    RfkillEventPipe device;
    ASSERT_TRUE(device.Ready());
    ASSERT_TRUE(device.Queue(RfkillAdd(0, kRfkillWlan, false, false)));
    // The Bluetooth device starts blocked when the target is on and unblocked when it is off, in a
    // 9-byte event, so a change is always needed.
    ASSERT_TRUE(device.Queue(RfkillAdd(4, kRfkillBluetooth, c.soft == 0, false, 9)));
    RfkillBluetoothRadio radio(device.Path());
    EXPECT_EQ(radio.SetMode(c.mode), 0) << DescribeMode(0, c.mode);
    // The devices listed were read first; the change is the kernel's first-version event.
    const std::string written = device.Take();
    // Exactly 8 bytes are written, one first-version change event, whatever the length of the
    // events read.
    EXPECT_EQ(written.size(), 8u) << DescribeMode(0, c.mode);
    // Off sends soft 1, while connectable and discoverable both send soft 0, so the two on modes
    // look the same to rfkill.
    EXPECT_EQ(RfkillEvents(written), std::vector{ChangeAll(c.soft)}) << DescribeMode(0, c.mode);
  }

  // No device listed yet: the kernel keeps the change for those to come.
  RfkillEventPipe empty;
  RfkillBluetoothRadio radio(empty.Path());
  EXPECT_EQ(radio.SetMode(Mode::kOff), 0);
  EXPECT_EQ(RfkillEvents(empty.Take()), std::vector{ChangeAll(1)});
}

TEST(RfkillBluetoothRadio, ASwitchHoldingEveryDeviceOffCannotBeOverruled) {
  struct Case {
    const char* label;
    std::vector<std::string> events;
    Mode mode;
    int error;
  };
  // A hard block on every device makes switching on fail with ERFKILL. One device without it is
  // enough to succeed, and switching off succeeds despite a hard block.
  const Case cases[] = {
      {"every device held off",
       {RfkillAdd(0, kRfkillBluetooth, false, true), RfkillAdd(1, kRfkillBluetooth, true, true)},
       Mode::kConnectable,
       ERFKILL},
      {"one device free",
       {RfkillAdd(0, kRfkillBluetooth, false, true), RfkillAdd(1, kRfkillBluetooth, true, false)},
       Mode::kConnectable,
       0},
      {"switching off a held device", {RfkillAdd(0, kRfkillBluetooth, false, true)}, Mode::kOff, 0},
  };
  for (const Case& c : cases) {
    RfkillEventPipe device;
    ASSERT_TRUE(device.Ready());
    for (const std::string& event : c.events) ASSERT_TRUE(device.Queue(event)) << c.label;
    RfkillBluetoothRadio radio(device.Path());
    EXPECT_EQ(radio.SetMode(c.mode), c.error) << c.label;
    // The soft block is set either way, so the radio follows once the switch lets go.
    EXPECT_EQ(RfkillEvents(device.Take()), std::vector{ChangeAll(c.mode == Mode::kOff ? 1 : 0)})
        << c.label;
  }
}

TEST(RfkillBluetoothRadio, ADeviceThatCannotBeReadGivesTheSystemsError) {
  TempFolder folder;
  struct Case {
    const char* label;
    std::string path;
    int getError;
    int setError;  // 0: not tried
  };
  // Each failure returns the system's errno. /dev/null reads as an empty list and so gives ENODEV,
  // as with no device at all.
  const Case cases[] = {
      {"no such device", folder.NativePath() + "missing", ENOENT, ENOENT},
      {"a folder", folder.NativePath(), EISDIR, EISDIR},
      // Zeros without end are no device list: the read stops instead of running on.
      {"an endless stream", "/dev/zero", EIO, EIO},
      {"a device with nothing to say", "/dev/null", ENODEV, 0},
  };
  for (const Case& c : cases) {
    RfkillBluetoothRadio radio(c.path);
    Mode mode = Mode::kDiscoverable;
    EXPECT_EQ(radio.GetMode(&mode), c.getError) << c.label;
    // A failed read leaves the caller's mode untouched.
    EXPECT_EQ(mode, Mode::kDiscoverable) << c.label << ": left alone";
    if (c.setError != 0) {
      EXPECT_EQ(radio.SetMode(Mode::kConnectable), c.setError) << c.label;
    }
    // The rfkill radio has no tray: the tray check is false and the tray message answers 0 for
    // every path here.
    EXPECT_FALSE(radio.HasTrayWindow());
    EXPECT_EQ(radio.SendTrayMessage(BluetoothTrayMessage::kGetStackStatus), 0);
  }
}

// The GPS reader's switching rules over a file the test keeps as the kernel would.
TEST(RfkillBluetoothRadio, TheSwitchingRulesTurnTheRadioOnAndOffAgain) {
  TempFolder folder;
  const std::u16string file = folder.File(u"rfkill");
  // The radio reads and writes the file that the test rewrites between steps.
  RfkillBluetoothRadio radio(folder.NativePath() + "rfkill");

  ASSERT_TRUE(WriteFileAtomically(file, RfkillAdd(2, kRfkillBluetooth, true, false)));
  const BluetoothSwitchResult on = SwitchBluetoothRadioOn(radio);
  EXPECT_TRUE(on.on);
  EXPECT_TRUE(on.switchedOn);
  EXPECT_EQ(on.failure, "");
  const std::string afterOn = ReadFileText(file);
  // The radio appended its change-all event after the add event it read, and the blocked device
  // made it send soft 0.
  EXPECT_EQ(RfkillEvents(afterOn),
            (std::vector{RfkillEventFields{2, kRfkillBluetooth, kRfkillAdd, 1, 0}, ChangeAll(0)}));

  // The kernel lifted the block; switching off sets it again.
  ASSERT_TRUE(WriteFileAtomically(file, RfkillAdd(2, kRfkillBluetooth, false, false)));
  EXPECT_TRUE(SwitchBluetoothRadioOff(radio));
  // Switching off appends a change with soft 1 after the unblocked add.
  EXPECT_EQ(RfkillEvents(ReadFileText(file)),
            (std::vector{RfkillEventFields{2, kRfkillBluetooth, kRfkillAdd, 0, 0}, ChangeAll(1)}));

  // Found on: left alone, nothing written.
  const std::string onAlready = RfkillAdd(2, kRfkillBluetooth, false, false);
  ASSERT_TRUE(WriteFileAtomically(file, onAlready));
  const BluetoothSwitchResult left = SwitchBluetoothRadioOn(radio);
  EXPECT_TRUE(left.on);
  EXPECT_FALSE(left.switchedOn);
  // The file is byte-for-byte unchanged, so nothing was appended.
  EXPECT_EQ(ReadFileText(file), onAlready);

  struct Case {
    const char* label;
    const char* contents;  // null: no file
    std::string events;
    std::string failure;
  };
  // Each case leaves the radio off with the errno in the failure text: "cannot get" when the mode
  // read fails, "cannot set" when a hard block refuses the change.
  const Case cases[] = {
      {"no device file", nullptr, "", "cannot get Bluetooth: " + std::to_string(ENOENT)},
      {"no Bluetooth device", "", RfkillAdd(0, kRfkillWlan, false, false),
       "cannot get Bluetooth: " + std::to_string(ENODEV)},
      {"held off by a switch", "", RfkillAdd(0, kRfkillBluetooth, false, true),
       "cannot set Bluetooth: " + std::to_string(ERFKILL)},
  };
  for (const Case& c : cases) {
    if (c.contents == nullptr) {
      // Removing the file gives the ENOENT case.
      ASSERT_TRUE(RemoveFile(file)) << c.label;
    } else {
      ASSERT_TRUE(WriteFileAtomically(file, c.events)) << c.label;
    }
    const BluetoothSwitchResult r = SwitchBluetoothRadioOn(radio);
    EXPECT_FALSE(r.on) << c.label;
    EXPECT_FALSE(r.switchedOn) << c.label;
    EXPECT_EQ(r.failure, c.failure) << c.label;
  }
}

}  // namespace rfkill_radio_test
