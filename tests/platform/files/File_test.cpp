/*
 * Tests AtomicFileWriter and WriteFileAtomically, which replace a file only on commit, and
 * MappedFile's file-backed, read-only and anonymous mappings, including the refusal of a second
 * writable mapping of a held file.
 */
#include "platform/files/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/files/MappedFile.h"
#include "platform/files/Path.h"
#include "tests/support/program/TempFolder.h"

namespace file_test {

using namespace platform;

using testsupport::ReadFileText;
using testsupport::TempFolder;

namespace {
// Counts every entry in the folder; after a write it must be 1, the target alone, with no
// temporary left beside it.
size_t EntriesIn(const TempFolder& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.NativePath()),
                                           std::filesystem::directory_iterator()));
}
}  // namespace

TEST(AtomicFileWriter, ReplacesTheTargetOnlyOnCommit) {
  TempFolder folder;
  const auto path = folder.File(u"Закладки.dat");
  ASSERT_TRUE(WriteFileAtomically(path, "old contents\n"));
  {
    // The writer leaves the target untouched until Commit, and leaving scope without Commit throws
    // away what was written.
    AtomicFileWriter writer(path);
    ASSERT_TRUE(writer.IsOpen());
    writer.Write("half of the new");
    // Abandoned without commit: the old file stays whole and no temporary is left.
  }
  EXPECT_EQ(ReadFileText(path), "old contents\n");
  EXPECT_EQ(EntriesIn(folder), 1u);
  {
    AtomicFileWriter writer(path, 0600);
    std::fputs("new contents\n", writer.Stream());
    EXPECT_TRUE(writer.Commit());
  }
  EXPECT_EQ(ReadFileText(path), "new contents\n");
  EXPECT_EQ(EntriesIn(folder), 1u);
  struct stat st{};
  ASSERT_EQ(stat(ToNativePath(path).c_str(), &st), 0);
  // The mode given to the writer, 0600, ends up on the committed file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFileWriter, FailsInAMissingFolder) {
  TempFolder folder;
  // The writer does not create missing parent folders, so the write fails.
  EXPECT_FALSE(WriteFileAtomically(folder.File(u"no/such/folder/file"), "x"));
}

TEST(MappedFile, FileBackedMappingIsWrittenThroughAndReadBack) {
  TempFolder folder;
  const auto path = folder.File(u"image.mem.bin");
  {
    auto map = MappedFile::CreateReadWrite(path, 8192);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 8192u);
    std::memcpy(map->Data(), "chart", 5);
    // Flush puts the mapped bytes in the file before the mapping goes away, and the file then has
    // the requested 8192 bytes.
    EXPECT_TRUE(map->Flush());
  }
  EXPECT_EQ(FileSize(path), 8192);
  auto readOnly = MappedFile::OpenReadOnly(path);
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(std::memcmp(readOnly->Data(), "chart", 5), 0);
}

TEST(MappedFile, RefusesEmptyAndMissingFiles) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder.File(u"empty"), ""));
  // A zero-length file cannot be mapped, so OpenReadOnly returns null, just as it does for a
  // missing file.
  EXPECT_EQ(MappedFile::OpenReadOnly(folder.File(u"empty")), nullptr);
  EXPECT_EQ(MappedFile::OpenReadOnly(folder.File(u"missing")), nullptr);
  EXPECT_EQ(MappedFile::CreateReadWrite(folder.File(u"no/dir/x"), 16), nullptr);
  auto anon = MappedFile::Anonymous(4096);
  ASSERT_NE(anon, nullptr);
  // An anonymous mapping starts out zero-filled, and the test checks the last of its 4096 bytes.
  EXPECT_EQ(static_cast<unsigned char*>(anon->Data())[4095], 0);
}

TEST(MappedFile, AWritableMappingIsNotTakenOverWhileHeld) {
  TempFolder folder;
  const auto path = folder.File(u"~oa_memmgr");
  auto first = MappedFile::CreateReadWrite(path, 4096);
  ASSERT_NE(first, nullptr);
  static_cast<char*>(first->Data())[0] = 'x';
  // flock locks belong to the open file description, so a second open in this process stands
  // in for a second program.
  EXPECT_EQ(MappedFile::CreateReadWrite(path, 8192), nullptr);
  // The refused attempt neither resizes the held file to 8192 nor disturbs the data of the first
  // mapping.
  EXPECT_EQ(FileSize(path), 4096);
  EXPECT_EQ(static_cast<char*>(first->Data())[0], 'x');
  first.reset();
  // Once the first mapping is released, the same request succeeds.
  EXPECT_NE(MappedFile::CreateReadWrite(path, 8192), nullptr);
}

}  // namespace file_test
