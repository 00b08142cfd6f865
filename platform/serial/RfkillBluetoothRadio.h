// The machine's Bluetooth radio, read and switched through the kernel's rfkill device.
//
// Opening the device queues one "add" event per radio device the kernel knows (its index, its
// type, and whether it is soft-blocked by software or hard-blocked by a switch); a read returns
// one event, in whatever size the kernel sends (at least the first version's 8 bytes; later
// kernels append fields), and fails with EAGAIN once the queue is empty. Writing a "change all"
// event with the Bluetooth type sets the soft block of every Bluetooth device at once. A regular
// file may stand in for the device (a test's fake): it holds first-version events back to back,
// and a change written to it lands after them.
//
// The radio mode maps onto that block: the radio is off when every Bluetooth device is blocked,
// otherwise connectable (the kernel knows no discoverable: that belongs to the Bluetooth stack);
// connectable and discoverable both lift the soft block, off sets it. The device is opened anew
// for each request, so a radio plugged in meanwhile is seen, and nothing is held between them.
// There is no second stack here and so no tray window.
//
// Failures are errno values: the device missing (ENOENT) or not permitted (EACCES), no Bluetooth
// device when the mode is read (ENODEV), a short or endless event stream (EIO), a change the
// device did not take whole (EIO), and switching on a radio whose every device is held off by a
// switch (ERFKILL), which no soft block can change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/serial/BluetoothRadio.h"

namespace platform {

inline constexpr char kRfkillDevicePath[] = "/dev/rfkill";

class RfkillBluetoothRadio : public BluetoothRadio {
 public:
  explicit RfkillBluetoothRadio(std::string devicePath = kRfkillDevicePath);

  int GetMode(BluetoothRadioMode* mode) override;
  int SetMode(BluetoothRadioMode mode) override;
  bool HasTrayWindow() override { return false; }
  intptr_t SendTrayMessage(BluetoothTrayMessage) override { return 0; }

  const std::string& DevicePath() const { return m_devicePath; }

 private:
  const std::string m_devicePath;
};

}  // namespace platform
