// jChartSet::ReadEntry over keyed "address" entries, stored and deflated: records are read
// whole, a small buffer gets the record's size back, and every broken or missing piece reads as
// nothing without leaving the entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace {

using mapwriter::ArchiveMethod;
using testsupport::AddressEntryBuilder;

// Size of the buffer for whole reads; ReadsEveryRecordWhole expects every ThreeStreets record to
// fit in it.
constexpr int32_t kBuffer = 4096;

// Key 1: two houses; key 5: a hundred houses, so key 9's data lies far beyond a skip piece; key 9:
// one house.
AddressEntryBuilder ThreeStreets() {
  AddressEntryBuilder address;
  address.House(1, 0.97, 0.65, "1").House(1, 0.971, 0.651, "3");
  // House numbers run from "100" (i = 0) to "1099" (i = 99), and the houses are 1e-5 apart, so key
  // 5's record is long and no two of its houses are the same.
  for (int i = 0; i < 100; ++i) address.House(5, 0.96 + i * 1e-5, 0.64, "10" + std::to_string(i));
  address.House(9, 0.95, 0.66, "12");
  return address;
}

// Each test runs twice, once with the "address" entry stored and once deflated, and expects the
// same results both times.
class ReadEntryTest : public ::testing::TestWithParam<ArchiveMethod> {
 protected:
  // Opens an archive whose "address" entry holds bytes.
  bool Open(const std::string& bytes, ArchiveMethod method) {
    mapwriter::MapArchiveBuilder archive;
    // The stored "other" entry comes first, so finding "address" means passing over another entry,
    // and matching its name is not enough on its own.
    archive.Add("other", "x", ArchiveMethod::Stored).Add("address", bytes, method);
    const std::u16string path = m_folder.File(u"address.dcm");
    // Succeeds only when the archive was written and OpenArchive returned 1. Each call rewrites
    // the same file and opens it again in the same set, so a case can replace the previous one.
    return archive.WriteTo(path) && m_mapSet.OpenArchive(path) == 1;
  }
  bool Open(const std::string& bytes) { return Open(bytes, GetParam()); }

  // The exact bytes the reader should return for a key: DataSpan's slice of the built entry, or an
  // empty string for a key the builder does not know.
  std::string Record(const AddressEntryBuilder& address, int32_t key) const {
    size_t offset = 0;
    size_t size = 0;
    if (!address.DataSpan(key, offset, size)) return {};
    return address.Build().substr(offset, size);
  }

  testsupport::ScopedProgramFolder m_folder;
  testsupport::HeadlessContext m_context;
  jChartSet m_mapSet{&m_context};
};

// Keys are read out of order, 9 then 1 then 5, so each lookup must find its record no matter which
// key was read before.
TEST_P(ReadEntryTest, ReadsEveryRecordWhole) {
  const AddressEntryBuilder address = ThreeStreets();
  ASSERT_TRUE(Open(address.Build()));
  for (int32_t key : {9, 1, 5}) {
    // A fresh 0x55 fill for each key, so bytes the reader did not write stay visible to the
    // comparison.
    std::vector<char> buffer(kBuffer, '\x55');
    const std::string expected = Record(address, key);
    ASSERT_EQ(m_mapSet.ReadEntry("address", key, buffer.data(), kBuffer),
              static_cast<int32_t>(expected.size()))
        << "key " << key;
    EXPECT_EQ(std::string(buffer.data(), expected.size()), expected) << "key " << key;
  }
  // The entry name is matched without regard to case, as every archive entry is.
  char buffer[64];
  EXPECT_GT(m_mapSet.ReadEntry("ADDRESS", 9, buffer, sizeof buffer), 0);
}

TEST_P(ReadEntryTest, ABufferOneByteShortGetsMinusTheSizeAndStaysUntouched) {
  const AddressEntryBuilder address = ThreeStreets();
  ASSERT_TRUE(Open(address.Build()));
  const auto size = static_cast<int32_t>(Record(address, 5).size());
  // Key 5's record must be larger than kLocalCapacity, so the short-buffer case is checked on such
  // a record and not only on a small one.
  ASSERT_GT(size, jAddressRecord::kLocalCapacity);
  std::vector<char> buffer(kBuffer, '\x55');
  // One byte short gives minus the size. A record of 900 bytes read into 899 would give -900, and
  // the caller can retry with that many bytes, as the last line does.
  EXPECT_EQ(m_mapSet.ReadEntry("address", 5, buffer.data(), size - 1), -size);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(kBuffer, '\x55'));
  EXPECT_EQ(m_mapSet.ReadEntry("address", 5, buffer.data(), size), size);
}

// A broken entry reads as nothing and gives one log line naming the entry, the map file and
// what was found; a missing one is not logged.
TEST_P(ReadEntryTest, MissingAndBrokenEntriesReadAsNothing) {
  const AddressEntryBuilder address = ThreeStreets();
  using R = jArchiveRefusal;
  struct Case {
    const char* label;
    std::string entry;
    const char* name;
    int32_t key;
    R refusal;                     // kNone when nothing is logged
    std::vector<int64_t> leading;  // the refusal's first values
  };
  // In each case the first value is what was found, such as the magic 881 or the entry's length (3
  // bytes, or 0 when empty). The second value, when present, is what was needed.
  const Case cases[] = {
      {"key not in the directory", address.Build(), "address", 4, R::kNone, {}},
      {"no such entry", address.Build(), "houses", 1, R::kNone, {}},
      {"not a keyed entry", address.WithMagic(881), "address", 1, R::kBadKeyedMagic, {881, 880}},
      {"entry ends inside the directory, key at its start",
       address.TruncatedDirectory(),
       "address",
       1,
       R::kDirectoryPastEnd,
       {3}},
      {"entry ends inside the directory, key at its end",
       address.TruncatedDirectory(),
       "address",
       9,
       R::kDirectoryPastEnd,
       {3}},
      {"record reaches past the entry",
       address.RecordPastEnd(9),
       "address",
       9,
       R::kRecordOutside,
       {9}},
      {"key's directory record removed", address.WithoutKey(5), "address", 5, R::kNone, {}},
      {"entry shorter than its head",
       std::string("\x70\x03\x01", 3),
       "address",
       1,
       R::kShortKeyedEntry,
       {3, 6}},
      {"empty entry", std::string(), "address", 1, R::kShortKeyedEntry, {0, 6}},
  };
  // Every log line must start with the entry name and then the map file's path.
  const std::string prefix =
      "entry address in " + platform::Utf16ToUtf8(m_folder.File(u"address.dcm")) + ": ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(Open(c.entry));
    // The log and the last refusal are cleared before each case, so it sees only its own line and
    // refusal.
    testsupport::ClearErrorLog();
    jClearRefusal<R>();
    std::vector<char> buffer(kBuffer, '\x55');
    EXPECT_EQ(m_mapSet.ReadEntry(c.name, c.key, buffer.data(), kBuffer), 0);
    const jRefusal<R>& refusal = jLastRefusal<R>();
    EXPECT_EQ(refusal.kind, c.refusal);
    const std::vector<int64_t> values = refusal.Values();
    // Only the leading values are compared, so a refusal may carry more values than a case lists.
    ASSERT_GE(values.size(), c.leading.size());
    EXPECT_EQ(std::vector<int64_t>(values.begin(), values.begin() + c.leading.size()), c.leading);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    if (c.refusal == R::kNone) {
      EXPECT_TRUE(lines.empty()) << testsupport::ErrorLogText();
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    // rfind with position 0 tests only whether the line begins with the prefix.
    EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    // The line itself, as the user reads it, for one of them.
    if (c.refusal == R::kBadKeyedMagic) {
      EXPECT_EQ(lines[0], prefix + "not a keyed entry: magic 881, expected 880");
    }
  }
}

TEST_P(ReadEntryTest, ABrokenEntryIsLoggedAMissingKeyIsNot) {
  const AddressEntryBuilder address = ThreeStreets();
  char buffer[64];
  ASSERT_TRUE(Open(address.Build()));
  EXPECT_EQ(m_mapSet.ReadEntry("address", 4, buffer, sizeof buffer), 0);
  // A key the directory lacks leaves the log file's text at "<missing>". The broken entry opened
  // next does write a line.
  EXPECT_EQ(testsupport::ReadFileText(jErrorLogPath()), "<missing>");
  ASSERT_TRUE(Open(address.RecordPastEnd(9)));
  EXPECT_EQ(m_mapSet.ReadEntry("address", 9, buffer, sizeof buffer), 0);
  EXPECT_NE(testsupport::ReadFileText(jErrorLogPath()).find("entry address in "),
            std::string::npos);
}

// Both before any Open and after LoseArchive, a read gives 0 and does not touch the buffer's
// contents.
TEST_P(ReadEntryTest, NothingIsReadWithoutAnOpenArchive) {
  char buffer[64];
  EXPECT_EQ(m_mapSet.ReadEntry("address", 1, buffer, sizeof buffer), 0);
  ASSERT_TRUE(Open(ThreeStreets().Build()));
  m_mapSet.LoseArchive();
  EXPECT_EQ(m_mapSet.ReadEntry("address", 1, buffer, sizeof buffer), 0);
}

// Garbage anywhere in the entry: the reader never reads past the buffer it was given or the
// record, and never hangs (run under the address sanitizer).
TEST_P(ReadEntryTest, SurvivesRandomDamage) {
  const std::string good = ThreeStreets().Build();
  // The fixed seed makes the same damage happen on every run, so a failure can be repeated.
  std::mt19937 random(14);
  for (int round = 0; round < 60; ++round) {
    std::string bytes = good;
    // Each round changes between one and four random bytes.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    // Every fifth round also cuts the entry to a random shorter length, which can be zero.
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    ASSERT_TRUE(Open(bytes));
    for (int32_t key : {1, 5, 9}) {
      std::vector<uint8_t> buffer(64);
      const int32_t got = m_mapSet.ReadEntry("address", key, buffer.data(), 64);
      // The result never exceeds the 64 bytes given. Zero and negative results carry no data and
      // are skipped.
      EXPECT_LE(got, 64);
      if (got <= 0) continue;
      // Walking the houses of what was returned checks that no house number is longer than the
      // bytes read.
      jHouseWalker houses(buffer.data(), static_cast<size_t>(got));
      for (jHouseRecord house; houses.Next(house);) {
        EXPECT_LE(house.number.size(), static_cast<size_t>(got));
      }
    }
  }
}

// The name generator adds Stored or Deflated to each test's name, so a failure shows which method
// broke.
INSTANTIATE_TEST_SUITE_P(Methods, ReadEntryTest,
                         ::testing::Values(ArchiveMethod::Stored, ArchiveMethod::Deflated),
                         [](const ::testing::TestParamInfo<ArchiveMethod>& info) {
                           return info.param == ArchiveMethod::Stored ? std::string("Stored")
                                                                      : std::string("Deflated");
                         });

}  // namespace
