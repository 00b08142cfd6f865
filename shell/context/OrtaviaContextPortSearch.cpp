// The search for a GPS receiver: ports 1 to 9 are tried at 4800 baud, then at 9600, each given
// kPortSearchSteps steps of the 500 ms timer 1512 to deliver data. The first port that
// delivers stays open and the view follows it. A round that finds none is tried again one step
// later, until the search has run kPortSearchTimeMs: a receiver often appears a few seconds
// after the GPS button was pressed (a USB or Bluetooth device still being set up, a relay that
// starts slowly). Then a notice tells the user that no receiver was found.
#include <string>

#include "platform/serial/SerialPort.h"
#include "platform/serial/SerialPortTable.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "ui/toolkit/skin/LangManager.h"

namespace shell {

namespace {
// GetFixState's answer while the port is open and nothing was received yet.
constexpr int kNoGpsSignal = 2;
constexpr char16_t kNoReceiverText[] = u"@gps_not_found";
}  // namespace

std::u16string OrtaviaContext::PortSearchText() const {
  // Between rounds: the next round's first candidate.
  if (searchPort == 0) return GpsPortSearchText(1, kDefaultBaudIndex, GetCodePage());
  return GpsPortSearchText(searchPort, searchSpeedIndex, GetCodePage());
}

bool OrtaviaContext::PortSearchTextShown() {
  if (!PortSearchRunning()) return false;
  return searchPort == 0 || CandidateDataState() == kNoGpsSignal;
}

void OrtaviaContext::EndPortSearch() {
  KillViewTimer(kPortSearchTimerId);
  portSearchStep = 0;
  searchPort = 0;
  searchSpeedIndex = kDefaultBaudIndex;
}

int OrtaviaContext::CandidateDataState() {
  // A sentence the reader took counts as data at once: the fix state shown follows only when
  // the guidance thread gets the view lock, which a busy interface thread may hold for seconds,
  // and a receiver must not lose its turn to that.
  if (FixRecord().Snapshot().receiverTalks != 0) return GetFixState() == 0 ? 0 : 1;
  return GetFixState();
}

int OrtaviaContext::SearchGpsPort(int start) {
  bool nextRound = false;
  // 1. A candidate is being given its time, or the pause between two rounds runs.
  if (portSearchStep > 0) {
    if (start == 0) {
      EndPortSearch();
      StopGps();
      SetPort(0, kDefaultBaudIndex);
      Invalidate(0);
      return 0;
    }
    if (searchPort == 0) {  // the pause between two rounds
      KillViewTimer(kPortSearchTimerId);
      portSearchStep = 0;
      nextRound = true;
    } else {
      const int state = CandidateDataState();
      if (state == kNoGpsSignal) {
        --portSearchStep;
        // Bytes came within the turn but a starved reader thread has not taken them yet: the
        // receiver answered, so it is given the reader's time, up to one more turn.
        if (portSearchStep == 0 && m_portSearchLateSteps > 0 && PortInputWaiting()) {
          --m_portSearchLateSteps;
          portSearchStep = 1;
        }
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
  }

  // 2. Nothing to search for.
  if (SyntheticSource() || start == 0 || (GetPortState() & 1) != 0) return 0;
  if (searchPort == 0 && !nextRound) m_portSearchBeganMs = GetTicks();

  // 3. The next candidate that opens.
  for (;;) {
    if (searchPort == kLastSearchPort && searchSpeedIndex == kLastSearchSpeedIndex) {
      searchSpeedIndex = kDefaultBaudIndex;
      searchPort = 0;
      SetPort(0, kDefaultBaudIndex);
      if (GetTicks() - m_portSearchBeganMs < kPortSearchTimeMs) {
        // The next round after one step.
        portSearchStep = 1;
        SetViewTimer(kPortSearchTimerId, kPortSearchStepMs);
        Invalidate(0);
        return 0;
      }
      EndPortSearch();
      Invalidate(0);
      // Told, not asked: a notice that closes itself, with no bar, as the search is over.
      if (m_doc != nullptr) {
        m_doc->ShowNotice(toolkit::CLangManager::Instance()->GetText(kNoReceiverText));
      }
      return 0;
    }
    if (searchPort == kLastSearchPort) {
      ++searchSpeedIndex;
      searchPort = 1;
    } else {
      ++searchPort;
    }
    SetPort(searchPort, static_cast<uint8_t>(searchSpeedIndex));
    // The caption stands while a port opens, which can take seconds. A port with nothing at its
    // path fails at once: its caption would only be drawn and presented to be replaced in the
    // same step, and with no receiver plugged in a whole round of them every step would keep
    // the interface thread from anything else for the search's time.
    if (platform::SerialPortDevicePresent(searchPort)) {
      ShowStatusText(nullptr, PortSearchText().c_str());
    }
    if (StartGps() == 1) break;
  }

  // 4. Its time to deliver.
  portSearchStep = kPortSearchSteps;
  m_portSearchLateSteps = kPortSearchSteps;
  SetViewTimer(kPortSearchTimerId, kPortSearchStepMs);
  return -static_cast<int>(searchPort);
}

}  // namespace shell
