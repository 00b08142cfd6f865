// Traffic wire messages: framed archive bodies received over a connection into each message
// class (the client receives file packages; the server reads requests and reports). The first
// byte picks the class, the rest is what the connection delivers.
#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "traffic/reports/ReportMessages.h"
#include "traffic/wire/CFilePackage.h"
#include "traffic/wire/CRequest.h"
#include "traffic/wire/CTcpConnection.h"

namespace {

// A connection whose peer sent these bytes and then closed.
class ReplayedConnection final : public CTcpConnection {
 public:
  ReplayedConnection(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Receive(void* buffer, size_t count) override {
    if (count > m_size - m_offset) {
      m_offset = m_size;
      return false;
    }
    std::memcpy(buffer, m_data + m_offset, count);
    m_offset += count;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

std::unique_ptr<CWireObject> MessageOfKind(uint8_t kind) {
  switch (kind % 4) {
    case 0: return std::make_unique<CFilePackage>();
    case 1: return std::make_unique<CRequest>();
    case 2: return std::make_unique<CReportHeader>();
    default: return std::make_unique<CReportRecords>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ReplayedConnection connection(data + 1, size - 1);
  for (std::unique_ptr<CWireObject> message = MessageOfKind(data[0]);
       connection.ReceiveObject(*message); message = MessageOfKind(data[0])) {
  }
  return 0;
}
