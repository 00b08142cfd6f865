// The Bluetooth radio the GPS reader may switch on before opening a Bluetooth serial port and
// off again after closing it.
//
// Two ways of switching exist on the handheld, and the interface keeps both: the radio mode of
// the platform's radio control (off, connectable, discoverable), and the tray window of a second
// Bluetooth stack (found by its class name "WCE_BTTRAY"), which answers three registered
// messages. Here the radio mode is the soft block of the kernel's rfkill device
// (RfkillBluetoothRadio); no second stack runs beside it, so there is never a tray window. A test
// installs its own radio with SetBluetoothRadio: the recording stand-in below, or one that
// scripts failures and the tray window.
//
// The switching rules of the GPS reader (SwitchBluetoothRadioOn, SwitchBluetoothRadioOff) are
// written against the interface, so they run unchanged over the stand-in and a real radio.
// They do not wait for the radio to settle and write no log themselves: the caller waits
// kBluetoothSettleMs after switching on and writes the failure text to its error log.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class BluetoothRadioMode : uint8_t { kOff = 0, kConnectable = 1, kDiscoverable = 2 };

enum class BluetoothTrayMessage : uint8_t { kGetStackStatus, kRadioOn, kRadioOff };

inline constexpr char kBluetoothTrayWindowClass[] = "WCE_BTTRAY";
// The registered name of each tray message.
const char* BluetoothTrayMessageName(BluetoothTrayMessage message);
// A stack status above this means the radio is on.
inline constexpr intptr_t kBluetoothStackStatusOn = 4;
// How long a radio just switched on needs before its serial ports open.
inline constexpr uint32_t kBluetoothSettleMs = 4000;

class BluetoothRadio {
 public:
  virtual ~BluetoothRadio() = default;
  // 0 and the mode, or a non-zero error code.
  virtual int GetMode(BluetoothRadioMode* mode) = 0;
  // 0 when the mode was set, else a non-zero error code.
  virtual int SetMode(BluetoothRadioMode mode) = 0;
  // Whether the second stack's tray window exists.
  virtual bool HasTrayWindow() = 0;
  // The tray window's answer to the message; 0 when there is no window.
  virtual intptr_t SendTrayMessage(BluetoothTrayMessage message) = 0;
};

// What was asked of the stand-in, in order.
struct BluetoothRadioRequest {
  enum class Kind : uint8_t { kGetMode, kSetMode, kFindTrayWindow, kTrayMessage };
  Kind kind = Kind::kGetMode;
  BluetoothRadioMode mode = BluetoothRadioMode::kOff;                      // kSetMode
  BluetoothTrayMessage message = BluetoothTrayMessage::kGetStackStatus;  // kTrayMessage
};

// A radio for tests: it reports the radio on (connectable), has no tray window, keeps whatever
// mode it is set to and records every request.
class StandInBluetoothRadio : public BluetoothRadio {
 public:
  int GetMode(BluetoothRadioMode* mode) override;
  int SetMode(BluetoothRadioMode mode) override;
  bool HasTrayWindow() override;
  intptr_t SendTrayMessage(BluetoothTrayMessage message) override;

  std::vector<BluetoothRadioRequest> Requests() const;
  // Forgets the requests and turns the radio back on.
  void Reset();

 private:
  mutable std::mutex m_mutex;
  BluetoothRadioMode m_mode = BluetoothRadioMode::kConnectable;
  std::vector<BluetoothRadioRequest> m_requests;
};

// The radio everything uses: the system's unless another was installed.
BluetoothRadio& CurrentBluetoothRadio();
// The system's radio: the kernel's rfkill device.
BluetoothRadio& SystemBluetoothRadio();
// Installs radio (not owned; it must outlive its use). Null restores the system's radio.
void SetBluetoothRadio(BluetoothRadio* radio);
// A process-wide stand-in for tests to install and read what it recorded.
StandInBluetoothRadio& StandInRadio();

struct BluetoothSwitchResult {
  bool on = false;          // the radio is on (it was, or it was switched on)
  bool switchedOn = false;  // switched on here: switch it off again when done
  std::string failure;      // the error-log text on failure ("cannot get Bluetooth: 5")
};

// Finds the radio on or switches it on: through the tray window when there is one (a stack
// status above kBluetoothStackStatusOn means on; else the "on" message, which succeeds with a
// non-zero answer), otherwise through the radio mode (any mode but off means on; else set
// connectable). Failures: "cannot get Bluetooth: %d", "cannot set Bluetooth: %d".
BluetoothSwitchResult SwitchBluetoothRadioOn(BluetoothRadio& radio);

// Switches off a radio that SwitchBluetoothRadioOn switched on: the tray window's "off"
// message, and when there is no window or it answers 0, the radio mode (set to off unless it
// already is). False when the mode cannot be read or set.
bool SwitchBluetoothRadioOff(BluetoothRadio& radio);

}  // namespace platform
