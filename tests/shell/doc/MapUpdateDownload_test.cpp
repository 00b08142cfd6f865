/*
 * Runs DownloadMapUpdates against a local scripted traffic server and checks the context's
 * drawing-busy state and traffic display afterwards. An exchange the server completes leaves the
 * state at done and returns 0. A port with no listener returns the no-connection code and leaves
 * the state at failed. SetUp points the document at the loopback address with zero connect
 * attempts and zero waits, so a refused connection fails at once.
 */
#include "shell/doc/MapUpdateDownload.h"

#include <gtest/gtest.h>

#include "engine/screen/jScreenContext.h"
#include "platform/ShellServices.h"
#include "platform/net/TcpSocket.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace {

using testsupport::TrafficStep;

constexpr int kStepMs = 5000;

struct MapUpdateDownloadTest : ::testing::Test, testsupport::ShellDocument<> {
  void SetUp() override {
    platform::ResetShellServices();
    doc.updateServer = u"127.0.0.1";
    doc.login = u"user";
    doc.password = u"secret";
    doc.connectAttempts = 0;
    doc.connectWaitS = 0;
  }
  std::vector<std::u16string> notices;
};

TEST_F(MapUpdateDownloadTest, TheBusyCircleKeepsAGoodResult) {
  // The expected name list is a count of one, a length of five, then each character of a.dcm
  // followed by a zero byte.
  std::vector<uint8_t> names = testsupport::WireU32(1);
  names.push_back(5);
  for (const char c : std::string("a.dcm")) names.insert(names.end(), {static_cast<uint8_t>(c), 0});
  testsupport::FakeTrafficServer server({{TrafficStep::Expect({'D', 'K', '0', '3'}), TrafficStep::SendByte(1),
                                          TrafficStep::ReadFramed(1), TrafficStep::SendU16(1),
                                          TrafficStep::Expect(names), TrafficStep::SendU16(5)}});
  doc.updatePort = server.Port();
  EXPECT_EQ(DownloadMapUpdates(doc, u"/maps/a.dcm", u"", notices, kStepMs), 0u);
  EXPECT_EQ(context.DrawingBusy(), kDrawingBusyDone);
  EXPECT_EQ(context.trafficStateDisplay.load(), 1);
}

TEST_F(MapUpdateDownloadTest, NoConnectionShowsAFailure) {
  {
    // The listener closes at the block's end, so nothing accepts on its port when the download
    // connects.
    platform::TcpListener closed;
    ASSERT_TRUE(closed.Listen());
    doc.updatePort = closed.Port();
  }
  EXPECT_EQ(DownloadMapUpdates(doc, u"/maps/a.dcm", u"", notices, kStepMs), traffic::kUpdateNoConnection);
  EXPECT_EQ(context.DrawingBusy(), kDrawingBusyFailed);
  EXPECT_EQ(context.trafficStateDisplay.load(), 1);
}

}  // namespace
}  // namespace shell
