// The port and the Bluetooth radio around it.
//
// The port is a terminal device reached through the port table (platform/serial/SerialPortTable.h).
// Configuring always makes the line raw 8N1 with reads that return at once, also when the baud
// index keeps the device's speed; a speed the device cannot run at is refused with a log line.
// The synthetic sources (simulated drive, track replay) stand in for an open port.
#include <chrono>
#include <thread>

#include "engine/core/text/jErrorLog.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/serial/BluetoothRadio.h"

// Only the failure paths and a radio just switched on wait.
void jGPSContext::OpeningPause(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

platform::SerialResult jGPSContext::OpenDevice() { return m_port.Open(m_portNumber); }

int jGPSContext::OpenPort() {
  if (m_portHandle.load() != kPortClosed) return 1;
  if (SyntheticSource()) {
    m_portHandle.store(kPortSynthetic);
    m_reader.ResetSentence();
    return 1;
  }
  if (m_portNumber == 0) return 0;

  platform::SerialResult result = OpenDevice();
  if (result != platform::SerialResult::kOk && m_radioSwitchedOn.load() != 0) {
    // A radio just switched on may need a moment before its serial link opens.
    OpeningPause(kPortRetryWaitMs);
    result = OpenDevice();
  }
  if (result != platform::SerialResult::kOk) return 0;

  const uint32_t rate = platform::BaudRateForIndex(m_baudIndex);
  int lastError = 0;
  for (int attempt = 1; attempt <= kPortStateAttempts; ++attempt) {
    result = m_port.Configure(rate);
    if (result != platform::SerialResult::kGetStateFailed) break;
    // The line settings could not be read: the device may still be settling. Open it afresh.
    lastError = m_port.LastError();
    if (attempt == kPortStateAttempts) break;
    m_port.Close();
    if (OpenDevice() != platform::SerialResult::kOk) return 0;
    OpeningPause(kPortStateRetryWaitMs);
  }

  switch (result) {
    case platform::SerialResult::kOk:
      m_portHandle.store(kPortDevice);
      m_reader.ResetSentence();
      return 1;
    case platform::SerialResult::kGetStateFailed:
      jErrorLogDated("cannot get COM%d state: %d", m_portNumber, lastError);
      break;
    case platform::SerialResult::kNotATerminal:
      // Not a serial line at all: nothing to wait for.
      jErrorLogDated("cannot get COM%d state: %d", m_portNumber, m_port.LastError());
      break;
    case platform::SerialResult::kUnsupportedRate:
      jErrorLogDated("cannot set COM%d: rate %u", m_portNumber, static_cast<unsigned>(rate));
      break;
    default:
      jErrorLogDated("cannot set COM%d: state", m_portNumber);
      break;
  }
  m_port.Close();
  m_portHandle.store(kPortClosed);
  return 0;
}

bool jGPSContext::PortInputWaiting() const {
  return m_portHandle.load() == kPortDevice && m_port.InputWaiting() > 0;
}

int jGPSContext::ClosePort() {
  if (m_portHandle.exchange(kPortClosed) == kPortDevice) m_port.Close();
  // The threads are stopped (or were never started) whenever the port closes.
  m_reader.ResetSentence();
  return 1;
}

int jGPSContext::BluetoothRadioOn() {
  m_radioSwitchedOn.store(0);
  if (useBluetooth.load() == 0) return 1;
  const platform::BluetoothSwitchResult result =
      platform::SwitchBluetoothRadioOn(platform::CurrentBluetoothRadio());
  if (!result.failure.empty()) jErrorLogDated("%s", result.failure.c_str());
  if (result.switchedOn) {
    m_radioSwitchedOn.store(1);
    OpeningPause(platform::kBluetoothSettleMs);
  }
  return result.on ? 1 : 0;
}

int jGPSContext::BluetoothRadioOff() {
  if (m_radioSwitchedOn.load() == 0) return 1;
  if (!platform::SwitchBluetoothRadioOff(platform::CurrentBluetoothRadio())) return 0;
  m_radioSwitchedOn.store(0);
  return 1;
}
