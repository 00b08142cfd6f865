// CARIWorker's upload step: the choice of a pending report and its "DK02" conversation
// (traffic/reports/ReportMessages.h): "DK02"; status; key; the scrambled request and its reply; the
// header and its reply; the records and their reply.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "traffic/CARIWorker.h"
#include "traffic/InternetRequest.h"
#include "traffic/wire/CRequest.h"
#include "traffic/wire/CTcpConnection.h"
#include "traffic/wire/FramedMessage.h"
#include "traffic/reports/ReportMessages.h"
#include "traffic/wire/WireArchive.h"

namespace traffic {

namespace {

// Sends the u32 length and the body as two pieces; which of them failed in failedPiece (1, 2).
bool SendFramed(CTcpConnection& connection, const std::vector<uint8_t>& body, int& failedPiece) {
  // failedPiece is set before each send, so the caller tells a failed length (1) from a failed
  // body (2). Example: a 40-byte body sends the u32 40, then the 40 bytes.
  CWireWriter length;
  length.WriteU32(static_cast<uint32_t>(body.size()));
  failedPiece = 1;
  if (!connection.Send(length.Bytes().data(), length.Bytes().size())) return false;
  failedPiece = 2;
  return connection.Send(body.data(), body.size());
}

// Example: the port 8080 becomes u"8080" for the wide log lines.
std::u16string Decimal(long long value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// Logs the line and hands back the result, so each failing step is a single return.
int Fail(HistoryLog log, const char* line, int result) {
  LogLine(log, "%s", line);
  return result;
}

}  // namespace

// The copy taken under the position-log lock, so the conversation runs without that lock;
// recordBlock holds the records already serialized at choice time.
struct CARIWorker::Upload {
  CReportNode* node = nullptr;  // identity only: it may be read again under the lock alone
  std::u16string name;
  uint16_t mapId = 0;
  uint16_t mapValue = 0;
  int32_t count = 0;
  std::vector<uint8_t> recordBlock;
};

std::unique_ptr<CTcpConnection> CARIWorker::NewConnection() {
  return std::make_unique<CTcpConnection>();
}

int CARIWorker::SendJamReports() {
  // Held through choice, upload and removal, so a second caller chooses only after the first has
  // removed its node or given up.
  std::lock_guard send(m_sendLock);
  HistoryLog log = 0;
  OpenHistoryLog(log);
  int result = kReportDone;
  try {
    if (jGPSContext* context = GetContext()) {
      struct Upload upload;
      bool found = false;
      // SendReport runs only for a chosen node; a refused lock returns kReportNoLock, and an empty
      // list returns kReportDone with nothing sent.
      result = ChooseUpload(*context, upload, found);
      if (result == kReportDone && found) result = SendReport(*context, log, upload);
    } else {
      result = Fail(log, "ARI error - #0013", kReportNoContext);
    }
  } catch (const std::bad_alloc&) {
    // No memory for a copy or a message: the report stays for the next wake-up.
    result = kReportNoLock;
  }
  // The history log closes on every path, the bad_alloc one included.
  CloseHistoryLog(log);
  return result;
}

int CARIWorker::ChooseUpload(jGPSContext& context, struct Upload& upload, bool& found) {
  found = false;
  jContextLock positionLog(context, &jContext::LockPositionLog);
  if (!positionLog.Held()) return kReportNoLock;
  // The node to send is CReportList's pick for the current local time; null means nothing to send.
  CReportNode* node = m_reports.Choose(GetLocalTimeT());
  if (node == nullptr) return kReportDone;
  upload.node = node;
  upload.name = node->name;
  upload.mapId = node->mapId;
  upload.mapValue = node->mapValue;
  upload.count = node->count;
  CReportRecords records;
  // The node's count records are copied and serialized here, under the lock, so the upload needs
  // no further access to them.
  records.records.assign(node->records, node->records + node->count);
  upload.recordBlock = SerializeBody(records);
  found = true;
  return kReportDone;
}

int CARIWorker::SendReport(jGPSContext& context, HistoryLog log, const struct Upload& upload) {
  std::u16string server;
  std::u16string login;
  std::u16string password;
  uint16_t port = 0;
  // Defaults for any of these three that GetConnectionSettings leaves unset: 30 s, 3 attempts, 1
  // s.
  uint16_t timeoutS = kDefaultReportTimeoutS;
  int32_t attempts = kDefaultReportAttempts;
  uint16_t waitS = kDefaultReportWaitS;
  // A 0 from the application stops the step before any Internet connection is tried.
  if (GetConnectionSettings(server, port, login, password, timeoutS, attempts, waitS) == 0) {
    return Fail(log, "ARI error - #0020", kReportNoSettings);
  }

  uint32_t internet = 0;
  uint32_t status = 0;
  // A non-zero result is a failure; it and the status are logged in hex.
  const uint32_t established =
      platform::EstablishInternet(InternetRequestFor(timeoutS), &internet, &status);
  if (established != 0) {
    LogLineW(log, u"ARI - Connection to 'The Internet' - failed (%x-%x)", established, status);
    return kReportNoInternet;
  }
  LogLineW(log, u"ARI - Connection to 'The Internet' - OK");

  // NewConnection is virtual so tests can supply a connection; the cancel signal lets Stop cut a
  // blocked network wait short.
  const std::unique_ptr<CTcpConnection> owned = NewConnection();
  CTcpConnection& connection = *owned;
  connection.SetCancel(&m_cancel);
  const std::string host = platform::Utf16ToUtf8(server);
  std::u16string text = u"ARI - Connect to socket " + server + u":" + Decimal(port);
  bool connected = connection.Connect(host, port);
  // One connect, then at most attempts extra ones. Example: attempts 3, waitS 1 gives up to four
  // connects with 1000 ms pauses; a stop or a cut pause ends the loop early. text describes the
  // latest attempt, so each failure is logged under it.
  for (int32_t attempt = 1; !connected && attempt <= attempts && !StopAsked(); ++attempt) {
    LogLineW(log, u"%s - failed", text.c_str());
    // waitS is widened to 32 bits before the multiply; even 65535 s gives 65535000 ms, within
    // range.
    if (!AttemptPause(static_cast<uint32_t>(waitS) * 1000)) break;
    text = u"ARI - Extra attempt " + Decimal(attempt) + u" after " + Decimal(waitS) + u" sec";
    connected = connection.Connect(host, port);
  }

  int result = kReportDone;
  if (!connected) {
    LogLineW(log, u"%s - failed", text.c_str());
    result = Fail(log, "ARI error - #0002", kReportNoConnect);
  } else {
    LogLineW(log, u"%s - OK", text.c_str());
    result = Converse(connection, log, upload, login, password);
    // The node is removed only after a complete conversation, under the position-log lock again;
    // if that lock is refused the node stays and the result is kReportNoContext.
    if (result == kReportDone) {
      jContextLock positionLog(context, &jContext::LockPositionLog);
      if (!positionLog.Held()) {
        result = Fail(log, "ARI error - #00013", kReportNoContext);
      } else {
        m_reports.Remove(upload.node);
      }
    }
    if (result == kReportDone) {
      LogLine(log, "ARI - sent %d records", upload.count);
      LogLine(log, "ARI - Close connection");
    }
  }

  // The hold switch is read after the conversation, so a change by the shell applies to the one
  // just ended; the Internet connection is released only when it is off.
  if (!holdConnection.load()) {
    LogLine(log, "%s", platform::ReleaseInternetConnection(internet)
                     ? "ARI - Disconnect from 'The Internet' - OK"
                     : "ARI error - Disconnect from 'The Internet' - failed");
  }
  // The socket is closed on each path past the connect attempts, connected or not.
  connection.Close();
  return result;
}

int CARIWorker::Converse(CTcpConnection& connection, HistoryLog log,
                         const struct Upload& upload, const std::u16string& login,
                         const std::u16string& password) {
  // Steps run in a fixed order; each failure returns its own code, and only a run through to the
  // end returns kReportDone.
  if (!connection.Send(kReportMagic, sizeof kReportMagic)) {
    return Fail(log, "ARI error - #0003", kReportSendMagic);
  }
  uint16_t status = 0;
  if (!ReceiveU16(connection, status)) return Fail(log, "ARI error - #0004", kReportReceiveStatus);
  // Only kReportStatusReady lets the conversation go on to the one-byte key.
  if (status != kReportStatusReady) return Fail(log, "ARI error - #0005", kReportBadStatus);
  uint8_t key = 0;
  if (!connection.Receive(&key, 1)) return Fail(log, "ARI error - #0006", kReportReceiveKey);

  // The key just received is passed, together with the upload request, to BuildFramedRequest.
  const std::vector<uint8_t> request =
      BuildFramedRequest(CRequest(login, password.c_str(), kRequestReportUpload), key);
  if (!connection.Send(request.data(), request.size())) {
    return Fail(log, "ARI error - #0007", kReportSendRequest);
  }
  uint16_t reply = 0;
  if (!ReceiveU16(connection, reply)) return Fail(log, "ARI error - #0008", kReportReceiveReply);
  // Access denied maps to kReportNoConnect, the result of failed connects, both here and after the
  // header.
  if (reply == kReportReplyAccessDenied) return Fail(log, "ARI error - Access denied", kReportNoConnect);
  if (reply != kReportReplyOk) return Fail(log, "ARI error - #0010", kReportBadReply);

  // An empty name ends the conversation after the server accepted the login, before any header is
  // sent.
  if (upload.name.empty()) return Fail(log, "ARI error - #0016", kReportNoName);
  int failedPiece = 0;
  CReportHeader header;
  header.name = upload.name;
  header.mapId = upload.mapId;
  header.mapValue = upload.mapValue;
  // The header carries the time of sending, not the time of collection.
  header.time = GetLocalTimeT();
  if (!SendFramed(connection, SerializeBody(header), failedPiece)) {
    return failedPiece == 1 ? Fail(log, "ARI error - #0017", kReportSendHeaderLength)
                            : Fail(log, "ARI error - #0018", kReportSendHeaderBody);
  }
  if (!ReceiveU16(connection, reply)) {
    return Fail(log, "ARI error - #0014", kReportReceiveHeaderReply);
  }
  if (reply == kReportReplyAccessDenied) return Fail(log, "ARI error - Access denied", kReportNoConnect);
  if (reply != kReportReplyOk) return Fail(log, "ARI error - #0015", kReportBadHeaderReply);

  // A failure here shows in the reply that follows.
  SendFramed(connection, upload.recordBlock, failedPiece);
  // Any reply other than kReportReplyOk counts as refused records.
  if (!ReceiveU16(connection, reply)) {
    return Fail(log, "ARI error - #0011", kReportReceiveRecordsReply);
  }
  if (reply != kReportReplyOk) return Fail(log, "ARI error - #00012", kReportRecordsRefused);
  return kReportDone;
}

}  // namespace traffic
