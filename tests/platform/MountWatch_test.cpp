#include "platform/MountWatch.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/files/Path.h"
#include "tests/support/fakes/FakeProcFile.h"
#include "tests/support/program/TempFolder.h"

extern char** environ;

namespace mount_watch_test {

using namespace platform;

namespace {

using testsupport::WaitFor;

void WriteText(const std::string& path, const std::string& text) {
  testsupport::ReplaceTableText(path, text);
}

std::string Line(uint32_t id, const std::string& mountPoint) {
  return std::to_string(id) + " 1 8:1 / " + mountPoint +
         " rw,relatime shared:1 - ext4 /dev/sdx rw\n";
}

// A folder tree under a temporary folder whose real path has no links: a root mount, a card
// mounted at <tmp>/card with a map folder on it, and a folder on the root.
struct Tree {
  testsupport::TempFolder temp;
  std::string root;  // real path, no trailing '/'
  std::string table;
  std::string card;
  std::string mapsOnCard;
  std::string homeMaps;

  Tree() {
    char* real = realpath(temp.NativePath().c_str(), nullptr);
    root = real;
    std::free(real);
    card = root + "/card";
    mapsOnCard = card + "/maps";
    homeMaps = root + "/home";
    for (const std::string& dir : {card, mapsOnCard, homeMaps}) mkdir(dir.c_str(), 0755);
    table = root + "/mountinfo";
  }
};

struct Reports {
  std::mutex mutex;
  std::vector<std::vector<std::u16string>> calls;
  size_t Count() {
    std::lock_guard guard(mutex);
    return calls.size();
  }
  MountWatch::RemovedHandler Handler() {
    return [this](const std::vector<std::u16string>& paths) {
      std::lock_guard guard(mutex);
      calls.push_back(paths);
    };
  }
};

}  // namespace

TEST(MountInfo, ParsesIdsAndUnescapedMountPointsAndSkipsBrokenLines) {
  const std::string text =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "garbage\n"
      "x 1 8:1 / /bad rw - ext4 /dev/sda rw\n"
      "31 22 8:17 / /media/My\\040Card rw - vfat /dev/sdb1 rw\n"
      "32 22 8:18 / relative rw - vfat /dev/sdb2 rw\n"
      "33 22 8:19 / /tail\\13 rw - vfat /dev/sdb3 rw";
  const std::vector<MountEntry> mounts = ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].id, 22u);
  EXPECT_EQ(mounts[0].mountPoint, "/proc");
  EXPECT_EQ(mounts[1].id, 31u);
  EXPECT_EQ(mounts[1].mountPoint, "/media/My Card");
  EXPECT_EQ(mounts[2].mountPoint, "/tail\\13");  // an escape cut short stays as written
}

TEST(MountInfo, TheHoldingMountIsTheLongestWholeFolderPrefixTheLaterOfEqualOnes) {
  const std::vector<MountEntry> mounts = {
      {1, "/"}, {2, "/media/card"}, {3, "/media/card2"}, {4, "/media/card"}};
  struct Case {
    const char* path;
    int holding;
  };
  const Case cases[] = {
      {"/home/u/maps", 0},   {"/media/card/maps/a.zip", 3}, {"/media/card", 3},
      {"/media/card2/x", 2}, {"/media/cardx", 0},           {"/", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MountHolding(mounts, c.path), c.holding) << c.path;
  EXPECT_EQ(MountHolding({{5, "/media"}}, "/home"), -1);
  // The real table has a root that holds this test's folder.
  std::ifstream in(kMountTablePath);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(MountHolding(ParseMountInfo(text), "/"), 0);
}

TEST(MountWatch, ReportsTheMountPointOfARemovedCardOnceAndNotTheOthers) {
  Tree tree;
  WriteText(tree.table, Line(1, "/") + Line(40, tree.card));
  Reports reports;
  MountWatch watch(reports.Handler(), tree.table);
  watch.SetFolders({FromNativePath(tree.mapsOnCard), FromNativePath(tree.homeMaps),
                    FromNativePath(tree.card) + u"/", FromNativePath(tree.root + "/absent")});
  ASSERT_TRUE(watch.Check());
  ASSERT_TRUE(watch.Check());  // nothing changed: nothing to tell
  EXPECT_EQ(reports.Count(), 0u);

  // Another mount comes and goes: it holds none of the folders.
  WriteText(tree.table, Line(1, "/") + Line(40, tree.card) + Line(41, "/elsewhere"));
  ASSERT_TRUE(watch.Check());
  WriteText(tree.table, Line(1, "/") + Line(40, tree.card));
  ASSERT_TRUE(watch.Check());
  EXPECT_EQ(reports.Count(), 0u);

  WriteText(tree.table, Line(1, "/"));
  ASSERT_TRUE(watch.Check());
  ASSERT_EQ(reports.Count(), 1u);
  EXPECT_EQ(reports.calls[0], std::vector<std::u16string>{FromNativePath(tree.card)});
  ASSERT_TRUE(watch.Check());
  EXPECT_EQ(reports.Count(), 1u);

  // Mounted again (a new mount id) and removed again: told again.
  WriteText(tree.table, Line(1, "/") + Line(42, tree.card));
  ASSERT_TRUE(watch.Check());
  WriteText(tree.table, Line(1, "/"));
  ASSERT_TRUE(watch.Check());
  EXPECT_EQ(reports.Count(), 2u);

  // A table that cannot be read tells nothing.
  std::remove(tree.table.c_str());
  EXPECT_FALSE(watch.Check());
  EXPECT_EQ(reports.Count(), 2u);
}

TEST(MountWatch, AFolderReachedThroughALinkIsReportedByItsOwnName) {
  Tree tree;
  const std::string link = tree.root + "/stick";
  ASSERT_EQ(symlink(tree.mapsOnCard.c_str(), link.c_str()), 0);
  WriteText(tree.table, Line(1, "/") + Line(40, tree.card));
  Reports reports;
  MountWatch watch(reports.Handler(), tree.table);
  watch.SetFolders({FromNativePath(link)});
  ASSERT_TRUE(watch.Check());
  WriteText(tree.table, Line(1, "/"));
  ASSERT_TRUE(watch.Check());
  ASSERT_EQ(reports.Count(), 1u);
  EXPECT_EQ(reports.calls[0], std::vector<std::u16string>{FromNativePath(link)});
}

// Needs the threads label: the watching thread.
TEST(MountWatch, TheThreadReportsARemovalWhenWokenAndStopsCleanly) {
  Tree tree;
  WriteText(tree.table, Line(1, "/") + Line(40, tree.card));
  Reports reports;
  MountWatch watch(reports.Handler(), tree.table);
  watch.SetFolders({FromNativePath(tree.mapsOnCard)});
  ASSERT_TRUE(watch.Start());
  // The folders are tied once a check after SetFolders has run.
  const uint32_t tied = watch.CheckCount();
  watch.Wake();
  ASSERT_TRUE(WaitFor([&] { return watch.CheckCount() > tied; }));

  WriteText(tree.table, Line(1, "/"));
  watch.Wake();
  ASSERT_TRUE(WaitFor([&] { return reports.Count() == 1; }));
  EXPECT_EQ(reports.calls[0], std::vector<std::u16string>{FromNativePath(tree.card)});
  watch.Stop();
  watch.Stop();
}

TEST(MountWatch, TheRealTableCanBeWatchedAndAMissingOneRefused) {
  Reports reports;
  MountWatch real(reports.Handler());
  real.SetFolders({u"/"});
  ASSERT_TRUE(real.Start());
  real.Stop();
  EXPECT_EQ(reports.Count(), 0u);
  MountWatch missing(reports.Handler(), "/nonexistent/mountinfo");
  EXPECT_FALSE(missing.Start());
}

// Run by the next test inside a mount namespace of its own (a user namespace makes mounting
// possible without privileges): a real tmpfs is mounted and unmounted, and the kernel's signal
// on the real table, not a Wake, brings the report.
TEST(MountNamespace, DISABLED_AnUnmountedFolderIsReportedByTheKernelsSignal) {
  const std::string base = std::filesystem::temp_directory_path() / "mount-watch-XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  name.push_back(0);
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  const std::string point = name.data();
  ASSERT_EQ(mount("none", point.c_str(), "tmpfs", 0, nullptr), 0) << std::strerror(errno);
  const std::string maps = point + "/maps";
  ASSERT_EQ(mkdir(maps.c_str(), 0755), 0);
  char* real = realpath(point.c_str(), nullptr);
  const std::string realPoint = real;
  std::free(real);

  Reports reports;
  MountWatch watch(reports.Handler());
  watch.SetFolders({FromNativePath(maps)});
  ASSERT_TRUE(watch.Start());
  ASSERT_EQ(umount2(point.c_str(), MNT_DETACH), 0) << std::strerror(errno);
  ASSERT_TRUE(WaitFor([&] { return reports.Count() == 1; }));
  EXPECT_EQ(reports.calls[0], std::vector<std::u16string>{FromNativePath(realPoint)});
  watch.Stop();
  rmdir(point.c_str());
}

TEST(MountNamespace, ARealUnmountIsReported) {
  // Where user namespaces are not allowed there is nothing to mount.
  int status = -1;
  pid_t pid = 0;
  const char* probe[] = {"unshare", "-Urm", "true", nullptr};
  if (posix_spawnp(&pid, "unshare", nullptr, nullptr, const_cast<char**>(probe), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    GTEST_SKIP() << "no unprivileged mount namespace here";
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const char* run[] = {"unshare",
                       "-Urm",
                       self.c_str(),
                       "--gtest_also_run_disabled_tests",
                       "--gtest_filter=MountNamespace.DISABLED_*",
                       nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "unshare", nullptr, nullptr, const_cast<char**>(run), environ), 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace mount_watch_test
