// The document's traffic worker: the traffic client's questions answered from the document.
#pragma once

#include "traffic/CARIWorker.h"

namespace shell {

class OrtaviaDoc;

class OrtaviaTrafficWorker : public traffic::CARIWorker {
 public:
  explicit OrtaviaTrafficWorker(OrtaviaDoc* doc) : m_doc(doc) {}
  // The thread asks the overrides below: it ends before they go.
  ~OrtaviaTrafficWorker() override { Stop(); }

  int GetConnectionSettings(std::u16string& server, uint16_t& port, std::u16string& login,
                            std::u16string& password, uint16_t& timeoutS, int32_t& attempts,
                            uint16_t& waitS) override;
  int GetReportHeader(std::u16string& name, uint16_t& mapId, uint16_t& mapValue) override;
  jGPSContext* GetContext() override;

 private:
  OrtaviaDoc* m_doc;
};

}  // namespace shell
