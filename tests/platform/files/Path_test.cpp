/*
 * Tests the path helpers, which take both slash kinds: splitting a path into name, folder and
 * extension, map stems, joining, absolute paths and the program-folder override.
 */
#include "platform/files/Path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace path_test {

using namespace platform;

TEST(Path, FileNameFolderAndExtensionAcceptBothSeparators) {
  struct Case {
    std::u16string path, name, folder, extension;
  } cases[] = {
      {u"\\Storage Card\\Maps\\My City.dcm", u"My City.dcm", u"\\Storage Card\\Maps\\", u".dcm"},
      {u"/home/u/maps/europe.dcm.zip", u"europe.dcm.zip", u"/home/u/maps/", u".zip"},
      {u"/home/u.v/maps/README", u"README", u"/home/u.v/maps/", u""},
      {u"plain.txt", u"plain.txt", u"", u".txt"},
      {u"dir/", u"", u"dir/", u""},
  };
  // The folder part keeps its trailing separator, and the extension comes from the file name
  // alone, so the dot in u.v is ignored.
  for (const auto& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.name);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(ExtensionOf(c.path), c.extension);
  }
}

TEST(Path, MapStemDropsZipThenDcmWithoutRegardToCase) {
  struct Case {
    std::u16string path, stem;
  } cases[] = {
      {u"a.b.dcm.zip", u"a.b"},       {u"/maps/Moscow.DCM", u"Moscow"},
      {u"\\maps\\x.Dcm.ZIP", u"x"},   {u"/maps.dcm/city", u"city"},
      {u"europe.zip.dcm", u"europe.zip"}, {u"plain", u"plain"},
  };
  // Only the file name is trimmed, so a folder named maps.dcm stays as it is; zip is tried before
  // dcm, so europe.zip.dcm keeps its .zip.
  for (const auto& c : cases) EXPECT_EQ(MapStem(c.path), c.stem) << ToNativePath(c.path);
}

TEST(Path, JoinWritesForwardSlashes) {
  // Backslashes become slashes, and a separator on both sides of the join is written only once.
  EXPECT_EQ(PathJoin(u"\\Program Files\\Nav", u"~oa_memmgr"), u"/Program Files/Nav/~oa_memmgr");
  EXPECT_EQ(PathJoin(u"/a/", u"/b"), u"/a/b");
  EXPECT_EQ(ToNativePath(u"C\\Карты\\city.dcm"), "C/Карты/city.dcm");
}

// Every spelling of one file, relative to the working directory or not, resolves to the same
// text, so that a path typed by the user finds the map the program listed itself.
TEST(Path, AbsolutePathGivesEverySpellingOfAFileOneText) {
  const std::u16string here = FromNativePath(std::filesystem::current_path().string());
  const std::u16string whole = here + u"/prog/monaco.dcm";
  const std::u16string spellings[] = {u"prog/monaco.dcm",          u"./prog/monaco.dcm",
                                      u"prog//monaco.dcm",         u"prog\\monaco.dcm",
                                      u"other/../prog/./monaco.dcm", whole,
                                      here + u"/./prog/monaco.dcm"};
  for (const std::u16string& spelling : spellings) {
    SCOPED_TRACE(ToNativePath(spelling));
    EXPECT_EQ(AbsolutePath(spelling), whole);
  }
  EXPECT_EQ(AbsolutePath(u"/a/b/../c"), u"/a/c");
  // An empty path stays empty and does not become the working directory; ".." also folds away in
  // an absolute path.
  EXPECT_EQ(AbsolutePath(u""), u"");
}

TEST(Path, ProgramFolderOverrideMovesTheExecutablePath) {
  const std::u16string realExe = ExecutablePath();
  SetProgramFolder(u"/opt/nav");
  // The override gains a trailing slash, and the executable keeps its own file name inside the new
  // folder.
  EXPECT_EQ(ProgramFolder(), u"/opt/nav/");
  EXPECT_EQ(ExecutablePath(), u"/opt/nav/" + std::u16string(FileNamePart(realExe)));
  // An empty folder clears the override, and the real values come back.
  SetProgramFolder(u"");
  EXPECT_EQ(ExecutablePath(), realExe);
  EXPECT_EQ(ProgramFolder(), std::u16string(FolderPart(realExe)));
}

}  // namespace path_test
