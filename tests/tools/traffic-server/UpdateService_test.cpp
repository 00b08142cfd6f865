/*
 * Runs trafficserver::UpdateService for one conversation on a thread and drives
 * traffic::CheckUpdates against it over loopback. It checks the client's result flags and notices,
 * the server's conversation report and its formatted line, and the files that reach the program
 * folder. OneConversation listens on a free port, serves one client in the background, and joins
 * before the report is read. The cases are two maps with an update and two jam files, a wrong
 * login, and the demo city's jams, which the jam loader then applies on a headless draw context.
 */
#include "tools/traffic-server/UpdateService.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/draw/jams/jJamLoader.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tools/mapgen/city/DemoJams.h"
#include "traffic/CheckUpdates.h"

namespace {

using trafficserver::UpdateConversationReport;
using trafficserver::UpdateService;
using trafficserver::UpdateServiceOptions;

// kStepMs goes to CheckUpdates as its last argument, and kAcceptMs is how long ServeOne waits for
// the client.
constexpr int kStepMs = 5000;
constexpr uint32_t kAcceptMs = 10000;

std::string Jam(const std::string& name) {
  mapwriter::JamFileWriter writer;
  // A small jam file of kind M with one record. The name makes a.jam and b.jam differ in their
  // bytes.
  writer.Kind('M').Version(3).Name(name).MapVersion(1);
  writer.Record({3, 10, -1, 0.0, 0});
  return writer.Bytes();
}

// The service in a thread for one conversation; the report once it has ended.
class OneConversation {
 public:
  explicit OneConversation(UpdateServiceOptions options) : m_service(std::move(options)) {
    // The thread starts only if listening worked, so Listening() tells the test whether a client
    // can connect at all.
    m_listening = m_service.Listen(0);
    if (m_listening) m_thread = std::thread([this] { m_served = m_service.ServeOne(kAcceptMs, &m_report); });
  }
  ~OneConversation() { Join(); }
  bool Listening() const { return m_listening; }
  uint16_t Port() const { return m_service.Port(); }
  const UpdateConversationReport& Report() {
    // The thread fills m_report, so Report joins first and the caller sees it only after the
    // conversation has ended.
    Join();
    return m_report;
  }

 private:
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  UpdateService m_service;
  bool m_listening = false;
  bool m_served = false;
  UpdateConversationReport m_report;
  std::thread m_thread;
};

uint32_t Download(uint16_t port, const char16_t* first, const char16_t* second,
                  const std::u16string& login, std::vector<std::u16string>& notices) {
  // The server address and password are fixed, and the maps are the first two names, either of
  // which may be null. The other arguments are the same in every test.
  return traffic::CheckUpdates(first, second, u"127.0.0.1", port, login, u"secret", true, 60, 0, 0,
                               0, false, notices, kStepMs);
}

TEST(UpdateService, HandsOutEachMapsUpdateThenJamsThenTheNotices) {
  testsupport::TempFolder served;
  testsupport::ScopedProgramFolder program;
  const std::string updateBytes = testsupport::UpdateOverlayWriter().Version(2).Speed(0x3205).Bytes();
  ASSERT_TRUE(platform::WriteFileAtomically(served.File(u"a.prod.upd"), updateBytes));
  ASSERT_TRUE(platform::WriteFileAtomically(served.File(u"a.jam"), Jam("A")));
  ASSERT_TRUE(platform::WriteFileAtomically(served.File(u"b.jam"), Jam("B")));
  // The served jam's modification time, which the copy in the program folder must keep.
  const int64_t jamTime = platform::FileModificationTime(served.File(u"b.jam"));

  UpdateServiceOptions options;
  options.folder = served.Path();
  options.login = u"user";
  options.password = u"secret";
  options.notices = {u"first", u"second"};
  OneConversation server(options);
  ASSERT_TRUE(server.Listening());
  std::vector<std::u16string> notices;
  // The maps are asked for by paths in other folders; the report keeps only their file names.
  EXPECT_EQ(Download(server.Port(), u"/maps/a.dcm", u"/far/b.dcm.zip", u"user", notices), 0x1u | 0x2u | 0x8u);
  EXPECT_EQ(notices, (std::vector<std::u16string>{u"first", u"second"}));
  const UpdateConversationReport& report = server.Report();
  EXPECT_EQ(report.failure, "");
  EXPECT_EQ(report.maps, (std::vector<std::u16string>{u"a.dcm", u"b.dcm.zip"}));
  EXPECT_EQ(report.files, (std::vector<std::u16string>{u"a.prod.upd", u"a.jam", u"b.jam"}));
  EXPECT_EQ(report.taken, 5);
  EXPECT_EQ(trafficserver::FormatReport(report),
            "DK03 maps \"a.dcm\" \"b.dcm.zip\": sent a.prod.upd a.jam b.jam, 5 taken");
  // The update arrives byte for byte in the program folder.
  EXPECT_EQ(testsupport::ReadFileText(program.File(u"a.prod.upd")), updateBytes);
  EXPECT_EQ(platform::FileModificationTime(program.File(u"b.jam")), jamTime);
}

TEST(UpdateService, AWrongLoginGetsAccessDenied) {
  testsupport::TempFolder served;
  testsupport::ScopedProgramFolder program;
  UpdateServiceOptions options;
  options.folder = served.Path();
  options.login = u"user";
  options.password = u"secret";
  OneConversation server(options);
  ASSERT_TRUE(server.Listening());
  std::vector<std::u16string> notices;
  // A login other than the one in the options gets 0x20000. The report, which names no maps,
  // formats as access denied.
  EXPECT_EQ(Download(server.Port(), u"/maps/a.dcm", nullptr, u"intruder", notices), 0x20000u);
  EXPECT_TRUE(server.Report().accessDenied);
  EXPECT_EQ(trafficserver::FormatReport(server.Report()), "DK03 maps (none): access denied");
}

// The demo city's jams travel from the server's folder to the program folder, and the jam
// loader applies them there.
TEST(UpdateService, TheDemoCitysJamsArriveAndApply) {
  testsupport::TempFolder served;
  ASSERT_TRUE(platform::WriteFileAtomically(served.File(u"democity.jam"),
                                            mapgen::BuildDemoJams(mapgen::CityOptions{10, 1})));
  testsupport::ScopedProgramFolder program;
  ASSERT_TRUE(testsupport::WriteDemoCityMap(program));
  const std::u16string map = program.File(u"democity.dcm");

  UpdateServiceOptions options;
  // The options set no login, and a client logging in under any name is served.
  options.folder = served.Path();
  OneConversation server(options);
  ASSERT_TRUE(server.Listening());
  std::vector<std::u16string> notices;
  // The map's full path in the program folder is the one name asked for.
  EXPECT_EQ(Download(server.Port(), map.c_str(), nullptr, u"anyone", notices), 0x2u);
  EXPECT_EQ(testsupport::ReadFileText(program.File(u"democity.jam")),
            testsupport::ReadFileText(served.File(u"democity.jam")));

  testsupport::FakeClock clock;
  testsupport::HeadlessDrawContext context;
  // The map is added unopened and selected, and LoadJams then reads the jam file that arrived in
  // the same folder.
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, map));
  ASSERT_EQ(context.SelectMapByName(map), 0);
  EXPECT_EQ(context.LoadJams(0), kJamsApplied);
}

}  // namespace
