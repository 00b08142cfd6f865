/*
 * Exercises the loopback TCP wrappers. A TcpListener accepts a TcpSocket client, SendAll and
 * ReceiveAll move a large buffer across two threads, and closing one end shows up as kClosed on
 * the other. Waits take a timeout in milliseconds and an optional CancelSignal. Transfers may also
 * take a PollDeadline that caps the whole call rather than each wait. ResolveIpv4 is checked for
 * IPv4-only results, port range and a cancel fired before the call.
 */
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/CancelSignal.h"
#include "platform/PollDeadline.h"
#include "platform/Sync.h"

namespace {

using platform::NetResult;

constexpr uint32_t kTimeoutMs = 200;

TEST(TcpSocket, LoopbackListenerAcceptsAndBytesFlowBothWays) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  // Listen with no arguments binds a port chosen at run time, reported as nonzero.
  EXPECT_NE(listener.Port(), 0);
  platform::TcpSocket client;
  ASSERT_EQ(client.Connect(listener.Endpoint(), kTimeoutMs, nullptr), NetResult::kOk);
  platform::TcpSocket server;
  ASSERT_EQ(listener.Accept(kTimeoutMs, nullptr, &server), NetResult::kOk);

  const std::vector<uint8_t> sent(200000, 0x5C);  // more than one socket buffer
  // The sender runs on its own thread because it can only finish once the receiver below drains
  // the socket.
  std::thread writer([&] { EXPECT_EQ(client.SendAll(sent.data(), sent.size(), 5000, nullptr), NetResult::kOk); });
  std::vector<uint8_t> received(sent.size());
  size_t count = 0;
  // ReceiveAll returns only after filling the whole buffer, so count must equal the size sent.
  EXPECT_EQ(server.ReceiveAll(received.data(), received.size(), 5000, nullptr, &count), NetResult::kOk);
  writer.join();
  EXPECT_EQ(count, sent.size());
  EXPECT_EQ(received, sent);

  server.Close();
  EXPECT_FALSE(server.IsOpen());
  uint8_t byte = 0;
  // With the peer closed, a one-byte read ends with kClosed and reports zero bytes.
  EXPECT_EQ(client.ReceiveAll(&byte, 1, kTimeoutMs, nullptr, &count), NetResult::kClosed);
  EXPECT_EQ(count, 0u);
}

TEST(TcpSocket, WaitsEndAtTheTimeoutOrTheCancelSignal) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  platform::TcpSocket idle;
  EXPECT_EQ(listener.Accept(kTimeoutMs, nullptr, &idle), NetResult::kTimedOut);

  platform::CancelSignal cancel;
  // The firer may run before or during the wait. Either way an Accept with no timeout must return
  // kCancelled, so a signal fired before the wait starts still counts.
  std::thread firer([&] { cancel.Fire(); });
  EXPECT_EQ(listener.Accept(platform::kWaitForever, &cancel, &idle), NetResult::kCancelled);
  firer.join();
  EXPECT_TRUE(cancel.IsFired());
  cancel.Fire();  // twice is once
  cancel.Reset();
  EXPECT_FALSE(cancel.IsFired());
  // After Reset the signal no longer cancels, and a zero timeout makes Accept give up at once with
  // kTimedOut.
  EXPECT_EQ(listener.Accept(0, &cancel, &idle), NetResult::kTimedOut);
}

// A deadline bounds the whole transfer: a peer that keeps each piece within the step's wait
// still fails at the deadline, keeping what arrived; a deadline already passed moves nothing.
TEST(TcpSocket, ADeadlineEndsATransferWhosePiecesEachCameInTime) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  platform::TcpSocket client;
  ASSERT_EQ(client.Connect(listener.Endpoint(), 5000, nullptr), NetResult::kOk);
  platform::TcpSocket server;
  ASSERT_EQ(listener.Accept(5000, nullptr, &server), NetResult::kOk);

  platform::CancelSignal stop;
  std::thread dripper([&] {
    // One byte, then a pause that only the receiver's leaving (or the end of the test) ends.
    const uint8_t byte = 1;
    // Keeps going while each send succeeds and each 5 ms wait times out; a failed send or a wait
    // ended by stop breaks the loop.
    while (server.SendAll(&byte, 1, 5000, &stop) == NetResult::kOk &&
           server.WaitReady(false, 5, &stop) == NetResult::kTimedOut) {
    }
  });
  std::vector<uint8_t> buffer(100000);
  size_t count = 0;
  // Reading the first byte ensures the dripper is running before the deadline starts counting.
  ASSERT_EQ(client.ReceiveAll(buffer.data(), 1, 5000, nullptr, &count), NetResult::kOk);  // dripping
  const platform::PollDeadline deadline(kTimeoutMs);
  EXPECT_EQ(client.ReceiveAll(buffer.data(), buffer.size(), 5000, nullptr, &count, &deadline),
            NetResult::kTimedOut);
  // The bytes already received stay counted even though the deadline ended the call.
  EXPECT_LT(count, buffer.size());
  // The deadline is fully spent, showing the call ran until it rather than ending early.
  EXPECT_EQ(deadline.RemainingMs(), 0);

  const platform::PollDeadline passed(0);
  // With a zero deadline, SendAll times out before writing anything, even with a 5000 ms step
  // wait.
  EXPECT_EQ(client.SendAll(buffer.data(), 1, 5000, nullptr, &count, &passed), NetResult::kTimedOut);
  EXPECT_EQ(count, 0u);
  // Closing the client makes the dripper's next send fail, and firing stop ends a wait already in
  // progress, so the join cannot hang.
  client.Close();
  stop.Fire();
  dripper.join();
}

TEST(TcpSocket, ResolvesIpv4Only) {
  std::vector<platform::Ipv4Endpoint> endpoints;
  ASSERT_EQ(platform::ResolveIpv4("127.0.0.1", 4500, kTimeoutMs, nullptr, &endpoints), NetResult::kOk);
  ASSERT_EQ(endpoints.size(), 1u);
  EXPECT_EQ(endpoints[0].address, platform::kIpv4Loopback);
  EXPECT_EQ(endpoints[0].port, 4500);
  // An IPv6 literal is refused with kFailed, and the output list is emptied rather than left
  // holding the earlier result.
  EXPECT_EQ(platform::ResolveIpv4("::1", 4500, kTimeoutMs, nullptr, &endpoints), NetResult::kFailed);
  EXPECT_TRUE(endpoints.empty());
  // Port 65536 lies outside the 16-bit port range and is refused.
  EXPECT_EQ(platform::ResolveIpv4("127.0.0.1", 65536, kTimeoutMs, nullptr, &endpoints), NetResult::kFailed);
  platform::CancelSignal cancel;
  cancel.Fire();
  // A signal fired before the call makes it return kCancelled.
  EXPECT_EQ(platform::ResolveIpv4("127.0.0.1", 1, kTimeoutMs, &cancel, &endpoints), NetResult::kCancelled);
}

}  // namespace
