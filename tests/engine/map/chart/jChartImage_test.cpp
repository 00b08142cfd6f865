/*
 * Tests that a chart loaded from a built stream and saved as an image file, made of a fixed header
 * followed by the body bytes, reopens as the same chart read in place from a read-only mapping.
 * FullChart supplies the content, LoadStream loads it and SaveFullImage writes the image;
 * ExpectSameChart and ExpectEmpty are the two states every open is checked against. Damaged images
 * are rewritten into the fixture's folder one at a time, and each must return its own result and
 * refusal kind and leave the chart empty with no counted view left behind. Each fixture also owns
 * a fake clock, which fixes the timestamp that logged refusals begin with.
 */
#include "engine/map/chart/jChartImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/jMappedFile.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;

// Both SaveImage and OpenImage take this value; opening with any other value returns
// kChartWrongKind, as the identifier tests show.
constexpr uint32_t kIdentifier = 0x3B8E6A2Fu;  // a DOS date and time

// A chart with every section present: records, texts, bytes, points, objects with and
// without index blocks, both block tables, attribute lists and features.
ChartBuilder FullChart() {
  ChartBuilder b;
  // These 16 bytes are copied verbatim into the image header, where the field test compares them
  // with source.HeaderBlock().
  b.HeaderBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  b.ProjectionFields().pixelBox = {-5000.0, -2500.0, 125000.0, 98000.5};
  const uint32_t point = b.AddPoint(-5, 3);
  const uint32_t line = b.AddObject({{0, 0}, {10, 5}});
  const uint32_t area = b.AddObject({{0, 0}, {40, -3}, {20, 30}, {-7, 12}});
  std::vector<mapwriter::ChartPoint> many;
  // x runs from -400 at i = 0 to 497 at i = 299, and y stays in 0..100, so object 3 has min.x
  // -400, which the mapped-open test checks.
  for (int i = 0; i < 300; ++i) many.push_back({i * 3 - 400, (i * 37) % 101});
  const uint32_t big = b.AddObject(many);
  const uint32_t parts = b.AddPartsBlock({ChartWord::Part(line), ChartWord::Part(area, true)});
  const uint32_t composite =
      b.AddSubFeatureBlock({ChartWord::SubObject(big), ChartWord::SubBlock(parts, false, true)});
  // Key 102 holds the text that the mapped-open test finds through feature 2's list.
  const uint32_t street = b.AddAttrList(1652, {ChartAttr::Text(102, u"Тверская"),
                                               ChartAttr::Int(148, 3),
                                               ChartAttr::Double(16560, 2.5),
                                               ChartAttr::Bytes(1655, "style")});
  const uint32_t empty = b.AddAttrList(1651, {});
  // Features are numbered in the order they are added, so the object feature for line is feature 2
  // and carries the street list.
  b.AddPointFeature(point, empty);
  b.AddObjectFeature(line, street);
  b.AddPartsFeature(parts);
  b.AddCompositeFeature(composite, street);
  return b;
}

// Loads a built stream into the chart through the stream reader.
void LoadStream(jChart& chart, const ChartBuilder& builder) {
  testsupport::MemoryInStream stream(builder.Build());
  ASSERT_EQ(chart.ReadStream(stream), kChartOk);
  ASSERT_TRUE(chart.IsLoaded());
}

// Copies BodySize bytes from Body so that two charts' bodies can be compared as strings; the chart
// must be loaded.
std::string BodyBytes(const jChart& chart) {
  return std::string(reinterpret_cast<const char*>(chart.Body()), chart.BodySize());
}

// Everything is compared exactly, doubles included: the image stores projection values as raw
// doubles, so a reopened chart must match bit for bit.
void ExpectSameChart(const jChart& got, const jChart& want) {
  ASSERT_TRUE(got.IsLoaded());
  EXPECT_EQ(got.BodySize(), want.BodySize());
  EXPECT_EQ(BodyBytes(got), BodyBytes(want));
  const jChartLayout a = got.Layout();
  const jChartLayout b = want.Layout();
  for (int i = 0; i < kChartSectionCount; ++i) {
    EXPECT_EQ(a.counts[i], b.counts[i]) << "section " << i;
    EXPECT_EQ(a.offsets[i], b.offsets[i]) << "section " << i;
    // Only presence is compared, since the two section pointers point into different bodies.
    EXPECT_EQ(got.Section(jChartSection(i)) == nullptr, want.Section(jChartSection(i)) == nullptr);
  }
  EXPECT_EQ(std::memcmp(got.HeaderBlock(), want.HeaderBlock(), kChartHeaderBlockSize), 0);
  EXPECT_EQ(got.Signature(), want.Signature());
  // Both charts must hold a projection; an empty chart has none, as ExpectEmpty checks.
  const jMercatorProjection& p = *got.Projection();
  const jMercatorProjection& q = *want.Projection();
  EXPECT_STREQ(p.DatumName(), q.DatumName());
  EXPECT_EQ(p.Kind(), q.Kind());
  EXPECT_EQ(p.Scale(), q.Scale());
  EXPECT_EQ(p.TrueScaleLatitude(), q.TrueScaleLatitude());
  EXPECT_EQ(p.PixelsPerMm(), q.PixelsPerMm());
  double lat1, lon1, lat2, lon2;
  p.GetAnchorPoint(lat1, lon1);
  q.GetAnchorPoint(lat2, lon2);
  EXPECT_EQ(lat1, lat2);
  EXPECT_EQ(lon1, lon2);
  EXPECT_EQ(p.GetPixelBox().x0, q.GetPixelBox().x0);
  EXPECT_EQ(p.GetPixelBox().y0, q.GetPixelBox().y0);
  EXPECT_EQ(p.GetPixelBox().x1, q.GetPixelBox().x1);
  EXPECT_EQ(p.GetPixelBox().y1, q.GetPixelBox().y1);
  EXPECT_EQ(p.OffsetX(), q.OffsetX());
  EXPECT_EQ(p.OffsetY(), q.OffsetY());
}

// The state a chart must be in after Close or after any failed open: no body, no mapping, no
// projection, and every section at count 0 and null.
void ExpectEmpty(const jChart& chart) {
  EXPECT_EQ(chart.StorageState(), kChartEmpty);
  EXPECT_EQ(chart.Body(), nullptr);
  EXPECT_EQ(chart.BodySize(), 0u);
  EXPECT_EQ(chart.MappedFile(), nullptr);
  EXPECT_EQ(chart.Projection(), nullptr);
  for (int i = 0; i < kChartSectionCount; ++i) {
    EXPECT_EQ(chart.Count(jChartSection(i)), 0u);
    EXPECT_EQ(chart.Section(jChartSection(i)), nullptr);
  }
}

// Reads a little-endian word at a byte offset without a bounds check, so the caller keeps at + 4
// within the string.
uint32_t U32At(const std::string& bytes, size_t at) {
  return ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
void PutU32At(std::string& bytes, size_t at, uint32_t value) {
  WriteU32LE(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}
double DoubleAt(const std::string& bytes, size_t at) {
  // The low word comes first, so the eight bytes at at..at+7 rebuild the stored double bit for
  // bit.
  const uint64_t bits = uint64_t{U32At(bytes, at)} | (uint64_t{U32At(bytes, at + 4)} << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// Recomputes the header sum, as a forger would.
void FixHeaderSum(std::string& image) {
  PutU32At(image, kImageHeaderSumAt,
           jImageHeaderSum(reinterpret_cast<const uint8_t*>(image.data())));
}
// Sums every byte after the header, so a forged body reaches the reference checks that come after
// the sum.
void FixBodySum(std::string& image) {
  PutU32At(image, kImageBodySumAt,
           jImageBodySum(reinterpret_cast<const uint8_t*>(image.data()) + kImageHeaderSize,
                         image.size() - kImageHeaderSize));
}

class ChartImageTest : public ::testing::Test {
 protected:
  // A log that reads back as "<missing>" counts as empty, so a test can expect "" whether or not a
  // log file exists.
  std::string Log() const {
    const std::string text = testsupport::ReadFileText(jErrorLogPath());
    return text == "<missing>" ? std::string() : text;
  }
  // Saves a loaded copy of the full chart and returns the image's bytes.
  std::string SaveFullImage(jChart& source) {
    LoadStream(source, FullChart());
    EXPECT_EQ(source.SaveImage(m_image.c_str(), kIdentifier), kChartOk);
    return testsupport::ReadFileText(m_image);
  }
  // Names of the files in the test folder, the error log left out.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    // The error log is written into this same folder, so it is left out of the list.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.NativePath())) {
      const std::string name = entry.path().filename().string();
      if (name.find("errors.txt") == std::string::npos) names.push_back(name);
    }
    return names;
  }

  // m_folder is declared before m_image because members are initialized in declaration order and
  // m_image's initializer calls m_folder.File.
  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
  // Logged refusals are stamped with this clock's time, which is what the damaged-image test
  // matches against.
  testsupport::FakeClock m_clock;
  std::u16string m_image = m_folder.File(u"Moscow.mem.bin");
};

TEST_F(ChartImageTest, SavedImageOpensAsTheSameChartInAReadOnlyMapping) {
  jChart source;
  const std::string image = SaveFullImage(source);
  // An open image adds one counted view, and Close must take it away again.
  const int32_t before = jMappedFile::CountedViews();
  jChart chart;
  ASSERT_EQ(chart.OpenImage(m_image.c_str(), kIdentifier), kChartOk);
  ExpectSameChart(chart, source);

  // The body is read in place from the mapping, 212 bytes into the file.
  ASSERT_NE(chart.MappedFile(), nullptr);
  EXPECT_TRUE(chart.MappedFile()->IsCountedView());
  // The body is not copied: it starts right after the header inside the mapping's view.
  EXPECT_EQ(chart.Body(), static_cast<const uint8_t*>(chart.MappedFile()->View()) + kImageHeaderSize);
  EXPECT_EQ(jMappedFile::CountedViews(), before + 1);
  const jAttrList* street = chart.AttrListOf(*chart.Feature(2));
  ASSERT_NE(street, nullptr);
  // Find and TextValue take the chart because attributes refer to entries in the chart's own
  // sections.
  const jAttribute* name = street->Find(102, chart);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name->TextValue(chart)), u"Тверская");
  EXPECT_EQ(chart.Object(3)->Bounds(chart).min.x, -400);

  chart.Close();
  ExpectEmpty(chart);
  EXPECT_EQ(jMappedFile::CountedViews(), before);
  EXPECT_EQ(Log(), "");
  // The image is exactly the header plus the body, with nothing between or after them.
  EXPECT_EQ(image.size(), kImageHeaderSize + source.BodySize());
}

// The header as laid down field by field, read here without the engine's decoder.
TEST_F(ChartImageTest, HeaderFieldsLieWhereTheFormatSays) {
  jChart source;
  const std::string image = SaveFullImage(source);
  ASSERT_GE(image.size(), kImageHeaderSize);
  // The magic is the first 8 bytes; the damaged-image cases show that changing byte 1 or byte 3 is
  // refused as kBadMagic.
  EXPECT_EQ(image.substr(0, 8), "DCM00500");
  EXPECT_EQ(U32At(image, 8), kIdentifier);
  EXPECT_EQ(U32At(image, 12), 0u);
  EXPECT_EQ(U32At(image, 16), source.BodySize());
  EXPECT_EQ(image.substr(20, 16), std::string(reinterpret_cast<const char*>(source.HeaderBlock()), 16));
  // The datum name is six bytes, "W84" padded with zero bytes.
  EXPECT_EQ(image.substr(36, 6), std::string("W84\0\0\0", 6));
  EXPECT_EQ(ReadU16LE(reinterpret_cast<const uint8_t*>(image.data()) + 42), 1);
  const mapwriter::ChartProjection fields = FullChart().ProjectionFields();
  EXPECT_EQ(DoubleAt(image, 44), fields.anchorLatitude);
  EXPECT_EQ(DoubleAt(image, 52), fields.anchorLongitude);
  EXPECT_EQ(DoubleAt(image, 60), fields.scale);
  EXPECT_EQ(DoubleAt(image, 68), fields.trueScaleLatitude);
  EXPECT_EQ(DoubleAt(image, 76), fields.pixelsPerMm);
  // The scale is written a second time here, and the value stored at offset 92 after it is zero.
  EXPECT_EQ(DoubleAt(image, 84), fields.scale);  // the unread copy of the scale
  EXPECT_EQ(DoubleAt(image, 92), 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DoubleAt(image, 100 + 8 * i), fields.pixelBox[i]);
  const jChartLayout layout = source.Layout();
  // The header sum starts with the body size, the three datum characters and the projection kind;
  // the zero padding in the datum adds nothing.
  uint32_t headerSum = U32At(image, 16) + 'W' + '8' + '4' + 1;
  // These 40 words are the 11 doubles from offset 44 to 131 (22 words) followed by the section
  // counts and offsets (18 words).
  for (size_t at = 44; at < 204; at += 4) headerSum += U32At(image, at);
  for (int i = 0; i < kChartSectionCount; ++i) {
    EXPECT_EQ(U32At(image, 132 + 4 * i), layout.counts[i]) << i;
    // Each stored offset is the body offset plus 4, so a present section never stores 0; 0 marks
    // an absent section.
    EXPECT_EQ(U32At(image, 168 + 4 * i), layout.offsets[i] + 4) << i;  // every section present
  }
  EXPECT_EQ(U32At(image, 204), headerSum);
  uint32_t bodySum = 0;
  // A plain byte sum that wraps modulo 2^32, taken over every byte from 212 to the end.
  for (size_t i = 212; i < image.size(); ++i) bodySum += static_cast<uint8_t>(image[i]);
  EXPECT_EQ(U32At(image, 208), bodySum);
  EXPECT_EQ(image.substr(212), BodyBytes(source));
}

TEST_F(ChartImageTest, AbsentSectionIsStoredAsZeroAndComesBackNull) {
  ChartBuilder b;  // no records, texts, bytes, blocks or attribute lists
  const uint32_t object = b.AddObject({{1, 1}, {2, 2}, {3, 0}});
  b.AddObjectFeature(object);
  jChart source;
  LoadStream(source, b);
  ASSERT_EQ(source.SaveImage(m_image.c_str(), kIdentifier), kChartOk);
  const std::string image = testsupport::ReadFileText(m_image);
  // For each of these six sections, both the count and the offset are stored as zero.
  for (int i : {kSectionBytes, kSectionRecords, kSectionTexts, kSectionBlocks, kSectionBlocks2,
                kSectionAttrLists}) {
    EXPECT_EQ(U32At(image, kImageCountsAt + 4 * i), 0u) << i;
    EXPECT_EQ(U32At(image, kImageOffsetsAt + 4 * i), 0u) << i;
  }
  jChart chart;
  ASSERT_EQ(chart.OpenImage(m_image.c_str(), kIdentifier), kChartOk);
  ExpectSameChart(chart, source);
  EXPECT_EQ(chart.Section(kSectionRecords), nullptr);
  EXPECT_EQ(chart.TextSection(), nullptr);
  EXPECT_EQ(chart.Section(kSectionAttrLists), nullptr);
  EXPECT_NE(chart.Section(kSectionObjects), nullptr);
}

// Every way an image can be wrong gives its own result, leaves the chart empty, maps nothing
// that stays mapped and never reads outside the file.
TEST_F(ChartImageTest, DamagedImagesAreRejectedWithTheirResults) {
  jChart source;
  const std::string good = SaveFullImage(source);
  ASSERT_GT(good.size(), kImageHeaderSize + 100);
  const uint32_t bodySize = source.BodySize();
  // This is the feature table's offset within the body, used to aim the reference damage below.
  const size_t featureTable = source.Layout().offsets[kSectionFeatures];
  struct Case {
    const char* label;
    std::function<void(std::string&)> damage;
    int result;
    jChartRefusal refusal;  // kNone: a stale identifier is routine and not logged
  } const cases[] = {
      {"identifier patched", [](std::string& f) { f[kImageIdentifierAt] ^= 1; }, kChartWrongKind,
       jChartRefusal::kNone},
      {"magic", [](std::string& f) { f[1] = 'X'; }, kChartBadFormat, jChartRefusal::kBadMagic},
      {"reserved character", [](std::string& f) { f[3] = '1'; }, kChartBadFormat,
       jChartRefusal::kBadMagic},
      {"reserved word", [](std::string& f) { f[kImageReservedAt] = 1; }, kChartBadFormat,
       jChartRefusal::kBadMagic},
      {"projection kind", [](std::string& f) { f[kImageKindAt] = 2; }, kChartWrongKind,
       jChartRefusal::kWrongProjection},
      {"a count", [](std::string& f) { f[kImageCountsAt + 4 * kSectionObjects] += 1; },
       kChartBadFormat, jChartRefusal::kHeaderSum},
      {"an offset", [](std::string& f) { f[kImageOffsetsAt + 4 * kSectionPoints] += 8; },
       kChartBadFormat, jChartRefusal::kHeaderSum},
      {"the datum name", [](std::string& f) { f[kImageDatumAt] = 'X'; }, kChartBadFormat,
       jChartRefusal::kHeaderSum},
      {"the pixel box", [](std::string& f) { f[kImagePixelBoxAt + 3] ^= 0x40; }, kChartBadFormat,
       jChartRefusal::kHeaderSum},
      {"a body byte", [](std::string& f) { f[kImageHeaderSize + 17] ^= 0x20; }, kChartBadSum,
       jChartRefusal::kBodySum},
      {"the last body byte", [](std::string& f) { f.back() ^= 1; }, kChartBadSum,
       jChartRefusal::kBodySum},
      {"empty file", [](std::string& f) { f.clear(); }, kChartReadError,
       jChartRefusal::kShortHeader},
      {"short header", [](std::string& f) { f.resize(kImageHeaderSize - 1); }, kChartReadError,
       jChartRefusal::kShortHeader},
      {"header alone", [](std::string& f) { f.resize(kImageHeaderSize); }, kChartNoMemory,
       jChartRefusal::kShortBody},
      {"short body", [](std::string& f) { f.pop_back(); }, kChartNoMemory,
       jChartRefusal::kShortBody},
      {"body size raised, header sum forged",
       [](std::string& f) {
         // The header now claims 4096 bytes more body than the file holds, so the open stops as
         // kShortBody before the body sum is checked.
         PutU32At(f, kImageBodySizeAt, U32At(f, kImageBodySizeAt) + 4096);
         FixHeaderSum(f);
       },
       kChartNoMemory, jChartRefusal::kShortBody},
      {"count past the body, header sum forged",
       [bodySize](std::string& f) {
         // A feature count equal to the body size places the table's end far past the body.
         PutU32At(f, kImageCountsAt + 4 * kSectionFeatures, bodySize);
         FixHeaderSum(f);
       },
       kChartBadFormat, jChartRefusal::kSectionOutsideBody},
      {"offset past the body, header sum forged",
       [bodySize](std::string& f) {
         // The stored offset minus 4 equals the body size, so the texts section would start at the
         // body's end.
         PutU32At(f, kImageOffsetsAt + 4 * kSectionTexts, bodySize + 4);
         FixHeaderSum(f);
       },
       kChartBadFormat, jChartRefusal::kSectionOutsideBody},
      {"present section at offset 0, header sum forged",
       [](std::string& f) {
         // Records are present, so a stored offset of 0, the mark of absence, contradicts the
         // nonzero count.
         PutU32At(f, kImageOffsetsAt + 4 * kSectionRecords, 0);
         FixHeaderSum(f);
       },
       kChartBadFormat, jChartRefusal::kSectionWithoutPlace},
      {"feature naming a missing object, body sum forged",
       [featureTable](std::string& f) {
         // Feature 2's geometry word: object 0x7FFF.
         PutU32At(f, kImageHeaderSize + featureTable + 2 * 8 + 4, (0x7FFFu << 8) | 0x02);
         // Feature entries are 8 bytes, so feature 2 starts 16 bytes into the table and its
         // geometry word sits 4 bytes later.
         FixBodySum(f);
       },
       kChartBadFormat, jChartRefusal::kBadReference},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case starts from an untouched copy, so each case's damage stands alone.
    std::string bytes = good;
    c.damage(bytes);
    ASSERT_TRUE(platform::WriteFileAtomically(m_image, bytes));
    // The log and the last refusal are cleared before each open, so whatever is found afterwards
    // comes from this case only.
    platform::RemoveFile(jErrorLogPath());
    jClearRefusal<jChartRefusal>();
    const int32_t before = jMappedFile::CountedViews();
    jChart chart;
    EXPECT_EQ(chart.OpenImage(m_image.c_str(), kIdentifier), c.result);
    ExpectEmpty(chart);
    EXPECT_EQ(jMappedFile::CountedViews(), before);
    EXPECT_EQ(jLastRefusal<jChartRefusal>().kind, c.refusal);
    if (c.refusal != jChartRefusal::kNone) {
      // A logged refusal's log starts with the fake clock's stamp followed by " -- ".
      EXPECT_EQ(Log().rfind("2026-03-14 09:26 -- ", 0), 0u) << Log();
    } else {
      EXPECT_EQ(Log(), "");
    }
  }
}

TEST_F(ChartImageTest, WrongIdentifierOrMissingFileIsRejectedBeforeMapping) {
  jChart source;
  SaveFullImage(source);
  const int32_t before = jMappedFile::CountedViews();
  jChart chart;
  // A wrong identifier is refused before any mapping, so no view is counted.
  EXPECT_EQ(chart.OpenImage(m_image.c_str(), kIdentifier + 1), kChartWrongKind);
  EXPECT_EQ(chart.MappedFile(), nullptr);
  EXPECT_EQ(jMappedFile::CountedViews(), before);
  // A missing file and an empty path both return kChartCannotOpen and write nothing to the log.
  EXPECT_EQ(chart.OpenImage(m_folder.File(u"none.mem.bin").c_str(), kIdentifier), kChartCannotOpen);
  EXPECT_EQ(chart.OpenImage(u"", kIdentifier), kChartCannotOpen);
  ExpectEmpty(chart);
  EXPECT_EQ(Log(), "");
}

TEST_F(ChartImageTest, OpeningAnImageReplacesWhatTheChartHeld) {
  jChart source;
  SaveFullImage(source);
  ChartBuilder other;
  other.AddPoint(1, 2);
  jChart chart;
  LoadStream(chart, other);  // a heap body, freed on the way (the leak checker watches)
  // The open frees the heap body loaded just before and takes the image's body in its place.
  ASSERT_EQ(chart.OpenImage(m_image.c_str(), kIdentifier), kChartOk);
  ExpectSameChart(chart, source);
  // A failed open does not keep the image that was open before; the chart ends up empty.
  ASSERT_EQ(chart.OpenImage(m_image.c_str(), kIdentifier + 1), kChartWrongKind);
  ExpectEmpty(chart);
}

TEST_F(ChartImageTest, FailedSaveLeavesNoFileBehind) {
  jChart empty;
  // A chart with nothing loaded refuses to save and returns kChartReadError.
  EXPECT_EQ(empty.SaveImage(m_image.c_str(), kIdentifier), kChartReadError);  // nothing loaded
  jChart chart;
  LoadStream(chart, FullChart());
  EXPECT_EQ(chart.SaveImage(m_folder.File(u"no/such/folder/a.mem.bin").c_str(), kIdentifier),
            kChartReadError);
  // A folder with the image's name blocks the write; it is removed afterwards so the folder check
  // sees nothing.
  ASSERT_TRUE(std::filesystem::create_directory(platform::ToNativePath(m_image)));
  EXPECT_EQ(chart.SaveImage(m_image.c_str(), kIdentifier), kChartReadError);  // a folder in the way
  std::filesystem::remove(platform::ToNativePath(m_image));
  // None of the failed saves left a partly written or temporary file in the folder.
  EXPECT_TRUE(FolderFiles().empty());

  // A projection of another kind stops the save.
  struct OtherKind : jMercatorProjection {
    // A projection whose kind is 2 makes the save stop with kChartWrongKind, the same result an
    // image whose header says kind 2 gets on opening.
    OtherKind() : jMercatorProjection(0.5, 10000.0, 100.0, "W84") { m_kind = 2; }
  };
  chart.SetProjection(std::make_unique<OtherKind>());
  EXPECT_EQ(chart.SaveImage(m_image.c_str(), kIdentifier), kChartWrongKind);
  EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(ChartImageTest, SavingOverAnImageInUseLeavesTheMappedChartIntact) {
  jChart source;
  SaveFullImage(source);
  jChart mapped;
  ASSERT_EQ(mapped.OpenImage(m_image.c_str(), kIdentifier), kChartOk);
  // The map was replaced: a new image is written over the one still mapped.
  jChart fresh;
  ChartBuilder b = FullChart();
  b.AddPoint(77, 88);
  LoadStream(fresh, b);
  // The new image is saved under a different identifier, so the reopen below can tell the two
  // files apart.
  ASSERT_EQ(fresh.SaveImage(m_image.c_str(), kIdentifier + 1), kChartOk);
  // The earlier mapping still shows the old bytes after the file at its path was replaced.
  ExpectSameChart(mapped, source);
  jChart reopened;
  EXPECT_EQ(reopened.OpenImage(m_image.c_str(), kIdentifier), kChartWrongKind);
  ASSERT_EQ(reopened.OpenImage(m_image.c_str(), kIdentifier + 1), kChartOk);
  ExpectSameChart(reopened, fresh);
  // Exactly one file remains, so the save left no temporary file behind.
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"Moscow.mem.bin"});
}

TEST_F(ChartImageTest, ResetMappingPutsTheNextBodyIntoAFilelessMapping) {
  jChart chart;
  LoadStream(chart, FullChart());
  const std::string heapBody = BodyBytes(chart);
  const int32_t before = jMappedFile::CountedViews();

  // Drops the body and leaves an unopened mapping, which the next load fills.
  ASSERT_TRUE(chart.ResetMapping());
  EXPECT_FALSE(chart.IsLoaded());
  EXPECT_EQ(chart.Body(), nullptr);
  ASSERT_NE(chart.MappedFile(), nullptr);
  EXPECT_FALSE(chart.MappedFile()->IsOpen());

  LoadStream(chart, FullChart());
  ASSERT_NE(chart.MappedFile(), nullptr);
  EXPECT_TRUE(chart.MappedFile()->IsOpen());
  // The body reloaded into the mapping has no file behind it, and the count of counted views stays
  // unchanged.
  EXPECT_FALSE(chart.MappedFile()->IsFileBacked());
  EXPECT_EQ(chart.Body(), chart.MappedFile()->View());
  EXPECT_EQ(BodyBytes(chart), heapBody);
  EXPECT_EQ(jMappedFile::CountedViews(), before);

  // A body in a file-less mapping saves like any other.
  ASSERT_EQ(chart.SaveImage(m_image.c_str(), kIdentifier), kChartOk);
  jChart reopened;
  ASSERT_EQ(reopened.OpenImage(m_image.c_str(), kIdentifier), kChartOk);
  ExpectSameChart(reopened, chart);

  // The body lived in the old mapping, so replacing the mapping leaves no body.
  ASSERT_TRUE(chart.ResetMapping());  // the mapped body goes with the old mapping
  EXPECT_EQ(chart.Body(), nullptr);
  chart.Close();
  ExpectEmpty(chart);
  chart.Close();  // twice is harmless
  ExpectEmpty(chart);
}

// Each case keeps the folder part unchanged and gives the file name the ".mem.bin" ending: ".dcm"
// is dropped in any case, ".dcm.zip" is dropped whole, a name without an extension simply gains
// the ending, and backslashes separate folders.
TEST(ChartImagePath, IsTheMapStemBesideTheMap) {
  struct Case {
    std::u16string map, image;
  } const cases[] = {
      {u"/maps/Moscow.dcm", u"/maps/Moscow.mem.bin"},
      {u"/maps/a.b.dcm.zip", u"/maps/a.b.mem.bin"},
      {u"/my.maps/City.DCM", u"/my.maps/City.mem.bin"},  // a dot in a folder is kept
      {u"/maps/plain", u"/maps/plain.mem.bin"},
      {u"city.dcm", u"city.mem.bin"},
      {u"C:\\maps\\x.dcm", u"C:\\maps\\x.mem.bin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jChartImagePath(c.map), c.image) << platform::ToNativePath(c.map);
  }
}

// The fixed seed repeats the same bytes on every run; the largest all-0xFF case sums to 70001 ×
// 255 = 17,850,255.
TEST(ChartImageSums, BodySumIsTheByteSumAtAnyLengthAndContent) {
  std::mt19937 random(1113);
  // Zero length and the lengths on either side of 8 and 1024 are included, next to one large
  // length.
  for (size_t size : {0, 1, 7, 8, 9, 1023, 1024, 1025, 70001}) {
    for (int fill : {0xFF, -1}) {
      std::string bytes(size, '\0');
      for (char& b : bytes) b = static_cast<char>(fill >= 0 ? fill : random() & 0xFF);
      uint32_t want = 0;
      for (char b : bytes) want += static_cast<uint8_t>(b);
      EXPECT_EQ(jImageBodySum(reinterpret_cast<const uint8_t*>(bytes.data()), size), want)
          << size << " fill " << fill;
    }
  }
}

}  // namespace
