#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/jInStream.h"
#include "engine/map/jMappedFile.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"

namespace chart_stream_test {

using mapwriter::ArchiveMethod;
using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartStreamLayout;
using mapwriter::ChartWord;
using mapwriter::MapArchiveBuilder;
using testsupport::MemoryInStream;

constexpr std::array<uint8_t, 16> kHeaderBlock = {1, 2,  3,  4,  5,  6,  7,  8,
                                                  9, 10, 11, 12, 13, 14, 15, 16};
const std::u16string kStreetName = u"Тверская улица";

std::vector<ChartPoint> TwentyPoints() {
  std::vector<ChartPoint> points;
  for (int i = 0; i < 20; ++i) points.push_back({(i * 37) % 101 - 50, (i * 53) % 97 - 40});
  return points;
}

// A chart with some of everything: points, objects with and without index blocks (one of
// three-value points), parts and sub-feature blocks with reversed and ring words, attribute
// lists of every value kind, and a feature of each geometry kind.
ChartBuilder RichChart() {
  ChartBuilder b;
  b.ReservedValues(0x1234, 0xBEEF).HeaderBlock(kHeaderBlock);
  mapwriter::ChartProjection projection;
  std::memcpy(projection.datum, "PUK\0\0\0", 6);
  projection.anchorLatitude = 0.96;
  projection.anchorLongitude = 0.65;
  projection.scale = 25000.0;
  projection.trueScaleLatitude = 0.95;
  projection.pixelsPerMm = 80.0;
  projection.pixelBox = {-10.0, -20.0, 5000.0, 6000.0};
  b.Projection(projection);

  const uint32_t p1 = b.AddPoint(-5, 3);
  b.AddPoint(1000000, -2000000);
  const uint32_t o1 = b.AddObject({{-5, 10}, {3, -7}});
  const uint32_t o2 = b.AddObject({{0, 0}, {10, 5}, {-3, 8}, {4, -6}});
  const uint32_t o3 = b.AddObject(TwentyPoints());
  const uint32_t o4 = b.AddObject3({{1, 2, 3}, {7, 5, 6}, {4, 8, 9}});
  const uint32_t o5 = b.AddObject({{100, 100}});
  const uint32_t b1 = b.AddPartsBlock({ChartWord::Part(o1), ChartWord::Part(o2, true)});
  b.AddPartsBlock({ChartWord::Part(o3)});
  const uint32_t c1 =
      b.AddSubFeatureBlock({ChartWord::SubObject(o5), ChartWord::SubBlock(b1, true, true)});
  const uint32_t l1 =
      b.AddAttrList(1652, {ChartAttr::Text(102, kStreetName), ChartAttr::Int(148, -7),
                           ChartAttr::Float(1674, 0.75f), ChartAttr::Double(3000, 12.5),
                           ChartAttr::Bytes(1671, std::string("\x02\x01\x05", 3))});
  const uint32_t l2 =
      b.AddAttrList(1651, {ChartAttr::Int(132, 1), ChartAttr::Int(132, 2)}, /*extraCountBits=*/3);
  const uint32_t l3 = b.AddAttrList(1653, {});
  b.AddPointFeature(p1, l1);
  b.AddObjectFeature(o2, l2);
  b.AddPartsFeature(b1);
  b.AddCompositeFeature(c1, l3);
  b.AddObjectFeature(o4, l1);
  return b;
}

void ExpectBounds(const jChartBounds& box, jPoint min, jPoint max) {
  EXPECT_EQ(box.min.x, min.x);
  EXPECT_EQ(box.min.y, min.y);
  EXPECT_EQ(box.max.x, max.x);
  EXPECT_EQ(box.max.y, max.y);
}

// Everything RichChart put in, read back through the accessors.
void ExpectRichChart(const jChart& chart) {
  ASSERT_TRUE(chart.IsLoaded());
  // A stored entry read in place has the room for its tables before it instead.
  const bool inPlace = chart.MappedFile() != nullptr && chart.MappedFile()->RangeView() != nullptr;
  if (!inPlace) {
    EXPECT_EQ(chart.BodySize(), RichChart().BodySize());
  }
  EXPECT_EQ(std::memcmp(chart.HeaderBlock(), kHeaderBlock.data(), 16), 0);

  EXPECT_EQ(chart.RecordCount(), 1u);
  EXPECT_EQ(chart.TextCount(), kStreetName.size() + 1);
  EXPECT_EQ(chart.ByteCount(), 3u);
  EXPECT_EQ(chart.PointCount(), 3u);
  EXPECT_EQ(chart.ObjectCount(), 6u);
  EXPECT_EQ(chart.BlockCount(), 3u);
  EXPECT_EQ(chart.Block2Count(), 2u);
  EXPECT_EQ(chart.AttrListCount(), 3u);
  EXPECT_EQ(chart.FeatureCount(), 6u);
  uint32_t signature = 0;
  for (int i = 0; i < kChartSectionCount; ++i) {
    signature += chart.Count(static_cast<jChartSection>(i)) * static_cast<uint32_t>(i + 1);
  }
  EXPECT_EQ(chart.Signature(), signature);

  // Projection.
  const jMercatorProjection* projection = chart.Projection();
  ASSERT_NE(projection, nullptr);
  EXPECT_STREQ(projection->DatumName(), "PUK");
  EXPECT_EQ(projection->Scale(), 25000.0);
  EXPECT_EQ(projection->PixelsPerMm(), 80.0);
  EXPECT_EQ(projection->TrueScaleLatitude(), 0.95);
  double latitude = 0.0;
  double longitude = 0.0;
  projection->GetAnchorPoint(latitude, longitude);
  EXPECT_EQ(latitude, 0.96);
  EXPECT_EQ(longitude, 0.65);
  const jPixelBox box = projection->GetPixelBox();
  EXPECT_EQ(box.x0, -10.0);
  EXPECT_EQ(box.y0, -20.0);
  EXPECT_EQ(box.x1, 5000.0);
  EXPECT_EQ(box.y1, 6000.0);

  // Points: entry 0 names nothing.
  EXPECT_EQ(chart.PointAt(0)->X(), 0);
  EXPECT_EQ(chart.PointAt(0)->Y(), 0);
  EXPECT_EQ(chart.PointAt(1)->X(), -5);
  EXPECT_EQ(chart.PointAt(1)->Y(), 3);
  EXPECT_EQ(chart.PointAt(2)->X(), 1000000);
  EXPECT_EQ(chart.PointAt(2)->Y(), -2000000);
  EXPECT_EQ(chart.PointAt(3), nullptr);

  // Objects and their boxes.
  EXPECT_EQ(chart.Object(0)->PointCount(), 0u);
  const jObjectRecord& o1 = *chart.Object(1);
  EXPECT_EQ(o1.PointCount(), 2u);
  EXPECT_EQ(o1.IndexBlockWidth(), 0u);
  ExpectBounds(o1.Bounds(chart), {-5, -7}, {3, 10});
  const jObjectRecord& o2 = *chart.Object(2);
  EXPECT_EQ(o2.IndexBlockWidth(), 2u);
  ExpectBounds(o2.Bounds(chart), {-3, -6}, {10, 8});
  EXPECT_EQ(o2.PointAt(2, chart).x, -3);
  EXPECT_EQ(o2.PointAt(2, chart).y, 8);
  const jObjectRecord& o3 = *chart.Object(3);
  EXPECT_EQ(o3.PointCount(), 20u);
  EXPECT_EQ(o3.IndexBlockWidth(), 4u);
  jPoint min{INT32_MAX, INT32_MAX};
  jPoint max{INT32_MIN, INT32_MIN};
  for (const ChartPoint& p : TwentyPoints()) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  ExpectBounds(o3.Bounds(chart), min, max);
  const jObjectRecord& o4 = *chart.Object(4);
  EXPECT_EQ(o4.CoordWidth(), 3);
  EXPECT_EQ(o4.PointAt(1, chart).x, 7);
  EXPECT_EQ(o4.PointAt(1, chart).y, 5);
  EXPECT_EQ(ReadI32LE(o4.Points(chart) + 12 + 8), 6);  // the third value of point 1
  const jObjectRecord& o5 = *chart.Object(5);
  ExpectBounds(o5.Bounds(chart), {100, 100}, {100, 100});

  // Blocks of parts and of sub-features.
  const jAttrBlock& b1 = *chart.AttrBlock(1);
  ASSERT_EQ(b1.Count(), 2u);
  EXPECT_EQ(b1.Word(0, chart).Index(), 1u);
  EXPECT_FALSE(b1.Word(0, chart).Reversed());
  EXPECT_EQ(b1.Word(1, chart).Index(), 2u);
  EXPECT_TRUE(b1.Word(1, chart).Reversed());
  ExpectBounds(b1.Bounds(chart), {-5, -7}, {10, 10});
  const jAttrBlock& b2 = *chart.AttrBlock(2);
  EXPECT_EQ(b2.Count(), 1u);
  ExpectBounds(b2.Bounds(chart), min, max);
  const jAttrBlock& c1 = *chart.AttrBlock2(1);
  ASSERT_EQ(c1.Count(), 2u);
  EXPECT_EQ(c1.Word(0, chart).Kind() & kKindObject, kKindObject);
  EXPECT_EQ(c1.Word(0, chart).Index(), 5u);
  const jRefWord sub = c1.Word(1, chart);
  EXPECT_EQ(sub.Kind() & kKindObject, 0);
  EXPECT_TRUE(sub.Reversed());
  EXPECT_EQ(sub.Kind() & kKindRing, kKindRing);
  EXPECT_EQ(sub.Index(), 1u);

  // Features and their attributes.
  const jFeature& f1 = *chart.Feature(1);
  EXPECT_EQ(f1.Geometry().Target(), jGeometryTarget::Point);
  EXPECT_EQ(f1.Kind() & kKindPoint, kKindPoint);
  EXPECT_EQ(f1.Index(), 1u);
  const jAttrList* l1 = chart.AttrListOf(f1);
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l1, chart.AttrList(0));
  EXPECT_EQ(l1->ClassCode(), 1652);
  ASSERT_EQ(l1->Count(), 5u);
  ASSERT_NE(l1->Find(102, chart), nullptr);
  EXPECT_EQ(std::u16string(l1->Find(102, chart)->TextValue(chart)), kStreetName);
  EXPECT_EQ(l1->Find(148, chart)->IntValue(), -7);
  EXPECT_EQ(l1->Find(148, chart)->ByteValue(), -7);
  EXPECT_EQ(l1->Find(1674, chart)->FloatValue(), 0.75f);
  EXPECT_EQ(l1->Find(1674, chart)->Type(), 21);
  double number = 0.0;
  EXPECT_TRUE(l1->Find(3000, chart)->RecordDouble(chart, number));
  EXPECT_EQ(number, 12.5);
  const uint8_t* bytes = l1->Find(1671, chart)->BytesValue(chart);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[2], 5);
  EXPECT_EQ(l1->Find(9999, chart), nullptr);

  const jFeature& f2 = *chart.Feature(2);
  EXPECT_EQ(f2.Geometry().Target(), jGeometryTarget::Object);
  EXPECT_EQ(f2.Index(), 2u);
  const jAttrList* l2 = chart.AttrListOf(f2);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->CountWord() >> 14, 3);
  EXPECT_EQ(l2->Count(), 2u);
  EXPECT_EQ(l2->Find(132, chart)->IntValue(), 1);  // the first of two

  const jFeature& f3 = *chart.Feature(3);
  EXPECT_EQ(f3.Geometry().Target(), jGeometryTarget::Block);
  EXPECT_EQ(chart.AttrListOf(f3), nullptr);

  const jFeature& f4 = *chart.Feature(4);
  EXPECT_EQ(f4.Geometry().Target(), jGeometryTarget::Block2);
  const jAttrList* l3 = chart.AttrListOf(f4);
  ASSERT_NE(l3, nullptr);
  EXPECT_EQ(l3->Count(), 0u);
  EXPECT_EQ(l3->Entries(chart), nullptr);

  EXPECT_EQ(chart.Feature(5)->Index(), 4u);
  EXPECT_EQ(chart.AttrListOf(*chart.Feature(5)), l1);
  EXPECT_EQ(chart.Feature(6), nullptr);
}

class ChartStreamTest : public ::testing::Test {
 protected:
  static int ReadBytes(jChart& chart, const std::string& bytes) {
    MemoryInStream stream(bytes);
    return chart.ReadStream(stream);
  }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
  testsupport::HeapFailures heapFailures;
};

TEST_F(ChartStreamTest, RichChartReadsBackFromAFile) {
  const std::u16string path = m_folder.File(u"rich.chart");
  ASSERT_TRUE(RichChart().WriteTo(path));
  jChart chart;
  ASSERT_EQ(chart.Load(path.c_str()), kChartOk);
  ExpectRichChart(chart);
  EXPECT_EQ(chart.MappedFile(), nullptr);  // a heap body
}

TEST_F(ChartStreamTest, RichChartReadsBackFromStoredAndDeflatedEntries) {
  const std::string bytes = RichChart().Build();
  const std::u16string path = m_folder.File(u"city.dcm");
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:City\n")
                  .Add("@city.stored", bytes, ArchiveMethod::Stored)
                  .Add("city.deflated", bytes, ArchiveMethod::Deflated)
                  .WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  for (const char* entry : {"@city.stored", "CITY.DEFLATED"}) {
    SCOPED_TRACE(entry);
    jChart chart;
    ASSERT_EQ(chart.LoadFromArchive(archive, entry, path.c_str()), kChartOk);
    ExpectRichChart(chart);
  }
  jCloseArchive(archive);
}

// A stored entry is read whole into memory and read in place there: its runs stay where they
// were read, behind the tables the reader built, and the whole is the chart's body. A deflated
// one is inflated whole and read in place the same way, unless the chart is to be written out
// as a memory image (then it is read into the heap).
TEST_F(ChartStreamTest, AStoredChartIsReadInPlace) {
  const std::string bytes = RichChart().Build();
  const std::u16string path = m_folder.File(u"city.dcm");
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:City\n")
                  .Add("city.stored", bytes, ArchiveMethod::Stored)
                  .Add("city.deflated", bytes, ArchiveMethod::Deflated)
                  .WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  jChart stored;
  ASSERT_EQ(stored.LoadFromArchive(archive, "city.stored", path.c_str()), kChartOk);
  ASSERT_NE(stored.MappedFile(), nullptr);
  EXPECT_TRUE(stored.MappedFile()->IsOpen());
  EXPECT_FALSE(stored.MappedFile()->IsCountedView());  // not a memory image
  const uint8_t* entry = stored.MappedFile()->RangeView();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), bytes.size()), bytes);
  EXPECT_LE(stored.Body(), entry);
  EXPECT_EQ(stored.Body() + stored.BodySize(), entry + bytes.size());
  const uint8_t* objectPoints = stored.Object(1)->Points(stored);
  EXPECT_GE(objectPoints, entry);
  EXPECT_LT(objectPoints, entry + bytes.size());
  EXPECT_LT(stored.Section(kSectionObjects), entry);  // a table the reader built
  ExpectRichChart(stored);
  // The chart stays whole when the archive goes: its bytes are its own.
  jCloseArchive(archive);
  ExpectRichChart(stored);
  stored.Close();
  EXPECT_EQ(stored.MappedFile(), nullptr);

  archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  jChart deflated;
  ASSERT_EQ(deflated.LoadFromArchive(archive, "city.deflated", path.c_str()), kChartOk);
  ASSERT_NE(deflated.MappedFile(), nullptr);
  const uint8_t* inflated = deflated.MappedFile()->RangeView();
  ASSERT_NE(inflated, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inflated), bytes.size()), bytes);
  EXPECT_EQ(deflated.Body() + deflated.BodySize(), inflated + bytes.size());
  ExpectRichChart(deflated);
  jChart onHeap;
  onHeap.SetInflateInPlace(false);
  ASSERT_EQ(onHeap.LoadFromArchive(archive, "city.deflated", path.c_str()), kChartOk);
  EXPECT_EQ(onHeap.MappedFile(), nullptr);
  ExpectRichChart(onHeap);
  jCloseArchive(archive);
}

// A chart that asks for a fresh mapping (a map's base chart, not written out as a memory image)
// reads a stored entry in place all the same, into memory of its own; a deflated one is read
// through the stream into the mapping it asked for. A stored entry whose bytes do not match its
// checksum is a read error that leaves the chart empty, and the chart reads a sound one after.
TEST_F(ChartStreamTest, AChartAskingForAFreshMappingReadsAStoredEntryInPlace) {
  ChartStreamLayout layout;
  const std::string bytes = RichChart().Build(&layout);
  const std::u16string path = m_folder.File(u"city.dcm");
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:City\n")
                  .Add("city.stored", bytes, ArchiveMethod::Stored)
                  .Add("city.deflated", bytes, ArchiveMethod::Deflated)
                  .WriteTo(path));
  // The same stored entry with the low byte of point 1's x changed under its checksum.
  const std::u16string changedPath = m_folder.File(u"changed.dcm");
  std::string file = testsupport::ReadFileText(path);
  const size_t start = file.find(bytes);
  ASSERT_NE(start, std::string::npos);
  const size_t point = start + layout.pointCount + 3;
  file[point] = static_cast<char>(file[point] ^ 1);
  ASSERT_TRUE(platform::WriteFileAtomically(changedPath, file));
  // As a map's base chart is opened: a fresh mapping, and no inflating in place.
  const auto asBase = [](jChart& chart) {
    chart.SetInflateInPlace(false);
    return chart.ResetMapping();
  };

  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  jChart stored;
  ASSERT_TRUE(asBase(stored));
  ASSERT_EQ(stored.LoadFromArchive(archive, "city.stored", path.c_str()), kChartOk);
  ASSERT_NE(stored.MappedFile(), nullptr);
  const uint8_t* entry = stored.MappedFile()->RangeView();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), bytes.size()), bytes);
  EXPECT_EQ(stored.Body() + stored.BodySize(), entry + bytes.size());
  EXPECT_LT(stored.Section(kSectionObjects), entry);  // a table the reader built
  ExpectRichChart(stored);
  // Its memory goes when it closes, not kept for a later reader as a drawing chart's is.
  stored.Close();
  jChart next;
  ASSERT_EQ(next.LoadFromArchive(archive, "city.stored", path.c_str()), kChartOk);
  EXPECT_FALSE(next.MappedFile()->RangeChecked());
  ExpectRichChart(next);

  jChart deflated;
  ASSERT_TRUE(asBase(deflated));
  ASSERT_EQ(deflated.LoadFromArchive(archive, "city.deflated", path.c_str()), kChartOk);
  ASSERT_NE(deflated.MappedFile(), nullptr);
  EXPECT_EQ(deflated.MappedFile()->RangeView(), nullptr);
  EXPECT_EQ(deflated.Body(), deflated.MappedFile()->View());
  ExpectRichChart(deflated);
  jCloseArchive(archive);

  jArchiveHandle changedArchive = jOpenArchive(changedPath);
  ASSERT_NE(changedArchive, nullptr);
  jChart chart;
  ASSERT_TRUE(asBase(chart));
  EXPECT_EQ(chart.LoadFromArchive(changedArchive, "city.stored", changedPath.c_str()),
            kChartReadError);
  EXPECT_FALSE(chart.IsLoaded());
  jCloseArchive(changedArchive);
  archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  ASSERT_TRUE(asBase(chart));
  ASSERT_EQ(chart.LoadFromArchive(archive, "city.stored", path.c_str()), kChartOk);
  ExpectRichChart(chart);
  jCloseArchive(archive);
}

// A map file cut short, written over with other bytes of the same size, or replaced under its
// name while a stored chart of it is loaded: the chart keeps every byte it checked (no page of
// it faults), the archive tells that its file changed, and the same entry read again from the
// open archive is a failure, never a chart of wrong bytes.
TEST_F(ChartStreamTest, AStoredChartOutlivesItsMapFileCutOrWrittenOver) {
  namespace fs = std::filesystem;
  const std::string bytes = RichChart().Build();
  std::string filler = bytes;
  for (char& c : filler) c = static_cast<char>(c ^ 0x5A);
  struct Case {
    const char* label;
    std::function<void(const fs::path&, uintmax_t)> change;
  };
  const auto writeOver = [&](const fs::path& file, uintmax_t) {
    std::string whole = testsupport::ReadFileText(file.u16string());
    const size_t at = whole.find(bytes);
    ASSERT_NE(at, std::string::npos);
    whole.replace(at, bytes.size(), filler);
    // Written in place (the same file, as cp writes over it), a second later than it was.
    const auto before = fs::last_write_time(file);
    std::FILE* out = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(whole.data(), 1, whole.size(), out), whole.size());
    ASSERT_EQ(std::fclose(out), 0);
    fs::last_write_time(file, before + std::chrono::seconds(1));
  };
  const Case cases[] = {
      {"cut to nothing", [](const fs::path& file, uintmax_t) { fs::resize_file(file, 0); }},
      {"cut to half",
       [](const fs::path& file, uintmax_t size) { fs::resize_file(file, size / 2); }},
      {"written over, same size", writeOver},
      {"replaced under its name",
       [](const fs::path& file, uintmax_t) {
         const fs::path other = file.parent_path() / "other.dcm";
         fs::copy_file(file, other, fs::copy_options::overwrite_existing);
         fs::rename(other, file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path = m_folder.File(u"cut.dcm");
    ASSERT_TRUE(MapArchiveBuilder()
                    .Add("Catalog", "#title:City\n")
                    .Add("city", bytes, ArchiveMethod::Stored)
                    .WriteTo(path));
    const fs::path file(platform::Utf16ToUtf8(path));
    jArchiveHandle archive = jOpenArchive(path);
    ASSERT_NE(archive, nullptr);
    jChart chart;
    ASSERT_EQ(chart.LoadFromArchive(archive, "city", path.c_str()), kChartOk);
    // And as a map's base chart is read: it asks for a fresh mapping.
    jChart base;
    base.SetInflateInPlace(false);
    ASSERT_TRUE(base.ResetMapping());
    ASSERT_EQ(base.LoadFromArchive(archive, "city", path.c_str()), kChartOk);
    EXPECT_FALSE(jArchiveFileChanged(archive));

    c.change(file, fs::file_size(file));
    EXPECT_TRUE(jArchiveFileChanged(archive));
    for (jChart* loaded : {&chart, &base}) {
      ExpectRichChart(*loaded);
      ASSERT_NE(loaded->MappedFile()->RangeView(), nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded->MappedFile()->RangeView()),
                            bytes.size()),
                bytes);
    }
    jChart again;
    if (std::string(c.label) != "replaced under its name") {
      EXPECT_NE(again.LoadFromArchive(archive, "city", path.c_str()), kChartOk);
      EXPECT_FALSE(again.IsLoaded());
      ASSERT_TRUE(again.ResetMapping());
      EXPECT_NE(again.LoadFromArchive(archive, "city", path.c_str()), kChartOk);
      EXPECT_FALSE(again.IsLoaded());
    }
    jCloseArchive(archive);
    chart.Close();
    base.Close();
    jMappedFile::ReleaseKeptRanges();
  }
}

// A stored chart whose bytes changed in the archive, here a point's coordinate that no check of
// the reader can tell from a true one, is a read error rather than a chart with a wrong point.
TEST_F(ChartStreamTest, AChangedPointInAStoredChartIsAReadError) {
  ChartStreamLayout layout;
  const std::string bytes = RichChart().Build(&layout);
  const std::u16string path = m_folder.File(u"city.dcm");
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:City\n")
                  .Add("city", bytes, ArchiveMethod::Stored)
                  .WriteTo(path));
  std::string file = testsupport::ReadFileText(path);
  const size_t start = file.find(bytes);
  ASSERT_NE(start, std::string::npos);
  const size_t point = start + layout.pointCount + 3;  // the low byte of point 1's x
  file[point] = static_cast<char>(file[point] ^ 1);
  ASSERT_TRUE(platform::WriteFileAtomically(path, file));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  jChart chart;
  EXPECT_EQ(chart.LoadFromArchive(archive, "city", path.c_str()), kChartReadError);
  EXPECT_FALSE(chart.IsLoaded());
  jCloseArchive(archive);
}

// A stored chart of several megabytes (a country's name charts are read so) is read and checked
// a piece at a time: whole it reads back, and its last byte changed, past the first megabytes
// checked, is still a read error.
TEST_F(ChartStreamTest, ALargeStoredChartIsCheckedToItsLastByte) {
  ChartBuilder builder = RichChart();
  const std::u16string filler(std::u16string::size_type{400000}, u'x');
  for (int i = 0; i < 8; ++i) builder.AddText(filler);  // 6.4 MB of texts
  builder.AddText(u"the last text");
  const std::string bytes = builder.Build();
  ASSERT_GT(bytes.size(), size_t{6} << 20);
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "a byte changed" : "as written");
    const std::u16string path = m_folder.File(changed ? u"changed.dcm" : u"large.dcm");
    ASSERT_TRUE(MapArchiveBuilder()
                    .Add("Catalog", "#title:City\n")
                    .Add("city", bytes, ArchiveMethod::Stored)
                    .WriteTo(path));
    if (changed) {
      std::string file = testsupport::ReadFileText(path);
      const size_t start = file.find(bytes.substr(0, 64));
      ASSERT_NE(start, std::string::npos);
      const size_t last = start + bytes.size() - 1;
      file[last] = static_cast<char>(file[last] ^ 1);
      ASSERT_TRUE(platform::WriteFileAtomically(path, file));
    }
    jArchiveHandle archive = jOpenArchive(path);
    ASSERT_NE(archive, nullptr);
    jChart chart;
    EXPECT_EQ(chart.LoadFromArchive(archive, "city", path.c_str()),
              changed ? kChartReadError : kChartOk);
    EXPECT_EQ(chart.IsLoaded(), !changed);
    if (!changed) {
      EXPECT_GT(chart.TextCount(), 8u * 400000u);
    }
    jCloseArchive(archive);
    chart.Close();
    jMappedFile::ReleaseKeptRanges();
  }
}

// A chart read again (another context, a chart unloaded and loaded again) takes the mapping
// the last reading left, its bytes checked (and inflated) then and its tables laid out afresh;
// a map file written anew meanwhile, or kept mappings released, is read and checked again.
TEST_F(ChartStreamTest, AChartReadAgainTakesTheMappingLeftByTheLastReading) {
  for (const ArchiveMethod method : {ArchiveMethod::Stored, ArchiveMethod::Deflated}) {
    SCOPED_TRACE(method == ArchiveMethod::Stored ? "stored" : "deflated");
    ChartStreamLayout layout;
    const std::string bytes = RichChart().Build(&layout);
    const std::u16string path =
        m_folder.File(method == ArchiveMethod::Stored ? u"stored.dcm" : u"deflated.dcm");
    ASSERT_TRUE(MapArchiveBuilder()
                    .Add("Catalog", "#title:City\n")
                    .Add("city", bytes, method)
                    .WriteTo(path));
    const auto load = [&](jChart& chart) {
      jArchiveHandle archive = jOpenArchive(path);
      EXPECT_NE(archive, nullptr);
      const int result = chart.LoadFromArchive(archive, "city", path.c_str());
      jCloseArchive(archive);
      return result;
    };
    jChart first;
    ASSERT_EQ(load(first), kChartOk);
    EXPECT_FALSE(first.MappedFile()->RangeChecked());
    const uint8_t* entry = first.MappedFile()->RangeView();
    first.Close();

    jChart again;
    ASSERT_EQ(load(again), kChartOk);
    EXPECT_TRUE(again.MappedFile()->RangeChecked());
    EXPECT_EQ(again.MappedFile()->RangeView(), entry);
    ExpectRichChart(again);
    // While it is in use no other reader takes it.
    jChart beside;
    ASSERT_EQ(load(beside), kChartOk);
    EXPECT_FALSE(beside.MappedFile()->RangeChecked());
    ExpectRichChart(beside);
    beside.Close();
    again.Close();

    jMappedFile::ReleaseKeptRanges();
    jChart released;
    ASSERT_EQ(load(released), kChartOk);
    EXPECT_FALSE(released.MappedFile()->RangeChecked());
    released.Close();

    // The same entry with a changed byte: a point's coordinate, or a byte of the deflated data.
    std::string file = testsupport::ReadFileText(path);
    const size_t changedAt = method == ArchiveMethod::Stored
                                 ? file.find(bytes) + layout.pointCount + 3  // point 1's x
                                 : file.find("city") + 4 + 40;
    file[changedAt] = static_cast<char>(file[changedAt] ^ 1);
    ASSERT_TRUE(platform::WriteFileAtomically(path, file));
    jChart changed;
    EXPECT_EQ(load(changed), kChartReadError);
    EXPECT_FALSE(changed.IsLoaded());
  }
}

TEST_F(ChartStreamTest, ReadsIntoAMappingWhenTheChartAsksForOne) {
  jChart chart;
  ASSERT_TRUE(chart.ResetMapping());
  ASSERT_EQ(ReadBytes(chart, RichChart().Build()), kChartOk);
  ExpectRichChart(chart);
  ASSERT_NE(chart.MappedFile(), nullptr);
  EXPECT_TRUE(chart.MappedFile()->IsOpen());
  EXPECT_EQ(chart.Body(), chart.MappedFile()->View());
}

TEST_F(ChartStreamTest, KeepsTheReservedHeadValuesInTheStream) {
  MemoryInStream stream(RichChart().Build());
  jChart chart;
  ASSERT_EQ(chart.ReadStream(stream), kChartOk);
  EXPECT_EQ(stream.HeaderValue1(), 0x1234);
  EXPECT_EQ(stream.HeaderValue2(), 0xBEEF);
  EXPECT_EQ(stream.Position(), RichChart().Build().size());  // read to its end, no further
}

TEST_F(ChartStreamTest, EachResultCodeFromACraftedStream) {
  struct Case {
    const char* label;
    std::function<void(ChartBuilder&)> change;
    int expected;
  };
  const Case cases[] = {
      {"well formed", [](ChartBuilder&) {}, kChartOk},
      {"wrong magic", [](ChartBuilder& b) { b.Magic(0x7462); }, kChartBadFormat},
      {"wrong version", [](ChartBuilder& b) { b.Version(257); }, kChartBadFormat},
      {"body one byte short", [](ChartBuilder& b) { b.DeclaredBodySize(b.BodySize() - 1); },
       kChartBadFormat},
      {"body of 0 bytes", [](ChartBuilder& b) { b.DeclaredBodySize(0); }, kChartBadFormat},
      {"feature names a missing object", [](ChartBuilder& b) { b.AddObjectFeature(99); },
       kChartBadFormat},
      {"part names a missing object",
       [](ChartBuilder& b) { b.AddPartsBlock({ChartWord::Part(40)}); }, kChartBadFormat},
      {"feature names a missing attribute list", [](ChartBuilder& b) { b.AddPointFeature(1, 9); },
       kChartBadFormat},
      {"projection kind 2", [](ChartBuilder& b) { b.ProjectionFields().kind = 2; },
       kChartWrongKind},
      {"projection kind -1", [](ChartBuilder& b) { b.ProjectionFields().kind = -1; },
       kChartWrongKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ChartBuilder builder = RichChart();
    c.change(builder);
    jChart chart;
    EXPECT_EQ(ReadBytes(chart, builder.Build()), c.expected);
    EXPECT_EQ(chart.IsLoaded(), c.expected == kChartOk);
  }
}

// A chart entry refused gives one log line naming the entry and its map, with what was found.
TEST_F(ChartStreamTest, ARefusedEntryLogsOneLineWithItsMapAndTheValueFound) {
  struct Case {
    const char* label;
    std::function<std::string()> bytes;
    jChartRefusal refusal;
    std::vector<int64_t> leading;  // the refusal's first values
  };
  const auto built = [](const std::function<void(ChartBuilder&)>& change) {
    return [change] {
      ChartBuilder builder = RichChart();
      change(builder);
      return builder.Build();
    };
  };
  const Case cases[] = {
      {"wrong magic",
       built([](ChartBuilder& b) { b.Magic(0x7462); }),
       jChartRefusal::kBadMagic,
       {0x7462, 256}},
      {"body one byte short",
       built([](ChartBuilder& b) { b.DeclaredBodySize(b.BodySize() - 1); }),
       jChartRefusal::kPassesBody,
       {}},
      {"feature names a missing object",
       built([](ChartBuilder& b) { b.AddObjectFeature(99); }),
       jChartRefusal::kBadReference,
       {}},
      {"projection kind 2",
       built([](ChartBuilder& b) { b.ProjectionFields().kind = 2; }),
       jChartRefusal::kWrongProjection,
       {2, 1}},
      {"cut in half",
       [] {
         const std::string b = RichChart().Build();
         return b.substr(0, b.size() / 2);
       },
       jChartRefusal::kCannotRead,
       {kChartReadError}},
  };
  const std::u16string path = m_folder.File(u"city.dcm");
  const std::string map = platform::Utf16ToUtf8(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(MapArchiveBuilder().Add("c12", c.bytes()).WriteTo(path));
    testsupport::ClearErrorLog();
    jClearRefusal<jChartRefusal>();
    jArchiveHandle archive = jOpenArchive(path);
    ASSERT_NE(archive, nullptr);
    jChart chart;
    EXPECT_NE(chart.LoadFromArchive(archive, "c12", path.c_str()), kChartOk);
    jCloseArchive(archive);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    EXPECT_EQ(lines[0].rfind("chart c12 in " + map + ": ", 0), 0u) << lines[0];
    const jRefusal<jChartRefusal>& refusal = jLastRefusal<jChartRefusal>();
    EXPECT_EQ(refusal.kind, c.refusal);
    const std::vector<int64_t> values = refusal.Values();
    ASSERT_GE(values.size(), c.leading.size());
    EXPECT_EQ(std::vector<int64_t>(values.begin(), values.begin() + c.leading.size()), c.leading);
  }
  // The line itself, as the user reads it, for one of them.
  {
    ASSERT_TRUE(MapArchiveBuilder()
                    .Add("c12", built([](ChartBuilder& b) { b.Magic(0x7462); })())
                    .WriteTo(path));
    testsupport::ClearErrorLog();
    jArchiveHandle archive = jOpenArchive(path);
    ASSERT_NE(archive, nullptr);
    jChart chart;
    EXPECT_EQ(chart.LoadFromArchive(archive, "c12", path.c_str()), kChartBadFormat);
    jCloseArchive(archive);
    EXPECT_EQ(testsupport::ErrorLogLines(),
              std::vector<std::string>{"chart c12 in " + map +
                                       ": bad chart stream: magic 29794 version 256, expected "
                                       "25204 version 256"});
  }
}

TEST_F(ChartStreamTest, NoMemoryForTheBodyGives4) {
  const ChartBuilder builder = RichChart().DeclaredBodySize(RichChart().BodySize() + 777);
  const uint32_t bodySize = builder.BodySize() + 777;
  heapFailures.Fail([bodySize](uint32_t size) { return size == bodySize; });
  jChart chart;
  EXPECT_EQ(ReadBytes(chart, builder.Build()), kChartNoMemory);
  EXPECT_FALSE(chart.IsLoaded());
  EXPECT_EQ(chart.Body(), nullptr);
  heapFailures.Stop();
  EXPECT_EQ(ReadBytes(chart, builder.Build()), kChartOk);
}

TEST_F(ChartStreamTest, WhatCannotBeOpenedGives1) {
  jChart chart;
  EXPECT_EQ(chart.Load(m_folder.File(u"missing.chart").c_str()), kChartCannotOpen);
  EXPECT_EQ(chart.Load(nullptr), kChartCannotOpen);

  const std::u16string path = m_folder.File(u"city.dcm");
  ASSERT_TRUE(MapArchiveBuilder().Add("city.chart", RichChart().Build()).WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  jClearRefusal<jChartRefusal>();
  EXPECT_EQ(chart.LoadFromArchive(archive, "town.chart", path.c_str()), kChartCannotOpen);
  EXPECT_EQ(jLastRefusal<jChartRefusal>().kind, jChartRefusal::kCannotOpen);
  EXPECT_EQ(chart.LoadFromArchive(nullptr, "city.chart", path.c_str()), kChartCannotOpen);
  EXPECT_EQ(chart.StorageState(), kChartEmpty);
  EXPECT_EQ(chart.LoadFromArchive(archive, "City.Chart", path.c_str()), kChartOk);
  jCloseArchive(archive);
}

// A chart small enough to cut everywhere: one of each table.
ChartBuilder SmallChart() {
  ChartBuilder b;
  const uint32_t point = b.AddPoint(7, 8);
  const uint32_t object = b.AddObject({{0, 0}, {5, 5}, {9, 1}});
  const uint32_t block = b.AddPartsBlock({ChartWord::Part(object), ChartWord::Part(object, true)});
  b.AddSubFeatureBlock({ChartWord::SubBlock(block)});
  const uint32_t list = b.AddAttrList(1652, {ChartAttr::Text(102, u"Ab"), ChartAttr::Int(148, 2)});
  b.AddPointFeature(point, list);
  b.AddPartsFeature(block, list);
  return b;
}

// The field of the layout a byte offset falls in.
std::string FieldAt(const ChartStreamLayout& l, size_t at) {
  const std::pair<size_t, const char*> starts[] = {{l.magic, "magic"},
                                                   {l.version, "version"},
                                                   {l.version + 2, "unread head"},
                                                   {l.reserved, "reserved values"},
                                                   {l.headerBlock, "header block"},
                                                   {l.bodySize, "body size"},
                                                   {l.recordCount, "records"},
                                                   {l.textCount, "texts"},
                                                   {l.byteCount, "bytes"},
                                                   {l.datum, "projection"},
                                                   {l.projectionKind, "projection kind"},
                                                   {l.pixelBox, "pixel box"},
                                                   {l.pointCount, "points"},
                                                   {l.objectCount, "objects"},
                                                   {l.block1Count, "blocks"},
                                                   {l.block2Count, "blocks 2"},
                                                   {l.attrListCount, "attribute lists"},
                                                   {l.featureCount, "features"}};
  const char* name = "?";
  for (const auto& [start, label] : starts) {
    if (at >= start) name = label;
  }
  return std::string(name) + " at byte " + std::to_string(at);
}

TEST_F(ChartStreamTest, EveryCutOfAStreamIsAReadError) {
  ChartStreamLayout layout;
  const std::string bytes = SmallChart().Build(&layout);
  ASSERT_EQ(layout.end, bytes.size());

  // The same cuts from memory, from files and from deflated and stored archive entries.
  MapArchiveBuilder archiveBuilder;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    archiveBuilder.Add("cut" + std::to_string(cut), bytes.substr(0, cut));
    archiveBuilder.Add("stored" + std::to_string(cut), bytes.substr(0, cut),
                       ArchiveMethod::Stored);
  }
  const std::u16string archivePath = m_folder.File(u"cuts.dcm");
  ASSERT_TRUE(archiveBuilder.WriteTo(archivePath));
  jArchiveHandle archive = jOpenArchive(archivePath);
  ASSERT_NE(archive, nullptr);
  const std::u16string filePath = m_folder.File(u"cut.chart");

  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(FieldAt(layout, cut));
    const std::string part = bytes.substr(0, cut);
    jChart fromMemory;
    EXPECT_EQ(ReadBytes(fromMemory, part), kChartReadError);
    EXPECT_FALSE(fromMemory.IsLoaded());
    jChart fromEntry;
    EXPECT_EQ(fromEntry.LoadFromArchive(archive, ("cut" + std::to_string(cut)).c_str(),
                                        archivePath.c_str()),
              kChartReadError);
    jChart inPlace;
    EXPECT_EQ(inPlace.LoadFromArchive(archive, ("stored" + std::to_string(cut)).c_str(),
                                      archivePath.c_str()),
              kChartReadError);
    if (cut % 16 == 0) {  // files: a sample is enough, the reads are the same
      ASSERT_TRUE(platform::WriteFileAtomically(filePath, part));
      jChart fromFile;
      EXPECT_EQ(fromFile.Load(filePath.c_str()), kChartReadError);
    }
  }
  jCloseArchive(archive);

  jChart whole;
  EXPECT_EQ(ReadBytes(whole, bytes), kChartOk);
}

TEST_F(ChartStreamTest, ZeroEntryTablesHoldOnlyTheirEmptyEntry) {
  ChartBuilder b;
  b.ZeroEntryTables(true);
  b.AddAttrList(1651, {ChartAttr::Int(132, 5)});
  ChartStreamLayout layout;
  const std::string bytes = b.Build(&layout);
  // Point count 1 stores no point; attribute-list count 1 stores list 0; feature count 1 stores
  // no feature.
  EXPECT_EQ(layout.objectCount - layout.pointCount, 3u);
  EXPECT_EQ(layout.end - layout.featureCount, 3u);

  jChart chart;
  ASSERT_EQ(ReadBytes(chart, bytes), kChartOk);
  EXPECT_EQ(chart.PointCount(), 1u);
  EXPECT_EQ(chart.PointAt(0)->X(), 0);
  EXPECT_EQ(chart.FeatureCount(), 1u);
  EXPECT_EQ(chart.Object(0)->PointCount(), 0u);
  EXPECT_EQ(chart.AttrListCount(), 1u);
  EXPECT_EQ(chart.AttrList(0)->Find(132, chart)->IntValue(), 5);
  EXPECT_EQ(chart.Section(kSectionTexts), nullptr);
}

TEST_F(ChartStreamTest, EmptyChartAndGenerousBodyLoad) {
  jChart empty;
  ASSERT_EQ(ReadBytes(empty, ChartBuilder().Build()), kChartOk);
  EXPECT_EQ(empty.BodySize(), 0u);
  for (int i = 0; i < kChartSectionCount; ++i) {
    EXPECT_EQ(empty.Section(static_cast<jChartSection>(i)), nullptr);
  }
  EXPECT_EQ(empty.Feature(0), nullptr);

  // Room beyond the sections is allowed and left zeroed.
  const uint32_t needed = SmallChart().BodySize();
  jChart roomy;
  ASSERT_EQ(ReadBytes(roomy, SmallChart().DeclaredBodySize(needed + 64).Build()), kChartOk);
  EXPECT_EQ(roomy.BodySize(), needed + 64);
  for (uint32_t i = needed; i < needed + 64; ++i) ASSERT_EQ(roomy.Body()[i], 0) << i;
}

TEST_F(ChartStreamTest, ReadingAgainReplacesWhatTheChartHeld) {
  jChart chart;
  ASSERT_EQ(ReadBytes(chart, SmallChart().Build()), kChartOk);
  ASSERT_EQ(ReadBytes(chart, RichChart().Build()), kChartOk);
  ExpectRichChart(chart);
  // A failed read leaves a partly built chart, and the next read starts clean.
  ASSERT_EQ(ReadBytes(chart, RichChart().Build().substr(0, 300)), kChartReadError);
  ASSERT_EQ(ReadBytes(chart, RichChart().Build()), kChartOk);
  ExpectRichChart(chart);
}

// Reads through everything a loaded chart's references reach; under the sanitizers any read
// outside the body shows.
uint64_t WalkChart(const jChart& chart) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < chart.PointCount(); ++i) sum += chart.PointAt(i)->X();
  for (uint32_t i = 0; i < chart.ObjectCount(); ++i) {
    const jObjectRecord& object = *chart.Object(i);
    const jChartBounds box = object.Bounds(chart);
    sum += box.min.x + box.max.y;
    for (uint32_t p = 0; p < object.PointCount(); ++p) sum += object.PointAt(p, chart).y;
  }
  for (uint32_t i = 0; i < chart.BlockCount(); ++i) {
    const jAttrBlock& block = *chart.AttrBlock(i);
    sum += block.Bounds(chart).max.x;
    for (uint32_t w = 0; w < block.Count(); ++w) {
      sum += chart.Object(block.Word(w, chart).Index())->PointCount();
    }
  }
  for (uint32_t i = 0; i < chart.Block2Count(); ++i) {
    const jAttrBlock& block = *chart.AttrBlock2(i);
    for (uint32_t w = 0; w < block.Count(); ++w) {
      const jRefWord word = block.Word(w, chart);
      sum += (word.Kind() & kKindObject) ? chart.Object(word.Index())->Bounds(chart).min.y
                                         : chart.AttrBlock(word.Index())->Bounds(chart).min.x;
    }
  }
  for (uint32_t i = 0; i < chart.AttrListCount(); ++i) {
    const jAttrList& list = *chart.AttrList(i);
    const jAttribute* entries = list.Entries(chart);
    for (uint32_t a = 0; a < list.Count(); ++a) {
      const jAttribute& attr = entries[a];
      sum += attr.Key() + attr.Type() + static_cast<uint32_t>(attr.IntValue());
      if (const char16_t* text = attr.TextValue(chart)) {
        for (; *text != 0; ++text) sum += *text;
      }
      if (const uint8_t* bytes = attr.BytesValue(chart)) sum += *bytes;
      double number = 0.0;
      if (attr.RecordDouble(chart, number)) sum += number > 0.0 ? 1 : 0;
    }
  }
  for (uint32_t i = 1; i < chart.FeatureCount(); ++i) {
    const jFeature& feature = *chart.Feature(i);
    if (chart.AttrListOf(feature) != nullptr) sum += chart.AttrListOf(feature)->ClassCode();
    const uint32_t index = feature.Index();
    switch (feature.Geometry().Target()) {
      case jGeometryTarget::Point:
        if (index != 0) sum += chart.PointAt(index)->Y();
        break;
      case jGeometryTarget::Object:
        sum += chart.Object(index)->Bounds(chart).max.x;
        break;
      case jGeometryTarget::Block:
        sum += chart.AttrBlock(index)->Bounds(chart).max.y;
        break;
      case jGeometryTarget::Block2:
        sum += chart.AttrBlock2(index)->Count();
        break;
    }
  }
  return sum;
}

// Damages the stream the way storage and transfers do, and the way a hostile file would: bytes
// changed, counts replaced (the fields that size the writes), bytes lost or added.
std::string Mutate(std::string bytes, const ChartStreamLayout& layout, std::mt19937& rng) {
  const size_t countFields[] = {layout.bodySize,    layout.recordCount, layout.textCount,
                                layout.byteCount,   layout.pointCount,  layout.objectCount,
                                layout.block1Count, layout.block2Count, layout.attrListCount,
                                layout.featureCount};
  auto below = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const size_t mutations = 1 + below(3);
  for (size_t m = 0; m < mutations && !bytes.empty(); ++m) {
    switch (below(6)) {
      case 0:  // a byte anywhere
        bytes[below(bytes.size())] = static_cast<char>(below(256));
        break;
      case 1:  // one bit
        bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
        break;
      case 2: {  // a count, or a byte of the counts inside the body's runs
        const size_t at = countFields[below(std::size(countFields))] + below(3);
        if (at < bytes.size()) bytes[at] = static_cast<char>(below(4) == 0 ? 0xFF : below(256));
        break;
      }
      case 3:  // a small change of a count's low byte
        if (const size_t at = countFields[below(std::size(countFields))]; at < bytes.size()) {
          bytes[at] = static_cast<char>(bytes[at] + (below(2) ? 1 : -1));
        }
        break;
      case 4:  // bytes lost
        bytes.erase(below(bytes.size()), 1 + below(8));
        break;
      default:  // bytes added
        bytes.insert(below(bytes.size() + 1),
                     std::string(1 + below(8), static_cast<char>(below(256))));
        break;
    }
  }
  return bytes;
}

TEST_F(ChartStreamTest, MutatedStreamsGiveACodeAndStayInsideTheBody) {
  constexpr int kMutatedStreams = 4000;
  ChartStreamLayout layout;
  const std::string original = RichChart().Build(&layout);
  std::mt19937 rng(20240611);
  std::map<int, int> results;
  for (int i = 0; i < kMutatedStreams; ++i) {
    const std::string bytes = Mutate(original, layout, rng);
    jChart chart;
    const int result = ReadBytes(chart, bytes);
    ++results[result];
    ASSERT_TRUE(result == kChartOk || result == kChartBadFormat || result == kChartReadError ||
                result == kChartNoMemory || result == kChartWrongKind)
        << "stream " << i << " gave " << result;
    if (result == kChartOk) {
      volatile uint64_t sink = WalkChart(chart);
      (void)sink;
    }
  }
  // The damage reaches every stage: some streams still load, some break the format, some end early.
  EXPECT_GT(results[kChartOk], 0);
  EXPECT_GT(results[kChartBadFormat], 0);
  EXPECT_GT(results[kChartReadError], 0);
}

// The same damage in stored archive entries, which are read in place: every run the reader
// refers to lies inside the mapped entry, and what loads can be walked.
TEST_F(ChartStreamTest, MutatedStoredEntriesGiveACodeAndStayInsideTheBody) {
  constexpr int kMutatedEntries = 400;
  ChartStreamLayout layout;
  const std::string original = RichChart().Build(&layout);
  std::mt19937 rng(20261214);
  MapArchiveBuilder builder;
  for (int i = 0; i < kMutatedEntries; ++i) {
    builder.Add("m" + std::to_string(i), Mutate(original, layout, rng), ArchiveMethod::Stored);
  }
  const std::u16string path = m_folder.File(u"mutated.dcm");
  ASSERT_TRUE(builder.WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  std::map<int, int> results;
  for (int i = 0; i < kMutatedEntries; ++i) {
    jChart chart;
    const int result = chart.LoadFromArchive(archive, ("m" + std::to_string(i)).c_str(),
                                             path.c_str());
    ++results[result];
    ASSERT_TRUE(result == kChartOk || result == kChartBadFormat || result == kChartReadError ||
                result == kChartNoMemory || result == kChartWrongKind)
        << "entry " << i << " gave " << result;
    if (result == kChartOk) {
      volatile uint64_t sink = WalkChart(chart);
      (void)sink;
    }
  }
  jCloseArchive(archive);
  EXPECT_GT(results[kChartOk], 0);
  EXPECT_GT(results[kChartBadFormat] + results[kChartReadError], 0);
}

}  // namespace chart_stream_test
