#include "engine/map/jArchive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/map/jInStream.h"
#include "platform/files/File.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ArchiveDate;
using mapwriter::ArchiveMethod;
using mapwriter::MapArchiveBuilder;

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

TEST(Archive, LocatesEntriesWithoutRegardToCaseAndReadsTheirHeaders) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"map.dcm");
  const ArchiveDate date{1999, 2, 3, 4, 5, 6};
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:Map\n", ArchiveMethod::Deflated, date)
                  .Add("@Base.Chart", std::string(300, 'x'), ArchiveMethod::Stored)
                  .WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);

  ASSERT_TRUE(jLocateArchiveEntry(archive, "catalog"));
  jArchiveEntryInfo info;
  ASSERT_TRUE(jGetCurrentEntryInfo(archive, info));
  EXPECT_EQ(info.dosDateTime, date.DosDateTime());
  EXPECT_EQ(info.dosDateTime & 0xFFFF, (4u << 11) | (5u << 5) | 3u);  // time in the low half
  EXPECT_EQ(info.dosDateTime >> 16, (19u << 9) | (2u << 5) | 3u);     // date in the high half
  EXPECT_EQ(info.uncompressedSize, 11u);
  EXPECT_EQ(info.method, 8);

  ASSERT_TRUE(jLocateArchiveEntry(archive, "@BASE.CHART"));
  ASSERT_TRUE(jGetCurrentEntryInfo(archive, info));
  EXPECT_EQ(info.uncompressedSize, 300u);
  EXPECT_EQ(info.method, 0);

  // A miss leaves the current entry as it was.
  EXPECT_FALSE(jLocateArchiveEntry(archive, "Base.Chart"));
  EXPECT_FALSE(jLocateArchiveEntry(archive, std::string("Catalog\0x", 9)));
  EXPECT_FALSE(jLocateArchiveEntry(archive, ""));
  ASSERT_TRUE(jGetCurrentEntryInfo(archive, info));
  EXPECT_EQ(info.uncompressedSize, 300u);
  jCloseArchive(archive);
}

// Look-ups go through an index made on the first one: it must answer as the archive does, for
// every archive anew, and leave the walk over the entries working.
TEST(Archive, LookUpsFindTheFirstEntryOfANameInEachArchiveOpened) {
  testsupport::TempFolder folder;
  const std::u16string first = folder.File(u"a.zip"), second = folder.File(u"b.zip");
  ASSERT_TRUE(MapArchiveBuilder().Add("dir/x.gif", "one").Add("DIR/X.GIF", "second copy").Add("y", "yy").WriteTo(first));
  ASSERT_TRUE(MapArchiveBuilder().Add("z", "zzz").WriteTo(second));
  jArchiveEntryInfo info;
  for (int round = 0; round < 2; ++round) {
    jArchiveHandle a = jOpenArchive(first);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(jLocateArchiveEntry(a, "Dir/X.gif"));
    ASSERT_TRUE(jGetCurrentEntryInfo(a, info));
    EXPECT_EQ(info.uncompressedSize, 3u);
    EXPECT_FALSE(jLocateArchiveEntry(a, "z"));
    std::string name;
    ASSERT_TRUE(jGoToNextArchiveEntry(a));
    ASSERT_TRUE(jGetCurrentEntryName(a, name));
    EXPECT_EQ(name, "DIR/X.GIF");
    jCloseArchive(a);
    // A new archive, possibly at the old handle's address, has only its own entries.
    jArchiveHandle b = jOpenArchive(second);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(jLocateArchiveEntry(b, "y"));
    EXPECT_TRUE(jLocateArchiveEntry(b, "Z"));
    jCloseArchive(b);
  }
}

// The index is read from the archive's directory in one piece where the end records say where
// it lies: past 65 535 entries (the 64-bit end records), behind a comment, and behind bytes
// before the archive (whose offsets only the library's own walk knows), every entry is found
// and the one found is the one asked for.
TEST(Archive, LookUpsFindEveryEntryWhereverTheDirectoryLies) {
  testsupport::TempFolder folder;
  const std::u16string many = folder.File(u"many.zip");
  constexpr int kEntries = 66000;
  MapArchiveBuilder builder;
  for (int i = 0; i < kEntries; ++i)
    builder.Add("e" + std::to_string(i), std::to_string(i), ArchiveMethod::Stored);
  ASSERT_TRUE(builder.WriteTo(many));
  const std::u16string small = folder.File(u"small.zip");
  ASSERT_TRUE(
      MapArchiveBuilder().Add("Catalog", "#title:Map\n").Add("roads", "road bytes").WriteTo(small));
  const std::string smallBytes = testsupport::ReadFileText(small);
  const std::u16string commented = folder.File(u"commented.zip");
  std::string withComment = smallBytes;
  ASSERT_GE(withComment.size(), 22u);
  const std::string comment = "made for a test";
  withComment[withComment.size() - 2] = static_cast<char>(comment.size());
  ASSERT_TRUE(platform::WriteFileAtomically(commented, withComment + comment));
  const std::u16string stub = folder.File(u"stub.zip");
  ASSERT_TRUE(platform::WriteFileAtomically(stub, std::string(1000, 'S') + smallBytes));

  struct Case {
    const char* label;
    std::u16string path;
    std::vector<std::pair<std::string, std::string>> entries;  // name, content
  };
  const Case cases[] = {
      {"66 000 entries",
       many,
       {{"E0", "0"}, {"e32767", "32767"}, {"e65535", "65535"}, {"E65999", "65999"}}},
      {"a comment", commented, {{"catalog", "#title:Map\n"}, {"ROADS", "road bytes"}}},
      {"bytes before", stub, {{"catalog", "#title:Map\n"}, {"ROADS", "road bytes"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jArchiveHandle archive = jOpenArchive(c.path);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : c.entries) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(jLocateArchiveEntry(archive, name));
      jArchiveInStream stream(archive, name, c.path);
      ASSERT_TRUE(stream.IsOpen());
      std::string read(content.size(), '\0');
      ASSERT_TRUE(stream.Read(static_cast<uint32_t>(read.size()), read.data()));
      EXPECT_EQ(read, content);
    }
    EXPECT_FALSE(jLocateArchiveEntry(archive, "e66000"));
    jCloseArchive(archive);
  }
}

TEST(Archive, FilesThatAreNotArchivesDoNotOpen) {
  testsupport::TempFolder folder;
  EXPECT_EQ(jOpenArchive(folder.File(u"missing.dcm")), nullptr);
  EXPECT_EQ(jOpenArchive(u""), nullptr);
  const std::u16string text = folder.File(u"text.dcm");
  ASSERT_TRUE(platform::WriteFileAtomically(text, "not a zip archive at all, just text"));
  EXPECT_EQ(jOpenArchive(text), nullptr);
  EXPECT_FALSE(jLocateArchiveEntry(nullptr, "Catalog"));
  jCloseArchive(nullptr);
}

// Mutated copies of a good archive (headers, directory, deflated and stored data): opening,
// finding and reading every entry ends with an answer, never outside the bytes.
// A map cut into thousands of charts: its central directory is read a window at a time, so
// entries across the windows' edges, and the last, are found and read as the first are.
TEST(Archive, EveryEntryOfAThousandsLongDirectoryIsFoundAndRead) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"map.dcm");
  constexpr int kEntries = 5000;
  const auto name = [](int i) {
    return "streets-far." + std::to_string(i) + std::string(static_cast<size_t>(i % 13), 'x');
  };
  const auto body = [](int i) { return std::to_string(i * 7919) + std::string(i % 50, 'b'); };
  MapArchiveBuilder builder;
  for (int i = 0; i < kEntries; ++i) {
    builder.Add(name(i), body(i), i % 2 == 0 ? ArchiveMethod::Stored : ArchiveMethod::Deflated);
  }
  ASSERT_TRUE(builder.WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  char buffer[128];
  for (int i = kEntries - 1; i >= 0; --i) {
    SCOPED_TRACE(name(i));
    ASSERT_TRUE(jLocateArchiveEntry(archive, name(i)));
    jArchiveEntryInfo info;
    ASSERT_TRUE(jGetCurrentEntryInfo(archive, info));
    const std::string expected = body(i);
    ASSERT_EQ(info.uncompressedSize, expected.size());
    jArchiveInStream stream(archive, name(i), path);
    ASSERT_TRUE(stream.IsOpen());
    ASSERT_TRUE(stream.Read(static_cast<uint32_t>(expected.size()), buffer));
    EXPECT_EQ(std::string(buffer, expected.size()), expected);
  }
  EXPECT_FALSE(jLocateArchiveEntry(archive, name(kEntries)));
  jCloseArchive(archive);
}

// An archive that finds entries by walking its directory (a map listed by its head) finds
// the same entry the index does for every name: across the walk's pieces, in any case, the
// first of a repeated name, and none for a missing one.
TEST(Archive, AWalkOfTheDirectoryFindsWhatTheIndexFinds) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"map.dcm");
  constexpr int kEntries = 3000;
  const auto name = [](int i) { return "areas." + std::to_string(i) + std::string(i % 29, 'y'); };
  MapArchiveBuilder builder;
  builder.Add("Catalog", "first").Add("coverage", "outline");
  for (int i = 0; i < kEntries; ++i) builder.Add(name(i), std::string(1 + i % 40, 'a'));
  // A name given twice, in two cases: the first stands for it.
  builder.Add("Houses", "the first").Add("HOUSES", "the second, longer");
  ASSERT_TRUE(builder.WriteTo(path));

  jArchiveHandle indexed = jOpenArchive(path);
  jArchiveHandle walked = jOpenArchive(path);
  ASSERT_NE(indexed, nullptr);
  ASSERT_NE(walked, nullptr);
  jFindArchiveEntriesByWalk(walked);
  std::vector<std::string> names = {"catalog", "COVERAGE", "houses", "missing", "areas."};
  for (int i = 0; i < kEntries; i += 97) names.push_back(name(i));
  names.push_back(name(kEntries - 1));
  for (const std::string& wanted : names) {
    SCOPED_TRACE(wanted);
    const bool found = jLocateArchiveEntry(indexed, wanted);
    ASSERT_EQ(jLocateArchiveEntry(walked, wanted), found);
    if (!found) continue;
    jArchiveEntryInfo fromIndex;
    jArchiveEntryInfo fromWalk;
    ASSERT_TRUE(jGetCurrentEntryInfo(indexed, fromIndex));
    ASSERT_TRUE(jGetCurrentEntryInfo(walked, fromWalk));
    EXPECT_EQ(fromWalk.uncompressedSize, fromIndex.uncompressedSize);
    EXPECT_EQ(fromWalk.crc, fromIndex.crc);
    std::string name;
    ASSERT_TRUE(jGetCurrentEntryName(walked, name));
    EXPECT_EQ(LowerCase(name), LowerCase(wanted));
  }
  ASSERT_TRUE(jLocateArchiveEntry(walked, "HOUSES"));
  jArchiveInStream stream(walked, "houses", path);
  char buffer[16] = {};
  ASSERT_TRUE(stream.Read(9, buffer));
  EXPECT_EQ(std::string(buffer, 9), "the first");
  jCloseArchive(indexed);
  jCloseArchive(walked);
}

TEST(Archive, MutatedArchivesNeverBreakTheReader) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"map.dcm");
  std::string body;
  for (int i = 0; i < 600; ++i) body += static_cast<char>(i * 7 % 251);
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:Map\n#scale:25000\n@base\n", ArchiveMethod::Deflated)
                  .Add("@base", body, ArchiveMethod::Stored)
                  .Add("houses", body + body, ArchiveMethod::Deflated)
                  .WriteTo(path));
  const std::string whole = testsupport::ReadFileText(path);
  std::mt19937 random(20240611);
  char buffer[256];
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = whole;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
        default: bytes[at] = static_cast<char>(random() % 2 ? 0xFF : 0); break;
      }
    }
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
    jArchiveHandle archive = jOpenArchive(path);
    if (archive == nullptr) continue;
    for (const char* name : {"Catalog", "@BASE", "houses", "missing"}) {
      if (!jLocateArchiveEntry(archive, name)) continue;
      jArchiveEntryInfo info;
      if (!jGetCurrentEntryInfo(archive, info)) continue;
      jArchiveInStream stream(archive, name, path);
      // At most a few reads: a damaged size field may announce gigabytes.
      for (int read = 0; read < 16 && stream.IsOpen() && stream.Read(sizeof buffer, buffer);) {
        ++read;
      }
    }
    jCloseArchive(archive);
  }
}

}  // namespace
