/*
 * Tests traffic::CARIWorker, which turns the entries of a GPS context's position log into pending
 * jam reports and uploads them in a DK02 conversation to a traffic server. TestWorker overrides
 * the worker's settings, report header, connection and attempt pause, so each test can point it at
 * a FakeTrafficServer, fail a chosen send, or record pauses. LockingContext can refuse the
 * position-log lock after a set number of takes. A test logs entries and calls CollectJamReport to
 * make a report, then either calls SendJamReports itself or starts the worker thread, which sends
 * on its own. The history log lines, the bytes the server received and the pending reports show
 * the outcome.
 */
#include "traffic/CARIWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jTime.h"
#include "platform/ShellServices.h"
#include "platform/net/TcpSocket.h"
#include "platform/Text.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/fakes/FakeReportTimer.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"
#include "traffic/CheckUpdates.h"
#include "traffic/wire/CTcpConnection.h"
#include "traffic/HistoryLog.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::FakeTrafficServer;
using testsupport::TrafficScript;
using testsupport::TrafficStep;
using testsupport::WireString;
using testsupport::WireU16;
using testsupport::WireU32;
using traffic::CARIWorker;

// The key byte the scripted server sends. The client's first framed message must use it; later
// ones use key 0.
constexpr uint8_t kKey = 0x5A;
// Real-time bound for WaitUntil. One test also passes it to CheckUpdates as the last argument.
constexpr uint32_t kWaitMs = 20000;

// A context whose position-log lock can be refused: after `allowed` more takes, every take
// fails (negative: never).
class LockingContext : public testsupport::GpsTestContext {
 public:
  // Flag 0 releases the lock and always goes through, so only takes are counted. Example: with
  // allowed at 1, the first take goes through and stores 0, and the next one returns 0 without
  // taking the lock.
  int LockPositionLog(int flag) override {
    if (flag != 0) {
      const int left = allowed.load();
      if (left == 0) return 0;
      if (left > 0) allowed.store(left - 1);
    }
    // Takes that are let through, and every release, reach the real lock.
    return jGPSContext::LockPositionLog(flag);
  }
  std::atomic<int> allowed{-1};
};

// A connection whose n-th send (from 1) fails without reaching the socket.
class FailingConnection : public CTcpConnection {
 public:
  explicit FailingConnection(int failSend) : m_failSend(failSend) {}
  bool Send(const void* bytes, size_t count) override {
    // m_sends counts every send from 1, so failSend 0 never matches. With failSend 2, only the
    // second send fails; all others reach the socket.
    if (++m_sends == m_failSend) return false;
    return CTcpConnection::Send(bytes, count);
  }

 private:
  int m_failSend;
  int m_sends = 0;
};

class TestWorker : public CARIWorker {
 public:
  explicit TestWorker(jGPSContext* context) : m_context(context) {}
  ~TestWorker() override { Stop(); }

  int GetConnectionSettings(std::u16string& server, uint16_t& port, std::u16string& login,
                            std::u16string& password, uint16_t& timeoutS, int32_t& attempts,
                            uint16_t& waitS) override {
    // An empty login leaves no settings, which SendJamReports reports as error 20 before any
    // connection is requested.
    if (this->login.empty()) return 0;
    server = u"127.0.0.1";
    port = this->port;
    login = this->login;
    password = u"secret";
    timeoutS = 60;
    attempts = this->attempts;
    waitS = this->waitS;
    return 1;
  }
  int GetReportHeader(std::u16string& name, uint16_t& mapId, uint16_t& mapValue) override {
    // Without a map there is no header, and collecting then makes no report but clears the log.
    if (!hasMap) return 0;
    name = mapName;
    // HeaderBody expects 7 and 3 right after the name.
    mapId = 7;
    mapValue = 3;
    return 1;
  }
  jGPSContext* GetContext() override {
    // m_testThread is the thread that built the worker. The flag therefore shows the worker's own
    // thread has reached the context, the sign that it woke.
    if (std::this_thread::get_id() != m_testThread) workerThreadAsked.store(true);
    return m_context;
  }
  std::unique_ptr<CTcpConnection> NewConnection() override {
    // Each conversation gets a new FailingConnection, using failSend as it stands at that moment.
    return std::make_unique<FailingConnection>(failSend);
  }
  bool AttemptPause(uint32_t ms) override {
    {
      // In threaded tests the worker thread fills pauses, so the push is locked.
      std::lock_guard lock(m_mutex);
      pauses.push_back(ms);
    }
    pausing.store(true);
    // Without realPauses the call returns true at once, so retries cost no time. With realPauses
    // the base pause really waits, and Stop can end it.
    return realPauses ? CARIWorker::AttemptPause(ms) : true;
  }

  std::u16string login = u"user";
  uint16_t port = 1;
  int32_t attempts = 3;
  // Seconds between connect attempts; pauses records 1000 times this value in ms.
  uint16_t waitS = 1;
  bool hasMap = true;
  std::u16string mapName = u"democity";
  int failSend = 0;
  bool realPauses = false;
  std::atomic<bool> workerThreadAsked{false};
  std::atomic<bool> pausing{false};
  std::vector<uint32_t> pauses;

 private:
  // May be null, which makes SendJamReports fail with 13.
  jGPSContext* m_context;
  std::thread::id m_testThread = std::this_thread::get_id();
  std::mutex m_mutex;
};

// Waits (real time, bounded) until done() holds.
template <class Predicate>
bool WaitUntil(Predicate done) {
  // The bound uses the real steady clock, so it holds whatever time the fake clock shows.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The loop yields rather than sleeps, so the worker thread runs while the test spins.
    std::this_thread::yield();
  }
  return true;
}

// The history log's messages, without their time stamps.
std::vector<std::string> HistoryLines() {
  std::vector<std::string> lines;
  std::istringstream in(testsupport::ReadFileText(HistoryLogPath()));
  for (std::string line; std::getline(in, line);) {
    // The first 20 characters are the time stamp. Shorter lines are kept whole.
    lines.push_back(line.size() > 20 ? line.substr(20) : line);
  }
  return lines;
}

// The full happy conversation as the server plays it.
TrafficScript ServerScript(uint16_t requestReply = 1, uint16_t headerReply = 1,
                           uint16_t recordsReply = 1) {
  // Nine steps: the tag is read, and the server sends status 1 and the key. Then the request, the
  // header and the records are each read as a framed message and answered with one of the three
  // replies. Example: ServerScript(1, 7) lets the request through and answers the header with 7.
  return {TrafficStep::Expect({'D', 'K', '0', '2'}), TrafficStep::SendU16(1),
          TrafficStep::SendByte(kKey),               TrafficStep::ReadFramed(kKey),
          TrafficStep::SendU16(requestReply),        TrafficStep::ReadFramed(0),
          TrafficStep::SendU16(headerReply),         TrafficStep::ReadFramed(0),
          TrafficStep::SendU16(recordsReply)};
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetShellServices();
    // A fixed local time keeps Now(), and the times in headers and records, the same from logging
    // to checking.
    clock.SetLocalTime({2026, 3, 14, 12, 0, 0, 0, 6});
  }
  // Tests change the results of the recorded shell services, and resetting them keeps those
  // results out of the next test.
  void TearDown() override { platform::ResetShellServices(); }

  jTimeT Now() const { return GetLocalTimeT(); }
  // The worker connects to a loopback port where nobody listens.
  bool PointAtAClosedPort() {
    // The listener closes when it leaves scope, so its port has no listener and connects to it are
    // refused.
    platform::TcpListener closed;
    if (!closed.Listen(0)) return false;
    worker.port = closed.Port();
    return true;
  }
  // Appends entries {time, 0, value} to the context's position log.
  void Log(std::initializer_list<std::pair<jTimeT, int32_t>> entries) {
    for (const auto& [time, value] : entries) {
      // LogPosition returns 1 when the entry was stored. An ASSERT here ends only this helper, not
      // the test.
      ASSERT_EQ(context.PositionLog().LogPosition(
                    {static_cast<uint32_t>(time), 0, value}),
                1);
    }
  }
  void Advance(int seconds) {
    jTimeT t = Now() + seconds;
    int y, mo, d, h, mi, s;
    // Example: Advance(3600) moves the fake clock one hour forward. The weekday field is passed as
    // 0.
    SplitTime(t, &y, &mo, &d, &h, &mi, &s);
    clock.SetLocalTime({y, mo, d, h, mi, s, 0, 0});
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  LockingContext context;
  // Declared after context, so it is destroyed first. Its destructor stops the thread, which may
  // still be using the context.
  TestWorker worker{&context};
  testsupport::HeapFailures heapFailures;
};

// The bytes the client must send for a report of records {time, value} at the header time.
Bytes HeaderBody(std::u16string_view name, jTimeT time) {
  Bytes body = testsupport::Concat({WireString(name), WireU16(7), WireU16(3)});
  // The time follows as 8 bytes, lowest first: a time of 0x0102 gives 02 01 and then six zero
  // bytes.
  for (int i = 0; i < 8; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint64_t>(time) >> (8 * i)));
  return body;
}

Bytes RecordBody(const std::vector<std::pair<jTimeT, int32_t>>& records) {
  // A 32-bit count of records comes first.
  Bytes body = WireU32(static_cast<uint32_t>(records.size()));
  for (const auto& [time, value] : records) {
    // Each record is its value, its time and a zero, 32 bits each, with the value first. A
    // negative value goes out as its two's-complement bits.
    body = testsupport::Concat({body, WireU32(static_cast<uint32_t>(value)),
                                WireU32(static_cast<uint32_t>(time)), WireU32(0)});
  }
  return body;
}

TEST_F(WorkerTest, EveryResultOfTheUploadHasItsLogLineAndKeepsOrRemovesTheReport) {
  const std::string connected = "ARI - Connection to 'The Internet' - OK";
  struct Case {
    const char* label;
    TrafficScript script;
    int failSend;
    std::u16string mapName;
    int expected;
    std::vector<std::string> lines;  // after the two connection lines
    size_t left;                     // reports still pending
    size_t bodies;                   // framed messages the server received
  };
  // upTo keeps the first steps of the happy script and may add one server reply in place of the
  // rest. Example: upTo(4, 7) plays the tag, status, key and request read, then answers 7.
  const auto upTo = [](size_t steps, uint16_t lastReply = 0) {
    TrafficScript script = ServerScript();
    script.resize(steps);
    if (lastReply != 0) script.push_back(TrafficStep::SendU16(lastReply));
    return script;
  };
  // failSend counts the client's sends. Send 1 is the tag and send 2 the framed request; the
  // header goes out as two sends, 3 its length and 4 its body.
  const Case cases[] = {
      {"sent", ServerScript(), 0, u"democity", 0,
       {"ARI - sent 2 records", "ARI - Close connection"}, 0, 3},
      {"DK02 not sent", upTo(1), 1, u"democity", 3, {"ARI error - #0003"}, 1, 0},
      {"no status", upTo(1), 0, u"democity", 4, {"ARI error - #0004"}, 1, 0},
      {"status 2", upTo(1, 2), 0, u"democity", 5, {"ARI error - #0005"}, 1, 0},
      {"no key", upTo(2), 0, u"democity", 6, {"ARI error - #0006"}, 1, 0},
      {"request not sent", upTo(3), 2, u"democity", 7, {"ARI error - #0007"}, 1, 0},
      {"no reply", upTo(4), 0, u"democity", 8, {"ARI error - #0008"}, 1, 1},
      {"request denied", upTo(4, 7), 0, u"democity", 2, {"ARI error - Access denied"}, 1, 1},
      {"request reply 3", upTo(4, 3), 0, u"democity", 10, {"ARI error - #0010"}, 1, 1},
      {"empty name", upTo(5), 0, u"", 16, {"ARI error - #0016"}, 1, 1},
      {"header length not sent", upTo(5), 3, u"democity", 17, {"ARI error - #0017"}, 1, 1},
      {"header body not sent", upTo(5), 4, u"democity", 18, {"ARI error - #0018"}, 1, 1},
      {"no header reply", upTo(6), 0, u"democity", 14, {"ARI error - #0014"}, 1, 2},
      {"header denied", upTo(6, 7), 0, u"democity", 2, {"ARI error - Access denied"}, 1, 2},
      {"header reply 9", upTo(6, 9), 0, u"democity", 15, {"ARI error - #0015"}, 1, 2},
      {"no records reply", upTo(8), 0, u"democity", 11, {"ARI error - #0011"}, 1, 3},
      {"records refused", upTo(8, 0x100), 0, u"democity", 12, {"ARI error - #00012"}, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeTrafficServer server({c.script});
    // A fresh context and worker per case keep reports and log entries from carrying over to the
    // next case.
    LockingContext caseContext;
    TestWorker caseWorker(&caseContext);
    caseWorker.port = server.Port();
    caseWorker.failSend = c.failSend;
    caseWorker.mapName = c.mapName;
    const jTimeT t = Now();
    ASSERT_EQ(caseContext.PositionLog().LogPosition({static_cast<uint32_t>(t - 60), 0, 5}), 1);
    ASSERT_EQ(caseContext.PositionLog().LogPosition({static_cast<uint32_t>(t - 30), 0, 6}), 1);
    caseWorker.CollectJamReport();
    ASSERT_EQ(caseWorker.PendingReports().size(), 1u);
    // Removing the history log leaves only this send's lines to compare.
    std::remove(platform::Utf16ToUtf8(HistoryLogPath()).c_str());

    EXPECT_EQ(caseWorker.SendJamReports(), c.expected);
    // Every case connects before it fails, so these two lines always come first.
    std::vector<std::string> expected = {
        connected, "ARI - Connect to socket 127.0.0.1:" + std::to_string(server.Port()) + " - OK"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(HistoryLines(), expected);
    EXPECT_EQ(caseWorker.PendingReports().size(), c.left);
    EXPECT_TRUE(server.WaitDone());
    const auto records = server.Records();
    ASSERT_EQ(records.size(), 1u);
    // bodies counts the framed messages fully received: 0 when the conversation failed before the
    // request, 3 when all of them arrived.
    EXPECT_EQ(records[0].bodies.size(), c.bodies);
    if (c.expected == 0) {
      ASSERT_EQ(records[0].bodies.size(), 3u);
      EXPECT_EQ(records[0].bodies[0], testsupport::WireRequestBody(u"user", u"secret", 0x1A00));
      // The header time is the moment of collecting, t, not the time of either entry.
      EXPECT_EQ(records[0].bodies[1], HeaderBody(u"democity", t));
      EXPECT_EQ(records[0].bodies[2], RecordBody({{t - 60, 5}, {t - 30, 6}}));
      EXPECT_TRUE(records[0].failure.empty()) << records[0].failure;
    }
  }
}

TEST_F(WorkerTest, FailuresBeforeTheConversationSendNothing) {
  const jTimeT t = Now();
  Log({{t - 10, 4}});
  worker.CollectJamReport();
  ASSERT_EQ(worker.PendingReports().size(), 1u);

  // No context.
  TestWorker orphan(nullptr);
  // A worker without a context fails with 13 and writes its error line.
  EXPECT_EQ(orphan.SendJamReports(), 13);
  EXPECT_EQ(HistoryLines(), std::vector<std::string>{"ARI error - #0013"});

  // The position-log lock refused before the choice: no line.
  std::remove(platform::Utf16ToUtf8(HistoryLogPath()).c_str());
  // A refused lock returns 1 and writes nothing. allowed is then set back to -1 so later sends can
  // take the lock.
  context.allowed.store(0);
  EXPECT_EQ(worker.SendJamReports(), 1);
  context.allowed.store(-1);
  EXPECT_EQ(HistoryLines(), std::vector<std::string>{});

  // An empty login: no settings.
  FakeTrafficServer server({});
  worker.port = server.Port();
  worker.login.clear();
  // With no settings the worker stops at 20, and internetOpen stays at 0.
  EXPECT_EQ(worker.SendJamReports(), 20);
  EXPECT_EQ(HistoryLines(), std::vector<std::string>{"ARI error - #0020"});
  EXPECT_EQ(platform::ShellServices().internetOpen, 0);

  // No Internet connection.
  std::remove(platform::Utf16ToUtf8(HistoryLogPath()).c_str());
  worker.login = u"user";
  // A refused connection request gives 40. The line shows the failure code, left at its default
  // here, and the status 0x12, both in hex.
  platform::ShellServices().internetResult = false;
  platform::ShellServices().internetStatus = 0x12;
  EXPECT_EQ(worker.SendJamReports(), 40);
  EXPECT_EQ(HistoryLines(), std::vector<std::string>{
                                "ARI - Connection to 'The Internet' - failed (80004005-12)"});
  // Nothing reached the server, and the report is kept.
  EXPECT_TRUE(server.Records().empty());
  EXPECT_EQ(worker.PendingReports().size(), 1u);
}

// The upload asks the connection manager for the Internet connection exactly as the download
// does (the same request for the same connection time-out), and both log a release that the
// manager refuses as a failure.
TEST_F(WorkerTest, BothConversationsRequestAndReleaseTheConnectionAlike) {
  FakeTrafficServer server({ServerScript()});
  worker.port = server.Port();
  // With holdConnection off, the worker releases the connection after the upload; the shell
  // services are told to refuse that release.
  worker.holdConnection.store(false);
  Log({{Now(), 4}});
  worker.CollectJamReport();
  platform::ShellServices().internetReleaseResult = false;
  EXPECT_EQ(worker.SendJamReports(), 0);
  // The refused release is logged as an error on the last line.
  EXPECT_EQ(HistoryLines().back(), "ARI error - Disconnect from 'The Internet' - failed");

  std::remove(platform::Utf16ToUtf8(HistoryLogPath()).c_str());
  ASSERT_TRUE(PointAtAClosedPort());
  std::vector<std::u16string> notices;
  // The worker's connection time-out is 60 s; the download is given the same.
  EXPECT_EQ(traffic::CheckUpdates(u"/maps/a.dcm", nullptr, u"127.0.0.1", worker.port, u"user",
                                  u"secret", true, 60, 0, 0, 0, false, notices, kWaitMs),
            0x10000u);
  // The download logs its own refused release as the next-to-last line, without the ARI prefix.
  const std::vector<std::string> lines = HistoryLines();
  EXPECT_EQ(lines.at(lines.size() - 2), "Disconnect from 'The Internet' - failed");

  const platform::ShellServiceRecord& shell = platform::ShellServices();
  // One request comes from the upload and one from the download.
  ASSERT_EQ(shell.internetRequests.size(), 2u);
  for (const platform::InternetRequest& request : shell.internetRequests) {
    EXPECT_EQ(request.destination, u"The Internet");
    EXPECT_EQ(request.priority, 0x80u);
    EXPECT_FALSE(request.exclusive);
    // 60000 is the shared 60-second time-out, in ms.
    EXPECT_EQ(request.timeoutMs, 60000u);
  }
  EXPECT_EQ(shell.internetReleases, 2);

  // A refusal carries the manager's own result and status into the line.
  std::remove(platform::Utf16ToUtf8(HistoryLogPath()).c_str());
  Log({{Now(), 5}});
  worker.CollectJamReport();
  platform::ShellServices().internetResult = false;
  // The manager's failure code replaces the default in the line, and the status is printed as
  // given.
  platform::ShellServices().internetFailure = 0x80070057;
  platform::ShellServices().internetStatus = 0x3;
  EXPECT_EQ(worker.SendJamReports(), 40);
  EXPECT_EQ(HistoryLines(), std::vector<std::string>{
                                "ARI - Connection to 'The Internet' - failed (80070057-3)"});
}

TEST_F(WorkerTest, EveryConnectAttemptFailsAfterItsPause) {
  ASSERT_TRUE(PointAtAClosedPort());
  Log({{Now(), 4}});
  worker.CollectJamReport();
  worker.holdConnection.store(false);
  // Three attempts with 2 s waits. Each extra attempt is logged after its pause, then error 2,
  // then the release.
  worker.waitS = 2;

  EXPECT_EQ(worker.SendJamReports(), 2);
  const std::string socket = "ARI - Connect to socket 127.0.0.1:" + std::to_string(worker.port);
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{
                                "ARI - Connection to 'The Internet' - OK",
                                socket + " - failed",
                                "ARI - Extra attempt 1 after 2 sec - failed",
                                "ARI - Extra attempt 2 after 2 sec - failed",
                                "ARI - Extra attempt 3 after 2 sec - failed",
                                "ARI error - #0002",
                                "ARI - Disconnect from 'The Internet' - OK",
                            }));
  // One recorded pause in ms before each extra attempt; none of them really waited.
  EXPECT_EQ(worker.pauses, (std::vector<uint32_t>{2000, 2000, 2000}));
  EXPECT_EQ(platform::ShellServices().internetOpen, 0);
  EXPECT_EQ(worker.PendingReports().size(), 1u);
}

TEST_F(WorkerTest, ALockRefusedAfterTheUploadKeepsTheReport) {
  FakeTrafficServer server({ServerScript()});
  worker.port = server.Port();
  Log({{Now(), 4}});
  worker.CollectJamReport();
  context.allowed.store(1);  // the choice takes it; the removal does not get it
  // Although the upload completed, the refused lock gives 13 and the report stays pending.
  EXPECT_EQ(worker.SendJamReports(), 13);
  context.allowed.store(-1);
  const std::vector<std::string> lines = HistoryLines();
  // The two connection lines and then the error.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "ARI error - #00013");
  EXPECT_EQ(worker.PendingReports().size(), 1u);
}

TEST_F(WorkerTest, ReportsOfOneMapMergeAndOldOnesAreDroppedButALoneOneIsAlwaysSent) {
  // Two conversations are scripted: one for the merged report, one for the other map's lone
  // report.
  FakeTrafficServer server({ServerScript(), ServerScript()});
  worker.port = server.Port();
  const jTimeT start = Now();
  Log({{start, 1}, {start + 5, 2}});
  worker.CollectJamReport();
  // The second report is made an hour later, on the same map.
  Advance(3600);
  Log({{Now(), 3}});
  worker.CollectJamReport();
  ASSERT_EQ(worker.PendingReports().size(), 2u);

  // The older report joins the newer one, behind its records, with no conversation.
  EXPECT_EQ(worker.SendJamReports(), 0);
  EXPECT_TRUE(server.Records().empty());
  auto pending = worker.PendingReports();
  ASSERT_EQ(pending.size(), 1u);
  ASSERT_EQ(pending[0].records.size(), 3u);
  // The newer report's record leads, and the older report's records follow in their own order.
  EXPECT_EQ(pending[0].records[0].reportValue, 3);
  EXPECT_EQ(pending[0].records[1].reportValue, 1);
  EXPECT_EQ(pending[0].records[2].reportValue, 2);
  EXPECT_EQ(worker.SendJamReports(), 0);
  // Waits until the merged report's conversation has reached the server before the next part
  // begins.
  ASSERT_TRUE(server.WaitBytes(1));

  // Another map's report waits behind an older one that is too old: that one is dropped.
  const jTimeT old = Now();
  Log({{old, 8}});
  worker.CollectJamReport();
  // When the newer report is 7201 s younger, the older one is dropped rather than sent.
  Advance(7201);
  worker.mapName = u"othercity";
  Log({{Now(), 9}});
  worker.CollectJamReport();
  EXPECT_EQ(worker.SendJamReports(), 0);
  pending = worker.PendingReports();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].name, u"othercity");

  // Alone, a report is sent however old.
  Advance(20000);
  // The lone othercity report, now 20000 s older, is still sent.
  EXPECT_EQ(worker.SendJamReports(), 0);
  EXPECT_TRUE(worker.PendingReports().empty());
  ASSERT_TRUE(server.WaitDone());
  const auto records = server.Records();
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[0].bodies.size(), 3u);
  // First conversation: the merged records, with the newer report's record first.
  EXPECT_EQ(records[0].bodies[2], RecordBody({{start + 3600, 3}, {start, 1}, {start + 5, 2}}));
  ASSERT_EQ(records[1].bodies.size(), 3u);
  // Second conversation: only othercity's record; the dropped report never went out.
  EXPECT_EQ(records[1].bodies[2], RecordBody({{start + 3600 + 7201, 9}}));
}

TEST_F(WorkerTest, ReportsOfDifferentMapsAreSentOldestFirst) {
  FakeTrafficServer server({ServerScript()});
  worker.port = server.Port();
  Log({{Now(), 1}});
  worker.CollectJamReport();
  worker.mapName = u"othercity";
  Log({{Now(), 2}});
  worker.CollectJamReport();
  // One send uploads only the older democity report, and othercity waits for the next send.
  EXPECT_EQ(worker.SendJamReports(), 0);
  const auto pending = worker.PendingReports();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].name, u"othercity");
  ASSERT_TRUE(server.WaitDone());
  ASSERT_EQ(server.Records()[0].bodies.size(), 3u);
  // The clock has not moved, so the header time is still Now().
  EXPECT_EQ(server.Records()[0].bodies[1], HeaderBody(u"democity", Now()));
}

TEST_F(WorkerTest, CollectingKeepsTheLogWhenTheCopyFailsAndClearsItOtherwise) {
  Log({{Now(), 1}, {Now(), 2}});
  // With every allocation failing, the report cannot be copied. Nothing is pending, and the log
  // keeps its header and both entries, 3 in all.
  heapFailures.FailAll();
  worker.CollectJamReport();
  heapFailures.Stop();
  EXPECT_TRUE(worker.PendingReports().empty());
  EXPECT_EQ(context.PositionLog().EntryCount(), 3);

  // Without a current map no report is made and the log is cleared to its header.
  worker.hasMap = false;
  worker.CollectJamReport();
  EXPECT_TRUE(worker.PendingReports().empty());
  EXPECT_EQ(context.PositionLog().EntryCount(), 1);

  // A log of its header alone makes no report either.
  worker.hasMap = true;
  worker.CollectJamReport();
  EXPECT_TRUE(worker.PendingReports().empty());
}

TEST_F(WorkerTest, ALogWithoutEntriesStillWakesTheThread) {
  worker.login.clear();
  Log({{Now(), 1}});
  context.ClearPositionLog(0);
  ASSERT_TRUE(worker.Start());
  // The thread has not touched the context before the wake-up.
  EXPECT_FALSE(worker.workerThreadAsked.load());
  worker.CollectJamReport();
  // The thread wakes and reaches the context, although there is nothing to send.
  EXPECT_TRUE(WaitUntil([&] { return worker.workerThreadAsked.load(); }));
  EXPECT_TRUE(worker.PendingReports().empty());
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.IsRunning());
}

TEST_F(WorkerTest, TheThreadSendsWhatIsCollected) {
  FakeTrafficServer server({ServerScript()});
  worker.port = server.Port();
  ASSERT_TRUE(worker.Start());
  Log({{Now(), 1}});
  worker.CollectJamReport();
  ASSERT_TRUE(server.WaitDone());
  // The server may finish before the worker removes the report, hence the wait.
  EXPECT_TRUE(WaitUntil([&] { return worker.PendingReports().empty(); }));
  worker.Stop();
  // The upload left the drawing lock free.
  EXPECT_EQ(context.DrawingBusy(), 0);
}

TEST_F(WorkerTest, TheReportTimerFollowsTheInterval) {
  testsupport::FakeReportTimer timer;
  worker.SetReportTimer(&timer);
  // An interval of 0 arms no timer.
  context.reportInterval.store(0);
  worker.ArmReportTimer();
  EXPECT_EQ(timer.Count(), 0u);
  context.reportInterval.store(1);
  worker.ArmReportTimer();
  // An interval of 1 gives a 60000 ms period.
  EXPECT_EQ(timer.PeriodsMs(), std::vector<uint32_t>{60000});
  // Arming again keeps the single timer.
  worker.ArmReportTimer();
  EXPECT_EQ(timer.Count(), 1u);

  // Firing collects on the process's worker.
  Log({{Now(), 1}});
  // Firing the timer runs CollectJamReport on this worker.
  timer.FireAll();
  EXPECT_EQ(worker.PendingReports().size(), 1u);

  worker.login.clear();
  ASSERT_TRUE(worker.Start());
  EXPECT_EQ(timer.Count(), 1u);
  worker.Stop();
  // Start left the timer in place, and Stop removes it.
  EXPECT_EQ(timer.Count(), 0u);
  // The timer is a local that dies before the fixture's worker, so the worker must stop pointing
  // at it.
  worker.SetReportTimer(nullptr);
}

TEST_F(WorkerTest, StopEndsAStalledUpload) {
  // The server reads the tag and then neither answers nor closes.
  FakeTrafficServer server({{TrafficStep::Expect({'D', 'K', '0', '2'}), TrafficStep::Stall()}});
  worker.port = server.Port();
  ASSERT_TRUE(worker.Start());
  Log({{Now(), 1}});
  worker.CollectJamReport();
  // The four tag bytes have arrived, so the thread is inside the conversation when Stop is called.
  ASSERT_TRUE(server.WaitBytes(4));
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.IsRunning());
  // The ended upload keeps its report.
  EXPECT_EQ(worker.PendingReports().size(), 1u);
}

TEST_F(WorkerTest, StopEndsAnAttemptPause) {
  ASSERT_TRUE(PointAtAClosedPort());
  worker.realPauses = true;
  // A real 600 s pause, which Stop must end early.
  worker.waitS = 600;
  ASSERT_TRUE(worker.Start());
  Log({{Now(), 1}});
  worker.CollectJamReport();
  ASSERT_TRUE(WaitUntil([&] { return worker.pausing.load(); }));
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.IsRunning());
}

TEST_F(WorkerTest, StopEndsTheWaitForTheDrawingLock) {
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    // The holder takes the drawing lock first and keeps it until the test lets go.
    context.LockDrawing(1);
    held.store(true);
    WaitUntil([&] { return release.load(); });
    context.LockDrawing(0);
  });
  ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
  ASSERT_TRUE(worker.Start());
  worker.CollectJamReport();
  // The thread has reached the context, while the drawing lock is still held.
  ASSERT_TRUE(WaitUntil([&] { return worker.workerThreadAsked.load(); }));
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.IsRunning());
  // The holder is let go only after Stop has returned, so Stop had to end the wait by itself.
  release.store(true);
  holder.join();
}

TEST_F(WorkerTest, CollectingStartingAndStoppingMayRace) {
  worker.login.clear();  // every wake-up ends at the settings
  testsupport::FakeReportTimer timer;
  worker.SetReportTimer(&timer);
  context.reportInterval.store(1);
  std::atomic<bool> done{false};
  std::thread collector([&] {
    // Entries are logged and collected on this thread while another thread starts and stops the
    // worker.
    for (int i = 0; i < 200; ++i) {
      context.PositionLog().LogPosition({static_cast<uint32_t>(i), 0, i});
      worker.CollectJamReport();
    }
    done.store(true);
  });
  std::thread starter([&] {
    // done is checked only after Stop, the last call of every round, so the worker ends stopped
    // and its timer removed.
    while (!done.load()) {
      worker.Start();
      worker.ArmReportTimer();
      worker.Stop();
    }
  });
  collector.join();
  starter.join();
  EXPECT_FALSE(worker.IsRunning());
  // The last Stop removed the timer.
  EXPECT_EQ(timer.Count(), 0u);
  // Detached before the local timer dies.
  worker.SetReportTimer(nullptr);
}

}  // namespace
