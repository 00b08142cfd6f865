/*
 * Routes Bluetooth radio control through a replaceable BluetoothRadio. CurrentBluetoothRadio
 * returns the installed object, or a static RfkillBluetoothRadio when none is installed.
 * StandInBluetoothRadio logs every call under its mutex and keeps a mode in memory, which Reset
 * returns to connectable. The switch functions prefer tray-window messages when a tray window is
 * found and otherwise read and set the mode directly.
 */
#include "platform/serial/BluetoothRadio.h"

#include <atomic>

#include "platform/serial/RfkillBluetoothRadio.h"

namespace platform {
namespace bluetooth_radio {

// Atomic so that one thread may install a radio while another reads it; the pointer is not owned
// and must outlive its use.
std::atomic<BluetoothRadio*> g_installed{nullptr};

}  // namespace bluetooth_radio

const char* BluetoothTrayMessageName(BluetoothTrayMessage message) {
  switch (message) {
    case BluetoothTrayMessage::kGetStackStatus: return "WIDCOMM_WM_GETSTACKSTATUS";
    case BluetoothTrayMessage::kRadioOn: return "WIDCOMM_WM_BTRADIO_ON";
    case BluetoothTrayMessage::kRadioOff: return "WIDCOMM_WM_BTRADIO_OFF";
  }
  return "";
}

int StandInBluetoothRadio::GetMode(BluetoothRadioMode* mode) {
  std::lock_guard lock(m_mutex);
  // The logged request carries the mode being returned.
  m_requests.push_back({BluetoothRadioRequest::Kind::kGetMode, m_mode, {}});
  *mode = m_mode;
  return 0;
}

int StandInBluetoothRadio::SetMode(BluetoothRadioMode mode) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back({BluetoothRadioRequest::Kind::kSetMode, mode, {}});
  m_mode = mode;
  return 0;
}

bool StandInBluetoothRadio::HasTrayWindow() {
  std::lock_guard lock(m_mutex);
  m_requests.push_back({BluetoothRadioRequest::Kind::kFindTrayWindow, {}, {}});
  // Always reports no tray window, so the switch functions take the mode path with this radio.
  return false;
}

intptr_t StandInBluetoothRadio::SendTrayMessage(BluetoothTrayMessage message) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back({BluetoothRadioRequest::Kind::kTrayMessage, {}, message});
  return 0;
}

std::vector<BluetoothRadioRequest> StandInBluetoothRadio::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

void StandInBluetoothRadio::Reset() {
  std::lock_guard lock(m_mutex);
  m_requests.clear();
  m_mode = BluetoothRadioMode::kConnectable;
}

StandInBluetoothRadio& StandInRadio() {
  static StandInBluetoothRadio radio;
  return radio;
}

BluetoothRadio& SystemBluetoothRadio() {
  static RfkillBluetoothRadio radio;
  return radio;
}

BluetoothRadio& CurrentBluetoothRadio() {
  BluetoothRadio* installed = bluetooth_radio::g_installed.load();
  return installed != nullptr ? *installed : SystemBluetoothRadio();
}

void SetBluetoothRadio(BluetoothRadio* radio) { bluetooth_radio::g_installed.store(radio); }

BluetoothSwitchResult SwitchBluetoothRadioOn(BluetoothRadio& radio) {
  BluetoothSwitchResult result;
  const bool tray = radio.HasTrayWindow();
  if (tray) {
    // Only a stack status above kBluetoothStackStatusOn counts as already on; any other status
    // goes on to switching.
    if (radio.SendTrayMessage(BluetoothTrayMessage::kGetStackStatus) > kBluetoothStackStatusOn) {
      result.on = true;
      return result;
    }
  } else {
    BluetoothRadioMode mode = BluetoothRadioMode::kOff;
    const int error = radio.GetMode(&mode);
    if (error != 0) {
      result.failure = "cannot get Bluetooth: " + std::to_string(error);
      return result;
    }
    if (mode != BluetoothRadioMode::kOff) {
      result.on = true;
      return result;
    }
  }

  int error = 0;
  if (tray) {
    const intptr_t answer = radio.SendTrayMessage(BluetoothTrayMessage::kRadioOn);
    // A tray answer of 0 means not switched, and that 0 is the error number the failure text
    // shows.
    result.switchedOn = answer != 0;
    error = static_cast<int>(answer);
  } else {
    error = radio.SetMode(BluetoothRadioMode::kConnectable);
    result.switchedOn = error == 0;
  }
  result.on = result.switchedOn;
  if (!result.switchedOn) result.failure = "cannot set Bluetooth: " + std::to_string(error);
  return result;
}

bool SwitchBluetoothRadioOff(BluetoothRadio& radio) {
  // A tray that answers 0 is not final: the mode path is tried next, and with no tray that path is
  // the only one.
  if (radio.HasTrayWindow() && radio.SendTrayMessage(BluetoothTrayMessage::kRadioOff) != 0) {
    return true;
  }
  BluetoothRadioMode mode = BluetoothRadioMode::kOff;
  if (radio.GetMode(&mode) != 0) return false;
  // An already-off radio counts as success without a SetMode call.
  if (mode == BluetoothRadioMode::kOff) return true;
  return radio.SetMode(BluetoothRadioMode::kOff) == 0;
}

}  // namespace platform
