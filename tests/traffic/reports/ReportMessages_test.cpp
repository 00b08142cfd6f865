/*
 * Checks the byte layout SerializeBody gives the report header and record list against the
 * independent test encoders. It reads a record list back, and checks that truncated bodies, or
 * bodies holding fewer records than their count, make the reader throw CWireError.
 */
#include "traffic/reports/ReportMessages.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fakes/FakeTrafficServer.h"
#include "traffic/wire/FramedMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::Concat;
using testsupport::WireString;
using testsupport::WireU16;
using testsupport::WireU32;

TEST(ReportMessages, BodiesFollowTheWireTable) {
  CReportHeader header;
  header.name = u"democity";
  header.mapId = 7;
  header.mapValue = 0xFFFF;
  header.time = 0x0102030405060708LL;
  // The header is the name string, then mapId and mapValue as u16s, then the 64-bit time
  // little-endian, so 0x0102030405060708 goes out as 08 07 … 01.
  EXPECT_EQ(SerializeBody(header),
            Concat({WireString(u"democity"), WireU16(7), WireU16(0xFFFF),
                    Bytes{8, 7, 6, 5, 4, 3, 2, 1}}));

  CReportRecords records;
  records.records = {{100, 0, -1}, {200, 0, 5}};
  const Bytes body = SerializeBody(records);
  // The count comes first. Each record then writes its third initializer (reportValue) ahead of
  // the other two, so {100, 0, -1} becomes FF FF FF FF, 100, 0.
  EXPECT_EQ(body, Concat({WireU32(2), WireU32(0xFFFFFFFF), WireU32(100), WireU32(0), WireU32(5),
                          WireU32(200), WireU32(0)}));
  CReportRecords back;
  CWireReader reader(body.data(), body.size());
  back.Serialize(reader);
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_EQ(back.records[0].reportValue, -1);
  EXPECT_EQ(back.records[1].localTimeS, 200u);
}

TEST(ReportMessages, ABodyShorterThanItsCountIsRefusedBeforeAnyAllocation) {
  // These bodies are a count of 0xFFFFFFFF with no records, a count of 2 with only one record's
  // three u32s, and two bytes, too few for the count. Each must throw rather than read on.
  const Bytes cases[] = {
      WireU32(0xFFFFFFFF),
      Concat({WireU32(2), WireU32(1), WireU32(2), WireU32(3)}),
      Bytes{1, 0},
  };
  for (const Bytes& body : cases) {
    CReportRecords records;
    CWireReader reader(body.data(), body.size());
    EXPECT_THROW(records.Serialize(reader), CWireError);
  }
  // The string and mapId are present, but mapValue and the time are missing.
  const Bytes shortHeader = Concat({WireString(u"x"), WireU16(1)});
  CReportHeader header;
  CWireReader reader(shortHeader.data(), shortHeader.size());
  EXPECT_THROW(header.Serialize(reader), CWireError);
}

}  // namespace
