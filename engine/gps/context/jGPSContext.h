// The GPS level of the engine context (jContext -> jDrawContext -> jScreenContext ->
// jGPSContext -> OrtaviaContext). It owns the connection to the GPS receiver: the serial port
// (a cable receiver, a USB or Bluetooth serial link, a pseudo-terminal), the Bluetooth radio
// switched on and off around it, and two threads: the reader, which cuts NMEA sentences out of
// the port's bytes into the fix record (jNmeaReader), and the processing thread, which runs the
// guidance step for each new fix. It also keeps the GPS trail and the position log, may set the
// system clock from the receiver's time, raises the automatic re-route event and paints the
// frame with the smooth rotation, the drag rectangle and the compass.
//
// Threads. StartGps, StopGps, the settings and painting belong to the user-interface thread.
// The reader thread alone calls ReadNmea; the processing thread alone calls GuidanceStep. The
// threads-running byte (gpsRunning of the drawing level) is the one stop signal: both threads
// see it at each turn, and stopping wakes whatever they wait on (the port's poll, the pause of a
// synthetic source, the data event), so StopGps always joins them, promptly, whatever the port
// does. Neither thread spins: the reader waits on the port's poll for at most the read interval
// (or, while the device is gone, on the stop signal for the read interval), the processing
// thread on the data event.
//
// A receiver that goes away (its device hangs up: a USB adapter pulled, a Bluetooth link
// dropped, a relay ended) is waited for while the GPS stays on: the reader closes the device,
// shows the fix lost and opens the same device path again every kPortReopenIntervalMs until it
// is back. No silence notice is raised for the gap.
//
// Locks (the program's order: drawing lock -> view -> map table -> route -> trail -> position
// log): Present holds the view for the whole frame; the guidance step holds the view for its
// run and takes the route and trail inside; the followed position is guarded by the trail lock;
// the fix record publishes itself whole with a leaf lock of its own.
//
// Destruction: the most-derived class calls StopGps (and StopPowerThread) first in its
// destructor, so that no thread reaches an override of a level already gone; this level's
// destructor stops and joins whatever still runs.
//
// Where the operations live:
//   jGPSContext.cpp          construction, settings, the small overrides of the lower levels,
//                            the clock setting, the re-route check, the synthetic sources
//   jGPSContextPort.cpp      OpenPort, ClosePort, the Bluetooth radio
//   jGPSContextThreads.cpp   StartGps, StopGps, the two threads and their waits
//   jGPSContextGuidance.cpp  the guidance step: the fix, the route, re-routing, the street
//   jGPSContextView.cpp      the guidance step's view stage and warnings, the route operations
//   jGPSContextPresent.cpp   Present and PaintBackBuffer
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jFollowedPosition.h"
#include "engine/gps/jGpsTrail.h"
#include "engine/gps/nmea/jNmeaHost.h"
#include "engine/gps/nmea/jNmeaReader.h"
#include "engine/gps/jPositionLog.h"
#include "engine/screen/jScreenContext.h"
#include "platform/serial/SerialPort.h"
#include "platform/Sync.h"
#include "platform/SystemClock.h"

// The program's default baud index (4800 bits per second).
inline constexpr uint8_t kDefaultBaudIndex = 3;
// The reader's pause between passes, ms.
inline constexpr uint32_t kDefaultReadIntervalMs = 100;
// How long stopping waits for each thread before logging (it then keeps waiting: a thread is
// always joined).
inline constexpr uint32_t kThreadStopWaitMs = 15000;
// The processing thread's wait on the stop request between tries of a busy view lock, ms.
inline constexpr uint32_t kViewLockPollMs = 50;
// A port that failed to open after the radio was switched on is tried again after this long.
inline constexpr uint32_t kPortRetryWaitMs = 500;
// A device that hung up is opened again this often while the GPS is on (the context's ticks).
inline constexpr uint32_t kPortReopenIntervalMs = 2000;
// The line settings are read up to this many times, reopening the port in between.
inline constexpr int kPortStateAttempts = 5;
inline constexpr uint32_t kPortStateRetryWaitMs = 1000;
// "NewRoute" is raised at most once in this long.
inline constexpr uint32_t kAutoRerouteIntervalMs = 5000;
// The clock is never set from a receiver date before this year (a receiver without an almanac
// reports its firmware's epoch).
inline constexpr int kEarliestClockYear = 2009;
// The guidance step's look-ahead for the cursor, ms.
inline constexpr uint32_t kCursorLookAheadMs = 1500;
// At or below this speed the course does not turn the map.
inline constexpr double kHeadingSpeedMps = 1.0;
// The map turns to a new course only when it differs by more than this (one degree).
inline constexpr double kMinRotationChangeRad = kRadiansPerDegree;

// A paused guidance resumes once the car drives above this speed for longer than this.
inline constexpr double kUnpauseSpeedMps = 5.5556;
inline constexpr uint32_t kUnpauseAfterMs = 5000;

// The first real fix looks for a better map at once.
inline constexpr uint16_t kMapCheckFirstFix = 10;

// Port handle values: closed, the synthetic sources' "open port", a device.
inline constexpr int kPortClosed = -1;
inline constexpr int kPortDevice = 0;
inline constexpr int kPortSynthetic = 1;

struct jGuidanceStepState;

class jGPSContext : public jScreenContext {
 public:
  // display may be null (no window).
  explicit jGPSContext(platform::fw::PresentTarget* display);
  ~jGPSContext() override;

  // ==== Operations of the lower levels filled or replaced here ====

  // Bit 0: the port is open (or a synthetic source stands in for it); bit 1: the threads run.
  int GetPortState() override;
  // Raises "NewRoute" (at most once per 5000 ms) while the automatic re-route byte is set and
  // the port state is not 0.
  void CheckAutoReroute() override;
  // Normalises the follow byte to 1 when set, then paints the map.
  void PaintBackBuffer(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                       int32_t height) override;
  // The scale bar, then the compass when the map turns with the course ("Orienter").
  void PaintFurniture(DeviceContext dc) override;
  // One frame under LockView: a pending rotation is reached in smooth steps (each painted and
  // shown), then the frame of the screen level and the drag rectangle, and the finished frame
  // is shown. Nothing while painting is suspended.
  void Present(DeviceContext dc, const jBox& rect) override;
  // The position log: flag 1 frees it, 0 keeps its header alone. Takes LockPositionLog (the
  // callers that hold it re-enter it).
  void ClearPositionLog(int flag) override;
  // Following on and off also switches the GPS trail on and off.
  void SetFollowPosition(int on, int argument) override;
  // A drag or a key scroll in progress holds the guidance step back (the processing thread waits
  // for the next fix).
  int BeginDrag(int32_t x, int32_t y) override;
  int EndDrag(int32_t x, int32_t y) override;
  int ScrollStep(DeviceContext dc, int32_t dx, int32_t dy) override;
  int ScrollEnd(DeviceContext dc, int32_t dx, int32_t dy) override;
  // Route computation through the routing layer (engine/route/jRouteComputation.h); a plan
  // made on another chart than the street's drops a pending road transition.
  int CalcRoute(int useHeading) override;
  int ReloadRoute(int replan) override;

  // ==== This level's virtual operations, in slot order ====

  // The receiver went silent for longer than silenceLimitMs after the fix accepted at
  // lastFixMs (reader thread). Nothing here; the application tells its main frame.
  virtual void OnGpsSilence(uint32_t silenceLimitMs, uint32_t lastFixMs);
  // Opens and configures the port (or lets a synthetic source stand in); 1 when open.
  virtual int OpenPort();
  // Closes the port; always 1.
  virtual int ClosePort();
  // One read pass of the reader thread (jNmeaReader::ReadNmea).
  virtual int ReadNmea();
  // Switches the GPS on: the radio, the port, the two threads. 1 when running.
  virtual int StartGps();

  // ==== Hooks of the later layers (stand-ins here) ====

  // The guidance step, run by the processing thread for each new fix; non-zero when the view
  // must be redrawn (jGPSContextGuidance.cpp).
  virtual int GuidanceStep();
  // The view lock for the processing thread: tried every kViewLockPollMs while the stop request
  // is waited on, given up (false) once the GPS is stopping, so that StopGps called by the view
  // lock's holder returns.
  bool LockViewUnlessStopping();
  // While following, the next manoeuvre's arrow is drawn on each frame's copy of the map
  // (jScreenContext::DrawGuidanceArrow), not by the map's cells.
  bool ManeuverArrowOverFrame() const override { return follow.load() != 0; }

  // ==== Plain operations ====

  // Port number (negative becomes 0 = none) and baud index (0 keeps the device's speed; see
  // platform::BaudRateForIndex).
  void SetPort(int portNumber, uint8_t baudIndex);
  int PortNumber() const { return m_portNumber; }
  uint8_t BaudIndex() const { return m_baudIndex; }
  // The receiver's device hung up and the reader waits for it to come back (any thread).
  bool ReceiverLost() const { return m_receiverLost.load(); }
  // Switches the GPS off: stops and joins the threads, closes the port, switches the radio off
  // when it was switched on here, resets the GPS state. Nothing while stopped.
  void StopGps();
  // The open device holds bytes the reader has not taken yet.
  bool PortInputWaiting() const;
  // The two threads: StartThreads returns the running byte (0 when the port state is 0 or the
  // reader exists); StopThreads 1, or 0 when the port state is 0.
  int StartThreads();
  int StopThreads();
  // The radio around a Bluetooth port (only with useBluetooth set): 1 when the radio is on, or
  // when it was switched off again (or nothing was to do).
  int BluetoothRadioOn();
  int BluetoothRadioOff();
  // Called by the "RMC" parser with the receiver's date (ddmmyy) and time (hhmmss * 1000 + ms):
  // sets the system clock while setClock is on, until a reading before setting agrees with the
  // receiver to the minute.
  void SetSystemClock(int32_t dateDdmmyy, int32_t timeMs);
  // The confirmed clock setting; all zero until one was confirmed.
  platform::UtcDateTime LastClockSetting() const;

  // Synthetic sources in place of the port (they count as an open port). A replay needs at
  // least two points (radians); false otherwise.
  void StartSimulation(const jGeoPoint& start, double speedMps, double courseDeg);
  // A simulated drive along path (radians, first point first) at speedMps; false with fewer
  // than two points.
  bool StartSimulationAlong(std::vector<jGeoPoint> path, double speedMps);
  void StopSimulation();
  bool StartReplay(std::vector<jGeoPoint> points);
  void StopReplay();
  bool SyntheticSource() const;

  // The fix record (any thread) and the reader that fills it.
  jGpsFixRecord& FixRecord() { return m_reader.Record(); }
  jNmeaReader& Reader() { return m_reader; }
  // The followed position (takes LockTrail).
  jFollowedPosition FollowedPosition();
  void SetFollowedPosition(const jFollowedPosition& position);
  jGpsTrail& Trail() { return m_trail; }
  jPositionLog& PositionLog() { return m_positionLog; }

  // ==== Settings (the shell sets them) ====
  std::atomic<uint32_t> readIntervalMs{kDefaultReadIntervalMs};
  std::atomic<uint8_t> useBluetooth{0};     // "UseBth"
  std::atomic<uint8_t> restart{0};          // "Restart": the shell restarts the GPS on silence
  std::atomic<uint8_t> setClock{0};         // the device clock follows the receiver's
  std::atomic<uint8_t> autoReroute{0};      // CheckAutoReroute raises "NewRoute"
  std::atomic<uint8_t> smoothRotation{1};   // a new heading is reached in steps
  std::atomic<uint8_t> paintSuspended{0};   // Present paints nothing while set
  // Jam-report suppression: while either is set the crawl check asks nobody.
  std::atomic<uint8_t> jamReportSuppress[2] = {0, 0};
  // The traffic service is busy with the position log: GetPositionLog hands nothing out.
  std::atomic<uint8_t> trafficBusy[2] = {0, 0};
  // Minutes between the traffic worker's jam-report collections; 0 collects none. The shell's
  // document sets it from its jam-reception switch.
  std::atomic<int16_t> reportInterval{0};
  // Set by the shell while guidance is paused: no route is followed and nothing warns until
  // the car drives above kUnpauseSpeedMps for kUnpauseAfterMs.
  std::atomic<uint8_t> paused{0};
  // Road transitions are recorded for the traffic reports while set.
  std::atomic<uint8_t> transitionRecording{0};
  // A road transition was recorded and not yet taken; cleared when the chart changes.
  std::atomic<int16_t> transitionPending{0};

  // The last road transition (under LockTrail): the road entered (the path convention's sign:
  // negative when entered forwards), the accepted-fix tick and the working position.
  struct RoadTransition {
    int32_t road = 0;
    uint32_t tickMs = 0;
    jGeoPoint position;
  };
  RoadTransition LastRoadTransition();
  // The road the street name was taken from (0 = none); processing thread.
  int32_t CurrentRoad() const { return m_currentRoad; }
  // Where the car last came to a stand (latitude 0 = none); processing thread.
  jGeoPoint StopPosition() const { return m_stopPosition; }

 protected:
  // The waits of the opening on the user-interface thread (the radio settling, a port retried):
  // real time here; tests record them instead.
  virtual void OpeningPause(uint32_t ms);

 private:
  // The reader's surroundings: this context's port, clock, event, stop signal and followed
  // position.
  class HostAdapter final : public jNmeaHost {
   public:
    explicit HostAdapter(jGPSContext& owner) : m_owner(owner) {}
    uint32_t TickMs() override;
    bool ThreadsRunning() override;
    bool PortOpen() override;
    int ReadPort(uint8_t* buffer, int capacity) override;
    void SetDataEvent() override;
    void OnGpsSilence(uint32_t silenceLimitMs, uint32_t acceptedFixMs) override;
    void SetSystemClock(int32_t dateDdmmyy, int32_t timeMs) override;
    uint32_t PredictionIntervalMs() override;
    jFollowedPosition FollowedPosition() override;
    void SetFollowedPosition(const jFollowedPosition& position) override;
    void Sleep(uint32_t ms) override;

   private:
    jGPSContext& m_owner;
  };

  void ComPortThreadProc();
  void GpsThreadProc();
  // Clears the running byte and wakes every wait of the threads.
  void SignalStop();
  // Waits up to ms, returning early when the threads are to stop; false when stopping.
  bool WaitUnlessStopping(uint32_t ms);
  // The reader's wait between passes: for the port's bytes, or the stop signal. False when the
  // device hung up.
  bool WaitForInput(uint32_t intervalMs);
  // The reader's side of a device that went away: closed and the fix shown lost; then opened
  // again (the same path, the same speed) once kPortReopenIntervalMs passed since the last
  // try, true when it is open again.
  void LoseReceiver();
  bool ReopenReceiver();
  void JoinThreads();
  // The drawing level's GPS state and the fix record back to "never received".
  void ResetGpsRecords();
  // Opens the device of the port number; logs nothing.
  platform::SerialResult OpenDevice();
  // What one guidance step carries from stage to stage (jGuidanceStep.h).
  using StepState = jGuidanceStepState;
  void SetGuidancePosition(const jGeoPoint& display);
  // The stages of the guidance step (jGPSContextGuidance.cpp, jGPSContextView.cpp); each
  // runs under LockView.
  int GuidanceUnderView(const jGpsFix& fix, uint8_t kind, StepState& step);
  int FollowRouteLine(StepState& step);
  int PredictedStep(StepState& step);
  void TrackRoadRoute(StepState& step);
  void Reroute(StepState& step);
  bool TryRoute(StepState& step, const jGeoPoint& start, double headingDeg, bool showSeeking,
                int32_t oldTimeS);
  void UpdateStreet(StepState& step);
  int ViewStage(StepState& step);
  void Warn(StepState& step);
  void FollowView(StepState& step);
  // The rotation about the followed position's screen point (the view centre when unknown).
  void RotateAboutFollowed(double radians);

  HostAdapter m_host{*this};
  jNmeaReader m_reader{m_host};
  jPositionLog m_positionLog;
  jGpsTrail m_trail;

  // Port.
  int m_portNumber = 0;
  uint8_t m_baudIndex = kDefaultBaudIndex;
  std::atomic<int> m_portHandle{kPortClosed};
  platform::SerialPort m_port;
  // A device that hung up (the reader thread's while the threads run) and the tick of the last
  // try to open it again.
  std::atomic<bool> m_receiverLost{false};
  uint32_t m_lastReopenMs = 0;

  // Threads and their signals.
  platform::WorkerThread m_readerThread;
  platform::WorkerThread m_processingThread;
  platform::AutoResetEvent m_dataEvent;
  std::mutex m_stopMutex;
  std::condition_variable m_stopCv;
  std::atomic<bool> m_scrollInProgress{false};

  // Radio and clock.
  std::atomic<uint8_t> m_radioSwitchedOn{0};
  mutable std::mutex m_clockMutex;
  platform::UtcDateTime m_lastClockSetting;
  bool m_clockPrivilegeLogged = false;

  // Automatic re-route.
  std::atomic<uint32_t> m_lastRerouteMs{0};
  std::atomic<bool> m_rerouteRaised{false};

  // The guidance step's own state (processing thread; the followed position and the road
  // transition under LockTrail).
  jFollowedPosition m_followed;
  double m_previousFixState = kFixStateReset;
  uint32_t m_lastRecentreMs = 0;
  jGeoPoint m_stopPosition{0.0, 0.0};
  uint16_t m_mapCheckCounter = kMapCheckFirstFix;
  int32_t m_currentRoad = 0;
  std::atomic<uint32_t> m_roadChartIdentity{0};
  RoadTransition m_transition;
  int64_t m_overspeedSinceMs = 0;  // 0 not over, -1 warned, else the tick it began
  uint8_t m_approachWarned = 0;
  uint8_t m_routeDirectionLatch = 0;
  jPoint m_lastCursorPoint{INT32_MIN, INT32_MIN};
  // The step's own re-route is planning (CalcRoute within TryRoute).
  std::atomic<bool> m_rerouting{false};
};
