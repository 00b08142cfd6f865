/*
 * Builds and tears down the GPS level and answers the port-state query. It holds the small
 * overrides that mark scrolling or tie the trail to following, the automatic re-route, the
 * settings, the clock setting from the receiver's RMC time, the synthetic sources, and the
 * HostAdapter through which the NMEA reader reaches this context. The position log and the trail
 * get lambdas that read the traffic-busy and jam-suppression bytes at each call, and the trail's
 * jam reports go to RequestJamReport. The clock setting is shared between threads under
 * m_clockMutex.
 */
#include "engine/gps/context/jGPSContext.h"

#include <utility>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"

jGPSContext::jGPSContext(platform::fw::PresentTarget* display)
    : jScreenContext(display),
      m_positionLog(*this,
                    [this] { return trafficBusy[0].load() != 0 || trafficBusy[1].load() != 0; }),
      m_trail(*this, m_positionLog,
              jGpsTrailHooks{[this] {
                               return jamReportSuppress[0].load() != 0 ||
                                      jamReportSuppress[1].load() != 0;
                             },
                             [this](int32_t chart) { RequestJamReport(chart); }}) {}

jGPSContext::~jGPSContext() {
  // The order matters. The threads are stopped, signalled and joined before any member they use is
  // destroyed, and the port is closed only once no reader can be reading it.
  StopPowerThread();
  // A derived level that forgot: the threads must not outlive the members they use.
  if (gpsRunning.load() != 0) StopGps();
  SignalStop();
  JoinThreads();
  m_port.Close();
}

// ---- Lower levels' operations ----

int jGPSContext::GetPortState() {
  int state = 0;
  // The bits are independent. A port that is open while the threads are stopped gives 1, and both
  // together give 3.
  if (m_portHandle.load() != kPortClosed) state |= 1;
  if (gpsRunning.load() != 0) state |= 2;
  return state;
}

void jGPSContext::CheckAutoReroute() {
  if (autoReroute.load() == 0) return;
  const uint32_t now = GetTicks();
  // Unsigned subtraction keeps the interval correct across a wrap of the tick counter. Before the
  // first raise, the interval is not checked. For example, last 1000 and now 4000 give 3000 ≤
  // 5000, so nothing is raised.
  if (m_rerouteRaised.load() && now - m_lastRerouteMs.load() <= kAutoRerouteIntervalMs) return;
  // With no open port and no running threads, nothing is raised and the timer is not restarted.
  if (GetPortState() == 0) return;
  OnNamedEvent(u"NewRoute", 0);
  m_lastRerouteMs.store(now);
  m_rerouteRaised.store(true);
}

void jGPSContext::ClearPositionLog(int flag) {
  jContextLock lock(*this, &jContext::LockPositionLog);
  // When the lock cannot be taken, the log stays as it is.
  if (lock.Held()) m_positionLog.ClearPositionLog(flag);
}

void jGPSContext::SetFollowPosition(int on, int argument) {
  jScreenContext::SetFollowPosition(on, argument);
  m_trail.AddTrailPoint(on != 0 ? 1 : 0);
}

int jGPSContext::BeginDrag(int32_t x, int32_t y) {
  // The flag is set before the lower level's call and cleared after it, so it covers the whole
  // move. ScrollStep and ScrollEnd do the same.
  m_scrollInProgress.store(true);
  return jScreenContext::BeginDrag(x, y);
}

int jGPSContext::EndDrag(int32_t x, int32_t y) {
  const int result = jScreenContext::EndDrag(x, y);
  m_scrollInProgress.store(false);
  return result;
}

int jGPSContext::ScrollStep(DeviceContext dc, int32_t dx, int32_t dy) {
  m_scrollInProgress.store(true);
  return jScreenContext::ScrollStep(dc, dx, dy);
}

int jGPSContext::ScrollEnd(DeviceContext dc, int32_t dx, int32_t dy) {
  const int result = jScreenContext::ScrollEnd(dc, dx, dy);
  m_scrollInProgress.store(false);
  return result;
}

// ---- This level ----

void jGPSContext::OnGpsSilence(uint32_t /*silenceLimitMs*/, uint32_t /*lastFixMs*/) {}

int jGPSContext::ReadNmea() { return m_reader.ReadNmea(); }

void jGPSContext::SetPort(int portNumber, uint8_t baudIndex) {
  // A negative port number is stored as 0, meaning none.
  m_portNumber = portNumber < 0 ? 0 : portNumber;
  m_baudIndex = baudIndex;
}

jFollowedPosition jGPSContext::FollowedPosition() {
  jContextLock lock(*this, &jContext::LockTrail);
  return m_followed;
}

void jGPSContext::SetFollowedPosition(const jFollowedPosition& position) {
  jContextLock lock(*this, &jContext::LockTrail);
  if (lock.Held()) m_followed = position;
}

// ---- Clock ----

void jGPSContext::SetSystemClock(int32_t dateDdmmyy, int32_t timeMs) {
  // A zero date carries nothing to set, and setClock off means nobody asked.
  if (dateDdmmyy == 0 || setClock.load() == 0) return;
  std::lock_guard<std::mutex> lock(m_clockMutex);
  if (m_lastClockSetting.year != 0) return;  // confirmed since the threads started
  const platform::UtcDateTime gps = SplitGpsUtc(dateDdmmyy, timeMs);
  if (gps.year < kEarliestClockYear) return;
  // A date the calendar does not have is the receiver's garbage, not a time to set.
  if (!platform::IsValidUtcDateTime(gps)) return;

  platform::UtcDateTime before;
  // The clock is read before setting so that the comparison below shows whether it was already
  // right.
  const bool haveBefore = platform::ReadSystemClock(&before);
  const platform::SetClockResult result = platform::SetSystemClock(gps);
  if (result == platform::SetClockResult::kNoPrivilege) {
    // Without the privilege every later try fails the same way: give up for this run.
    setClock.store(0);
    if (!m_clockPrivilegeLogged) {
      m_clockPrivilegeLogged = true;
      jErrorLogDated("cannot set the system clock: no privilege");
    }
    return;
  }
  if (result != platform::SetClockResult::kOk) return;
  // Seconds are ignored. A clock at 12:34:50 agrees with a receiver at 12:34:10. A receiver at
  // 12:35:01 does not agree, so the next RMC sets the clock again.
  const bool agrees = haveBefore && before.year == gps.year && before.month == gps.month &&
                      before.day == gps.day && before.hour == gps.hour &&
                      before.minute == gps.minute;
  // Set again at the next "RMC" until a reading before setting agrees to the minute.
  m_lastClockSetting = agrees ? gps : platform::UtcDateTime{};
}

platform::UtcDateTime jGPSContext::LastClockSetting() const {
  std::lock_guard<std::mutex> lock(m_clockMutex);
  return m_lastClockSetting;
}

// ---- Synthetic sources ----

void jGPSContext::StartSimulation(const jGeoPoint& start, double speedMps, double courseDeg) {
  m_reader.Simulation().Start(start, speedMps, courseDeg);
}

bool jGPSContext::StartSimulationAlong(std::vector<jGeoPoint> path, double speedMps) {
  return m_reader.Simulation().StartAlong(std::move(path), speedMps);
}

void jGPSContext::StopSimulation() { m_reader.Simulation().Stop(); }

bool jGPSContext::StartReplay(std::vector<jGeoPoint> points) {
  return m_reader.Replay().Start(std::move(points));
}

void jGPSContext::StopReplay() { m_reader.Replay().Stop(); }

bool jGPSContext::SyntheticSource() const {
  // Only the two sources' own flags decide; the port handle is not consulted.
  return m_reader.Simulation().Active() || m_reader.Replay().Active();
}

// ---- The reader's host ----

uint32_t jGPSContext::HostAdapter::TickMs() { return m_owner.GetTicks(); }

bool jGPSContext::HostAdapter::ThreadsRunning() { return m_owner.gpsRunning.load() != 0; }

bool jGPSContext::HostAdapter::PortOpen() { return m_owner.m_portHandle.load() != kPortClosed; }

int jGPSContext::HostAdapter::ReadPort(uint8_t* buffer, int capacity) {
  // Only a device handle is read. A closed or synthetic handle reads 0 bytes.
  if (m_owner.m_portHandle.load() != kPortDevice || capacity <= 0) return 0;
  const platform::SerialRead read =
      m_owner.m_port.Read(buffer, static_cast<size_t>(capacity), 0);
  switch (read.status) {
    case platform::SerialReadStatus::kData:
      return static_cast<int>(read.count);
    // A timeout or a wake-up is an empty read, not an end of the pass.
    case platform::SerialReadStatus::kTimedOut:
    case platform::SerialReadStatus::kWoken:
      return 0;
    default:
      return -1;  // hung up, failed or closed: the pass ends
  }
}

void jGPSContext::HostAdapter::SetDataEvent() { m_owner.m_dataEvent.Set(); }

void jGPSContext::HostAdapter::OnGpsSilence(uint32_t silenceLimitMs, uint32_t acceptedFixMs) {
  m_owner.OnGpsSilence(silenceLimitMs, acceptedFixMs);
}

void jGPSContext::HostAdapter::SetSystemClock(int32_t dateDdmmyy, int32_t timeMs) {
  m_owner.SetSystemClock(dateDdmmyy, timeMs);
}

// The reader predicts over the duration of the last redraw.
uint32_t jGPSContext::HostAdapter::PredictionIntervalMs() { return m_owner.LastRedrawMs(); }

jFollowedPosition jGPSContext::HostAdapter::FollowedPosition() {
  return m_owner.FollowedPosition();
}

void jGPSContext::HostAdapter::SetFollowedPosition(const jFollowedPosition& position) {
  m_owner.SetFollowedPosition(position);
}

// The reader's sleeps end early once the GPS stops, so StopGps never waits out a whole interval.
void jGPSContext::HostAdapter::Sleep(uint32_t ms) { m_owner.WaitUnlessStopping(ms); }
