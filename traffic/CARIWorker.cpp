#include "traffic/CARIWorker.h"

namespace traffic {

bool CARIWorker::Start() {
  m_running = true;
  return true;
}

void CARIWorker::Stop() {
  m_running = false;
  m_reportTimerArmed = false;
}

}  // namespace traffic
