/*
 * Runs the traffic worker's life cycle. The constructor starts the socket layer and publishes the
 * object as the process's worker. Start and Stop create and join the thread under the control
 * lock, and the report timer's callback reaches the worker through Instance to copy the position
 * log into a pending report. Stop sets the stop flag, wakes the event and fires the cancel signal
 * under the worker lock, then joins outside it. ThreadProc waits on its event, takes the drawing
 * lock by attempts and calls SendJamReports while reports are pending.
 */
#include "traffic/CARIWorker.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/ShellServices.h"
#include "traffic/reports/CReportTimer.h"

namespace traffic {

namespace {

// Holds the last constructed worker; the timer callback reads it, and the destructor clears it
// only while it still names that object.
std::atomic<CARIWorker*> g_worker{nullptr};

}  // namespace

CARIWorker::CARIWorker() {
  platform::StartSockets();
  g_worker.store(this);
}

CARIWorker::~CARIWorker() {
  // Stop runs first, so the thread is joined before the sockets stop and the list is cleared;
  // after a derived destructor's Stop this second call returns at once.
  Stop();
  CARIWorker* self = this;
  // compare_exchange clears the pointer only when it still names this object, so a worker
  // constructed later stays published.
  g_worker.compare_exchange_strong(self, nullptr);
  platform::StopSockets();
  // The thread is joined: nobody else reaches the list now.
  m_reports.Clear();
}

CARIWorker* CARIWorker::Instance() { return g_worker.load(); }

void CARIWorker::SetReportTimer(CReportTimer* timer) {
  std::lock_guard lock(m_lock);
  m_timer = timer;
}

bool CARIWorker::IsRunning() const { return m_thread.IsRunning(); }

bool CARIWorker::Start() {
  std::lock_guard control(m_controlLock);
  // StopLocked, not Stop: the control lock is already held and std::mutex is not recursive, so
  // Stop would block here forever.
  StopLocked();
  std::lock_guard lock(m_lock);
  // Stop joins, so a former thread still running here would be a fault of Stop.
  if (m_thread.IsRunning()) return false;
  // Stop flag and cancel signal are cleared before the thread starts, else it would see the last
  // Stop's request and end at once.
  m_stop.store(0);
  m_cancel.Reset();
  std::shared_ptr<platform::AutoResetEvent> event;
  try {
    // The thread lambda holds its own reference to the event, so StopLocked's reset of m_event
    // does not free the event the thread waits on.
    event = std::make_shared<platform::AutoResetEvent>();
    if (!m_thread.Start([this, event] { ThreadProc(event); })) return false;
  } catch (const std::exception&) {
    // No memory or no thread: the worker stays stopped.
    return false;
  }
  m_event = std::move(event);
  m_threadStarted = true;
  // ArmReportTimer takes m_lock again; the worker lock is a recursive mutex, so the nested take
  // works.
  ArmReportTimer();
  return true;
}

bool CARIWorker::Stop() {
  std::lock_guard control(m_controlLock);
  return StopLocked();
}

bool CARIWorker::StopLocked() {
  {
    std::lock_guard lock(m_lock);
    // Nothing started means nothing to stop, so Stop on a stopped worker returns true without
    // joining.
    if (!m_threadStarted) return true;
    KillTimerLocked();
    // The flag is set before the wake-ups, so the thread sees StopAsked once the event ends its
    // Wait or the cancel ends a network wait, pause or drawing-lock retry.
    m_stop.store(1);
    if (m_event) m_event->Set();
    m_cancel.Fire();
  }
  // The join runs outside the worker lock, so CollectJamReport can still take it to set the event
  // meanwhile; after 15000 ms an error is logged and the join waits without limit.
  if (!m_thread.Join(kWorkerStopWaitMs)) {
    jErrorLogDated("cannot stop ARI thread");
    m_thread.Join();
  }
  std::lock_guard lock(m_lock);
  m_threadStarted = false;
  m_event.reset();
  // A timer armed while the thread was ending goes too.
  KillTimerLocked();
  return true;
}

void CARIWorker::KillTimerLocked() {
  // Zero means no timer is armed; the id returns to zero after each kill, so a repeated call does
  // nothing.
  if (m_timerId == 0) return;
  // The timer is picked as ArmReportTimer picks it: the one set by SetReportTimer, else the
  // application's.
  CReportTimer& timer = m_timer != nullptr ? *m_timer : ApplicationReportTimer();
  timer.Kill(m_timerId);
  m_timerId = 0;
}

bool CARIWorker::ArmReportTimer() {
  std::lock_guard lock(m_lock);
  KillTimerLocked();
  jGPSContext* context = GetContext();
  // Without a context the interval counts as zero, and only the kill above happens.
  const int16_t minutes = context != nullptr ? context->reportInterval.load() : 0;
  // A negative interval is no interval: the shell sets only 0 and 1.
  if (minutes <= 0) return true;
  CReportTimer& timer = m_timer != nullptr ? *m_timer : ApplicationReportTimer();
  // Example: an interval of 1 gives 1 × 60000 = 60000 ms. The callback keeps no pointer to this
  // object and looks the worker up through Instance on each run, so it does nothing once none is
  // published.
  m_timerId = timer.Set(static_cast<uint32_t>(minutes) * kMsPerReportIntervalUnit, [] {
    if (CARIWorker* worker = Instance()) worker->CollectJamReport();
  });
  return true;
}

void CARIWorker::CollectJamReport() {
  // The map-table lock is taken before the position-log lock. If either is refused the log is left
  // as it is, and the thread is still woken below.
  if (jGPSContext* context = GetContext()) {
    jContextLock mapTable(*context, &jContext::LockMapData);
    if (mapTable.Held()) {
      jContextLock positionLog(*context, &jContext::LockPositionLog);
      if (positionLog.Held()) {
        int32_t count = 0;
        const jPositionLogEntry* entries = context->PositionLog().GetPositionLog(count);
        bool keepLog = false;
        std::u16string name;
        uint16_t mapId = 0;
        uint16_t mapValue = 0;
        // A report is made only from a non-empty log with a header from the application; with an
        // empty log or no header the log is still cleared at the end.
        if (entries != nullptr && count > 0 && GetReportHeader(name, mapId, mapValue) != 0) {
          CReportNode* node = CReportList::MakeNode(name, mapId, mapValue, entries, count);
          if (node != nullptr) {
            m_reports.Push(node);
          } else {
            // Without memory for the copy the confirmed jams stay in the log for the next try.
            keepLog = true;
          }
        }
        if (!keepLog) context->ClearPositionLog(0);
      }
    }
  }
  // The event is read under the worker lock because StopLocked resets it there; without a running
  // thread m_event is null and nothing is woken.
  std::lock_guard lock(m_lock);
  if (m_event) m_event->Set();
}

bool CARIWorker::HasPendingReports(jGPSContext& context) {
  // A refused lock reads as nothing pending, which ends ThreadProc's send loop until the next
  // wake-up.
  jContextLock positionLog(context, &jContext::LockPositionLog);
  return positionLog.Held() && !m_reports.Empty();
}

std::vector<CReportSummary> CARIWorker::PendingReports() {
  std::vector<CReportSummary> reports;
  jGPSContext* context = GetContext();
  if (context == nullptr) return reports;
  jContextLock positionLog(*context, &jContext::LockPositionLog);
  if (!positionLog.Held()) return reports;
  // Each node's records are copied, so the summaries stay valid after SendJamReports frees the
  // node.
  for (const CReportNode* node = m_reports.Head(); node != nullptr; node = node->next) {
    reports.push_back(CReportSummary{node->name, node->mapId, node->mapValue,
                                     {node->records, node->records + node->count}});
  }
  return reports;
}

bool CARIWorker::LockDrawingUnlessStopping(jGPSContext& context) {
  while (!StopAsked()) {
    if (context.TryLockDrawing() != 0) {
      // A stop that arrived during the successful try releases the drawing lock again with the
      // call ThreadProc makes after its sends, and reports failure.
      if (!StopAsked()) return true;
      context.LockDrawing(0, -1);
      return false;
    }
    // Up to 50 ms between attempts; a fired cancel ends the wait at once, and the loop condition
    // then sees the stop.
    m_cancel.WaitFired(kDrawingLockRetryMs);
  }
  return false;
}

void CARIWorker::ThreadProc(std::shared_ptr<platform::AutoResetEvent> event) {
  while (!StopAsked()) {
    // The event is auto-reset: one Set releases one Wait.
    event->Wait();
    if (StopAsked()) break;
    jGPSContext* context = GetContext();
    if (context == nullptr) continue;
    if (!LockDrawingUnlessStopping(*context)) break;
    // Sends repeat while reports are pending and end at the first result other than kReportDone,
    // so a failed report waits for the next wake-up.
    while (!StopAsked() && HasPendingReports(*context)) {
      if (SendJamReports() != kReportDone) break;
    }
    context->LockDrawing(0, -1);
  }
}

// True when the whole pause passed, false when the cancel fired first; SendReport ends its connect
// attempts on false.
bool CARIWorker::AttemptPause(uint32_t ms) { return !m_cancel.WaitFired(ms); }

}  // namespace traffic
