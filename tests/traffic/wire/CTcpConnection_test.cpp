#include "traffic/wire/CTcpConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/CancelSignal.h"
#include "platform/Clock.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "traffic/wire/CFilePackage.h"
#include "traffic/wire/CRequest.h"
#include "traffic/wire/FramedMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::FakeTrafficServer;
using testsupport::TrafficStep;
using Clock = std::chrono::steady_clock;

constexpr int kTestTimeoutUs = 200 * 1000;
// Far beyond the short time-out, far below the default: a step that ends before it did not wait
// the default time-out out.
constexpr auto kMuchLessThanDefault = std::chrono::seconds(5);

// A tick counter that moves 5 ms each time it is read, so elapsed ticks are exact.
class SteppingClock final : public platform::Clock {
 public:
  SteppingClock() { platform::SetClock(this); }
  ~SteppingClock() override { platform::SetClock(nullptr); }
  uint32_t TickCountMs() override { return m_ticksMs += 5; }
  platform::LocalDateTime LocalTime() override { return {}; }

 private:
  uint32_t m_ticksMs = 0xFFFFFFF0u;  // wraps on the way
};

// A time-out that only a hang reaches: the tests whose server sends or closes must not fail
// because a busy machine (or ThreadSanitizer) kept the server's thread from running for a while.
constexpr int kGenerousTimeoutS = 60;

// Connected with the generous time-out, or with the short one for a test that waits it out.
void ConnectTo(CTcpConnection& connection, const FakeTrafficServer& server,
               bool shortTimeout = false) {
  if (shortTimeout) {
    connection.SetTimeout(0, kTestTimeoutUs);
  } else {
    connection.SetTimeout(kGenerousTimeoutS, 0);
  }
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.Port()));
}

TEST(TcpConnection, StartsClosedWithTheDefaultTimeout) {
  const CTcpConnection connection;
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_EQ(connection.TimeoutSeconds(), 10);
  EXPECT_EQ(connection.TimeoutMicroseconds(), 0);
  EXPECT_EQ(connection.BytesSent(), 0u);
  EXPECT_EQ(connection.BytesReceived(), 0u);
  EXPECT_EQ(connection.SendTicksMs(), 0u);
  EXPECT_EQ(connection.ReceiveTicksMs(), 0u);
}

TEST(TcpConnection, ExchangesMessagesAndCountsBytesAndTicks) {
  const Bytes data(3000, 0xAB);
  FakeTrafficServer server({{
      TrafficStep::ReadFramed(0x21),
      TrafficStep::SendU16(0x0102),
      TrafficStep::SendFramedPackage(u"demo.jam", 1765584000, data),
      TrafficStep::ReadU16(),
  }});
  CTcpConnection connection;
  ConnectTo(connection, server);
  SteppingClock clock;

  const Bytes request = BuildFramedRequest(CRequest(u"me", u"pw", kRequestUpdateDownload), 0x21);
  ASSERT_TRUE(connection.Send(request.data(), request.size()));
  uint16_t status = 0;
  ASSERT_TRUE(ReceiveU16(connection, status));
  EXPECT_EQ(status, 0x0102);
  CFilePackage package;
  ASSERT_TRUE(connection.ReceiveObject(package));
  EXPECT_EQ(package.name, u"demo.jam");
  EXPECT_EQ(package.timeUtc, 1765584000);
  EXPECT_EQ(package.data, data);
  const uint16_t ack = 0x0FF0;
  ASSERT_TRUE(connection.Send(&ack, sizeof ack));
  ASSERT_TRUE(server.WaitDone());

  const auto records = server.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].failure, "");
  ASSERT_EQ(records[0].bodies.size(), 1u);
  EXPECT_EQ(records[0].bodies[0], testsupport::WireRequestBody(u"me", u"pw", 0x1A1F));
  EXPECT_EQ(records[0].u16s, std::vector<uint16_t>{0x0FF0});

  const size_t packageBytes = testsupport::WireFilePackageBody(u"demo.jam", 0, data).size();
  EXPECT_EQ(connection.BytesSent(), request.size() + 2);
  EXPECT_EQ(connection.BytesReceived(), 2 + 4 + packageBytes);
  // Two sends; the u16 and the package's length and body are three receives.
  EXPECT_EQ(connection.SendTicksMs(), 2u * 5);
  EXPECT_EQ(connection.ReceiveTicksMs(), 3u * 5);
}

TEST(TcpConnection, SilentServerFailsTheReceiveAfterTheTimeout) {
  FakeTrafficServer server({});  // accepts nothing: the connection waits in its backlog
  CTcpConnection connection;
  ConnectTo(connection, server, true);
  const auto start = Clock::now();
  uint8_t byte = 0;
  EXPECT_FALSE(connection.Receive(&byte, 1));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_LT(Clock::now() - start, kMuchLessThanDefault);
}

TEST(TcpConnection, PeerClosingMidMessageFailsAtOnce) {
  FakeTrafficServer server({{TrafficStep::SendByte(7), TrafficStep::Close()}});
  CTcpConnection connection;
  connection.SetTimeout(30, 0);
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.Port()));
  const auto start = Clock::now();
  uint16_t value = 0xBEEF;
  EXPECT_FALSE(ReceiveU16(connection, value));
  EXPECT_EQ(value, 0xBEEF);
  EXPECT_EQ(connection.BytesReceived(), 1u);
  EXPECT_LT(Clock::now() - start, kMuchLessThanDefault);
}

TEST(TcpConnection, SendingToAClosedPeerFailsWithoutSigpipe) {
  FakeTrafficServer server({{TrafficStep::Close()}});
  CTcpConnection connection;
  ConnectTo(connection, server);
  ASSERT_TRUE(server.WaitDone());
  const Bytes block(64 * 1024, 1);
  // The first sends may still land in the socket buffer; the peer's reset then fails one. A
  // SIGPIPE would end this test program.
  bool failed = false;
  for (int i = 0; i < 100 && !failed; ++i) failed = !connection.Send(block.data(), block.size());
  EXPECT_TRUE(failed);
}

TEST(TcpConnection, CancelEndsAStalledReceive) {
  FakeTrafficServer server({{TrafficStep::Expect({1}), TrafficStep::Stall()}});
  platform::CancelSignal cancel;
  CTcpConnection connection;
  connection.SetCancel(&cancel);
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.Port()));  // default 10 s time-out
  const uint8_t hello = 1;
  ASSERT_TRUE(connection.Send(&hello, 1));
  // Fired once the server has the byte, while the receive below is waiting (or about to).
  std::thread firer([&] {
    server.WaitBytes(1);
    cancel.Fire();
  });
  const auto start = Clock::now();
  uint8_t byte = 0;
  EXPECT_FALSE(connection.Receive(&byte, 1));
  EXPECT_LT(Clock::now() - start, kMuchLessThanDefault);
  firer.join();
}

// A listener with backlog 0 whose queue is full: a connection nobody accepts fills it, and
// the kernel drops further connection requests, so a connect to it cannot complete.
class FullBacklog {
 public:
  // False when this kernel completes connections beyond the backlog (no full queue to test).
  bool Fill() {
    if (!m_listener.Listen(0, 0)) return false;
    for (int i = 0; i < 8; ++i) {
      platform::TcpSocket filler;
      const platform::NetResult r = filler.Connect(m_listener.Endpoint(), 200, nullptr);
      if (r == platform::NetResult::kTimedOut) return true;
      if (r != platform::NetResult::kOk) return false;
      m_fillers.push_back(std::move(filler));
    }
    return false;
  }
  uint16_t Port() const { return m_listener.Port(); }

 private:
  platform::TcpListener m_listener;
  std::vector<platform::TcpSocket> m_fillers;
};

TEST(TcpConnection, CancelEndsAConnectThatCannotComplete) {
  FullBacklog backlog;
  if (!backlog.Fill()) GTEST_SKIP() << "the listener's backlog never filled";
  platform::CancelSignal cancel;
  CTcpConnection connection;
  connection.SetCancel(&cancel);
  std::thread firer([&] { cancel.Fire(); });
  const auto start = Clock::now();
  EXPECT_FALSE(connection.Connect("127.0.0.1", backlog.Port()));  // default 10 s time-out
  EXPECT_LT(Clock::now() - start, kMuchLessThanDefault);
  EXPECT_FALSE(connection.IsConnected());
  firer.join();
}

TEST(TcpConnection, ConnectThatCannotCompleteEndsAtTheTimeout) {
  FullBacklog backlog;
  if (!backlog.Fill()) GTEST_SKIP() << "the listener's backlog never filled";
  CTcpConnection connection;
  connection.SetTimeout(0, kTestTimeoutUs);
  const auto start = Clock::now();
  EXPECT_FALSE(connection.Connect("127.0.0.1", backlog.Port()));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_FALSE(connection.IsConnected());
}

TEST(TcpConnection, ConnectFailsWithoutAnIpv4Peer) {
  FakeTrafficServer server({});
  struct Case {
    const char* host;
    int port;
  };
  // A port that was just free: nobody listens there.
  uint16_t closedPort = 0;
  {
    platform::TcpListener probe;
    ASSERT_TRUE(probe.Listen());
    closedPort = probe.Port();
  }
  const Case cases[] = {
      {"::1", server.Port()},                 // IPv6 only
      {"no-such-host.invalid", server.Port()},
      {"", server.Port()},
      {"127.0.0.1", 70000},
      {"127.0.0.1", -1},
      {"127.0.0.1", closedPort},              // refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    CTcpConnection connection;
    connection.SetTimeout(0, kTestTimeoutUs);
    EXPECT_FALSE(connection.Connect(c.host, c.port));
    EXPECT_FALSE(connection.IsConnected());
  }
  CTcpConnection byName;
  byName.SetTimeout(0, kTestTimeoutUs);
  EXPECT_TRUE(byName.Connect("localhost", server.Port()));
}

TEST(TcpConnection, ConnectClosesTheEarlierConnectionFirst) {
  FakeTrafficServer first({{TrafficStep::Stall()}});
  FakeTrafficServer second({{TrafficStep::Stall()}});
  CTcpConnection connection;
  ConnectTo(connection, first);
  ASSERT_TRUE(connection.Connect("127.0.0.1", second.Port()));
  // The first server's stall ends only when its client has gone.
  EXPECT_TRUE(first.WaitDone());
  EXPECT_TRUE(connection.Close());
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_TRUE(second.WaitDone());
}

TEST(TcpConnection, ReceiveObjectRefusesBadFramesAndStaysInStep) {
  const Bytes body = testsupport::WireFilePackageBody(u"a.jam", 7, {1, 2, 3});
  std::vector<TrafficStep> steps = {TrafficStep::SendRaw(testsupport::WireU32(0))};
  // Every truncation of a valid body, framed as if it were whole.
  for (size_t length = 1; length < body.size(); ++length) {
    steps.push_back(TrafficStep::SendRaw(testsupport::WireFrame(Bytes(body.begin(), body.begin() + static_cast<long>(length)))));
  }
  steps.push_back(TrafficStep::SendRaw(testsupport::WireFrame(body)));
  steps.push_back(TrafficStep::Stall());
  FakeTrafficServer server({steps});
  CTcpConnection connection;
  ConnectTo(connection, server);

  CFilePackage empty;
  std::string problem;
  EXPECT_FALSE(connection.ReceiveObject(empty, &problem)) << "length 0";
  EXPECT_EQ(problem, "frame length 0, from 1 to " + std::to_string(kMaxMessageBytes));
  for (size_t length = 1; length < body.size(); ++length) {
    CFilePackage package;
    EXPECT_FALSE(connection.ReceiveObject(package, &problem))
        << "body cut to " << length << " bytes";
    // The body's size and what its reader found short.
    EXPECT_EQ(problem.rfind("body of " + std::to_string(length) + " bytes: body ends inside ", 0),
              0u)
        << problem;
  }
  CFilePackage whole;
  ASSERT_TRUE(connection.ReceiveObject(whole));
  EXPECT_EQ(whole.name, u"a.jam");
  EXPECT_EQ(whole.data, (Bytes{1, 2, 3}));
}

TEST(TcpConnection, ReceiveObjectLoadsBodiesThatOutgrowTheFirstPiece) {
  Bytes data(600000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  FakeTrafficServer server({{TrafficStep::SendFramedPackage(u"big.prod.upd", 3, data), TrafficStep::Stall()}});
  CTcpConnection connection;
  ConnectTo(connection, server);
  CFilePackage package;
  ASSERT_TRUE(connection.ReceiveObject(package));
  EXPECT_EQ(package.name, u"big.prod.upd");
  EXPECT_TRUE(package.data == data);
}

TEST(TcpConnection, ReceiveObjectRefusesLyingLengths) {
  struct Case {
    const char* label;
    uint32_t length;
    std::string problem;  // the start of what the refusal says
  };
  const std::string range = ", from 1 to " + std::to_string(kMaxMessageBytes);
  const Case cases[] = {
      {"above the bound", 0xFFFFFFFF, "frame length 4294967295" + range},
      {"just above the bound", kMaxMessageBytes + 1,
       "frame length " + std::to_string(kMaxMessageBytes + 1) + range},
      {"within the bound, body cut short", kMaxMessageBytes,
       "body of " + std::to_string(kMaxMessageBytes) + " bytes cut short after byte "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeTrafficServer server({{TrafficStep::AnnounceAndClose(c.length, {0xFF, 0xFE, 0xFF})}});
    CTcpConnection connection;
    ConnectTo(connection, server);
    CFilePackage package;
    std::string problem;
    EXPECT_FALSE(connection.ReceiveObject(package, &problem));
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
  }
}

TEST(TcpConnection, CutShortBodyNamesEveryByteThatCame) {
  struct Case {
    const char* label;
    uint32_t length;
    size_t sent;
  };
  // Within the first piece, exactly one piece, and past it (the second piece is 512 KiB).
  const Case cases[] = {
      {"nothing", 247, 0},
      {"part of the first piece", 247, 123},
      {"the whole first piece", 200000, 64 * 1024},
      {"into the second piece", 2 * 1024 * 1024, 1024 * 1024 + 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeTrafficServer server({{TrafficStep::AnnounceAndClose(c.length, Bytes(c.sent, 0x5A))}});
    CTcpConnection connection;
    ConnectTo(connection, server);
    CFilePackage package;
    std::string problem;
    EXPECT_FALSE(connection.ReceiveObject(package, &problem));
    EXPECT_EQ(problem, "body of " + std::to_string(c.length) + " bytes cut short after byte " +
                           std::to_string(c.sent));
    EXPECT_EQ(connection.BytesReceived(), kFrameLengthBytes + c.sent);
  }
}

TEST(TcpConnection, NothingWorksOnAClosedConnection) {
  CTcpConnection connection;
  uint8_t byte = 0;
  EXPECT_FALSE(connection.Send(&byte, 1));
  EXPECT_FALSE(connection.Receive(&byte, 1));
  EXPECT_FALSE(connection.WaitReady(true));
  EXPECT_TRUE(connection.Close());
}

}  // namespace
