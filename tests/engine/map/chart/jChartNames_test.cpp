#include "engine/map/chart/jChartNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/jArchive.h"
#include "engine/map/jInStream.h"
#include "engine/map/jMappedFile.h"
#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/NamesMap.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace chart_names_test {

using mapwriter::ArchiveMethod;
using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;
using mapwriter::MapArchiveBuilder;

// Something of every section the names reader passes over (records, bytes, points, objects of
// two and three values with and without index blocks, blocks of both tables), named features
// that share lists, an empty list, a list whose count word has bits above the count, and a
// feature without a list.
ChartBuilder NamedChart() {
  ChartBuilder b;
  b.AddDoubleRecord(12.5);
  b.AddBytes(std::string("\x02\x01\x05", 3));
  const uint32_t p1 = b.AddPoint(-5, 3);
  const uint32_t p2 = b.AddPoint(1000000, -2000000);
  std::vector<mapwriter::ChartPoint> many;
  for (int i = 0; i < 40; ++i) many.push_back({(i * 37) % 101 - 50, (i * 53) % 97 - 40});
  const uint32_t o1 = b.AddObject({{-5, 10}, {3, -7}});
  const uint32_t o2 = b.AddObject(many);
  const uint32_t o3 = b.AddObject3({{1, 2, 3}, {7, 5, 6}, {4, 8, 9}});
  const uint32_t b1 = b.AddPartsBlock({ChartWord::Part(o1), ChartWord::Part(o2, true)});
  const uint32_t c1 = b.AddSubFeatureBlock({ChartWord::SubObject(o3), ChartWord::SubBlock(b1)});
  const uint32_t street =
      b.AddAttrList(1652, {ChartAttr::Text(jAttrKey::kStreetName, u"Тверская улица"),
                           ChartAttr::Text(jAttrKey::kStreetKind, u"#"),
                           ChartAttr::Int(jAttrKey::kMinScale, 5000)});
  const uint32_t cafe =
      b.AddAttrList(1651,
                    {ChartAttr::Int(132, 1), ChartAttr::Text(jAttrKey::kStreetName, u"Cafe"),
                     ChartAttr::Double(3000, 2.5)},
                    /*extraCountBits=*/3);
  const uint32_t empty = b.AddAttrList(1653, {});
  b.AddPointFeature(p1, cafe);
  b.AddObjectFeature(o2, street);
  b.AddPartsFeature(b1, street);
  b.AddCompositeFeature(c1, empty);
  b.AddPointFeature(p2);
  b.AddObjectFeature(o1, cafe);
  return b;
}

// The names reader's tables against the loaded chart's own.
void ExpectSameAsChart(const jChartNames& names, const jChart& chart) {
  ASSERT_EQ(names.FeatureCount(), chart.FeatureCount());
  ASSERT_EQ(names.AttrListCount(), chart.AttrListCount());
  for (uint32_t index = 1; index < chart.FeatureCount(); ++index) {
    const jFeature* feature = chart.Feature(index);
    ASSERT_NE(feature, nullptr);
    ASSERT_EQ(names.ListRef(index), feature->ListRef()) << "feature " << index;
  }
  EXPECT_EQ(names.ListRef(chart.FeatureCount()), 0u);
  for (uint32_t list = 0; list < chart.AttrListCount(); ++list) {
    const jAttrList& own = *chart.AttrList(list);
    uint32_t count = 0;
    const jAttribute* attributes = names.Attributes(list, count);
    ASSERT_EQ(count, own.Count()) << "list " << list;
    if (count == 0) {
      EXPECT_EQ(attributes, nullptr);
      continue;
    }
    EXPECT_EQ(std::memcmp(attributes, own.Entries(chart), count * sizeof(jAttribute)), 0)
        << "list " << list;
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(names.TextValue(attributes[i]), attributes[i].RawValue() < chart.TextCount()
                                                    ? names.TextSection() + attributes[i].RawValue()
                                                    : nullptr);
    }
  }
  ASSERT_EQ(names.TextCount(), chart.TextCount());
  if (chart.TextCount() != 0) {
    EXPECT_EQ(std::memcmp(names.TextSection(), chart.TextSection(), chart.TextCount() * 2), 0);
  }
}

class ChartNamesTest : public ::testing::Test {
 protected:
  static int ReadNames(jArchiveHandle archive, const std::string& entry, const std::u16string& path,
                       jChartNames& names) {
    jArchiveInStream stream(archive, entry, path);
    return names.Read(stream);
  }
  void TearDown() override { jMappedFile::ReleaseKeptRanges(); }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
};

// Stored and deflated, a hand-made chart and every chart of a names map spread over several:
// the names reader holds what the whole chart holds of its features' lists and texts.
TEST_F(ChartNamesTest, HoldsTheChartsListsAndTextsStoredOrDeflated) {
  const std::string bytes = NamedChart().Build();
  const std::u16string built = m_folder.File(u"built.dcm");
  ASSERT_TRUE(MapArchiveBuilder()
                  .Add("Catalog", "#title:Named\n")
                  .Add("stored", bytes, ArchiveMethod::Stored)
                  .Add("deflated", bytes, ArchiveMethod::Deflated)
                  .WriteTo(built));
  mapgen::NamesMapOptions options{2000, 4, 3, 20000};
  const std::u16string namesMap = m_folder.File(u"names.dcm");
  std::string error;
  mapgen::NamesMapSummary summary;
  ASSERT_TRUE(mapgen::WriteNamesMap(options, namesMap, &summary, &error)) << error;
  ASSERT_GE(summary.charts, 3u);

  struct Case {
    std::u16string path;
    std::string entry;
  };
  std::vector<Case> cases = {{built, "stored"}, {built, "deflated"}, {namesMap, "names"}};
  for (uint32_t chart = 2; chart <= summary.charts; ++chart) {
    cases.push_back({namesMap, "names" + std::to_string(chart)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    jArchiveHandle archive = jOpenArchive(c.path);
    ASSERT_NE(archive, nullptr);
    jChart chart;
    ASSERT_EQ(chart.LoadFromArchive(archive, c.entry.c_str(), c.path.c_str()), kChartOk);
    jChartNames names;
    ASSERT_EQ(ReadNames(archive, c.entry, c.path, names), kChartOk);
    ExpectSameAsChart(names, chart);
    EXPECT_GT(names.FeatureCount(), 1u);
    jCloseArchive(archive);
  }
}

// Every cut of a stream, and a byte changed in a part the reader passes over (a point), are
// refused: the stream is read to its end and its checksum compared.
TEST_F(ChartNamesTest, ACutStreamOrAChangedByteIsRefused) {
  mapwriter::ChartStreamLayout layout;
  const std::string bytes = NamedChart().Build(&layout);
  MapArchiveBuilder builder;
  builder.Add("Catalog", "#title:Cuts\n");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    builder.Add("stored" + std::to_string(cut), bytes.substr(0, cut), ArchiveMethod::Stored);
    builder.Add("deflated" + std::to_string(cut), bytes.substr(0, cut), ArchiveMethod::Deflated);
  }
  builder.Add("whole", bytes, ArchiveMethod::Stored);
  const std::u16string path = m_folder.File(u"cuts.dcm");
  ASSERT_TRUE(builder.WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    for (const char* method : {"stored", "deflated"}) {
      jChartNames names;
      EXPECT_NE(ReadNames(archive, method + std::to_string(cut), path, names), kChartOk) << method;
      EXPECT_EQ(names.FeatureCount(), 0u);
      EXPECT_EQ(names.TextSection(), nullptr);
    }
  }
  jChartNames whole;
  EXPECT_EQ(ReadNames(archive, "whole", path, whole), kChartOk);
  jCloseArchive(archive);

  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(path, file));
  const size_t start = file.rfind(bytes);
  ASSERT_NE(start, std::string::npos);
  const size_t point = start + layout.pointCount + 3;  // the low byte of point 1's x
  file[point] = static_cast<char>(file[point] ^ 1);
  ASSERT_TRUE(platform::WriteFileAtomically(path, file));
  archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  jChartNames changed;
  EXPECT_EQ(ReadNames(archive, "whole", path, changed), kChartReadError);
  EXPECT_EQ(changed.FeatureCount(), 0u);
  jCloseArchive(archive);
}

// Streams with bytes changed (their checksums made anew, so only the reader's own checks stand):
// the names reader never reads outside what it holds, and reads every stream the whole chart
// reads, holding the same; it may read some the chart refuses for its geometry.
TEST_F(ChartNamesTest, ChangedStreamsAreRefusedOrReadAsTheChartReadsThem) {
  constexpr int kChangedStreams = 600;
  const std::string original = NamedChart().Build();
  std::mt19937 rng(20261216);
  MapArchiveBuilder builder;
  builder.Add("Catalog", "#title:Changed\n");
  for (int i = 0; i < kChangedStreams; ++i) {
    std::string bytes = original;
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) {
      bytes[rng() % bytes.size()] = static_cast<char>(rng());
    }
    builder.Add("c" + std::to_string(i), bytes, ArchiveMethod::Stored);
  }
  const std::u16string path = m_folder.File(u"changed.dcm");
  ASSERT_TRUE(builder.WriteTo(path));
  jArchiveHandle archive = jOpenArchive(path);
  ASSERT_NE(archive, nullptr);
  std::map<std::pair<bool, bool>, int> outcomes;  // chart loaded, names read
  for (int i = 0; i < kChangedStreams; ++i) {
    SCOPED_TRACE(i);
    const std::string entry = "c" + std::to_string(i);
    jChart chart;
    const bool loaded = chart.LoadFromArchive(archive, entry.c_str(), path.c_str()) == kChartOk;
    jChartNames names;
    const int result = ReadNames(archive, entry, path, names);
    ASSERT_TRUE(result == kChartOk || result == kChartBadFormat || result == kChartReadError ||
                result == kChartWrongKind)
        << result;
    ++outcomes[{loaded, result == kChartOk}];
    if (loaded) {
      ASSERT_EQ(result, kChartOk);
      ExpectSameAsChart(names, chart);
    } else if (result == kChartOk) {
      // What it holds can be walked as the index walks it.
      for (uint32_t index = 1; index < names.FeatureCount(); ++index) {
        const uint32_t ref = names.ListRef(index);
        ASSERT_LE(ref, names.AttrListCount());
        if (ref == 0) continue;
        uint32_t count = 0;
        const jAttribute* attribute = names.Attributes(ref - 1, count);
        for (uint32_t k = 0; k < count; ++k, ++attribute) {
          if (const char16_t* text = names.TextValue(*attribute)) {
            ASSERT_LT(static_cast<size_t>(text - names.TextSection()), names.TextCount());
          }
        }
      }
      if (names.TextCount() != 0) {
        EXPECT_EQ(names.TextSection()[names.TextCount() - 1], u'\0');
      }
    }
  }
  jCloseArchive(archive);
  EXPECT_GT((outcomes[{true, true}]), 0);
  EXPECT_GT((outcomes[{false, false}]), 0);
}

}  // namespace chart_names_test
