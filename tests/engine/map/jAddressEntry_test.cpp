// The houses of an address record: the walk stays inside the record, and a street whose record
// outgrows the local buffer is read into an engine block with the same bytes.
#include "engine/map/jAddressEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/map/chart/jChartSet.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace {

// House lays out one house the way the walker reads it: the latitude and the longitude as 4-byte
// floats in host byte order, then the number's bytes and, unless zero is false, a terminating zero
// byte. House(1, 2, "12") gives 4 + 4 + 2 + 1 = 11 bytes.
std::string House(float latitude, float longitude, std::string_view number, bool zero = true) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &latitude, 4);
  std::memcpy(bytes.data() + 4, &longitude, 4);
  bytes += number;
  if (zero) bytes += '\0';
  return bytes;
}

// Runs the walker over the whole record and collects each house's number in order, stopping at the
// first Next that returns false.
std::vector<std::string> Numbers(const std::string& record) {
  std::vector<std::string> numbers;
  jHouseWalker houses(reinterpret_cast<const uint8_t*>(record.data()), record.size());
  for (jHouseRecord house; houses.Next(house);) numbers.emplace_back(house.number);
  return numbers;
}

TEST(HouseWalker, StopsAtTheFirstHouseThatDoesNotFit) {
  struct Case {
    const char* label;
    std::string record;
    std::vector<std::string> numbers;
  };
  // Seven bytes after a whole house cannot hold an 8-byte position, and eight bytes with no zero
  // after them leave a number with no end, so both stop after "12". House(0, 0, ...) writes eight
  // zero bytes, so the walker must skip the whole position before it looks for the number's
  // terminator.
  const Case cases[] = {
      {"empty record", "", {}},
      {"two houses", House(1, 2, "12") + House(1, 2, "14а"), {"12", "14а"}},
      {"an empty number is a house", House(1, 2, ""), {""}},
      {"number without its zero", House(1, 2, "12") + House(1, 2, "14", false), {"12"}},
      {"position cut short", House(1, 2, "12") + std::string(7, '\1'), {"12"}},
      {"position without a number", House(1, 2, "12") + std::string(8, '\1'), {"12"}},
      {"a zero in the position does not end the number",
       House(0, 0, "5") + House(0, 0, "7"), {"5", "7"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Numbers(c.record), c.numbers) << c.label;
}

TEST(HouseWalker, WidensThePositionsToDoubles) {
  // The expectations are the floats widened to double, not the decimal literals, because 0.9599f
  // does not hold 0.9599 exactly.
  const std::string record = House(0.9599f, 0.6458f, "1");
  jHouseWalker houses(reinterpret_cast<const uint8_t*>(record.data()), record.size());
  jHouseRecord house;
  ASSERT_TRUE(houses.Next(house));
  EXPECT_EQ(house.latitude, static_cast<double>(0.9599f));
  EXPECT_EQ(house.longitude, static_cast<double>(0.6458f));
  EXPECT_FALSE(houses.Next(house));
}

// Key 3 holds one house and key 7 holds two hundred, so only key 7 should outgrow the local buffer
// and report OnHeap.
TEST(AddressRecord, ALargeRecordIsReadIntoAnEngineBlock) {
  testsupport::AddressEntryBuilder address;
  address.House(3, 0.97, 0.65, "1");
  for (int i = 0; i < 200; ++i) address.House(7, 0.97, 0.65, std::to_string(i));
  testsupport::ScopedProgramFolder folder;
  mapwriter::MapArchiveBuilder archive;
  archive.Add("address", address.Build());
  ASSERT_TRUE(archive.WriteTo(folder.File(u"a.dcm")));
  testsupport::HeadlessContext context;
  jChartSet mapSet(&context);
  ASSERT_EQ(mapSet.OpenArchive(folder.File(u"a.dcm")), 1);

  for (int32_t key : {3, 7}) {
    size_t offset = 0;
    size_t size = 0;
    ASSERT_TRUE(address.DataSpan(key, offset, size));
    jAddressRecord record;
    ASSERT_TRUE(record.Read(mapSet, key)) << key;
    EXPECT_EQ(record.OnHeap(), key == 7);
    // The bytes read must equal the span DataSpan reports inside the built address entry.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Data()), record.Size()),
              address.Build().substr(offset, size));
    // One byte past Size must read as zero.
    EXPECT_EQ(record.Data()[record.Size()], 0);
  }
  jAddressRecord record;
  // Key 4 was never added, so Read fails and Size stays zero.
  EXPECT_FALSE(record.Read(mapSet, 4));
  EXPECT_EQ(record.Size(), 0u);
}

}  // namespace
