#include "engine/map/jInStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/map/jArchive.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ArchiveDate;
using mapwriter::ArchiveMethod;
using mapwriter::MapArchiveBuilder;

// Bytes that do not repeat within 251, so any misplaced read shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 251);
  return bytes;
}

std::string ReadAll(jInStream& stream, uint32_t count) {
  std::string out(count, '\0');
  if (!stream.Read(count, out.data())) return "<failed>";
  return out;
}

class ArchiveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.File(u"map.dcm");
    ASSERT_TRUE(MapArchiveBuilder()
                    .Add("Catalog", "#title:Test\n", ArchiveMethod::Stored)
                    .Add("stored.bin", m_content, ArchiveMethod::Stored, m_storedDate)
                    .Add("Deflated.Bin", m_content, ArchiveMethod::Deflated, m_deflatedDate)
                    .WriteTo(m_path));
    m_archive = jOpenArchive(m_path);
    ASSERT_NE(m_archive, nullptr);
  }
  void TearDown() override { jCloseArchive(m_archive); }

  testsupport::ScopedProgramFolder m_folder;
  const std::string m_content = Pattern(5000);
  const ArchiveDate m_storedDate{2009, 7, 14, 13, 45, 30};
  const ArchiveDate m_deflatedDate{2011, 12, 31, 23, 59, 58};
  std::u16string m_path;
  jArchiveHandle m_archive = nullptr;
};

TEST_F(ArchiveStreamTest, StoredAndDeflatedEntriesReadBackWhole) {
  for (const char* name : {"stored.bin", "Deflated.Bin"}) {
    SCOPED_TRACE(name);
    jArchiveInStream stream(m_archive, name, m_path);
    ASSERT_TRUE(stream.IsOpen());
    // Pieces of odd sizes cross the inflater's internal buffers.
    std::string read = ReadAll(stream, 1);
    read += ReadAll(stream, 999);
    read += ReadAll(stream, 4000);
    EXPECT_EQ(read, m_content);
    EXPECT_EQ(stream.Position(), m_content.size());
    char extra = 0;
    EXPECT_FALSE(stream.Read(1, &extra));
    EXPECT_EQ(stream.LastFailure(), kStreamReadError);
  }
}

// An entry several times the stream's read-ahead, stored and deflated: small reads across its
// refills, a read larger than it, positions and a forward seek all land on the right bytes.
TEST_F(ArchiveStreamTest, LongEntryReadsAcrossReadAheadRefills) {
  const std::string large = Pattern(300000);
  const std::u16string path = m_folder.File(u"large.dcm");
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("large.bin", large, ArchiveMethod::Deflated)
                  .Add("large.stored", large, ArchiveMethod::Stored)
                  .Add("after.bin", "tail", ArchiveMethod::Stored)
                  .WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  for (const char* name : {"large.bin", "large.stored"}) {
    SCOPED_TRACE(name);
    jArchiveInStream stream(archive, name, path);
    ASSERT_TRUE(stream.IsOpen());
    std::string read;
    // Crosses the first refill, the inline path and the call through Read taking turns.
    for (bool buffered = false; read.size() < 70000; buffered = !buffered) {
      std::string piece(7, '\0');
      ASSERT_TRUE(buffered ? stream.ReadBuffered(7, piece.data()) : stream.Read(7, piece.data()));
      read += piece;
    }
    EXPECT_EQ(stream.Position(), read.size());
    read += ReadAll(stream, 100001);  // partly from the read-ahead, the rest directly
    EXPECT_EQ(stream.Position(), read.size());
    ASSERT_TRUE(stream.Seek(200000));
    EXPECT_EQ(ReadAll(stream, 100000), large.substr(200000));
    EXPECT_EQ(read, large.substr(0, read.size()));
    char extra = 0;
    EXPECT_FALSE(stream.ReadBuffered(1, &extra));
    EXPECT_EQ(stream.LastFailure(), kStreamReadError);
  }
  jArchiveInStream after(archive, "after.bin", path);
  EXPECT_EQ(ReadAll(after, 4), "tail");
  jCloseArchive(archive);
}

// A changed byte in an entry's data fails the read that reaches the entry's end, whether a
// stored entry's checksum or the inflater notices it; inflating the entry whole fails likewise.
TEST_F(ArchiveStreamTest, AChangedByteFailsTheReadOfTheEntrysEnd) {
  const auto inflateWhole = [&](jArchiveHandle archive) {
    jArchiveInStream stream(archive, "deflated.bin", m_path);
    std::string out(m_content.size(), '\0');
    return stream.InflateWhole(reinterpret_cast<uint8_t*>(out.data())) ? out : "<failed>";
  };
  EXPECT_EQ(inflateWhole(m_archive), m_content);
  jCloseArchive(m_archive);
  m_archive = nullptr;
  const std::string bytes = testsupport::ReadFileText(m_path);
  const size_t stored = bytes.find(m_content);
  ASSERT_NE(stored, std::string::npos);
  const size_t deflated = bytes.find("Deflated.Bin");  // its local header's name
  ASSERT_NE(deflated, std::string::npos);
  struct Case {
    const char* entry;
    size_t at;  // the byte changed
  };
  const Case cases[] = {{"stored.bin", stored},
                        {"stored.bin", stored + 2500},
                        {"stored.bin", stored + m_content.size() - 1},
                        {"deflated.bin", deflated + 12 + 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " at " + std::to_string(c.at));
    std::string changed = bytes;
    changed[c.at] = static_cast<char>(changed[c.at] ^ 0x10);
    ASSERT_TRUE(platform::WriteFileAtomically(m_path, changed));
    jArchiveHandle archive = jOpenArchive(m_path);
    ASSERT_NE(archive, nullptr);
    {
      jArchiveInStream stream(archive, c.entry, m_path);
      ASSERT_TRUE(stream.IsOpen());
      EXPECT_EQ(ReadAll(stream, 5000), "<failed>");
      EXPECT_EQ(stream.LastFailure(), kStreamReadError);
    }
    if (std::string(c.entry) == "deflated.bin") {
      EXPECT_EQ(inflateWhole(archive), "<failed>");
    }
    jCloseArchive(archive);
  }
}

// A deflated entry large enough to be inflated whole at its first read: a changed byte of its
// data or of its checksum fails that first read, as the streaming read fails at the entry's end.
TEST_F(ArchiveStreamTest, ALargeDeflatedEntryIsCheckedWholeAtItsFirstRead) {
  const std::string large = Pattern(400000);
  const std::u16string path = m_folder.File(u"large.dcm");
  ASSERT_TRUE(MapArchiveBuilder().Add("Large.Bin", large, ArchiveMethod::Deflated).WriteTo(path));
  const std::string bytes = testsupport::ReadFileText(path);
  const size_t local = bytes.find("Large.Bin");  // its local header's name
  const size_t central = bytes.find("Large.Bin", local + 1);
  ASSERT_NE(central, std::string::npos);
  struct Case {
    const char* label;
    std::vector<size_t> at;  // the bytes changed
  };
  const Case cases[] = {{"unchanged", {}},
                        {"data", {local + 9 + 100}},
                        // Both headers: the library refuses an entry whose two disagree.
                        {"checksum", {local - 30 + 14, central - 46 + 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string changed = bytes;
    for (const size_t at : c.at) changed[at] = static_cast<char>(changed[at] ^ 0x10);
    ASSERT_TRUE(platform::WriteFileAtomically(path, changed));
    jArchiveHandle archive = jOpenArchive(path);
    ASSERT_NE(archive, nullptr);
    {
      jArchiveInStream stream(archive, "large.bin", path);
      ASSERT_TRUE(stream.IsOpen());
      const std::string first = ReadAll(stream, 10);
      if (c.at.empty()) {
        EXPECT_EQ(first, large.substr(0, 10));
        EXPECT_EQ(ReadAll(stream, 399990), large.substr(10));
      } else {
        EXPECT_EQ(first, "<failed>");
        EXPECT_EQ(stream.LastFailure(), kStreamReadError);
      }
    }
    jCloseArchive(archive);
  }
}

// A deflated entry inflated whole must come out at exactly the length and with the checksum
// its headers give: a header that disagrees with the stream (the size one byte off either way,
// another checksum, the compressed data said to end early) fails the inflation.
TEST_F(ArchiveStreamTest, InflatingWholeChecksTheHeadersLengthsAndChecksum) {
  jCloseArchive(m_archive);
  m_archive = nullptr;
  const std::string bytes = testsupport::ReadFileText(m_path);
  const std::string name = "Deflated.Bin";
  // Both the local and the central header of the entry: field offsets of each from its start.
  struct Header {
    size_t start;
    size_t crc, compressed, uncompressed;
  };
  std::vector<Header> headers;
  for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
    if (at >= 30 && bytes.compare(at - 30, 4, "PK\x03\x04") == 0) {
      headers.push_back({at - 30, 14, 18, 22});
    } else if (at >= 46 && bytes.compare(at - 46, 4, "PK\x01\x02") == 0) {
      headers.push_back({at - 46, 16, 20, 24});
    }
  }
  ASSERT_EQ(headers.size(), 2u);
  const auto readU32 = [](const std::string& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
  };
  const auto writeU32 = [](std::string& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  struct Case {
    const char* label;
    size_t Header::*field;
    int64_t change;
  };
  const Case cases[] = {{"checksum", &Header::crc, 1},
                        {"size one more", &Header::uncompressed, 1},
                        {"size one less", &Header::uncompressed, -1},
                        {"compressed data cut", &Header::compressed, -16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string changed = bytes;
    for (const Header& h : headers) {
      const size_t at = h.start + h.*c.field;
      writeU32(changed, at, static_cast<uint32_t>(readU32(changed, at) + c.change));
    }
    ASSERT_TRUE(platform::WriteFileAtomically(m_path, changed));
    jArchiveHandle archive = jOpenArchive(m_path);
    ASSERT_NE(archive, nullptr);
    {
      jArchiveInStream stream(archive, name, m_path);
      if (stream.IsOpen()) {
        std::string out(static_cast<size_t>(stream.EntryInfo().uncompressedSize), '\0');
        EXPECT_FALSE(stream.InflateWhole(reinterpret_cast<uint8_t*>(out.data())));
      }
    }
    jCloseArchive(archive);
  }
}

// The archive's file cut short while it is open (rewritten in place, say): a stored entry
// reads up to the cut, and the read past it fails cleanly.
TEST_F(ArchiveStreamTest, AFileCutShortUnderAnOpenArchiveFailsTheRead) {
  const std::string large = Pattern(300000);
  const std::u16string path = m_folder.File(u"large.dcm");
  ASSERT_TRUE(MapArchiveBuilder().Add("large.stored", large, ArchiveMethod::Stored).WriteTo(path));
  const size_t start = testsupport::ReadFileText(path).find(large);
  ASSERT_NE(start, std::string::npos);
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  {
    jArchiveInStream stream(archive, "large.stored", path);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(ReadAll(stream, 10), large.substr(0, 10));
    std::filesystem::resize_file(platform::ToNativePath(path), start + 150000);
    EXPECT_EQ(ReadAll(stream, 100000), large.substr(10, 100000));
    EXPECT_EQ(ReadAll(stream, 100000), "<failed>");
    EXPECT_EQ(stream.LastFailure(), kStreamReadError);
  }
  jCloseArchive(archive);
}

TEST_F(ArchiveStreamTest, EntriesAreFoundWithoutRegardToCase) {
  jArchiveInStream upper(m_archive, "STORED.BIN", m_path);
  ASSERT_TRUE(upper.IsOpen());
  EXPECT_EQ(ReadAll(upper, 16), m_content.substr(0, 16));
  EXPECT_EQ(upper.EntryName(), "STORED.BIN");
  EXPECT_EQ(upper.MapPath(), m_path);

  jArchiveInStream lower(m_archive, "deflated.bin", m_path);
  ASSERT_TRUE(lower.IsOpen());
  EXPECT_EQ(ReadAll(lower, 16), m_content.substr(0, 16));

  jArchiveInStream missing(m_archive, "stored.bi", m_path);
  EXPECT_FALSE(missing.IsOpen());
  char byte = 0;
  EXPECT_FALSE(missing.Read(1, &byte));
  jArchiveInStream noArchive(nullptr, "stored.bin", m_path);
  EXPECT_FALSE(noArchive.IsOpen());
}

TEST_F(ArchiveStreamTest, EntryHeaderGivesDateAndSizes) {
  jArchiveInStream stored(m_archive, "stored.bin", m_path);
  ASSERT_TRUE(stored.IsOpen());
  const jArchiveEntryInfo& info = stored.EntryInfo();
  EXPECT_EQ(info.dosDateTime, m_storedDate.DosDateTime());
  EXPECT_EQ(info.year, 2009);
  EXPECT_EQ(info.month, 7);
  EXPECT_EQ(info.day, 14);
  EXPECT_EQ(info.hour, 13);
  EXPECT_EQ(info.minute, 45);
  EXPECT_EQ(info.second, 30);
  EXPECT_EQ(info.method, 0);
  EXPECT_EQ(info.uncompressedSize, m_content.size());
  EXPECT_EQ(info.compressedSize, m_content.size());

  jArchiveInStream deflated(m_archive, "deflated.bin", m_path);
  ASSERT_TRUE(deflated.IsOpen());
  EXPECT_EQ(deflated.EntryInfo().dosDateTime, m_deflatedDate.DosDateTime());
  EXPECT_EQ(deflated.EntryInfo().method, 8);
  EXPECT_EQ(deflated.EntryInfo().uncompressedSize, m_content.size());
  EXPECT_LT(deflated.EntryInfo().compressedSize, m_content.size());

  // The same header through the archive functions alone.
  ASSERT_TRUE(jLocateArchiveEntry(m_archive, "CATALOG"));
  jArchiveEntryInfo catalog;
  ASSERT_TRUE(jGetCurrentEntryInfo(m_archive, catalog));
  EXPECT_EQ(catalog.uncompressedSize, 12u);
}

TEST_F(ArchiveStreamTest, SkipAndForwardSeekReadOn) {
  for (const char* name : {"stored.bin", "deflated.bin"}) {
    SCOPED_TRACE(name);
    jArchiveInStream stream(m_archive, name, m_path);
    ASSERT_TRUE(stream.IsOpen());
    ASSERT_TRUE(stream.Skip(0));
    ASSERT_TRUE(stream.Skip(700));  // more than one skip piece, and a remainder
    EXPECT_EQ(ReadAll(stream, 10), m_content.substr(700, 10));
    ASSERT_TRUE(stream.Seek(710));  // where it is: nothing to do
    ASSERT_TRUE(stream.Seek(3000));
    EXPECT_EQ(stream.Position(), 3000u);
    EXPECT_EQ(ReadAll(stream, 10), m_content.substr(3000, 10));
    EXPECT_FALSE(stream.Skip(5000));
    EXPECT_EQ(stream.LastFailure(), kStreamReadError);
  }
}

TEST_F(ArchiveStreamTest, BackwardSeekIsRefusedAsBadFormat) {
  jArchiveInStream stream(m_archive, "deflated.bin", m_path);
  ASSERT_TRUE(stream.IsOpen());
  ASSERT_TRUE(stream.Skip(100));
  EXPECT_FALSE(stream.Seek(99));
  EXPECT_EQ(stream.LastFailure(), kStreamBadFormat);
  EXPECT_EQ(stream.Position(), 100u);  // nothing moved
  EXPECT_EQ(ReadAll(stream, 4), m_content.substr(100, 4));

  // Inside a guarded read the refusal ends the read with its code.
  bool after = false;
  EXPECT_EQ(stream.RunGuarded([&] {
    stream.Seek(0);
    after = true;
  }),
            kStreamBadFormat);
  EXPECT_FALSE(after);
}

TEST_F(ArchiveStreamTest, ArchiveStaysOpenWhenAStreamEnds) {
  { jArchiveInStream first(m_archive, "stored.bin", m_path); }
  jArchiveInStream second(m_archive, "deflated.bin", m_path);
  ASSERT_TRUE(second.IsOpen());
  EXPECT_EQ(ReadAll(second, 5000), m_content);
}

TEST(FileInStream, ReadsSkipsAndSeeksBothWays) {
  testsupport::TempFolder folder;
  const std::string content = Pattern(1000);
  const std::u16string path = folder.File(u"chart.bin");
  ASSERT_TRUE(platform::WriteFileAtomically(path, content));

  jFileInStream stream(path);
  ASSERT_TRUE(stream.IsOpen());
  EXPECT_EQ(ReadAll(stream, 10), content.substr(0, 10));
  ASSERT_TRUE(stream.Skip(90));
  EXPECT_EQ(ReadAll(stream, 10), content.substr(100, 10));
  ASSERT_TRUE(stream.Seek(5));  // files may go back
  EXPECT_EQ(ReadAll(stream, 5), content.substr(5, 5));
  ASSERT_TRUE(stream.Seek(995));
  EXPECT_EQ(stream.LastFailure(), 0);
  std::string tail(10, '\0');
  EXPECT_FALSE(stream.Read(10, tail.data()));  // only 5 left
  EXPECT_EQ(stream.LastFailure(), kStreamReadError);

  jFileInStream missing(folder.File(u"missing.bin"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.Read(1, tail.data()));
  EXPECT_FALSE(missing.Skip(1));
  EXPECT_FALSE(missing.Seek(0));
}

TEST(InStream, GuardedReadStopsAtTheFirstFailure) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"short.bin");
  ASSERT_TRUE(platform::WriteFileAtomically(path, "abc"));
  jFileInStream stream(path);

  int reached = 0;
  EXPECT_EQ(stream.RunGuarded([&] {
    char buffer[8];
    stream.Read(2, buffer);
    reached = 1;
    stream.Read(2, buffer);  // one byte left
    reached = 2;
  }),
            kStreamReadError);
  EXPECT_EQ(reached, 1);
  EXPECT_FALSE(stream.IsGuarded());

  EXPECT_EQ(stream.RunGuarded([&] { stream.Fail(5); }), 5);
  EXPECT_EQ(stream.RunGuarded([&] { stream.Fail(0); }), kStreamReadError);
  EXPECT_EQ(stream.RunGuarded([] {}), 0);
  // Unguarded, a failure is recorded and the caller goes on.
  stream.Fail(4);
  EXPECT_EQ(stream.LastFailure(), 4);
}

}  // namespace
