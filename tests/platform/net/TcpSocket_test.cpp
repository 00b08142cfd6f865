#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/CancelSignal.h"
#include "platform/Sync.h"

namespace {

using platform::NetResult;

constexpr uint32_t kTimeoutMs = 200;

TEST(TcpSocket, LoopbackListenerAcceptsAndBytesFlowBothWays) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  EXPECT_NE(listener.Port(), 0);
  platform::TcpSocket client;
  ASSERT_EQ(client.Connect(listener.Endpoint(), kTimeoutMs, nullptr), NetResult::kOk);
  platform::TcpSocket server;
  ASSERT_EQ(listener.Accept(kTimeoutMs, nullptr, &server), NetResult::kOk);

  const std::vector<uint8_t> sent(200000, 0x5C);  // more than one socket buffer
  std::thread writer([&] { EXPECT_EQ(client.SendAll(sent.data(), sent.size(), 5000, nullptr), NetResult::kOk); });
  std::vector<uint8_t> received(sent.size());
  size_t count = 0;
  EXPECT_EQ(server.ReceiveAll(received.data(), received.size(), 5000, nullptr, &count), NetResult::kOk);
  writer.join();
  EXPECT_EQ(count, sent.size());
  EXPECT_EQ(received, sent);

  server.Close();
  EXPECT_FALSE(server.IsOpen());
  uint8_t byte = 0;
  EXPECT_EQ(client.ReceiveAll(&byte, 1, kTimeoutMs, nullptr, &count), NetResult::kClosed);
  EXPECT_EQ(count, 0u);
}

TEST(TcpSocket, WaitsEndAtTheTimeoutOrTheCancelSignal) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  platform::TcpSocket idle;
  EXPECT_EQ(listener.Accept(kTimeoutMs, nullptr, &idle), NetResult::kTimedOut);

  platform::CancelSignal cancel;
  std::thread firer([&] { cancel.Fire(); });
  EXPECT_EQ(listener.Accept(platform::kWaitForever, &cancel, &idle), NetResult::kCancelled);
  firer.join();
  EXPECT_TRUE(cancel.IsFired());
  cancel.Fire();  // twice is once
  cancel.Reset();
  EXPECT_FALSE(cancel.IsFired());
  EXPECT_EQ(listener.Accept(0, &cancel, &idle), NetResult::kTimedOut);
}

TEST(TcpSocket, ResolvesIpv4Only) {
  std::vector<platform::Ipv4Endpoint> endpoints;
  ASSERT_EQ(platform::ResolveIpv4("127.0.0.1", 4500, kTimeoutMs, nullptr, &endpoints), NetResult::kOk);
  ASSERT_EQ(endpoints.size(), 1u);
  EXPECT_EQ(endpoints[0].address, platform::kIpv4Loopback);
  EXPECT_EQ(endpoints[0].port, 4500);
  EXPECT_EQ(platform::ResolveIpv4("::1", 4500, kTimeoutMs, nullptr, &endpoints), NetResult::kFailed);
  EXPECT_TRUE(endpoints.empty());
  EXPECT_EQ(platform::ResolveIpv4("127.0.0.1", 65536, kTimeoutMs, nullptr, &endpoints), NetResult::kFailed);
  platform::CancelSignal cancel;
  cancel.Fire();
  EXPECT_EQ(platform::ResolveIpv4("127.0.0.1", 1, kTimeoutMs, &cancel, &endpoints), NetResult::kCancelled);
}

}  // namespace
