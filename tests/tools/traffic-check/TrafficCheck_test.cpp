// traffic-check's exit status tells a script whether the exchange worked: each subcommand is run
// as a program against a loopback server that answers properly, then against one that fails it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/fakes/FakeHttpServer.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tests/support/program/TempFolder.h"
#include "platform/files/File.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/DemoJams.h"

namespace {

using testsupport::FakeHttpServer;
using testsupport::FakeTrafficServer;
using testsupport::HttpScriptedReply;
using testsupport::TrafficScript;
using testsupport::TrafficStep;

// The key byte every fake server here sends after the status. The first framed read expects the
// client's message under that key; later framed reads pass 0.
constexpr uint8_t kKey = 0x21;

struct Ran {
  int status = -1;
  std::string output;  // standard output and error together
};

Ran RunTrafficCheck(const std::string& arguments) {
  Ran ran;
  // 2>&1 joins standard error to the output, where the usage errors appear.
  std::FILE* pipe = popen((std::string(TRAFFIC_CHECK_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) ran.output += buffer;
  const int raw = pclose(pipe);
  // Unlike the raw pclose value, status is the exit code itself, so the 1 and 2 the tests compare
  // with are seen as such. A tool ended by a signal, or a pipe that never opened, leaves -1.
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return ran;
}

// The first four characters of tag as bytes, without the terminating zero. The tag must have at
// least four characters.
std::vector<uint8_t> Tag(const char* tag) { return {tag, tag + 4}; }

// The names block of one map file name, as the server reads it.
std::vector<uint8_t> NamesBlock(std::u16string_view name) {
  // A 32-bit count of 1, then one byte holding the name's length in UTF-16 code units, then the
  // name in UTF-16LE. For democity.dcm that is 4 + 1 + 24 bytes. The length must fit in one byte.
  return testsupport::Concat({testsupport::WireU32(1), {static_cast<uint8_t>(name.size())},
                              testsupport::Utf16LeBytes(name)});
}

class TrafficCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child started by popen inherits this environment, so the tool's connections to the
    // loopback servers bypass any proxy set for the machine. Both spellings are set because
    // programs read either one.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  }
  std::string Native(std::u16string_view name) const {
    // The tool takes UTF-8 paths on its command line.
    return platform::Utf16ToUtf8(folder.File(name));
  }
  testsupport::TempFolder folder;
};

TEST_F(TrafficCheckTest, HelpSaysWhatTheExitStatusesMean) {
  // The top-level help and each subcommand's help print the same exit-status table, and showing
  // help itself exits with 0.
  for (const char* command : {"--help", "download --help", "report --help"}) {
    SCOPED_TRACE(command);
    const Ran ran = RunTrafficCheck(command);
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.output.find("Exit status (every subcommand):"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("  1  the exchange failed"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("  2  a wrong command line"), std::string::npos) << ran.output;
  }
}

TEST_F(TrafficCheckTest, AWrongCommandLineExitsWithTwoAndNamesTheOption) {
  const struct {
    const char* command;
    const char* said;
  } cases[] = {
      {"version --id", "--id needs a value"},
      {"version --id 3 --width 0", "bad --width 0 (1 to 65535)"},
      {"version --id 3 --zoom 2", "bad argument --zoom"},
      {"report --map m.dcm --entries 0", "bad --entries 0 (1 to 10000)"},
      {"report --entries 2", "--map is needed"},
      {"download --folder f --map m --port 70000", "bad --port 70000 (1 to 65535)"},
      {"download --folder f --map", "--map needs a value"},
      {"forecast", "expected the subcommand"},
  };
  // Every bad command line must exit with 2, never 1, so a script can tell a wrong call from a
  // failed exchange. The message must name the option concerned.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Ran ran = RunTrafficCheck(c.command);
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.output.find(c.said), std::string::npos) << ran.output;
  }
}

TEST_F(TrafficCheckTest, VersionExitsNonZeroWhenTheExchangeFailed) {
  const struct {
    const char* label;
    HttpScriptedReply reply;
    int status;
    const char* result;
  } cases[] = {
      {"new version required", HttpScriptedReply::Answer(200, "v|x|x|x|1|l"), 0, "result: 1\n"},
      {"nothing to say", HttpScriptedReply::Answer(200, "v|x"), 0, "result: 3\n"},
      {"status 404", HttpScriptedReply::Answer(404, "v|x|x|x|1|l"), 1, "result: -1\n"},
      {"reply cut inside its headers", HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\nContent-Le"), 1,
       "result: -1\n"},
      {"closed without a reply", HttpScriptedReply::CloseEarly(), 1, "result: -1\n"},
  };
  // A reply that arrives and is read exits 0, whatever result it carries. A 404, a reply cut
  // inside its headers, or a closed socket exits 1 and prints result -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own server, which plays the one scripted reply.
    FakeHttpServer server({c.reply});
    const Ran ran = RunTrafficCheck("version --id 1000 --url " + server.Url());
    EXPECT_EQ(ran.status, c.status) << ran.output;
    EXPECT_NE(ran.output.find(c.result), std::string::npos) << ran.output;
  }
}

TEST_F(TrafficCheckTest, ReportExitsNonZeroWhenTheExchangeFailed) {
  std::string error;
  // The report subcommand is given the demo city map written here.
  ASSERT_TRUE(mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, folder.File(u"democity.dcm"),
                                    nullptr, &error))
      << error;
  // The full report conversation. The tool sends DK02 and gets status 1 and the key. It then sends
  // three framed messages, the first under the key and the others under 0, and each is answered
  // with 1.
  const TrafficScript sent = {
      TrafficStep::Expect(Tag("DK02")), TrafficStep::SendU16(1), TrafficStep::SendByte(kKey),
      TrafficStep::ReadFramed(kKey),    TrafficStep::SendU16(1), TrafficStep::ReadFramed(0),
      TrafficStep::SendU16(1),          TrafficStep::ReadFramed(0), TrafficStep::SendU16(1)};
  const struct {
    const char* label;
    TrafficScript script;
    int status;
    const char* result;
  } cases[] = {
      {"sent", sent, 0, "result: 0\n"},
      {"closed after the tag", {TrafficStep::Expect(Tag("DK02")), TrafficStep::Close()}, 1,
       "result: 4\n"},
      {"access denied", {TrafficStep::Expect(Tag("DK02")), TrafficStep::SendU16(1),
                         TrafficStep::SendByte(kKey), TrafficStep::ReadFramed(kKey),
                         TrafficStep::SendU16(7)},
       1, "result: 2\n"},
  };
  // Closing right after the tag prints result 4, and reply 7 to the first framed message prints
  // result 2. Both exit 1, while the full conversation exits 0 with result 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The server plays this case's script to the one connection the tool makes and records what it
    // received.
    FakeTrafficServer server({c.script});
    const Ran ran = RunTrafficCheck("report --map " + Native(u"democity.dcm") +
                                    " --server 127.0.0.1 --port " + std::to_string(server.Port()));
    EXPECT_EQ(ran.status, c.status) << ran.output;
    EXPECT_NE(ran.output.find(c.result), std::string::npos) << ran.output;
    // The command's settings live in memory only: saving them is no failure to report.
    EXPECT_EQ(ran.output.find("Settings"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("settings_not_saved"), std::string::npos) << ran.output;
  }
}

TEST_F(TrafficCheckTest, DownloadExitsNonZeroWhenTheExchangeFailed) {
  // After DK03 the server sends the key, reads the framed login under it and answers 1. It then
  // expects the names block of democity.dcm, the file name alone, although the command line gives
  // /maps/democity.dcm.
  const TrafficScript loggedIn = {TrafficStep::Expect(Tag("DK03")), TrafficStep::SendByte(kKey),
                                  TrafficStep::ReadFramed(kKey), TrafficStep::SendU16(1),
                                  TrafficStep::Expect(NamesBlock(u"democity.dcm"))};
  TrafficScript done = loggedIn;
  // Reply 5 after the names block ends the download with result 0x0.
  done.push_back(TrafficStep::SendU16(5));
  // denied keeps the tag, the key and the login read, then answers 7 where loggedIn answers 1.
  TrafficScript denied(loggedIn.begin(), loggedIn.begin() + 3);
  denied.push_back(TrafficStep::SendU16(7));
  const struct {
    const char* label;
    TrafficScript script;
    int status;
    const char* result;
  } cases[] = {
      {"done", done, 0, "result: 0x0\n"},
      {"closed after the tag", {TrafficStep::Expect(Tag("DK03")), TrafficStep::Close()}, 1,
       "result: 0x30000\n"},
      {"access denied", denied, 1, "result: 0x20000\n"},
  };
  // The download prints its result in hex, and any nonzero result here exits with 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeTrafficServer server({c.script});
    const Ran ran = RunTrafficCheck("download --folder " + Native(u"") + " --map /maps/democity.dcm" +
                                    " --server 127.0.0.1 --port " + std::to_string(server.Port()) +
                                    " --login user --password secret");
    EXPECT_EQ(ran.status, c.status) << ran.output;
    EXPECT_NE(ran.output.find(c.result), std::string::npos) << ran.output;
  }
}

// The folder of the download is where its files go: a missing one is made (as the README's
// fresh build has no build/demo/downloaded), one that cannot be made is an error before any
// exchange, and a file the server sent that could not be stored fails the download.
TEST_F(TrafficCheckTest, DownloadMakesItsFolderAndFailsWhenAFileIsNotStored) {
  // The full jam file the server sends, which the stored copy must equal byte for byte.
  const std::string jam = mapgen::BuildDemoJams(mapgen::CityOptions{});
  // Dropping the last 7 bytes makes the client refuse to store the file, so this case expects
  // result 0x40000 and no file on disk.
  const std::string damaged = jam.substr(0, jam.size() - 7);
  // The script of a download that receives one file. After the names block the server replies 3
  // and reads a 16-bit value from the client. It then sends the file as a framed package with a
  // fixed time stamp.
  auto sending = [](const std::string& data, bool taken) {
    TrafficScript script = {
        TrafficStep::Expect(Tag("DK03")),
        TrafficStep::SendByte(kKey),
        TrafficStep::ReadFramed(kKey),
        TrafficStep::SendU16(1),
        TrafficStep::Expect(NamesBlock(u"democity.dcm")),
        TrafficStep::SendU16(3),
        TrafficStep::ReadU16(),
        TrafficStep::SendFramedPackage(u"democity.jam", 1700000000, {data.begin(), data.end()})};
    // When the file is stored, the client sends one more 16-bit value, which the script must read
    // before its closing 5. After a damaged file no such value comes.
    if (taken) script.push_back(TrafficStep::ReadU16());
    script.push_back(TrafficStep::SendU16(5));
    return script;
  };
  // A plain file named plain makes plain/sub impossible to create: the case that must fail before
  // any exchange.
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"plain"), "not a folder"));
  const struct {
    const char* label;
    std::string folder;
    TrafficScript script;
    int status;
    const char* says;
    bool stored;
  } cases[] = {
      {"missing folder", Native(u"made/deeper"), sending(jam, true), 0,
       "result: 0x2\nstored: ", true},
      {"a file in the way", Native(u"plain/sub"), {}, 1, "cannot make the folder", false},
      {"damaged jam file", Native(u"damaged"), sending(damaged, false), 1, "result: 0x40000\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeTrafficServer server({c.script});
    const Ran ran = RunTrafficCheck("download --folder " + c.folder + " --map /maps/democity.dcm" +
                                    " --server 127.0.0.1 --port " + std::to_string(server.Port()) +
                                    " --login user --password secret");
    EXPECT_EQ(ran.status, c.status) << ran.output;
    EXPECT_NE(ran.output.find(c.says), std::string::npos) << ran.output;
    // The stored file keeps the name the server gave the package, inside the folder named on the
    // command line.
    const std::u16string stored = platform::Utf8ToUtf16(c.folder + "/democity.jam");
    EXPECT_EQ(platform::FileExists(stored), c.stored) << ran.output;
    if (c.stored) {
      std::string bytes;
      ASSERT_TRUE(platform::ReadWholeFile(stored, bytes));
      EXPECT_EQ(bytes, jam);
    }
    // An empty script means the server must not have been contacted at all.
    if (c.script.empty()) {
      EXPECT_TRUE(server.Records().empty()) << "no exchange without a folder";
    } else {
      // WaitDone lets the server finish its script before its record is read. An empty failure
      // means the client followed the script to its end.
      EXPECT_TRUE(server.WaitDone());
      EXPECT_EQ(server.Records().at(0).failure, "");
    }
    // A failed download that did exchange data also says which file was not stored.
    if (c.status != 0 && !c.script.empty()) {
      EXPECT_NE(ran.output.find("was not stored"), std::string::npos) << ran.output;
    }
  }
}

}  // namespace
