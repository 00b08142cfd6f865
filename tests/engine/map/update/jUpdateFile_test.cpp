/*
 * Tests the reader of update overlay files. ReadUpdateLists fills jUpdateLists with speed, turn
 * and direction words and reports a stamp, ReadUpdateStamp reads only the stamp, and
 * CheckUpdateBytes judges bytes held in memory. Files come from UpdateOverlayWriter, whose version
 * decides which header fields are written. They go to one path in a temporary program folder that
 * also holds the error log. The tests cover per-version fields, word decoding, map-version
 * matching, missing trailers and files, truncation, log text, allocation sizes and random
 * mutation.
 */
#include "engine/map/update/jUpdateFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"

namespace {

using testsupport::SpeedSide;
using testsupport::UpdateDirectionWord;
using testsupport::UpdateOverlayWriter;
using testsupport::UpdateSpeedWord;
using testsupport::UpdateTurnWord;

// The map version the reader is given as the current map's.
constexpr uint16_t kMapVersion = 5;

class UpdateFileTest : public ::testing::Test {
 protected:
  // Every write goes to the same m_path and replaces the file written before.
  std::u16string Write(const UpdateOverlayWriter& writer) {
    EXPECT_TRUE(writer.WriteTo(m_path));
    return m_path;
  }
  std::u16string WriteBytes(const std::string& bytes) {
    EXPECT_TRUE(platform::WriteFileAtomically(m_path, bytes));
    return m_path;
  }
  // An absent log reads as "<missing>" and is returned as an empty string.
  std::string Log() const {
    const std::string text = testsupport::ReadFileText(jErrorLogPath());
    return text == "<missing>" ? std::string() : text;
  }
  void ClearLog() { platform::RemoveFile(jErrorLogPath()); }

  // Three lists with a word each way, two turn pairs.
  static UpdateOverlayWriter Full(uint32_t version) {
    UpdateOverlayWriter writer;
    writer.Version(version)
        .MapVersion(kMapVersion)
        .Speed(UpdateSpeedWord(7, 40))
        .Turn(UpdateTurnWord(3), UpdateTurnWord(4, true))
        .Turn(UpdateTurnWord(5), UpdateTurnWord(6))
        .AllowCount(2)
        .Direction(UpdateDirectionWord(9, 1))
        .Stamp(4242);
    return writer;
  }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
  // Declared after m_folder, so the folder exists when this path is built from it.
  std::u16string m_path = m_folder.File(u"map.user.upd");
};

TEST_F(UpdateFileTest, EachVersionCarriesItsOwnFields) {
  struct Case {
    const char* label;
    uint32_t version;
    bool withTurns;
    int16_t mapVersion;
    uint32_t allowCount;
  };
  // The writer leaves out what the version has no room for, so the reader finds the lists
  // where it expects them only when it reads exactly the fields of that version.
  const Case cases[] = {
      {"version 1: no map version, no allow count", 1, true, -1, 0},
      {"version 2: allow count, no map version", 2, true, -1, 2},
      {"version 2 without turns: no allow count", 2, false, -1, 0},
      {"version 3: map version and allow count", 3, true, kMapVersion, 2},
      {"version 3 without turns", 3, false, kMapVersion, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UpdateOverlayWriter writer;
    writer.Version(c.version).MapVersion(kMapVersion).AllowCount(2).Stamp(77);
    writer.Speed(UpdateSpeedWord(12, 30, SpeedSide::kForward)).Speed(UpdateSpeedWord(13, 60));
    if (c.withTurns) writer.Turn(UpdateTurnWord(3), UpdateTurnWord(4)).Turn(5, 6);
    writer.Direction(UpdateDirectionWord(8, 2));

    jUpdateLists lists;
    int32_t stamp = 0;
    ASSERT_EQ(ReadUpdateLists(Write(writer), kMapVersion, lists, &stamp), jUpdateRead::kRead);
    EXPECT_EQ(lists.version, c.version);
    EXPECT_EQ(lists.mapVersion, c.mapVersion);
    EXPECT_EQ(lists.allowCount, c.allowCount);
    ASSERT_EQ(lists.speedCount, 2u);
    // 0x80000C1E holds road 12 (0x0C) above the low byte, speed 30 (0x1E) in it, and the top bit
    // for a forward-only word; road 13 at speed 60 has no side bit.
    EXPECT_EQ(lists.speeds[0], 0x80000C1Eu);
    EXPECT_EQ(lists.speeds[1], 0x00000D3Cu);
    ASSERT_EQ(lists.turnCount, c.withTurns ? 4u : 0u);
    if (c.withTurns) {
      // The fourth turn word is the 6 of the second pair.
      EXPECT_EQ(lists.turns[3], 6u);
    }
    ASSERT_EQ(lists.directionCount, 1u);
    // 0x802 holds 8 above the low byte and 2 in it.
    EXPECT_EQ(lists.directions[0], 0x802u);
    EXPECT_EQ(stamp, 77);
  }
}

TEST_F(UpdateFileTest, SpeedWordsSelectTheirDirectionsAndRoadBits) {
  struct Case {
    const char* label;
    uint32_t word;
    uint32_t road;
    bool forward, reverse;
  };
  // With no side bit, the road is all of the word above the low byte (0x3FFFFF32 >> 8 = 0x3FFFFF);
  // with a side bit it is narrower, so 0xBFFFFF32 gives 0xFFFFF. Both bits clear and both bits set
  // each mean both directions.
  const Case cases[] = {
      {"both directions: road in bits 8-31", 0x3FFFFF32u, 0x3FFFFFu, true, true},
      {"forward only: road in bits 8-27", 0xBFFFFF32u, 0xFFFFFu, true, false},
      {"reverse only", 0x40001E32u, 30u, false, true},
      {"both flags", 0xC0001E32u, 30u, true, true},
  };
  for (const Case& c : cases) {
    const jSpeedWord word = DecodeSpeedWord(c.word);
    EXPECT_EQ(word.road, c.road) << c.label;
    EXPECT_EQ(word.speed, 0x32) << c.label;
    EXPECT_EQ(word.forward, c.forward) << c.label;
    EXPECT_EQ(word.reverse, c.reverse) << c.label;
  }
}

TEST_F(UpdateFileTest, AllowCountPairsTurnWordsAsTheApplicationDoes) {
  struct Case {
    uint32_t turnCount, allowCount, allowingPairs;
  };
  // Each row fits min(turnCount / 2, (allowCount + 1) / 2) in integer division: T=6, A=3 gives
  // min(3, 2) = 2, and T=7, A=7 gives min(3, 4) = 3.
  const Case cases[] = {
      {6, 0, 0}, {6, 1, 1}, {6, 2, 1}, {6, 3, 2}, {6, 4, 2}, {6, 6, 3}, {6, 99, 3},
      {7, 7, 3},  // the unpaired last word is no turn
      {0, 5, 0}, {1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllowingTurnPairs(c.turnCount, c.allowCount), c.allowingPairs)
        << "T=" << c.turnCount << " A=" << c.allowCount;
  }
}

TEST_F(UpdateFileTest, MapVersionFit) {
  struct Case {
    const char* label;
    uint32_t version;
    int16_t fileMapVersion;
    bool fits;
  };
  // Only version 3 files carry a map version; a negative one fits any map, while 0 or any other
  // value must equal kMapVersion.
  const Case cases[] = {
      {"-1 fits every map", 3, -1, true},
      {"any negative fits", 3, -300, true},
      {"the map's own version", 3, kMapVersion, true},
      {"another version", 3, 7, false},
      {"0 is a version too", 3, 0, false},
      {"version 2 files have no map version", 2, 7, true},
      {"version 1 files have no map version", 1, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path = Write(Full(c.version).MapVersion(c.fileMapVersion));
    jUpdateLists lists;
    int32_t stamp = 0;
    EXPECT_EQ(ReadUpdateLists(path, kMapVersion, lists, &stamp),
              c.fits ? jUpdateRead::kRead : jUpdateRead::kWrongMap);
    // For a refused map, ReadUpdateLists gives stamp -1 and empty lists, while ReadUpdateStamp
    // gives 0.
    EXPECT_EQ(stamp, c.fits ? 4242 : -1);
    EXPECT_EQ(lists.Empty(), !c.fits);
    EXPECT_EQ(ReadUpdateStamp(kMapVersion, path), c.fits ? 4242 : 0);
  }
  // -1 fits even a map version of 0xFFFF.
  EXPECT_TRUE(UpdateFitsMap(-1, 0xFFFF));
  EXPECT_FALSE(UpdateFitsMap(7, 8));
}

TEST_F(UpdateFileTest, StampOfMissingTrailerAndMissingFile) {
  // A missing trailer still reads every list: the stamp is 0, ReadUpdateStamp says -1.
  jUpdateLists lists;
  int32_t stamp = 99;
  const std::u16string path = Write(Full(3).Stamp(std::nullopt));
  EXPECT_EQ(ReadUpdateLists(path, kMapVersion, lists, &stamp), jUpdateRead::kRead);
  EXPECT_EQ(stamp, 0);
  EXPECT_EQ(lists.directionCount, 1u);
  EXPECT_EQ(ReadUpdateStamp(kMapVersion, path), -1);

  const std::u16string absent = m_folder.File(u"absent.upd");
  EXPECT_EQ(ReadUpdateLists(absent, kMapVersion, lists, &stamp), jUpdateRead::kCannotOpen);
  EXPECT_EQ(stamp, -1);
  EXPECT_EQ(ReadUpdateStamp(kMapVersion, absent), 0);
  // A folder path cannot be opened as a file either.
  EXPECT_EQ(ReadUpdateLists(m_folder.Path(), kMapVersion, lists, &stamp),
            jUpdateRead::kCannotOpen);
  EXPECT_EQ(ReadUpdateStamp(kMapVersion, m_folder.Path()), 0);
  EXPECT_TRUE(Log().empty()) << "a missing file or trailer is no error: " << Log();
}

TEST_F(UpdateFileTest, EveryTruncationReadsNothingAndIsLogged) {
  for (uint32_t version = 1; version <= 3; ++version) {
    const std::string bytes = Full(version).Bytes();
    // The last 4 bytes are the stamp trailer; cuts inside it keep every list.
    const size_t listsEnd = bytes.size() - 4;
    for (size_t size = 0; size < bytes.size(); ++size) {
      SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(size) + " of " +
                   std::to_string(bytes.size()) + " bytes");
      ClearLog();
      // Each prefix, from 0 bytes up to one short of the file, is written and read back.
      const std::u16string path = WriteBytes(bytes.substr(0, size));
      jUpdateLists lists;
      int32_t stamp = 99;
      const jUpdateRead read = ReadUpdateLists(path, kMapVersion, lists, &stamp);
      if (size >= listsEnd) {
        // Only (part of) the trailer is gone: the lists stand, the stamp is 0.
        EXPECT_EQ(read, jUpdateRead::kRead);
        EXPECT_EQ(stamp, 0);
        EXPECT_EQ(ReadUpdateStamp(kMapVersion, path), -1);
        // CheckUpdateBytes gives the same verdict on the prefix held in memory.
        EXPECT_EQ(CheckUpdateBytes(bytes.data(), size), jUpdateRead::kRead);
        continue;
      }
      EXPECT_EQ(read, jUpdateRead::kTruncated);
      EXPECT_EQ(stamp, -1);
      EXPECT_TRUE(lists.Empty());
      EXPECT_NE(Log().find("passes the end"), std::string::npos);
      EXPECT_EQ(ReadUpdateStamp(kMapVersion, path), 0);
      EXPECT_EQ(CheckUpdateBytes(bytes.data(), size), jUpdateRead::kTruncated);
    }
  }
}

// A refused file gives one line: the file, the field, where it lies and what the file holds.
TEST_F(UpdateFileTest, ARefusedFileLogsTheFieldAndWhereItLies) {
  // The trailer is left off, so the direction list ends the file.
  const std::string full = Full(3).Stamp(std::nullopt).Bytes();
  struct Case {
    const char* label;
    std::string bytes;
    const char* logged;  // after "update file PATH: "
  };
  // A 5-byte file fails at the header at byte 4, and an 8-byte file at the speed count at byte 6.
  // DeclaredCount's first argument picks the list: 0 speeds, 1 turns, 2 directions.
  const Case cases[] = {
      {"header cut", full.substr(0, 5), "the header at byte 4 passes the end of the file (5 bytes)"},
      {"speed count cut", full.substr(0, 8),
       "the speed count at byte 6 passes the end of the file (8 bytes)"},
      {"speed list longer than the file", Full(3).DeclaredCount(0, 100).Stamp(std::nullopt).Bytes(),
       "speed list of 100 words at byte 10 passes the end ("},
      {"turn list over the limit", Full(3).DeclaredCount(1, 0xFFFFFFFFu).Stamp(std::nullopt).Bytes(),
       "turn list of 4294967295 words at byte "},
      {"direction list longer than the file",
       Full(3).DeclaredCount(2, 100).Stamp(std::nullopt).Bytes(), "direction list of 100 words at byte "},
  };
  const std::string prefix = "update file " + platform::Utf16ToUtf8(m_path) + ": ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearLog();
    jUpdateLists lists;
    EXPECT_EQ(ReadUpdateLists(WriteBytes(c.bytes), kMapVersion, lists, nullptr),
              jUpdateRead::kTruncated);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    ASSERT_EQ(lines.size(), 1u) << Log();
    // rfind at position 0 checks that the line starts with the prefix and the expected message.
    EXPECT_EQ(lines[0].rfind(prefix + c.logged, 0), 0u) << lines[0];
  }
}

TEST_F(UpdateFileTest, AbsurdCountsAllocateNothing) {
  testsupport::HeapFailures heapFailures;
  int failedAllocations = 0;
  // The hook never fails an allocation; it only counts requests above 1024 bytes.
  heapFailures.Fail([&](uint32_t size) {
    // A list sized by a bad count would ask for far more than the file holds.
    if (size > 1024) ++failedAllocations;
    return false;
  });
  for (int list = 0; list < 3; ++list) {
    // Each count is too large for what the file holds, and none of them may lead to a large
    // request.
    for (const uint32_t count : {0xFFFFFFFFu, kMaxUpdateListWords + 1, 100u}) {
      SCOPED_TRACE("list " + std::to_string(list) + " count " + std::to_string(count));
      const std::u16string path = Write(Full(3).DeclaredCount(list, count).Stamp(std::nullopt));
      jUpdateLists lists;
      EXPECT_EQ(ReadUpdateLists(path, kMapVersion, lists, nullptr), jUpdateRead::kTruncated);
      EXPECT_EQ(ReadUpdateStamp(kMapVersion, path), 0);
      const std::string bytes = Full(3).DeclaredCount(list, count).Stamp(std::nullopt).Bytes();
      EXPECT_EQ(CheckUpdateBytes(bytes.data(), bytes.size()), jUpdateRead::kTruncated);
    }
  }
  heapFailures.Stop();
  EXPECT_EQ(failedAllocations, 0);
}

TEST_F(UpdateFileTest, FailedAllocationReadsNothing) {
  testsupport::HeapFailures heapFailures;
  const std::u16string path = Write(Full(3));
  for (int failAt = 0; failAt < 3; ++failAt) {
    int allocations = 0;
    // Fails only the failAt-th allocation of the read, for each of the first three in turn.
    heapFailures.Fail([&](uint32_t) { return allocations++ == failAt; });
    jUpdateLists lists;
    int32_t stamp = 0;
    const jUpdateRead read = ReadUpdateLists(path, kMapVersion, lists, &stamp);
    heapFailures.Stop();
    // Whichever allocation fails, the read reports kNoMemory and keeps nothing.
    EXPECT_EQ(read, jUpdateRead::kNoMemory) << "allocation " << failAt;
    EXPECT_TRUE(lists.Empty());
    EXPECT_EQ(stamp, -1);
  }
  EXPECT_NE(Log().find("no memory for update file"), std::string::npos);
}

TEST_F(UpdateFileTest, RandomMutationsNeverReadOutOfBounds) {
  std::mt19937 random(14);
  const std::string good = Full(3).Bytes();
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
      // One to four random bytes are overwritten, and one round in four also cuts the file,
      // possibly to nothing.
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    const std::u16string path = WriteBytes(bytes);
    jUpdateLists lists;
    int32_t stamp = 0;
    const jUpdateRead read = ReadUpdateLists(path, kMapVersion, lists, &stamp);
    if (read == jUpdateRead::kRead) {
      // Whatever was read lies inside the file.
      const uint64_t words = uint64_t{lists.speedCount} + lists.turnCount + lists.directionCount;
      // Each word takes 4 bytes, so the words read can never take up more room than the file.
      EXPECT_LE(words * 4, bytes.size());
    } else {
      EXPECT_TRUE(lists.Empty());
    }
    // The result is not checked; the call only has to stay in bounds.
    ReadUpdateStamp(kMapVersion, path);
  }
}

}  // namespace
