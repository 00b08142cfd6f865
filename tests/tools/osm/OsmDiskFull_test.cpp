// mapgen on a disk that fills: run as its own process with a small limit on the size of any
// file it writes (RLIMIT_FSIZE, SIGXFSZ ignored, so writes past it fail as a full disk's would),
// it says the disk ran out and what to try, exits with 1, and leaves no scratch files behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program/TempFolder.h"
#include "tools/osmtile/OsmTiling.h"

namespace {

namespace fs = std::filesystem;

struct MapgenRun {
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  std::string errors;
};

// Runs mapgen with files limited to limitBytes; its standard error is kept in errorsPath.
MapgenRun RunMapgenLimited(const std::vector<std::string>& args, rlim_t limitBytes,
                           const std::string& errorsPath) {
  std::vector<std::string> argv = {MAPGEN_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  MapgenRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int fd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(126);
    const rlimit limit{limitBytes, limitBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    signal(SIGXFSZ, SIG_IGN);
    execv(raw[0], raw.data());
    _exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (done == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::ifstream in(errorsPath);
  run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(OsmDiskFull, AnImportThatRunsOutOfDiskSaysSoAndLeavesNoScratchFiles) {
  testsupport::TempFolder work;
  const std::string folder = work.NativePath();
  osmtile::TilingOptions tiling;
  tiling.input = std::string(OSM_TEST_DATA_DIR) + "/grid-town.osm";
  tiling.output = folder + "tiled.osm.pbf";
  tiling.tiles = 2;
  osmtile::TilingSummary tiled;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(tiling, &tiled, &error)) << error;

  // The extract and its cuts fit; the node index, which takes its first stretch of 16 MB at
  // once, does not.
  constexpr rlim_t kLimit = 4 << 20;
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"a set of regions",
       {"--osm", tiling.output, "--out", folder + "town.dcm", "--region-nodes",
        std::to_string(tiled.nodes / 4 + 4), "--jobs", "2"}},
      {"a single map", {"--osm", tiling.output, "--out", folder + "town.dcm"}},
  };
  testsupport::TempFolder elsewhere;  // standard error, beside the folder watched
  const std::string errorsPath = elsewhere.NativePath() + "errors.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MapgenRun run = RunMapgenLimited(c.args, kLimit, errorsPath);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("out of disk space importing " + tiling.output), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("free space in"), std::string::npos) << run.errors;
    EXPECT_EQ(FolderNames(folder), std::set<std::string>{"tiled.osm.pbf"});
  }
}

}  // namespace
