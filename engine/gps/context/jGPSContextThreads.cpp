// Starting and stopping the GPS, and the two threads.
//
// The reader thread waits for the port's bytes (the port's poll, at most the read interval, so
// that the dead reckoning and the silence rule still run on a quiet port), then makes one read
// pass. A device that hung up is closed and the fix shown lost; the reader then waits the read
// interval on the stop signal at a time (so it never spins) and opens the same device path again
// every kPortReopenIntervalMs until the receiver is back. The processing thread waits on the data event and
// runs the guidance step for each new fix; it waits for the view lock with the stop request in
// view, so a stop called by the lock's holder does not wait for ever. Stopping clears the running
// byte and wakes every one of those waits, then joins both threads.
#include <system_error>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/gps/context/jGPSContext.h"

int jGPSContext::StartGps() {
  if (gpsRunning.load() != 0) return 1;
  BluetoothRadioOn();
  if (OpenPort() == 0) {
    BluetoothRadioOff();
    return 0;
  }
  ResetGpsRecords();
  busy.store(0);  // the guidance takes fixes again
  gpsRunning.store(1);
  StartThreads();
  return gpsRunning.load();
}

void jGPSContext::StopGps() {
  if (gpsRunning.load() == 0) return;
  SignalStop();
  StopThreads();
  m_receiverLost.store(false);
  ClosePort();
  BluetoothRadioOff();
  ResetGpsRecords();
  // The route is planned afresh from the start point next time, not from the last fix.
  jGeoPoint finish;
  if (routeLineActive == 0 && GetFinish(&finish) != 0) {
    ResetRouteLine();
    SetFinish(finish);
  }
  Invalidate(1);
}

int jGPSContext::StartThreads() {
  if (GetPortState() == 0 || m_readerThread.IsRunning()) return 0;
  JoinThreads();  // threads of an earlier run that ended on their own
  m_receiverLost.store(false);
  gpsRunning.store(1);
  {
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_lastClockSetting = platform::UtcDateTime{};
  }
  bool started = false;
  try {
    started = m_processingThread.Start([this] { GpsThreadProc(); }) &&
              m_readerThread.Start([this] { ComPortThreadProc(); });
  } catch (const std::system_error&) {
    started = false;
  }
  if (!started) {
    SignalStop();
    JoinThreads();
    ClosePort();
    ResetGpsRecords();
    return 0;
  }
  // The guidance tests the route at the next fix.
  if (GetFinish(nullptr) != 0) rerouteRequest.store(jRerouteRequest::kReplan);
  return gpsRunning.load();
}

int jGPSContext::StopThreads() {
  if (GetPortState() == 0) return 0;
  SignalStop();
  if (!m_readerThread.Join(kThreadStopWaitMs)) {
    jErrorLogDated("cannot stop COM-port thread");
    m_dataEvent.Set();
    m_readerThread.Join();
  }
  // The reader's last act sets the data event; set it again for a reader that never started.
  m_dataEvent.Set();
  if (!m_processingThread.Join(kThreadStopWaitMs)) {
    jErrorLogDated("cannot stop GPS thread");
    m_processingThread.Join();
  }
  if (autoZoom != 0) {
    jContextLock lock(*this, &jContext::LockView);
    if (lock.Held() && autoZoomBase > 0.0) {
      SetScale(autoZoomBase);
      autoZoomBase = 0.0;
    }
  }
  return 1;
}

void jGPSContext::SignalStop() {
  {
    std::lock_guard<std::mutex> lock(m_stopMutex);
    gpsRunning.store(0);
  }
  m_stopCv.notify_all();
  m_port.Wake();
  m_dataEvent.Set();
}

bool jGPSContext::WaitUnlessStopping(uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_stopMutex);
  return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return gpsRunning.load() == 0; });
}

bool jGPSContext::WaitForInput(uint32_t intervalMs) {
  if (m_portHandle.load() == kPortDevice) {
    switch (m_port.WaitReadable(intervalMs)) {
      case platform::SerialReadStatus::kData:
      case platform::SerialReadStatus::kTimedOut:
      case platform::SerialReadStatus::kWoken:
        return true;
      case platform::SerialReadStatus::kHangUp:
        return false;
      default:
        break;  // failed: the port answers at once, so wait on the stop signal
    }
  }
  WaitUnlessStopping(intervalMs);
  return true;
}

void jGPSContext::LoseReceiver() {
  m_port.Close();
  m_reader.ResetSentence();
  m_lastReopenMs = GetTicks();
  m_receiverLost.store(true);
  jErrorLogDated("COM%d hung up; opening it again when it returns", m_portNumber);
  // Shown at once (the silence rule would wait its limit, and raises nothing while the port
  // is closed), after the last fix the receiver sent before it went.
  m_reader.Record().SetReceiverGone(kFixStateNoSignal);
  m_dataEvent.Set();
}

bool jGPSContext::ReopenReceiver() {
  const uint32_t now = GetTicks();
  if (now - m_lastReopenMs < kPortReopenIntervalMs) return false;
  m_lastReopenMs = now;
  if (OpenDevice() != platform::SerialResult::kOk) return false;
  if (m_port.Configure(platform::BaudRateForIndex(m_baudIndex)) != platform::SerialResult::kOk) {
    m_port.Close();
    return false;
  }
  m_reader.OnPortReopened();
  m_receiverLost.store(false);
  jErrorLogDated("COM%d open again", m_portNumber);
  return true;
}

bool jGPSContext::LockViewUnlessStopping() {
  while (TryLockView() == 0) {
    if (!WaitUnlessStopping(kViewLockPollMs)) return false;
  }
  return true;
}

void jGPSContext::JoinThreads() {
  m_readerThread.Join();
  m_processingThread.Join();
}

void jGPSContext::ComPortThreadProc() {
  const uint32_t intervalMs = readIntervalMs.load();
  m_reader.OnReaderStart();
  while (gpsRunning.load() != 0) {
    if (m_receiverLost.load() && !ReopenReceiver()) {
      WaitUnlessStopping(intervalMs);
      continue;
    }
    if (!WaitForInput(intervalMs)) {
      LoseReceiver();
      continue;
    }
    if (gpsRunning.load() == 0) break;
    ReadNmea();
  }
  m_dataEvent.Set();
}

void jGPSContext::GpsThreadProc() {
  while (gpsRunning.load() != 0) {
    m_dataEvent.Wait();
    if (gpsRunning.load() == 0) break;
    if (m_reader.Record().Snapshot().newData == kNoNewData || m_scrollInProgress.load()) continue;
    if (GuidanceStep() != 0) Invalidate(1);
    // A state held back for this fix's take is new data of its own.
    if (m_reader.Record().Snapshot().newData != kNoNewData) m_dataEvent.Set();
  }
}

void jGPSContext::ResetGpsRecords() {
  ResetGpsState();
  m_reader.Record().Reset();
  {
    jContextLock lock(*this, &jContext::LockTrail);
    m_followed = jFollowedPosition{};
    m_previousFixState = kFixStateReset;
    m_transition = RoadTransition{};
  }
  m_lastRecentreMs = 0;
  m_stopPosition = jGeoPoint{0.0, 0.0};
  m_mapCheckCounter = kMapCheckFirstFix;
  m_currentRoad = 0;
  m_overspeedSinceMs = 0;
  m_approachWarned = 0;
  m_routeDirectionLatch = 0;
  m_lastCursorPoint = jPoint{INT32_MIN, INT32_MIN};
}
