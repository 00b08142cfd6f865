// The traffic worker: collects jam reports from the context's position log and uploads them to
// the traffic server in "DK02" conversations, one report per conversation, on a thread of its
// own. The application derives it and answers the three questions (connection settings, the
// report header, the engine context); one worker exists per process and the report timer
// reaches it through Instance().
//
// Threads. Start, Stop, ArmReportTimer and CollectJamReport belong to the user-interface thread
// (the timer's callback runs there). The worker thread waits on its event, takes the context's
// drawing lock (by attempts, so that Stop is never kept waiting by the lock's holder) and calls
// SendJamReports while reports are pending. The worker lock guards the thread, the event and
// the timer only: no network step runs under it, so Start and Stop never wait for a
// conversation. Stop fires the cancel signal, which ends a network wait, an attempt pause or
// the drawing-lock attempts at once, and always joins the thread.
//
// The report list is changed only under the context's position-log lock (CollectJamReport
// takes the map-table lock first). Nodes are freed only by SendJamReports (which runs on one
// thread at a time) and by the destructor, after the thread has been joined.
//
// Destruction: a derived class calls Stop in its own destructor, so that the thread never asks
// an override of a level already gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/gps/jPositionLog.h"
#include "platform/CancelSignal.h"
#include "platform/Sync.h"
#include "traffic/reports/CReportList.h"
#include "traffic/HistoryLog.h"

class jGPSContext;
class CTcpConnection;

namespace traffic {

class CReportTimer;

// Results of SendJamReports.
enum JamReportResult : int {
  kReportDone = 0,           // sent, merged, dropped, or nothing to send
  kReportNoLock = 1,         // the position-log lock was refused before the choice
  kReportNoConnect = 2,      // every connect attempt failed, or access was denied
  kReportSendMagic = 3,
  kReportReceiveStatus = 4,
  kReportBadStatus = 5,
  kReportReceiveKey = 6,
  kReportSendRequest = 7,
  kReportReceiveReply = 8,
  kReportBadReply = 10,
  kReportReceiveRecordsReply = 11,
  kReportRecordsRefused = 12,
  kReportNoContext = 13,     // also: the lock failed after an upload (the node stays)
  kReportReceiveHeaderReply = 14,
  kReportBadHeaderReply = 15,
  kReportNoName = 16,
  kReportSendHeaderLength = 17,
  kReportSendHeaderBody = 18,
  kReportNoSettings = 20,
  kReportNoInternet = 40,
};

// The settings used when the application gives none of its own.
inline constexpr uint16_t kDefaultReportTimeoutS = 30;
inline constexpr int32_t kDefaultReportAttempts = 3;
inline constexpr uint16_t kDefaultReportWaitS = 1;
// Stop waits this long before it logs that the thread does not end (it then keeps waiting).
inline constexpr uint32_t kWorkerStopWaitMs = 15000;
// Between two attempts at the drawing lock the thread waits this long for a stop.
inline constexpr uint32_t kDrawingLockRetryMs = 50;
inline constexpr uint32_t kMsPerReportIntervalUnit = 60000;

// A copy of one pending report (tests, tools).
struct CReportSummary {
  std::u16string name;
  uint16_t mapId = 0;
  uint16_t mapValue = 0;
  std::vector<jPositionLogEntry> records;
};

class CARIWorker {
 public:
  CARIWorker();
  virtual ~CARIWorker();
  CARIWorker(const CARIWorker&) = delete;
  CARIWorker& operator=(const CARIWorker&) = delete;

  // ==== The application's answers, in slot order ====

  // 1 with the values filled, 0 when no connection may be made.
  virtual int GetConnectionSettings(std::u16string& server, uint16_t& port, std::u16string& login,
                                    std::u16string& password, uint16_t& timeoutS,
                                    int32_t& attempts, uint16_t& waitS) = 0;
  // 1 with the current map's name and its two values, 0 without a current map.
  virtual int GetReportHeader(std::u16string& name, uint16_t& mapId, uint16_t& mapValue) = 0;
  virtual jGPSContext* GetContext() = 0;

  // ==== Operations ====

  // Stops a running thread, then starts the thread and arms the report timer; true when the
  // thread runs.
  bool Start();
  // Ends the thread (waits for it, whatever it is doing) and kills the timer. Always true.
  bool Stop();
  // Kills the report timer and, for a positive report interval of the context, arms a new one
  // of that many minutes. Always true.
  bool ArmReportTimer();
  // Takes the position log's entries into a new pending report (when there are any and a
  // report header is given), clears the log down to its header and wakes the thread.
  void CollectJamReport();
  // One upload step (worker thread): chooses a report and sends it. A JamReportResult.
  int SendJamReports();

  // The process's worker (the last constructed that still lives), or null.
  static CARIWorker* Instance();

  // Keep the Internet connection after a conversation (the shell's hold switch).
  std::atomic<bool> holdConnection{true};

  // The timer to arm (not owned; it outlives the worker). Null: the framework's timer.
  void SetReportTimer(CReportTimer* timer);
  bool IsRunning() const;
  // The pending reports, newest first (takes the position-log lock; empty without a context).
  std::vector<CReportSummary> PendingReports();

 protected:
  // The pause before an extra connect attempt; false when it was cut short by a stop. Tests
  // replace it.
  virtual bool AttemptPause(uint32_t ms);
  // The connection of one conversation. Tests replace it.
  virtual std::unique_ptr<CTcpConnection> NewConnection();

 private:
  struct Upload;  // one conversation's data, copied from its node

  // Stop with the control lock held.
  bool StopLocked();
  void ThreadProc(std::shared_ptr<platform::AutoResetEvent> event);
  // Takes the drawing lock by attempts; false (not taken) once a stop was asked for.
  bool LockDrawingUnlessStopping(jGPSContext& context);
  bool HasPendingReports(jGPSContext& context);
  // Chooses the report to send under the position-log lock and copies what the upload needs.
  int ChooseUpload(jGPSContext& context, struct Upload& upload, bool& found);
  // The settings, the connection, the conversation and the removal of the sent report.
  int SendReport(jGPSContext& context, HistoryLog log, const struct Upload& upload);
  int Converse(CTcpConnection& connection, HistoryLog log, const struct Upload& upload,
               const std::u16string& login, const std::u16string& password);
  bool StopAsked() const { return m_stop.load() != 0; }
  void KillTimerLocked();

  // The worker lock: the thread, the event and the timer.
  std::recursive_mutex m_lock;
  // Start and Stop, whole (Stop waits for the thread with it held).
  std::mutex m_controlLock;
  // One SendJamReports at a time (the thread, or a caller without the thread).
  std::mutex m_sendLock;
  platform::WorkerThread m_thread;
  bool m_threadStarted = false;
  std::atomic<int32_t> m_stop{0};
  std::shared_ptr<platform::AutoResetEvent> m_event;
  platform::CancelSignal m_cancel;
  CReportTimer* m_timer = nullptr;
  uint32_t m_timerId = 0;
  CReportList m_reports;  // under the context's position-log lock
};

}  // namespace traffic
