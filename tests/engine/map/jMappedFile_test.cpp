/*
 * Tests jMappedFile, which maps a view of a given size in one of three ways: over no file (zeroed
 * writable memory), over an existing file read-only, or over a writable scratch file that it
 * creates and deletes on close. Read-only file views are tallied in the process-wide CountedViews,
 * so each test compares the tally with a value read first rather than with zero. A failed mapping
 * returns null and writes dated lines to the error log, which Log reads back from the temporary
 * program folder.
 */
#include "engine/map/jMappedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/TempFolder.h"

namespace {

// Far beyond any address space: the view cannot be mapped.
constexpr size_t kUnmappableSize = size_t{1} << 62;

class MappedFileTest : public ::testing::Test {
 protected:
  // Returns the error log text, or an empty string when ReadFileText reports the log absent with
  // its "<missing>" marker, so a run that logged nothing compares equal to "".
  std::string Log() const {
    const std::string text = testsupport::ReadFileText(jErrorLogPath());
    return text == "<missing>" ? std::string() : text;
  }
  std::u16string WriteFile(std::u16string_view name, const std::string& bytes) {
    const std::u16string path = m_folder.File(name);
    EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
    return path;
  }
  // Log lines carry paths in native form, so expected lines are built through the same conversion.
  static std::string Native(const std::u16string& path) { return platform::ToNativePath(path); }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
  // Held for the whole test; FailedStepsWriteDatedLines expects every log line to begin with one
  // fixed date prefix.
  testsupport::FakeClock m_clock;
};

TEST_F(MappedFileTest, MappingWithoutAFileIsZeroedWritableMemory) {
  jMappedFile file;
  // A null path with writable true asks for memory without a file; 10000 is not a page multiple,
  // yet Size reports it exactly.
  auto* view = static_cast<unsigned char*>(file.Open(10000, nullptr, true));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(file.View(), view);
  EXPECT_EQ(file.Size(), 10000u);
  for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(view[i], 0) << i;
  view[9999] = 7;
  EXPECT_FALSE(file.IsFileBacked());
  EXPECT_FALSE(file.IsCountedView());
  EXPECT_TRUE(file.Name().empty());
  // Close returns 1 when it released a mapping and 0 when there was none, so the second call shows
  // that the first left nothing open.
  EXPECT_EQ(file.Close(), 1);
  EXPECT_EQ(file.View(), nullptr);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Log(), "");
}

// Megabytes of no file (a graph's arrays, a chart's body) are a block of their own: the view starts
// on a 2 MiB boundary, is zeroed to its last byte and writable there, and goes when closed.
TEST_F(MappedFileTest, MegabytesWithoutAFileStartOn2MiB) {
  constexpr size_t kMiB = size_t{1} << 20;
  // The sizes are exactly 2 MiB, one byte past it, and an odd size short of 6 MiB, so alignment
  // and zeroing must hold when the size is not a multiple of the boundary.
  for (const size_t size : {2 * kMiB, 2 * kMiB + 1, 5 * kMiB + 4095}) {
    SCOPED_TRACE(size);
    jMappedFile file;
    auto* view = static_cast<unsigned char*>(file.Open(size, nullptr, true));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(view) % (2 * kMiB), 0u);
    EXPECT_EQ(file.Size(), size);
    size_t nonZero = 0;
    for (size_t i = 0; i < size; ++i) nonZero += view[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 0u);
    view[0] = 1;
    view[size - 1] = 7;
    EXPECT_EQ(view[size - 1], 7);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.View(), nullptr);
    // Opened again, the memory is new and zeroed.
    view = static_cast<unsigned char*>(file.Open(size, nullptr, true));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[size - 1], 0);
    EXPECT_EQ(file.Close(), 1);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(MappedFileTest, ClosingWhatWasNeverOpenedChangesNothing) {
  jMappedFile file;
  const int32_t before = jMappedFile::CountedViews();
  EXPECT_EQ(file.Close(), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.View(), nullptr);
  EXPECT_EQ(jMappedFile::CountedViews(), before);
}

TEST_F(MappedFileTest, ReadOnlyFileViewIsCountedWhileOpen) {
  const std::string bytes = "DCM00500 a memory image stands in here";
  const std::u16string path = WriteFile(u"a.mem.bin", bytes);
  const int32_t before = jMappedFile::CountedViews();
  {
    jMappedFile first;
    jMappedFile second;
    // A read-only view maps the existing file; the size asked may be the whole file or, as for
    // second, a shorter prefix.
    const void* view = first.Open(bytes.size(), path.c_str(), false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(first.IsCountedView());
    EXPECT_TRUE(first.Name().empty());  // an image is never deleted by its mapping
    ASSERT_NE(second.Open(8, path.c_str(), false), nullptr);  // a prefix of the file
    EXPECT_EQ(jMappedFile::CountedViews(), before + 2);
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(jMappedFile::CountedViews(), before + 1);
  }  // the destructor closes the second
  EXPECT_EQ(jMappedFile::CountedViews(), before);
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_EQ(Log(), "");
}

TEST_F(MappedFileTest, WritableFileIsAScratchFileDeletedOnClose) {
  const std::u16string path = m_folder.File(u"scratch.bin");
  WriteFile(u"scratch.bin", "old contents are dropped");
  const int32_t before = jMappedFile::CountedViews();
  jMappedFile file;
  // A writable path is a scratch file: whatever it held is discarded, and it is sized to the view.
  auto* view = static_cast<char*>(file.Open(4096, path.c_str(), true));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 0);  // created anew
  std::memcpy(view, "body", 4);
  EXPECT_TRUE(file.IsFileBacked());
  EXPECT_FALSE(file.IsCountedView());
  EXPECT_EQ(file.Name(), path);
  EXPECT_EQ(platform::FileSize(path), 4096);
  // Scratch-file views are not counted; only read-only file views are.
  EXPECT_EQ(jMappedFile::CountedViews(), before);
  EXPECT_EQ(file.Close(), 1);
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_TRUE(file.Name().empty());
}

TEST_F(MappedFileTest, ReopeningClosesTheEarlierMapping) {
  const std::u16string scratch = m_folder.File(u"scratch.bin");
  const std::u16string image = WriteFile(u"image.bin", std::string(64, 'x'));
  const int32_t before = jMappedFile::CountedViews();
  jMappedFile file;
  // Each Open first closes what the object already maps: the read-only view's count is given back,
  // and the scratch file is deleted when the mapping without a file replaces it.
  ASSERT_NE(file.Open(64, image.c_str(), false), nullptr);
  ASSERT_NE(file.Open(128, scratch.c_str(), true), nullptr);
  EXPECT_EQ(jMappedFile::CountedViews(), before);
  ASSERT_NE(file.Open(256, nullptr, true), nullptr);
  EXPECT_FALSE(platform::FileExists(scratch));
  EXPECT_EQ(file.Size(), 256u);
}

// Each failing step of a mapping writes its own dated line; the caller only sees null.
TEST_F(MappedFileTest, FailedStepsWriteDatedLines) {
  const std::u16string shortImage = WriteFile(u"short.mem.bin", "DCM0");
  const std::u16string missing = m_folder.File(u"missing.mem.bin");
  const std::u16string noFolder = m_folder.File(u"no/such/folder/scratch.bin");
  const std::string prefix = "2026-03-14 09:26 -- ";
  // opens tells whether a view comes back; log is the whole expected log for that case, line by
  // line.
  struct Case {
    const char* label;
    size_t size;
    std::u16string path;
    bool writable;
    bool opens;
    std::string log;
  } const cases[] = {
      {"read-only file shorter than the view", 100, shortImage, false, false,
       prefix + "error[" + std::to_string(EINVAL) + "] mapping ro " + Native(shortImage) + "\n"},
      {"read-only file that is missing", 100, missing, false, false,
       prefix + "error[" + std::to_string(ENOENT) + "] creating ro mapper " + Native(missing) + "\n" +
           prefix + "error[" + std::to_string(EINVAL) + "] mapping ro " + Native(missing) + "\n"},
      {"writable file that cannot be created goes on without a file", 100, noFolder, true, true,
       prefix + "error[" + std::to_string(ENOENT) + "] creating rw mapper " + Native(noFolder) + "\n"},
      {"view too large for the address space", kUnmappableSize, u"", true, false,
       prefix + "error[" + std::to_string(ENOMEM) + "] mapped rw \n"},
      {"mapping with nothing to map", 0, u"", true, false,
       prefix + "error[" + std::to_string(EINVAL) + "] mapping rw \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The log is removed before each case, so Log holds only that case's lines.
    platform::RemoveFile(jErrorLogPath());
    const int32_t before = jMappedFile::CountedViews();
    jMappedFile file;
    // A missing read-only file logs two lines, the failed mapper and then the failed map. A
    // writable file that cannot be created logs one line and falls back to memory without a file,
    // so it still opens, with an empty Name.
    void* view = file.Open(c.size, c.path.c_str(), c.writable);
    EXPECT_EQ(view != nullptr, c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    EXPECT_TRUE(file.Name().empty());
    // No case, not even the fallback, changes the counted views.
    EXPECT_EQ(jMappedFile::CountedViews(), before);
    EXPECT_EQ(Log(), c.log);
  }
  EXPECT_FALSE(platform::FileExists(noFolder));
}

TEST_F(MappedFileTest, FailedWritableFileMappingLeavesNoFileBehind) {
  const std::u16string path = m_folder.File(u"big.bin");
  jMappedFile file;
  // kUnmappableSize is 2^62 bytes, which cannot be mapped, and the file created for it must be
  // gone afterwards.
  EXPECT_EQ(file.Open(kUnmappableSize, path.c_str(), true), nullptr);
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_TRUE(file.Name().empty());
  // No room for the file: paging memory is tried instead, and cannot hold it either.
  EXPECT_NE(Log().find("reserving 4611686018427387904 bytes for rw mapper " + Native(path)),
            std::string::npos)
      << Log();
  // The reservation line shows kUnmappableSize in decimal; the mapping failure that follows still
  // names the path and ends the line there.
  EXPECT_NE(Log().find("] mapped rw " + Native(path) + "\n"), std::string::npos) << Log();
}

}  // namespace
