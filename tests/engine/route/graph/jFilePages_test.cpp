// A file read a page at a time (engine/route/graph/jFilePages.cpp): the bytes asked for,
// whatever pages they span; a file cut short or rewritten under its reader gives failed or other
// bytes, never a fault.
#include "engine/route/graph/jFilePages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Text.h"
#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr size_t kPage = jFilePages::kPageBytes;

std::string FilePagesTestBytes(size_t size) {
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

TEST(FilePages, ReadsWhatIsAskedAcrossPagesAndNothingPastTheEnd) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"pages");
  const std::string bytes = FilePagesTestBytes(3 * kPage + 100);
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  const std::unique_ptr<jFilePages> file = jFilePages::Open(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), bytes.size());
  EXPECT_EQ(file->PagesRead(), 0u);

  struct Case {
    uint64_t at;
    size_t size;
    bool readable;
  };
  const Case cases[] = {
      {0, 0, true},
      {0, 1, true},
      {kPage - 1, 2, true},            // two pages
      {kPage - 10, kPage + 20, true},  // three pages
      {3 * kPage, 100, true},          // the short last page, to the end
      {bytes.size(), 0, true},         // nothing at the end
      {bytes.size() - 4, 5, false},    // a byte past the end
      {bytes.size() + 1, 0, false},    // past the end
      {UINT64_MAX - 2, 8, false},      // a sum that would wrap
  };
  for (const Case& c : cases) {
    std::string got(c.size, '?');
    EXPECT_EQ(file->Read(c.at, got.data(), c.size), c.readable) << c.at << "+" << c.size;
    if (c.readable) {
      EXPECT_EQ(got, bytes.substr(c.at, c.size)) << c.at << "+" << c.size;
    }
    std::string past(c.size, '?');
    EXPECT_EQ(file->ReadPast(c.at, past.data(), c.size), c.readable) << c.at << "+" << c.size;
    if (c.readable) {
      EXPECT_EQ(past, bytes.substr(c.at, c.size)) << c.at << "+" << c.size;
    }
  }
  EXPECT_EQ(file->PagesRead(), 4u) << "each page read once, kept";
  EXPECT_EQ(jFilePages::Open(folder.File(u"none")), nullptr);
}

TEST(FilePages, AFileCutShortOrRewrittenUnderItGivesNoFault) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"pages");
  const std::string bytes = FilePagesTestBytes(4 * kPage);
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  const std::unique_ptr<jFilePages> file = jFilePages::Open(path);
  ASSERT_NE(file, nullptr);
  char first[16];
  ASSERT_TRUE(file->Read(10, first, sizeof first));

  // Cut to one page and a half in place: the page read stays, those beyond are gone.
  ASSERT_EQ(::truncate(platform::Utf16ToUtf8(path).c_str(), static_cast<off_t>(kPage + kPage / 2)),
            0);
  char again[16];
  EXPECT_TRUE(file->Read(10, again, sizeof again));
  EXPECT_EQ(std::string(again, sizeof again), bytes.substr(10, sizeof again));
  char later[16];
  EXPECT_FALSE(file->Read(kPage + 10, later, sizeof later)) << "a page the file no longer holds";
  EXPECT_FALSE(file->Read(3 * kPage, later, sizeof later));
  EXPECT_FALSE(file->ReadPast(3 * kPage, later, sizeof later));

  // Replaced by another file: the open one is read on as it was.
  const std::unique_ptr<jFilePages> other = jFilePages::Open(path);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string(10, 'z')));
  char kept[16];
  EXPECT_TRUE(other->Read(kPage, kept, sizeof kept));
  EXPECT_EQ(std::string(kept, sizeof kept), bytes.substr(kPage, sizeof kept));
}

// A search reads pages in no order, thousands of them: pages kept across many blocks of memory
// each keep their own bytes, and a page that the file, cut short meanwhile, no longer holds fails
// without taking the room of those read after it.
TEST(FilePages, PagesReadInAnyOrderAcrossBlocksKeepTheirBytes) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"pages");
  constexpr size_t kPages = 1100;
  constexpr size_t kKept = 800;  // pages the file holds after its cut
  const std::string bytes = FilePagesTestBytes(kPages * kPage + 77);
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  const std::unique_ptr<jFilePages> file = jFilePages::Open(path);
  ASSERT_NE(file, nullptr);
  const auto pageAt = [](size_t i) { return (i * 389) % (kPages + 1); };
  const auto expectPage = [&](size_t page) {
    const size_t at = page * kPage;
    const size_t size = std::min(kPage, bytes.size() - at);
    std::string got(size, '?');
    ASSERT_TRUE(file->Read(at, got.data(), size)) << page;
    EXPECT_EQ(got, bytes.substr(at, size)) << page;
  };
  for (size_t i = 0; i < (kPages + 1) / 2; ++i) expectPage(pageAt(i));
  ASSERT_EQ(::truncate(platform::Utf16ToUtf8(path).c_str(), static_cast<off_t>(kKept * kPage)), 0);
  size_t failed = 0;
  for (size_t i = (kPages + 1) / 2; i <= kPages; ++i) {
    const size_t page = pageAt(i);
    if (page < kKept) {
      expectPage(page);
    } else {
      char byte = 0;
      EXPECT_FALSE(file->Read(page * kPage, &byte, 1)) << page;
      ++failed;
    }
  }
  EXPECT_GT(failed, 0u);
  EXPECT_EQ(file->PagesRead(), kPages + 1 - failed);
  // Every page read, first or last, still holds its own bytes.
  for (size_t i = 0; i <= kPages; ++i) {
    if (i < (kPages + 1) / 2 || pageAt(i) < kKept) expectPage(pageAt(i));
  }
  EXPECT_EQ(file->PagesRead(), kPages + 1 - failed);
}

}  // namespace
