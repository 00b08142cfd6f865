#include "engine/map/jArchive.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/File.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

using mapwriter::ArchiveDate;
using mapwriter::ArchiveMethod;
using mapwriter::MapArchiveBuilder;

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

}  // namespace
