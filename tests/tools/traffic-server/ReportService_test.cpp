/*
 * Runs trafficserver::ServeReport on a thread for one connection and sends it jam reports from a
 * traffic::CARIWorker over loopback. It checks what the server says about the conversation and
 * what it appends to its reports file. Worker supplies fixed connection settings and a report
 * header, with a password the test can change. OneReportServer listens on a free port, accepts one
 * connection and keeps ServeReport's result string. A report refused for a wrong login stays
 * pending and writes nothing; an accepted one becomes a single JSON line in the file.
 */
#include "tools/traffic-server/ReportService.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/jTime.h"
#include "platform/ShellServices.h"
#include "platform/net/TcpSocket.h"
#include "platform/Text.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"
#include "traffic/CARIWorker.h"

namespace {

class Worker : public traffic::CARIWorker {
 public:
  Worker(jGPSContext& context, uint16_t port) : m_context(context), m_port(port) {}
  ~Worker() override { Stop(); }
  int GetConnectionSettings(std::u16string& server, uint16_t& port, std::u16string& login,
                            std::u16string& password, uint16_t&, int32_t& attempts,
                            uint16_t&) override {
    server = u"127.0.0.1";
    port = m_port;
    login = u"ann";
    password = this->password;
    attempts = 0;
    return 1;
  }
  int GetReportHeader(std::u16string& name, uint16_t& mapId, uint16_t& mapValue) override {
    // The quotes in the name check that the JSON line escapes them.
    name = u"demo \"city\"";
    mapId = 7;
    // 65535 is the largest 16-bit value and must appear as 65535 in the line.
    mapValue = 65535;
    return 1;
  }
  jGPSContext* GetContext() override { return &m_context; }

  std::u16string password = u"pw";

 private:
  jGPSContext& m_context;
  uint16_t m_port;
};

// Serves one conversation on a thread; what it said in result.
class OneReportServer {
 public:
  // Listening on port 0 picks a free port. Port() reads it once the constructor returns, before
  // the worker is made.
  explicit OneReportServer(trafficserver::ReportOptions options) {
    EXPECT_TRUE(m_listener.Listen(0));
    m_thread = std::thread([this, options] {
      platform::TcpSocket socket;
      // If no client connects within 10000 ms, result stays empty.
      if (m_listener.Accept(10000, nullptr, &socket) == platform::NetResult::kOk) {
        result = trafficserver::ServeReport(std::move(socket), options, 0xA5, 10000);
      }
    });
  }
  ~OneReportServer() { Join(); }
  // result is written on the server's thread, so it may be read only after Join.
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  uint16_t Port() const { return m_listener.Port(); }
  std::string result;

 private:
  platform::TcpListener m_listener;
  std::thread m_thread;
};

TEST(ReportService, WritesTheWorkersReportAsAJsonLineAndRefusesAWrongLogin) {
  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  // A fixed clock keeps GetLocalTimeT, and with it the report's time field, the same from logging
  // to checking.
  testsupport::FakeClock clock({2026, 3, 14, 12, 0, 0, 0, 6});
  platform::ResetShellServices();
  testsupport::GpsTestContext context;
  const jTimeT now = GetLocalTimeT();
  const std::string reports = platform::Utf16ToUtf8(folder.File(u"r.jsonl"));
  trafficserver::ReportOptions options;
  options.reportsPath = reports;
  options.checkLogin = true;
  options.login = u"ann";
  options.password = u"pw";

  {
    // This server and worker end with the inner scope, so the thread is joined and the worker
    // stopped before the second round.
    OneReportServer server(options);
    Worker worker(context, server.Port());
    worker.password = u"wrong";
    context.PositionLog().LogPosition({static_cast<uint32_t>(now), 0, 4});
    worker.CollectJamReport();
    // The wrong password becomes kReportNoConnect on the client and access denied on the server,
    // and the report stays pending.
    EXPECT_EQ(worker.SendJamReports(), traffic::kReportNoConnect);
    server.Join();
    EXPECT_EQ(server.result, "DK02: access denied");
    EXPECT_EQ(worker.PendingReports().size(), 1u);
  }
  // Nothing was accepted, so the reports file was never created.
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"r.jsonl")), "<missing>");

  OneReportServer server(options);
  Worker worker(context, server.Port());
  context.PositionLog().LogPosition({static_cast<uint32_t>(now - 5), 0, -2});
  context.PositionLog().LogPosition({static_cast<uint32_t>(now), 0, 4});
  worker.CollectJamReport();
  EXPECT_EQ(worker.SendJamReports(), traffic::kReportDone);
  server.Join();
  // Records come out as [value, time, 0] in the order they were logged, the -2 before the 4, and
  // the report's time is now.
  const std::string line = "{\"name\":\"demo \\\"city\\\"\",\"id\":7,\"value\":65535,\"time\":" +
                           std::to_string(now) + ",\"records\":[[-2," + std::to_string(now - 5) +
                           ",0],[4," + std::to_string(now) + ",0]]}";
  EXPECT_EQ(server.result, "DK02 " + line);
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"r.jsonl")), line + "\n");
}

}  // namespace
