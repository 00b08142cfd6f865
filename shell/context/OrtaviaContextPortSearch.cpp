// The search for a GPS receiver: ports 1 to 9 are tried at 4800 baud, then at 9600, each given
// kPortSearchSteps steps of the 500 ms timer 1512 to deliver data. The first port that
// delivers stays open and the view follows it; without any the search ends with no port set.
#include <string>

#include "platform/serial/SerialPort.h"
#include "shell/context/OrtaviaContext.h"

namespace shell {

namespace {
// GetFixState's answer while the port is open and nothing was received yet.
constexpr int kNoGpsSignal = 2;
}  // namespace

std::u16string OrtaviaContext::PortSearchText() const {
  return GpsPortSearchText(searchPort, searchSpeedIndex, GetCodePage());
}

int OrtaviaContext::SearchGpsPort(int start) {
  // 1. A candidate is being given its time.
  if (portSearchStep > 0) {
    if (start == 0) {
      KillViewTimer(kPortSearchTimerId);
      portSearchStep = 0;
      StopGps();
      searchPort = 0;
      searchSpeedIndex = kDefaultBaudIndex;
      SetPort(0, kDefaultBaudIndex);
      Invalidate(0);
      return 0;
    }
    const int state = GetFixState();
    if (state == kNoGpsSignal) {
      --portSearchStep;
      if (portSearchStep >= 1) {
        Invalidate(0);
        return -static_cast<int>(searchPort);
      }
    }
    KillViewTimer(kPortSearchTimerId);
    portSearchStep = 0;
    if (state != kNoGpsSignal) {
      searchPort = 0;
      Invalidate(0);
      SetFollowPosition(1, 0);
      return GetPortState();
    }
    StopGps();
    SetPort(0, kDefaultBaudIndex);
  }

  // 2. Nothing to search for.
  if (SyntheticSource() || start == 0 || (GetPortState() & 1) != 0) return 0;

  // 3. The next candidate that opens.
  for (;;) {
    if (searchPort == kLastSearchPort && searchSpeedIndex == kLastSearchSpeedIndex) {
      searchSpeedIndex = kDefaultBaudIndex;
      searchPort = 0;
      SetPort(0, kDefaultBaudIndex);
      Invalidate(0);
      return 0;
    }
    if (searchPort == kLastSearchPort) {
      ++searchSpeedIndex;
      searchPort = 1;
    } else {
      ++searchPort;
    }
    SetPort(searchPort, static_cast<uint8_t>(searchSpeedIndex));
    ShowStatusText(nullptr, PortSearchText().c_str());
    if (StartGps() == 1) break;
  }

  // 4. Its time to deliver.
  portSearchStep = kPortSearchSteps;
  SetViewTimer(kPortSearchTimerId, kPortSearchStepMs);
  return -static_cast<int>(searchPort);
}

}  // namespace shell
