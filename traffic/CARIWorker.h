// The traffic worker: the client's link to the application, which it asks for the connection
// settings, the header of a jam report and the engine context. The application derives it.
// Start, Stop, ArmReportTimer and CollectJamReport are stand-ins until the traffic worker's
// threads land: they record the state and do nothing else.
#pragma once

#include <cstdint>
#include <string>

class jDrawContext;

namespace traffic {

class CARIWorker {
 public:
  virtual ~CARIWorker() = default;

  // 1 with the values filled, 0 when no connection may be made.
  virtual int GetConnectionSettings(std::u16string& server, uint16_t& port, std::u16string& login,
                                    std::u16string& password, uint16_t& timeoutS,
                                    int32_t& attempts, uint16_t& waitS) = 0;
  // 1 with the current chart's name and version, 0 without a loaded chart.
  virtual int GetReportHeader(std::u16string& name, uint16_t& major, uint16_t& minor) = 0;
  virtual jDrawContext* GetContext() = 0;

  bool Start();
  void Stop();
  bool IsRunning() const { return m_running; }
  void ArmReportTimer() { m_reportTimerArmed = true; }
  bool IsReportTimerArmed() const { return m_reportTimerArmed; }
  // The number of jam reports collected: none yet.
  int CollectJamReport() { return 0; }

 private:
  bool m_running = false;
  bool m_reportTimerArmed = false;
};

}  // namespace traffic
