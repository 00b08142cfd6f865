/*
 * Runs traffic::CheckUpdates against a scripted TCP server on the loopback address and checks the
 * result flags it returns, the bytes each side exchanged, the files it stored in a temporary
 * program folder, and the lines it wrote to the history and error logs. Each test builds the
 * server's side as a TrafficScript from LoggedIn, AddFile and Then, hands it to a
 * FakeTrafficServer, and calls CheckUpdates through the fixture's Run with a Call of arguments.
 * Afterwards it reads the server's record and both logs. Shell services are reset around every
 * test, so the recorded internet and socket requests start empty. Error paths are reached by
 * failing sends from a set count, capping file size with rlimit, stalling or dripping the server,
 * or cancelling a call running on a second thread.
 */
#include "traffic/CheckUpdates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "tests/support/program/ErrorLogLines.h"
#include "engine/draw/jams/jJamLoader.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/ShellServices.h"
#include "platform/net/TcpSocket.h"
#include "platform/Text.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/DemoJams.h"
#include "traffic/HistoryLog.h"

namespace check_updates_test {

using testsupport::Concat;
using testsupport::TrafficScript;
using testsupport::TrafficStep;
using testsupport::Utf16LeBytes;
using testsupport::WireU16;
using testsupport::WireU32;

// The byte the server sends right after the client's tag; ReadFramed is given the same value to
// read the client's framed request.
constexpr uint8_t kKey = 0x5A;
// The file time carried in every package; the first test checks that the stored file's
// modification time equals it.
constexpr int64_t kPackageTime = 1700000000;  // 2023-11-14 22:13:20 UTC
// Network steps wait this long; long enough for a loaded machine, short for the stall cases.
constexpr int kStepMs = 2000;
// The shorter step wait for stall cases, so a read that must time out ends after about this long
// rather than kStepMs.
constexpr int kStallStepMs = 200;
// History drops this many leading characters from each line; a line shorter than that is kept
// whole between angle brackets, so a missing stamp shows up in a failed comparison.
constexpr size_t kStampChars = 20;  // "YYYY-MM-DD hh:mm:ss "

// Copies the characters byte for byte; used for the tag, the data of packages and Expect steps.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The names block as the server expects it, written apart from the client's encoder.
std::vector<uint8_t> NamesBlock(std::initializer_list<std::u16string_view> names) {
  // A 32-bit count of names comes first; for example {"a.dcm"} gives 4 count bytes, one length
  // byte of 5 and 10 bytes of UTF-16LE, 15 bytes in all.
  std::vector<uint8_t> out = WireU32(static_cast<uint32_t>(names.size()));
  for (const std::u16string_view name : names) {
    // The length is the name's count of UTF-16 units in one byte, so only names of at most 255
    // units encode correctly; the 300-character case passes a name already cut to 255.
    out.push_back(static_cast<uint8_t>(name.size()));
    const std::vector<uint8_t> chars = Utf16LeBytes(name);
    out.insert(out.end(), chars.begin(), chars.end());
  }
  return out;
}

// A one-record jam file of kind 'M', version 3, map version 7; the name changes its content, which
// lets tests tell an old stored file from a new one.
std::string ValidJam(const std::string& name = "Moscow") {
  mapwriter::JamFileWriter writer;
  writer.Kind('M').Version(3).Name(name).MapVersion(7);
  writer.Record({12, 20, -1, 0.0, 0});
  return writer.Bytes();
}

// A small update file that the client accepts and stores; RefusedFiles cuts it to 9 bytes to get
// one it refuses.
std::string ValidUpdate() {
  return testsupport::UpdateOverlayWriter().Version(3).MapVersion(-1).Speed(0x1234).Stamp(5).Bytes();
}

// The server's side up to the loop: the tag, the key, the request, reply 1 and the names.
TrafficScript LoggedIn(const std::vector<uint8_t>& names) {
  // Expects the four tag bytes, sends the key, reads the framed request, answers 1 (the login
  // accepted; 7 gives "Access denied"), then expects exactly the names block given.
  return {TrafficStep::Expect(Bytes("DK03")), TrafficStep::SendByte(kKey),
          TrafficStep::ReadFramed(kKey), TrafficStep::SendU16(1), TrafficStep::Expect(names)};
}

// Answer 3 and its package; with taken, the client's confirmation is read too.
void AddFile(TrafficScript& script, std::u16string_view name, const std::string& data,
             bool taken) {
  // After answer 3 the client sends one u16 (the records show 2) to ask for the file, then the
  // framed package follows; a stored file is then confirmed with one more u16 (1 in the records).
  script.push_back(TrafficStep::SendU16(3));
  script.push_back(TrafficStep::ReadU16());
  script.push_back(TrafficStep::SendFramedPackage(name, kPackageTime, Bytes(data)));
  // A refused file gets no confirmation, so the script goes straight on to the next answer.
  if (taken) script.push_back(TrafficStep::ReadU16());
}

// Takes the script by value, so the caller's script is left as it was.
TrafficScript Then(TrafficScript script, std::initializer_list<TrafficStep> more) {
  script.insert(script.end(), more.begin(), more.end());
  return script;
}

// Makes the client's sends fail from the nth on while it lives.
class ScopedSendFailure {
 public:
  // Sends from the nth on fail while the object lives; the destructor passes 0 so later calls send
  // normally, and copying is deleted so that reset happens once.
  explicit ScopedSendFailure(int nthSend) { traffic::FailUpdateSendsFrom(nthSend); }
  ~ScopedSendFailure() { traffic::FailUpdateSendsFrom(0); }
  ScopedSendFailure(const ScopedSendFailure&) = delete;
  ScopedSendFailure& operator=(const ScopedSendFailure&) = delete;
};

// Arguments for one CheckUpdates call: by default one map, no second, both credentials set,
// logging on, no extra connect attempts, no pause between them, the connection released at the
// end, and the normal step wait.
struct Call {
  std::u16string first = u"/maps/Moscow.dcm";
  std::u16string second;
  std::u16string login = u"user";
  std::u16string password = u"secret";
  bool logging = true;
  // attempts is the count of extra connect attempts after the first and waitS the pause before
  // each, in seconds; three attempts with 0 give three "Extra attempt n after 0 sec" lines.
  int attempts = 0;
  int waitS = 0;
  // With hold the internet connection stays open after the call and no "Disconnect" line is
  // written.
  bool hold = false;
  int stepMs = kStepMs;
};

class CheckUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetShellServices(); }
  void TearDown() override { platform::ResetShellServices(); }

  // Clears notices first so a test sees only this call's notices; an empty first map is passed as
  // null while the second is passed as an empty string.
  uint32_t Run(const Call& call, uint16_t port) {
    notices.clear();
    // The 60 here is the internet request's time-out in seconds; the first test reads it back as
    // 60000 ms in the shell record.
    return traffic::CheckUpdates(call.first.empty() ? nullptr : call.first.c_str(),
                                 call.second.c_str(), u"127.0.0.1", port, call.login,
                                 call.password, call.logging, 60, call.attempts, call.waitS, 0,
                                 call.hold, notices, call.stepMs);
  }

  // The history log's messages, without their time stamps.
  std::vector<std::string> History() const {
    // Reads the log of the current program folder, so after a test switches folders it reads that
    // folder's log.
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFileText(HistoryLogPath()));
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line.size() >= kStampChars ? line.substr(kStampChars) : "<" + line + ">");
    }
    return lines;
  }

  // The stored file's path in UTF-8, as the history log writes it inside "Save file" lines.
  std::string Path(std::u16string_view name) const {
    return platform::Utf16ToUtf8(folder.File(name));
  }

  // Every stored file and History.txt land in this folder; cases that need an empty folder of
  // their own create another ScopedProgramFolder.
  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  // Filled by CheckUpdates with the text of each notice it keeps, in arrival order.
  std::vector<std::u16string> notices;
};

TEST_F(CheckUpdatesTest, AStoredJamFileOfTheFirstMapConversesAsThePartSays) {
  TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
  AddFile(script, u"Moscow.jam", ValidJam(), true);
  script.push_back(TrafficStep::SendU16(5));
  testsupport::FakeTrafficServer server({script});

  // 0x2 is the flag for a jam file of the first map, as the flag cases show.
  EXPECT_EQ(Run({}, server.Port()), 0x2u);
  ASSERT_TRUE(server.WaitDone());
  const testsupport::TrafficRecord record = server.Records().at(0);
  EXPECT_EQ(record.failure, "");
  // 2 asked for the announced file and 1 confirmed it was stored.
  EXPECT_EQ(record.u16s, (std::vector<uint16_t>{2, 1}));
  ASSERT_EQ(record.bodies.size(), 1u);
  // The one framed body the client sent must match the login and password laid out by
  // WireRequestBody.
  EXPECT_EQ(record.bodies[0], testsupport::WireRequestBody(u"user", u"secret", 0x1A1F));

  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"Moscow.jam")), ValidJam());
  struct stat info {};
  ASSERT_EQ(stat(Path(u"Moscow.jam").c_str(), &info), 0);
  // The stored file takes the package's time as its modification time.
  EXPECT_EQ(info.st_mtime, kPackageTime);

  const std::string port = std::to_string(server.Port());
  // The credentials never reach the log: the connect line shows *** in their place.
  EXPECT_EQ(History(), (std::vector<std::string>{
                           "Connection to 'The Internet' - OK",
                           "Connect to socket 127.0.0.1:" + port + " by *** - OK",
                           "Save file \"" + Path(u"Moscow.jam") + "\" [2026-03-14 09:26] - OK",
                           "Disconnect from 'The Internet' - OK",
                           "Stop checking updates",
                       }));
  // One internet request was made with the shown priority, not exclusive, and a 60000 ms time-out;
  // one socket version was asked for, and both counters are back at zero once the call is over.
  const platform::ShellServiceRecord& shell = platform::ShellServices();
  ASSERT_EQ(shell.internetRequests.size(), 1u);
  EXPECT_EQ(shell.internetRequests[0].destination, u"The Internet");
  EXPECT_EQ(shell.internetRequests[0].priority, 0x80u);
  EXPECT_FALSE(shell.internetRequests[0].exclusive);
  EXPECT_EQ(shell.internetRequests[0].timeoutMs, 60000u);
  EXPECT_EQ(shell.socketVersions, (std::vector<uint16_t>{0x0101}));
  EXPECT_EQ(shell.socketStarts, 0);
  EXPECT_EQ(shell.internetOpen, 0);
}

// Flags seen here: first map's update 0x1 and jam 0x2, second map's update 0x4 and jam 0x8. Letter
// case of the name is ignored when matching, and "Moscow.dcm.jam" matches no stem, so it gets no
// flag.
TEST_F(CheckUpdatesTest, FileNamesSetTheFlagsOfTheirMap) {
  // A file of a map is stored under the map's own stem, as the loaders look for it; a file of
  // no map keeps the name it came under.
  struct Case {
    const char16_t* name;
    bool update;
    uint32_t flags;
    const char16_t* stored;
  };
  const Case cases[] = {
      {u"Moscow.jam", false, 0x2, u"Moscow.jam"},
      {u"MOSCOW.PROD.UPD", true, 0x1, u"Moscow.prod.upd"},
      {u"moscow.JAM", false, 0x2, u"Moscow.jam"},
      {u"Piter.jam", false, 0x8, u"Piter.jam"},
      {u"piter.prod.upd", true, 0x4, u"Piter.prod.upd"},
      {u"Elsewhere.jam", false, 0x0, u"Elsewhere.jam"},
      {u"Moscow.dcm.jam", false, 0x0, u"Moscow.dcm.jam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    // A fresh folder per case, so the listing below holds only this case's file.
    testsupport::ScopedProgramFolder own;
    TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm", u"Piter.dcm.zip"}));
    AddFile(script, c.name, c.update ? ValidUpdate() : ValidJam(), true);
    script.push_back(TrafficStep::SendU16(5));
    testsupport::FakeTrafficServer server({script});
    Call call;
    // The second map's stem is "Piter": the ".dcm.zip" ending is left off when it is matched to
    // "piter.prod.upd".
    call.second = u"/other/maps/Piter.dcm.zip";
    EXPECT_EQ(Run(call, server.Port()), c.flags);
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Records().at(0).failure, "");
    std::vector<std::string> names;
    // Lists the folder without the history log; exactly one name must remain, so no second copy
    // under the name as sent exists.
    for (const auto& entry : std::filesystem::directory_iterator(platform::Utf16ToUtf8(own.Path()))) {
      if (entry.path().filename() != "History.txt") names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{platform::Utf16ToUtf8(c.stored)});
    bool logged = false;
    for (const std::string& line : History()) {
      // The save line must name the stored path, not the name as sent.
      logged = logged || line.starts_with("Save file \"" + platform::Utf16ToUtf8(own.File(c.stored)) + "\" [");
    }
    EXPECT_TRUE(logged);
  }
}

TEST_F(CheckUpdatesTest, TheNamesBlockNamesTheMapFiles) {
  // 300 units: 296 'n' plus ".dcm", longer than the one-byte length allows.
  const std::u16string longName = std::u16string(296, u'n') + u".dcm";
  struct Case {
    const char* label;
    std::u16string first;
    std::u16string second;
    std::vector<uint8_t> block;
  };
  // No first map gives 0xFFFFFFFF alone even with a second map given; folders are stripped at '/'
  // or '\', and the long name is cut to 255 units.
  const Case cases[] = {
      {"no map", u"", u"/maps/b.dcm", WireU32(0xFFFFFFFF)},
      {"one map", u"/maps/a.dcm", u"", NamesBlock({u"a.dcm"})},
      {"backslash folders", u"C:\\maps\\a.dcm", u"", NamesBlock({u"a.dcm"})},
      {"two maps", u"/maps/a.dcm", u"/x/b.dcm", NamesBlock({u"a.dcm", u"b.dcm"})},
      {"300 characters", u"/maps/" + longName, u"",
       NamesBlock({std::u16string_view(longName).substr(0, 255)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(traffic::BuildMapNamesBlock(c.first, c.second), c.block);
  }
  // On the wire too: no map, then 5 at once.
  testsupport::FakeTrafficServer server({Then(LoggedIn(WireU32(0xFFFFFFFF)), {TrafficStep::SendU16(5)})});
  Call call;
  call.first.clear();
  EXPECT_EQ(Run(call, server.Port()), 0u);
  ASSERT_TRUE(server.WaitDone());
  EXPECT_EQ(server.Records().at(0).failure, "");
}

// The bracket numbers mark where a read failed: [1] waiting for the key, [2] for the login reply,
// [3] for an answer in the loop, [4] inside a package. A read failure gives 0x30000, an access
// denial 0x20000.
TEST_F(CheckUpdatesTest, ResultsAndLinesOfTheLoginAndTheLoop) {
  struct Case {
    const char* label;
    TrafficScript script;
    uint32_t result;
    const char* line;  // the line before "Disconnect ..."
    const char* logged;  // the error-log line of a reply refused; null when none
  };
  const std::vector<uint8_t> names = NamesBlock({u"Moscow.dcm"});
  // A jam is stored and then the server closes: the stored flag 0x2 survives, ORed with the
  // failure, giving 0x30002.
  TrafficScript jamThenClose = LoggedIn(names);
  AddFile(jamThenClose, u"Moscow.jam", ValidJam(), true);
  jamThenClose.push_back(TrafficStep::Close());
  const Case cases[] = {
      {"close before the key",
       {TrafficStep::Expect(Bytes("DK03")), TrafficStep::Close()},
       0x30000,
       "Read failed [1]",
       nullptr},
      {"close before the reply",
       {TrafficStep::Expect(Bytes("DK03")), TrafficStep::SendByte(kKey),
        TrafficStep::ReadFramed(kKey), TrafficStep::Close()},
       0x30000,
       "Read failed [2]",
       nullptr},
      {"reply 7",
       {TrafficStep::Expect(Bytes("DK03")), TrafficStep::SendByte(kKey),
        TrafficStep::ReadFramed(kKey), TrafficStep::SendU16(7)},
       0x20000,
       "Access denied",
       nullptr},
      {"reply 2",
       {TrafficStep::Expect(Bytes("DK03")), TrafficStep::SendByte(kKey),
        TrafficStep::ReadFramed(kKey), TrafficStep::SendU16(2)},
       0x30000,
       "Unknown error",
       "update download: login reply 2, expected 1 or 7"},
      {"close in the loop", Then(LoggedIn(names), {TrafficStep::Close()}), 0x30000,
       "Read failed [3]", nullptr},
      {"close after a stored jam", jamThenClose, 0x30002, "Read failed [3]", nullptr},
      {"a short package",
       Then(LoggedIn(names), {TrafficStep::SendU16(3), TrafficStep::ReadU16(),
                              TrafficStep::AnnounceAndClose(100, {1, 2, 3})}),
       0x30000, "Read failed [4]",
       "update download: package after answer 3 refused: body of 100 bytes cut short after byte 3"},
      {"answer 9", Then(LoggedIn(names), {TrafficStep::SendU16(9)}), 0x30000, "Unknown answer",
       "update download: answer 9, expected 3, 4 or 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both logs are emptied per case so each case checks only its own lines.
    platform::RemoveFile(HistoryLogPath());
    testsupport::ClearErrorLog();
    testsupport::FakeTrafficServer server({c.script});
    EXPECT_EQ(Run({}, server.Port()), c.result);
    // Only a reply outside the expected set leaves an error-log line; a plain close or denial
    // leaves none.
    EXPECT_EQ(testsupport::ErrorLogText(), c.logged != nullptr ? std::string(c.logged) + "\n" : "");
    const std::vector<std::string> lines = History();
    ASSERT_GE(lines.size(), 3u);
    // Every case ends with the failure line, then Disconnect, then Stop.
    EXPECT_EQ(lines[lines.size() - 3], c.line);
    EXPECT_EQ(lines[lines.size() - 2], "Disconnect from 'The Internet' - OK");
    EXPECT_EQ(lines.back(), "Stop checking updates");
  }
}

TEST_F(CheckUpdatesTest, EveryFailedSendIsLoggedWhereItHappens) {
  const std::vector<uint8_t> names = NamesBlock({u"Moscow.dcm"});
  // The server sends its side without waiting for the client's words.
  auto blind = [&](bool file) {
    TrafficScript script = {
        TrafficStep::SendByte(kKey),
        TrafficStep::SendU16(1),
        TrafficStep::SendU16(file ? 3 : 4),
        file ? TrafficStep::SendFramedPackage(u"Moscow.jam", kPackageTime, Bytes(ValidJam()))
             : TrafficStep::SendFramedPackage(u"News", kPackageTime, Utf16LeBytes(u"Hi")),
        TrafficStep::SendU16(5),
        TrafficStep::Stall()};
    return script;
  };
  struct Case {
    const char* label;
    int failFrom;
    bool file;
    uint32_t result;
    std::vector<std::string> lines;  // from the third line to "Disconnect ..."
  };
  const std::string saved = "Save file \"" + Path(u"Moscow.jam") + "\" [2026-03-14 09:26] - OK";
  // failFrom counts sends: 1 the tag, 2 the request, 3 the names (logged as [5]), 4 the package
  // request ([3]), 5 the confirmation ([4]). A failed package request still reads and stores the
  // package, then fails its confirmation and ends the loop with 0x30002.
  const Case cases[] = {
      {"the tag", 1, true, 0x30000, {"Send failed [1]"}},
      {"the request", 2, true, 0x30000, {"Send failed [2]"}},
      {"the names", 3, true, 0x30000, {"Send failed [5]"}},
      // The package is still taken, then the loop ends.
      {"the package request", 4, true, 0x30002, {"Send failed [3]", "Send failed [4]", saved}},
      {"the confirmation", 5, true, 0x2, {"Send failed [4]", saved}},
      {"a notice's confirmation is not looked at", 5, false, 0x0, {"Save notification \"News\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::RemoveFile(HistoryLogPath());
    // Removed so each case stores the file anew.
    platform::RemoveFile(folder.File(u"Moscow.jam"));
    testsupport::FakeTrafficServer server({blind(c.file)});
    {
      // Scoped to the call alone, so the server and the later reads are not affected.
      const ScopedSendFailure failing(c.failFrom);
      EXPECT_EQ(Run({}, server.Port()), c.result);
    }
    std::vector<std::string> lines = History();
    ASSERT_GE(lines.size(), 4u);
    // Skips the internet and socket lines at the front and the Disconnect and Stop lines at the
    // end.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end() - 2), c.lines);
    EXPECT_EQ(lines[lines.size() - 2], "Disconnect from 'The Internet' - OK");
  }
}

TEST_F(CheckUpdatesTest, NoLoginOrPasswordTouchesNoNetwork) {
  for (const bool noLogin : {false, true}) {
    platform::RemoveFile(HistoryLogPath());
    Call call;
    (noLogin ? call.login : call.password).clear();
    // Port 1 is never dialled: with an empty login or password the call returns 0x30000 before any
    // socket or internet request.
    EXPECT_EQ(Run(call, 1), 0x30000u);
    EXPECT_EQ(History(), (std::vector<std::string>{"Cannot check updates: no login or password"}));
  }
  EXPECT_TRUE(platform::ShellServices().socketVersions.empty());
  EXPECT_TRUE(platform::ShellServices().internetRequests.empty());
  // Without logging nothing is written at all.
  platform::RemoveFile(HistoryLogPath());
  Call quiet;
  quiet.password.clear();
  // With logging off no history file is created at all.
  quiet.logging = false;
  EXPECT_EQ(Run(quiet, 1), 0x30000u);
  EXPECT_FALSE(platform::FileExists(HistoryLogPath()));
}

TEST_F(CheckUpdatesTest, NoSocketsOrNoInternetIsNoConnection) {
  platform::ShellServices().socketStartError = 10091;
  // A failed socket start gives 0x10000 and no internet request, so sockets are started before the
  // internet connection is asked for.
  EXPECT_EQ(Run({}, 1), 0x10000u);
  EXPECT_EQ(History(), (std::vector<std::string>{"WSAStartup failed with code 10091", "Stop checking updates"}));
  EXPECT_TRUE(platform::ShellServices().internetRequests.empty());

  platform::RemoveFile(HistoryLogPath());
  platform::ResetShellServices();
  platform::ShellServices().internetResult = false;
  platform::ShellServices().internetFailure = 0x80004005;
  platform::ShellServices().internetStatus = 0x7;
  EXPECT_EQ(Run({}, 1), 0x10000u);
  // A refused internet connection shows its failure code and status in hex, joined by '-'.
  EXPECT_EQ(History(), (std::vector<std::string>{"Connection to 'The Internet' - failed (80004005-7)"}));
  EXPECT_EQ(platform::ShellServices().socketStarts, 0);
}

TEST_F(CheckUpdatesTest, EveryConnectAttemptIsLogged) {
  uint16_t port = 0;
  {
    // Listening and then closing leaves a port that refuses connections.
    platform::TcpListener closed;  // a port nobody listens on once it is closed
    ASSERT_TRUE(closed.Listen());
    port = closed.Port();
  }
  Call call;
  call.attempts = 3;
  // The first connect and all three extra attempts fail, so the result is 0x10000.
  EXPECT_EQ(Run(call, port), 0x10000u);
  const std::string p = std::to_string(port);
  EXPECT_EQ(History(), (std::vector<std::string>{
                           "Connection to 'The Internet' - OK",
                           "Connect to socket 127.0.0.1:" + p + " by *** - failed",
                           "Extra attempt 1 after 0 sec - failed",
                           "Extra attempt 2 after 0 sec - failed",
                           "Extra attempt 3 after 0 sec - failed",
                           "Disconnect from 'The Internet' - OK",
                           "Stop checking updates",
                       }));
}

TEST_F(CheckUpdatesTest, HoldingTheConnectionLeavesItOpen) {
  testsupport::FakeTrafficServer server({Then(LoggedIn(NamesBlock({u"Moscow.dcm"})), {TrafficStep::SendU16(5)})});
  Call call;
  call.hold = true;
  EXPECT_EQ(Run(call, server.Port()), 0u);
  // With hold no line starts with "Disconnect from 'The Internet'", the connection stays counted
  // as open and nothing is released.
  for (const std::string& line : History()) EXPECT_NE(line.rfind("Disconnect from 'The Internet'", 0), 0u) << line;
  EXPECT_EQ(platform::ShellServices().internetOpen, 1);
  EXPECT_EQ(platform::ShellServices().internetReleases, 0);

  // A refused release is logged as failed.
  platform::RemoveFile(HistoryLogPath());
  // A refused release does not change the result; only the Disconnect line says it failed.
  platform::ShellServices().internetReleaseResult = false;
  testsupport::FakeTrafficServer again({Then(LoggedIn(NamesBlock({u"Moscow.dcm"})), {TrafficStep::SendU16(5)})});
  EXPECT_EQ(Run({}, again.Port()), 0u);
  EXPECT_EQ(History().at(History().size() - 2), "Disconnect from 'The Internet' - failed");
}

TEST_F(CheckUpdatesTest, NoticesAreConfirmedAndKeptInOrder) {
  TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
  // Answer 4 is a notice: like a file it is asked for with 2 and, when kept, confirmed with 1.
  auto notice = [&](std::u16string_view name, std::vector<uint8_t> data, bool taken) {
    script.push_back(TrafficStep::SendU16(4));
    script.push_back(TrafficStep::ReadU16());
    script.push_back(TrafficStep::SendFramedPackage(name, kPackageTime, data));
    if (taken) script.push_back(TrafficStep::ReadU16());
  };
  notice(u"first", Utf16LeBytes(u"Привет"), true);
  // An empty notice is neither confirmed, kept nor logged.
  notice(u"empty", {}, false);
  std::vector<uint8_t> odd = Utf16LeBytes(u"ab");
  // An odd trailing byte is dropped: "abc" read as UTF-16 gives "ab".
  odd.push_back('c');
  notice(u"odd", odd, true);
  std::vector<uint8_t> nul = Utf16LeBytes(u"cut");
  // The text ends at the first NUL unit, so "cut" is kept and the "x" after it is lost.
  nul.insert(nul.end(), {0, 0, 'x', 0});
  notice(u"nul", nul, true);
  script.push_back(TrafficStep::SendU16(5));
  testsupport::FakeTrafficServer server({script});

  EXPECT_EQ(Run({}, server.Port()), 0u);
  EXPECT_EQ(notices, (std::vector<std::u16string>{u"Привет", u"ab", u"cut"}));
  ASSERT_TRUE(server.WaitDone());
  EXPECT_EQ(server.Records().at(0).failure, "");
  // 2,1 for "first", 2 alone for "empty", then 2,1 for "odd" and for "nul".
  EXPECT_EQ(server.Records().at(0).u16s, (std::vector<uint16_t>{2, 1, 2, 2, 1, 2, 1}));
  const std::vector<std::string> lines = History();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
            (std::vector<std::string>{"Save notification \"first\"", "Save notification \"odd\"",
                                      "Save notification \"nul\""}));
}

TEST_F(CheckUpdatesTest, RefusedFilesAreNotWrittenNorConfirmed) {
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"Moscow.jam"), ValidJam("Old")));
  const std::string oldJam = testsupport::ReadFileText(folder.File(u"Moscow.jam"));
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"Moscow.prod.upd"), ValidUpdate()));
  std::string truncated = ValidUpdate();
  // Nine bytes is short enough that the update's lists run past its end.
  truncated.resize(9);
  struct Case {
    const char16_t* name;
    std::string data;
  };
  // Names are refused for a leading '.', a path separator, a control character, or an ending that
  // is not a stored kind (".so", ".dcm"); contents are refused when too short, cut short, or
  // truncated.
  const Case cases[] = {
      {u"../x.jam", ValidJam()},     {u"a/b.jam", ValidJam()},   {u"a\\b.jam", ValidJam()},
      {u".jam", ValidJam()},         {u"x.so", ValidJam()},      {u"democity.dcm", ValidJam()},
      {u"Moscow.jam", "JA"},         {u"Moscow.jam", "JAM04xx"}, {u"Moscow.prod.upd", truncated},
      {u"bad\x01.jam", ValidJam()},
  };
  TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
  for (const Case& c : cases) AddFile(script, c.name, c.data, false);
  script.push_back(TrafficStep::SendU16(5));
  testsupport::FakeTrafficServer server({script});

  // The conversation goes on to its end, but a file not kept fails the refresh.
  EXPECT_EQ(Run({}, server.Port()), traffic::kUpdateFileNotStored);
  ASSERT_TRUE(server.WaitDone());
  EXPECT_EQ(server.Records().at(0).failure, "");
  // Each refused file got only its request 2, never a confirmation.
  EXPECT_EQ(server.Records().at(0).u16s, std::vector<uint16_t>(std::size(cases), 2));
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"Moscow.jam")), oldJam);
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"Moscow.prod.upd")), ValidUpdate());
  EXPECT_FALSE(platform::FileExists(folder.File(u"democity.dcm")));
  EXPECT_FALSE(platform::FileExists(folder.File(u"x.so")));
  // Nothing else lies in the folder: no temporary file was left.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.NativePath())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "Moscow.jam" || name == "Moscow.prod.upd" || name == "History.txt" ||
                name.find("errors") != std::string::npos)
        << name;
    ++entries;
  }
  // At least the two old files and the history log; an error-log file may add one more.
  EXPECT_GE(entries, 3u);
  size_t failed = 0;
  // Each refused file has one " - failed" save line in the history.
  for (const std::string& line : History()) failed += line.ends_with("\" - failed");
  EXPECT_EQ(failed, std::size(cases));
  // One error-log line a refused file: its name as sent (control characters shown as '?') and
  // what its reader found against what it expected.
  const std::vector<std::string> logged = testsupport::ErrorLogLines();
  // Six of the lines are checked word for word; the rest only count.
  EXPECT_EQ(logged.size(), std::size(cases)) << testsupport::ErrorLogText();
  for (const std::string expected :
       {"update download: file \"../x.jam\" not stored: the name begins with '.'",
        "update download: file \"a/b.jam\" not stored: the name holds a path separator",
        "update download: file \"Moscow.jam\" not stored: bad jam file: 2 bytes are too few for a "
        "header",
        "update download: file \"Moscow.jam\" not stored: bad jam file: the header is cut short "
        "at 7 bytes (name of 120 bytes, 138 needed)",
        "update download: file \"Moscow.prod.upd\" not stored: the update file of 9 bytes is "
        "truncated or malformed (its lists pass its end)",
        "update download: file \"bad?.jam\" not stored: the name holds a control character"}) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), expected), logged.end())
        << expected << "\n" << testsupport::ErrorLogText();
  }
}

// Limits the size of any file the process writes while it lives (root is held by it too), and
// keeps the signal a write past it raises from ending the process: the write fails instead, as
// on a full card.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    // Saves the old limit before lowering it and ignores SIGXFSZ first, so no write can meet the
    // lower limit while the signal would still end the process.
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Only the soft limit changes; the hard limit stays as it was so the destructor can raise the
    // soft one back.
    limit.rlim_cur = bytes;
    // Set reports whether the limit took effect; the full case asserts it.
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Restores the limit and then the earlier handler.
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool Set() const { return m_set; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = SIG_DFL;
  bool m_set = false;
};

// A jam file the program folder cannot take fails the refresh as a refused one does: the
// conversation still takes the next file (an update, stored and flagged), the old jam file stays,
// and the history log says " - failed". Each way works for root as for a user.
TEST_F(CheckUpdatesTest, AFileTheFolderCannotTakeFailsTheRefreshAndKeepsTheOldFile) {
  // The big jam of 4000 records must be larger than this (asserted below) so its write hits the
  // limit.
  constexpr rlim_t kFullAt = 64 * 1024;
  mapwriter::JamFileWriter big;
  big.Kind('M').Version(3).Name("Moscow").MapVersion(7);
  for (int32_t road = 1; road <= 4000; ++road) big.Record({road, 20, -1, 0.0, 0});
  const std::string bigJam = big.Bytes();
  ASSERT_GT(bigJam.size(), kFullAt);
  enum class Way { kFull, kDirectoryInTheWay, kNoFolder };
  const struct {
    const char* label;
    Way way;
    // When the folder is a file, the following update cannot be stored either, so the
    // first-product flag is missing and the update is not confirmed.
    uint32_t result;
  } cases[] = {
      {"the folder is full", Way::kFull,
       traffic::kUpdateFileNotStored | traffic::kUpdateFirstProduct},
      {"a folder in the file's place", Way::kDirectoryInTheWay,
       traffic::kUpdateFileNotStored | traffic::kUpdateFirstProduct},
      {"the program folder is a file", Way::kNoFolder, traffic::kUpdateFileNotStored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::ScopedProgramFolder own;
    const std::string oldJam = ValidJam("Old");
    if (c.way == Way::kDirectoryInTheWay) {
      // A directory sits where the jam file would go, so it cannot be replaced.
      std::filesystem::create_directory(platform::Utf16ToUtf8(own.File(u"Moscow.jam")));
    } else {
      ASSERT_TRUE(platform::WriteFileAtomically(own.File(u"Moscow.jam"), oldJam));
    }
    // The program folder becomes the path of a regular file, so nothing can be created inside it.
    if (c.way == Way::kNoFolder) platform::SetProgramFolder(own.File(u"Moscow.jam"));
    TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
    AddFile(script, u"Moscow.jam", bigJam, false);
    AddFile(script, u"Moscow.prod.upd", ValidUpdate(), c.way != Way::kNoFolder);
    script.push_back(TrafficStep::SendU16(5));
    testsupport::FakeTrafficServer server({script});
    uint32_t result = 0;
    {
      // Optional so only the full case is limited; the scope ends before any check, so the reads
      // below run without the limit.
      std::optional<ScopedFileSizeLimit> full;
      if (c.way == Way::kFull) {
        full.emplace(kFullAt);
        ASSERT_TRUE(full->Set());
      }
      result = Run({}, server.Port());
    }
    EXPECT_EQ(result, c.result);
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Records().at(0).failure, "");
    if (c.way == Way::kNoFolder) {
      // The folder is put back before reading the old file, and the history checks are skipped for
      // this case.
      platform::SetProgramFolder(own.Path());
      EXPECT_EQ(testsupport::ReadFileText(own.File(u"Moscow.jam")), oldJam);
      continue;
    }
    if (c.way == Way::kDirectoryInTheWay) {
      EXPECT_TRUE(platform::IsDirectory(own.File(u"Moscow.jam")));
    } else {
      EXPECT_EQ(testsupport::ReadFileText(own.File(u"Moscow.jam")), oldJam);
    }
    // The update after the failed jam was still stored.
    EXPECT_EQ(testsupport::ReadFileText(own.File(u"Moscow.prod.upd")), ValidUpdate());
    const std::vector<std::string> history = History();
    EXPECT_NE(
        std::find(history.begin(), history.end(),
                  "Save file \"" + platform::Utf16ToUtf8(own.File(u"Moscow.jam")) + "\" - failed"),
        history.end());
    // No temporary file is left beside the files.
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::Utf16ToUtf8(own.Path()))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "Moscow.jam" || name == "Moscow.prod.upd" || name == "History.txt" ||
                  name.find("errors") != std::string::npos)
          << name;
    }
  }
}

TEST_F(CheckUpdatesTest, AStallInsideAPackageFailsAfterTheWait) {
  TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
  script.push_back(TrafficStep::SendU16(3));
  script.push_back(TrafficStep::ReadU16());
  // Announces a 1000-byte body, sends three bytes and then stalls mid-package.
  script.push_back(TrafficStep::SendRaw(Concat({WireU32(1000), {1, 2, 3}})));
  script.push_back(TrafficStep::Stall());
  testsupport::FakeTrafficServer server({script});
  Call call;
  // The read inside the package waits this long before failing with [4].
  call.stepMs = kStallStepMs;
  EXPECT_EQ(Run(call, server.Port()), 0x30000u);
  EXPECT_EQ(History().at(History().size() - 3), "Read failed [4]");
}

TEST_F(CheckUpdatesTest, ACancelEndsAStallAndASecondCallGetsZeroMeanwhile) {
  testsupport::FakeTrafficServer server({Then(LoggedIn(NamesBlock({u"Moscow.dcm"})), {TrafficStep::Stall()})});
  std::atomic<uint32_t> result{1};
  // Runs on its own thread with a 60000 ms step wait, so only the cancel can end its stalled read
  // quickly.
  std::thread download([&] {
    std::vector<std::u16string> own;
    result = traffic::CheckUpdates(u"/maps/Moscow.dcm", nullptr, u"127.0.0.1", server.Port(), u"user",
                                   u"secret", true, 60, 0, 0, 0, false, own, 60000);
  });
  // The names block has arrived: the download now waits for an answer.
  const size_t sent = 4 + testsupport::WireFrame(testsupport::WireRequestBody(u"user", u"secret", 0x1A1F)).size() +
                      NamesBlock({u"Moscow.dcm"}).size();
  ASSERT_TRUE(server.WaitBytes(sent));
  std::vector<std::u16string> other;
  // A second call while the first is running returns 0 at once.
  EXPECT_EQ(traffic::CheckUpdates(u"/maps/Moscow.dcm", nullptr, u"127.0.0.1", server.Port(), u"user",
                                  u"secret", true, 60, 0, 0, 0, false, other, 60000),
            0u);
  traffic::CancelCheckUpdates();
  download.join();
  // The cancelled call fails as a read in the loop.
  EXPECT_EQ(result.load(), 0x30000u);
  const std::vector<std::string> lines = History();
  EXPECT_EQ(lines.at(lines.size() - 3), "Read failed [3]");
  EXPECT_EQ(lines.back(), "Stop checking updates");

  // The cancel was for that conversation only.
  testsupport::FakeTrafficServer next({Then(LoggedIn(NamesBlock({u"Moscow.dcm"})), {TrafficStep::SendU16(5)})});
  // The cancel applied to the earlier conversation only; a new call runs normally.
  EXPECT_EQ(Run({}, next.Port()), 0u);
}

// The demo city's jams sent under another letter case are stored as the jam loader looks for
// them, beside no copy under the name as sent, and the loader applies them.
TEST_F(CheckUpdatesTest, DemoCityJamsSentInCapitalsAreStoredUnderTheMapsStemAndApplied) {
  std::string error;
  const std::u16string map = folder.File(u"democity.dcm");
  // A map with options {10, 1}; its jams are built with the same options so the loader can apply
  // them.
  ASSERT_TRUE(mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, map, nullptr, &error)) << error;
  const std::string jams = mapgen::BuildDemoJams(mapgen::CityOptions{10, 1});
  TrafficScript script = LoggedIn(NamesBlock({u"democity.dcm"}));
  AddFile(script, u"DEMOCITY.JAM", jams, true);
  script.push_back(TrafficStep::SendU16(5));
  testsupport::FakeTrafficServer server({script});
  Call call;
  call.first = map;
  EXPECT_EQ(Run(call, server.Port()), 0x2u);
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"democity.jam")), jams);
  // No file is left under the capitalised name as sent.
  EXPECT_FALSE(std::filesystem::exists(Path(u"DEMOCITY.JAM")));

  testsupport::HeadlessDrawContext context;
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, map));
  ASSERT_EQ(context.SelectMapByName(map), 0);
  // The loader finds democity.jam beside democity.dcm and applies it.
  EXPECT_EQ(context.LoadJams(0), kJamsApplied);
}

// A jam package as the server frames it, its data grown with records until it is at least
// minBytes long.
std::vector<uint8_t> FramedJamPackage(std::u16string_view name, size_t minBytes) {
  mapwriter::JamFileWriter writer;
  writer.Kind('M').Version(3).Name("Moscow").MapVersion(7);
  // Rebuilds the bytes after each record and stops once they reach minBytes.
  for (int32_t segment = 1; writer.Bytes().size() < minBytes; ++segment) {
    writer.Record({segment, 20, -1, 0.0, 0});
  }
  return testsupport::WireFrame(
      testsupport::WireFilePackageBody(name, kPackageTime, Bytes(writer.Bytes())));
}

// A server that sends every byte in time for the step's wait but the whole far too slowly is
// cut off by the download's own limit: a read failure, the old jam file kept, and both logs
// say why. The limit follows the step time-out, so this runs in a few seconds.
TEST_F(CheckUpdatesTest, ADrippingServerFailsAtTheDownloadsLimitAndTheOldFileStays) {
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"Moscow.jam"), ValidJam()));
  // At least 4000 bytes at 5 ms each is over 20 s if nothing cuts the drip short.
  const std::vector<uint8_t> package = FramedJamPackage(u"Moscow.jam", 4000);
  TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
  script.push_back(TrafficStep::SendU16(3));
  script.push_back(TrafficStep::ReadU16());
  // Unbounded, this drip alone would take package.size() x 5 ms, over 20 s.
  script.push_back(TrafficStep::Drip(package, 5));
  script.push_back(TrafficStep::ReadU16());
  script.push_back(TrafficStep::SendU16(5));
  testsupport::FakeTrafficServer server({script});
  Call call;
  // The download's overall limit follows this step time-out, so the drip is cut off within a few
  // seconds.
  call.stepMs = 1000;  // each byte comes well within it
  EXPECT_EQ(Run(call, server.Port()), 0x30000u);
  ASSERT_TRUE(server.WaitDone());
  // The server had not sent the whole package when the client gave up.
  EXPECT_LT(server.Records().at(0).dripped, package.size());
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"Moscow.jam")), ValidJam());

  const std::vector<std::string> lines = History();
  ASSERT_GE(lines.size(), 5u);
  // The failure is a read inside the package, followed by the time-limit line.
  EXPECT_EQ(lines[lines.size() - 4], "Read failed [4]");
  EXPECT_EQ(lines[lines.size() - 3], "Download time limit passed");
  EXPECT_EQ(lines[lines.size() - 2], "Disconnect from 'The Internet' - OK");
  EXPECT_EQ(lines.back(), "Stop checking updates");
  // The error log states why as well.
  EXPECT_NE(testsupport::ReadFileText(jErrorLogPath()).find("update download: not done within"),
            std::string::npos);
}

// Closing the program still ends a dripping download at once, long before its limit.
TEST_F(CheckUpdatesTest, ACancelEndsADripAtOnce) {
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"Moscow.jam"), ValidJam()));
  const std::vector<uint8_t> package = FramedJamPackage(u"Moscow.jam", 4000);
  TrafficScript script = LoggedIn(NamesBlock({u"Moscow.dcm"}));
  script.push_back(TrafficStep::SendU16(3));
  script.push_back(TrafficStep::ReadU16());
  script.push_back(TrafficStep::Drip(package, 5));
  testsupport::FakeTrafficServer server({script});
  std::atomic<uint32_t> result{1};
  std::thread download([&] {
    std::vector<std::u16string> own;
    result = traffic::CheckUpdates(u"/maps/Moscow.dcm", nullptr, u"127.0.0.1", server.Port(), u"user",
                                   u"secret", true, 60, 0, 0, 0, false, own, 60000);
  });
  // At least 10 bytes have been dripped, so the client is reading inside the package when
  // cancelled.
  ASSERT_TRUE(server.WaitDripped(10));
  traffic::CancelCheckUpdates();
  download.join();
  EXPECT_EQ(result.load(), 0x30000u);
  ASSERT_TRUE(server.WaitDone());
  EXPECT_LT(server.Records().at(0).dripped, package.size());
  EXPECT_EQ(testsupport::ReadFileText(folder.File(u"Moscow.jam")), ValidJam());
  const std::vector<std::string> lines = History();
  EXPECT_EQ(lines.at(lines.size() - 3), "Read failed [4]");
  // A cancel ends the download without the time-limit line.
  for (const std::string& line : lines) EXPECT_NE(line, "Download time limit passed");
}

TEST_F(CheckUpdatesTest, ACancelEndsTheAttemptPause) {
  uint16_t port = 0;
  {
    platform::TcpListener closed;
    ASSERT_TRUE(closed.Listen());
    port = closed.Port();
  }
  std::atomic<uint32_t> result{1};
  std::thread download([&] {
    std::vector<std::u16string> own;
    // Three extra attempts with 3600 s pauses, logging off; only the cancel lets the join return
    // in reasonable time.
    result = traffic::CheckUpdates(u"/maps/Moscow.dcm", nullptr, u"127.0.0.1", port, u"user",
                                   u"secret", false, 60, 3, 3600, 0, false, own, kStepMs);
  });
  traffic::CancelCheckUpdates();
  download.join();
  // A cancelled call returns 0x30000, not the 0x10000 of failed connects.
  EXPECT_EQ(result.load(), 0x30000u);
}

}  // namespace check_updates_test
