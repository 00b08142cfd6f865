// The map file cut short or written over while `ortnav` runs on it: after the first frames the
// test changes the open map and the script drags the map. The program keeps running, closes
// the map and tells the user "No access to ...", exits 0, and the close keeps the finish and
// the settings of the session.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/files/File.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Polls until ready() holds or the generous deadline passes; whether it held.
bool PollUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string FileText(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(platform::Utf8ToUtf16(path), text);
  return text;
}

// The changes a user makes to a map file in use, in place (the same file, as cp writes).
struct Change {
  const char* label;
  void (*apply)(const fs::path& map);
};
const Change kChanges[] = {
    {"cut to nothing", [](const fs::path& map) { fs::resize_file(map, 0); }},
    {"cut to half", [](const fs::path& map) { fs::resize_file(map, fs::file_size(map) / 2); }},
    {"another file of the same size",
     [](const fs::path& map) {
       std::string bytes = FileText(map.string());
       for (size_t i = bytes.size() / 8; i < bytes.size(); ++i) {
         bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
       }
       // A newer map: written later than the one the program opened.
       const auto opened = fs::last_write_time(map);
       std::FILE* out = std::fopen(map.c_str(), "r+b");
       ASSERT_NE(out, nullptr);
       ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
       ASSERT_EQ(std::fclose(out), 0);
       fs::last_write_time(map, opened + std::chrono::seconds(1));
     }},
};

TEST(MapFileChangeTest, AMapCutOrWrittenOverWhileInUseIsClosedAndTold) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.label);
    testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
    const std::string base = run.Base();
    const std::string map = run.options.folder + "/democity.dcm";
    const std::string changed = base + "/changed";
    const std::string told = base + "/told";
    const std::string stderrPath = base + "/stderr.txt";
    // The finish from the marker at the map's middle, the clock switched on, then the first
    // frame; the drags come after the test changed the map, the close after the box was told.
    const std::string script =
        "answer menu StartUp1\n"
        "await idle 20000\n"
        "await answered 20000\n"
        "tap 120 100\n"
        "await idle 1000\n"
        "tap 120 200\n"
        "await finish 20000\n"
        "answer record subset_show_datetime 1\n"
        "tap 26 293\n"
        "await answered 20000\n"
        "frame before\n"
        "await file " +
        changed +
        " 120000\n"
        "drag 120 160 60 100\n"
        "drag 60 100 140 180\n"
        "frame after\n"
        "await file " +
        told +
        " 120000\n"
        "drag 140 180 120 160\n"
        "close\n";
    const std::string scriptPath = base + "/script.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(scriptPath), script));
    const std::string command = std::string(ORTNAV_BINARY) + " --headless --folder " +
                                run.options.folder + " --profile " + run.options.profile +
                                " --script " + scriptPath + " --frames " + run.options.frames +
                                " 2>" + stderrPath;
    int status = -1;
    std::thread program([&] { status = std::system(command.c_str()); });

    const bool framed = PollUntil(
        [&] { return fs::exists(run.options.frames + "/before.bmp") || fs::exists(told); });
    EXPECT_TRUE(framed);
    change.apply(map);
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(changed), "1"));
    const bool wasTold = PollUntil(
        [&] { return FileText(stderrPath).find("No access to " + map) != std::string::npos; });
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(told), "1"));
    program.join();

    const std::string said = FileText(stderrPath);
    EXPECT_TRUE(wasTold) << said;
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    // What the session set is kept at its close.
    platform::SettingsStore kept(platform::Utf8ToUtf16(run.options.profile));
    EXPECT_NE(kept.GetInt("FinishLat", 0), 0);
    EXPECT_NE(kept.GetInt("FinishLon", 0), 0);
    EXPECT_EQ(kept.GetInt("ShowDateTime", 0), 1);
    EXPECT_TRUE(kept.Has("StartLat") && kept.Has("StartScale"));
  }
}

}  // namespace
}  // namespace shell
