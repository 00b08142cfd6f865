/*
 * Tests ScanFolder, which lists the regular files under a folder down to kMaxScanDepth levels in
 * name order, skipping dot names and links, and FindFilesLike, which matches prefix*suffix among
 * the regular files of a single folder.
 */
#include "platform/files/FolderScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/Path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FolderScanTest, RegularFilesInNameOrderWithoutLinksDotNamesOrDeepFolders) {
  // The random seed of the run gives the folder a different name from one run to the next.
  const fs::path root =
      fs::temp_directory_path() /
      ("folder-scan-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "b" / ".hidden");
  fs::path deep = root / "d";
  // The root is level 1 and d level 2: deepest.dcm lies at the last level scanned.
  for (int level = 0; level < kMaxScanDepth - 1; ++level) deep /= "x";
  fs::create_directories(deep);
  for (const fs::path& file : {root / "c.dcm", root / "a.dcm", root / ".dot.dcm",
                               root / "b" / "inner.dcm", root / "b" / ".hidden" / "h.dcm",
                               deep / "too-deep.dcm", deep.parent_path() / "deepest.dcm"}) {
    std::ofstream(file) << "x";
  }
  fs::create_symlink(root / "a.dcm", root / "link.dcm");

  std::vector<std::string> names;
  for (const std::u16string& path : ScanFolder(FromNativePath(root.string()))) {
    names.push_back(fs::path(ToNativePath(path)).lexically_relative(root).string());
  }
  std::string deepest = (deep.parent_path() / "deepest.dcm").lexically_relative(root).string();
  // b's file comes between a.dcm and c.dcm, so folders are visited in the same name order as
  // files; .dot.dcm, the .hidden folder, link.dcm and too-deep.dcm are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"a.dcm", "b/inner.dcm", "c.dcm", deepest}));
  // A missing root gives an empty list, not an error.
  EXPECT_TRUE(ScanFolder(FromNativePath((root / "missing").string())).empty());
  fs::remove_all(root);
}

TEST(FolderScanTest, FilesLikeAPatternInOneFolderOnly) {
  const fs::path root =
      fs::temp_directory_path() /
      ("files-like-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "city.dcm.dir.txt");
  fs::create_directories(root / "sub");
  // city.dcm.txt has 12 characters, fewer than the 13 of the prefix plus the suffix, so it cannot
  // match; the .bak name fails the suffix.
  for (const fs::path& file : {root / "city.dcm.radar.txt", root / "city.dcm.fuel.txt",
                               root / "city.dcm..txt", root / "city.dcm.txt",
                               root / "city.dcm.radar.txt.bak", root / "town.dcm.fuel.txt",
                               root / "sub" / "city.dcm.deep.txt"}) {
    std::ofstream(file) << "x";
  }
  fs::create_symlink(root / "city.dcm.fuel.txt", root / "city.dcm.link.txt");

  std::vector<std::string> names;
  for (const std::u16string& path :
       FindFilesLike(FromNativePath(root.string()), u"city.dcm.", u".txt")) {
    names.push_back(fs::path(ToNativePath(path)).filename().string());
  }
  // The '*' may be empty; folders, links and files of other folders are not taken.
  EXPECT_EQ(names, (std::vector<std::string>{"city.dcm..txt", "city.dcm.fuel.txt",
                                             "city.dcm.radar.txt"}));
  // As with ScanFolder, a missing folder gives no names.
  EXPECT_TRUE(FindFilesLike(FromNativePath((root / "missing").string()), u"a", u"b").empty());
  fs::remove_all(root);
}

}  // namespace
}  // namespace platform
