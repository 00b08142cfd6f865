#include "tools/mapwriter/MapArchiveBuilder.h"

#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/EntryDeflater.h"

namespace mapwriter {
namespace {

struct TestEntry {
  std::string name;
  std::string bytes;
  ArchiveMethod method;
  ArchiveDate date;
};

// Text like a chart's name lists, in varied lengths, and noise with repeats like packed
// coordinates: deflate takes the one for text and the other for binary data.
std::string Words(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"Rue ",   "Avenue ",    "de la ",  "Princesse ",
                                       "Grace ", "Boulevard ", "Albert ", "Port ",
                                       "Quai ",  "Moulins\n"};
  std::string text;
  uint32_t state = seed;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += kWords[(state >> 16) % 10];
  }
  text.resize(size);
  return text;
}

std::string Noise(size_t size, uint32_t seed) {
  std::string bytes;
  uint32_t state = seed;
  while (bytes.size() < size) {
    state = state * 1664525u + 1013904223u;
    const size_t run = 1 + (state >> 28);
    bytes.append(run, static_cast<char>(state >> 8));
    bytes.push_back(static_cast<char>(state >> 20));
  }
  bytes.resize(size);
  return bytes;
}

// Several megabytes, enough for several workers, in entries of every kind the maps hold.
std::vector<TestEntry> MapLikeEntries() {
  std::vector<TestEntry> entries;
  const auto add = [&](std::string name, std::string bytes, ArchiveMethod method) {
    ArchiveDate date;
    date.year = 2001 + static_cast<int>(entries.size());
    date.second = 2 * static_cast<int>(entries.size());
    entries.push_back({std::move(name), std::move(bytes), method, date});
  };
  add("Catalog", Words(900, 1), ArchiveMethod::Stored);
  for (uint32_t i = 0; i < 5; ++i) {
    add("streets" + std::to_string(i), Words(700'000 + 65'537 * i, i + 2), ArchiveMethod::Deflated);
    add("points" + std::to_string(i), Noise(400'000 + 4'099 * i, i + 9), ArchiveMethod::Deflated);
  }
  add("buildings", Noise(300'000, 20), ArchiveMethod::Stored);
  add("empty", "", ArchiveMethod::Deflated);
  add("one", "x", ArchiveMethod::Deflated);
  add("empty.stored", "", ArchiveMethod::Stored);
  add("last", Words(5'000, 30), ArchiveMethod::Deflated);
  return entries;
}

MapArchiveBuilder Builder(const std::vector<TestEntry>& entries) {
  MapArchiveBuilder builder;
  for (const TestEntry& e : entries) builder.Add(e.name, e.bytes, e.method, e.date);
  return builder;
}

// The same entries written by minizip itself, deflating as it writes at that level.
bool WriteWithMinizipDeflating(const std::vector<TestEntry>& entries, const std::string& path,
                               int level) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const TestEntry& e : entries) {
    zip_fileinfo info{};
    info.dosDate = e.date.DosDateTime();
    const bool deflated = e.method == ArchiveMethod::Deflated;
    ok = ok && zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     deflated ? Z_DEFLATED : 0, deflated ? level : 0, 0) == ZIP_OK;
    if (ok && !e.bytes.empty()) {
      ok =
          zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK;
    }
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Inflated(unzFile zip, const std::string& name) {
  if (unzLocateFile(zip, name.c_str(), 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
    return "<missing>";
  }
  std::string bytes;
  char buffer[65536];
  int got = 0;
  while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
  // Closing checks the CRC the writer gave against the inflated bytes.
  if (got < 0 || unzCloseCurrentFile(zip) != UNZ_OK) return "<damaged>";
  return bytes;
}

TEST(MapArchiveBuilder, SameBytesOnAnyNumberOfThreadsAsMinizipDeflatingItself) {
  const std::vector<TestEntry> entries = MapLikeEntries();
  std::vector<std::string_view> deflated;
  for (const TestEntry& e : entries) {
    if (e.method == ArchiveMethod::Deflated) deflated.push_back(e.bytes);
  }
  // The archive is big enough for the workers to start, so the parallel path is the one compared.
  ASSERT_EQ(EntryDeflater(deflated, Z_BEST_COMPRESSION, 3).WorkerCount(), 3u);

  testsupport::TempFolder folder;
  const std::string reference = folder.NativePath() + "minizip.zip";
  ASSERT_TRUE(WriteWithMinizipDeflating(entries, reference, Z_BEST_COMPRESSION));
  const std::string expected = FileBytes(reference);
  ASSERT_GT(expected.size(), 1000u);
  for (unsigned threads : {1u, 2u, 3u, 0u}) {
    const std::u16string path =
        folder.File(u"threads" + platform::Utf8ToUtf16(std::to_string(threads)) + u".zip");
    ASSERT_TRUE(Builder(entries).WriteTo(path, threads)) << threads;
    EXPECT_TRUE(FileBytes(platform::ToNativePath(path)) == expected)
        << "the archive written on " << threads << " threads differs from minizip's";
  }
  // A faster level reaches the deflated bytes and the entries' headers alike.
  for (int level : {5, 1}) {
    const std::string name = "level" + std::to_string(level);
    const std::string minizip = folder.NativePath() + name + "-minizip.zip";
    ASSERT_TRUE(WriteWithMinizipDeflating(entries, minizip, level)) << level;
    const std::u16string path = folder.File(platform::Utf8ToUtf16(name) + u".zip");
    ASSERT_TRUE(Builder(entries).WriteTo(path, 3, level)) << level;
    const std::string bytes = FileBytes(platform::ToNativePath(path));
    EXPECT_TRUE(bytes == FileBytes(minizip)) << "level " << level << " differs from minizip's";
    EXPECT_TRUE(bytes != expected) << "level " << level << " wrote the best level's bytes";
  }

  unzFile zip = unzOpen64(platform::ToNativePath(folder.File(u"threads3.zip")).c_str());
  ASSERT_NE(zip, nullptr);
  for (const TestEntry& e : entries) EXPECT_TRUE(Inflated(zip, e.name) == e.bytes) << e.name;
  unzClose(zip);
}

TEST(MapArchiveBuilder, FailedWriteStopsTheWorkersAndSaysSo) {
  // A device that takes no byte: the writer stops at the first full buffer while the workers
  // still have entries in hand.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(Builder(MapLikeEntries()).WriteTo(u"/dev/full", 4));
  testsupport::TempFolder folder;
  EXPECT_FALSE(Builder(MapLikeEntries()).WriteTo(folder.File(u"no/such/folder/x.zip"), 4));
}

TEST(EntryDeflater, TakesEntriesInOrderWhateverFinishesFirst) {
  // A large entry first and small ones after: the small ones finish first but come out after it.
  std::vector<std::string> bytes = {Words(3'000'000, 40)};
  for (uint32_t i = 0; i < 12; ++i) bytes.push_back(Noise(100'000 + i, 50 + i));
  std::vector<std::string_view> views(bytes.begin(), bytes.end());
  EntryDeflater deflater(views, Z_BEST_COMPRESSION, 4);
  EXPECT_GT(deflater.WorkerCount(), 1u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const DeflatedEntry got = deflater.Take(i);
    const DeflatedEntry alone = DeflateEntry(bytes[i], Z_BEST_COMPRESSION);
    ASSERT_TRUE(got.ok && alone.ok) << i;
    EXPECT_EQ(got.crc32, alone.crc32) << i;
    EXPECT_TRUE(got.bytes == alone.bytes) << i;
  }
}

TEST(EntryDeflater, DroppedWithEntriesLeftStopsAtOnce) {
  std::vector<std::string> bytes;
  for (uint32_t i = 0; i < 16; ++i) bytes.push_back(Words(500'000, 60 + i));
  std::vector<std::string_view> views(bytes.begin(), bytes.end());
  EntryDeflater deflater(views, Z_BEST_COMPRESSION, 4);
  EXPECT_TRUE(deflater.Take(0).ok);
  // The destructor must join the workers though most entries are never taken.
}

}  // namespace
}  // namespace mapwriter
