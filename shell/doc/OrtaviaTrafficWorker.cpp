/*
 * Answers the traffic client's questions from the owning document. Connection settings come from
 * the document's server, port, login and connection limits. The report header names the current
 * map's file and gives its map set's version and subversion. A method that returns 0 leaves every
 * output as the caller passed it.
 */
#include "shell/doc/OrtaviaTrafficWorker.h"

#include "engine/map/chart/jChartSet.h"
#include "platform/files/Path.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {

int OrtaviaTrafficWorker::GetConnectionSettings(std::u16string& server, uint16_t& port,
                                                std::u16string& login, std::u16string& password,
                                                uint16_t& timeoutS, int32_t& attempts,
                                                uint16_t& waitS) {
  // Without both a login and a password, no settings are given at all.
  if (!m_doc || m_doc->login.empty() || m_doc->password.empty()) return 0;
  server = m_doc->trafficServer;
  port = m_doc->trafficPort;
  login = m_doc->login;
  password = m_doc->password;
  timeoutS = m_doc->connectTimeoutS;
  attempts = m_doc->connectAttempts;
  waitS = m_doc->connectWaitS;
  return 1;
}

int OrtaviaTrafficWorker::GetReportHeader(std::u16string& name, uint16_t& mapId,
                                          uint16_t& mapValue) {
  if (!m_doc || !m_doc->Context()) return 0;
  const jMapTable& table = m_doc->Context()->MapTable();
  const jMapTableEntry* entry = table.Entry(table.current);
  if (!entry || !entry->Path()) return 0;
  const jChartSet* maps = jChartSet::Of(entry->MapSet());
  if (!maps) return 0;
  // The file name without folder or extension, so a map at "cards/maps/city.map" reports "city".
  name = std::u16string(platform::WithoutExtension(platform::FileNamePart(entry->Path())));
  mapId = maps->version;
  mapValue = maps->subversion;
  return 1;
}

jGPSContext* OrtaviaTrafficWorker::GetContext() {
  // Null when there is no document.
  return m_doc ? m_doc->Context() : nullptr;
}

}  // namespace shell
