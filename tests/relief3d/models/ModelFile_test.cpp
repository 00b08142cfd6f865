/*
 * Exercises ModelFile's open, seek, read and close on a ten-byte file, each call reporting success
 * as 1 and failure as 0.
 */
#include "relief3d/models/ModelFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"

namespace relief3d {
namespace {

TEST(ModelFile, ReadsWholeRangesAndRefusesShortOnes) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"модель.DC3");  // UTF-16 name, UTF-8 at the open
  ASSERT_TRUE(platform::WriteFileAtomically(path, "0123456789"));
  ModelFile file;
  EXPECT_EQ(file.IsOpen(), 0);
  ASSERT_EQ(file.Open(path.c_str()), 1);
  EXPECT_EQ(std::u16string(file.Name()), path);
  EXPECT_EQ(file.Size(), 10);
  char buffer[8] = {};
  // Reading 3 bytes from offset 6 leaves one byte, so the 2-byte read below must fail.
  ASSERT_EQ(file.Seek(6), 1);
  EXPECT_EQ(file.Read(buffer, 3), 1);
  EXPECT_EQ(std::string(buffer, 3), "678");
  EXPECT_EQ(file.Read(buffer, 2), 0);  // one byte left
  file.Close();
  EXPECT_EQ(file.IsOpen(), 0);
  // A closed file refuses reads, and a missing file or a null name refuses to open.
  EXPECT_EQ(file.Read(buffer, 1), 0);
  EXPECT_EQ(file.Open(folder.File(u"missing.DC3").c_str()), 0);
  EXPECT_EQ(file.Open(nullptr), 0);
}

}  // namespace
}  // namespace relief3d
