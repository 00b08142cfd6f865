/*
 * Writes a synthetic map that loads the address index with many names: options.names features,
 * cycling through options.kinds kinds and spread over as many name charts as the chart size
 * allows. Names of kind 0 become streets laid out in square clusters of ten, each street with five
 * numbered houses; names of other kinds become points at random spots. Charts are filled one after
 * another through begin and number. number adds a full chart's features, sorted by name when
 * nameOrder is set, and keys the streets' address records. The charts, the address entry and a
 * content entry with one line per ten names then go into a sealed catalog.
 */
#include "tools/mapgen/city/NamesMap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/jNameChartKey.h"
#include "platform/Text.h"
#include "tools/mapgen/CatalogWriter.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/ContentWriter.h"
#include "tools/mapgen/MapArchiveFile.h"
#include "tools/mapwriter/AddressWriter.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/NameCorpus.h"

namespace mapgen {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;

constexpr int kCodePage = 1251;
constexpr char kChartName[] = "@names";
constexpr char kNameChartStem[] = "names";
constexpr char kContentEntry[] = "names.txt";
// A cluster: five east-west and five north-south streets 100 m apart, 600 m a side.
constexpr uint32_t kStreetsPerCluster = 10;
constexpr uint32_t kStreetsPerDirection = 5;
constexpr double kStreetSpacingM = 100.0;
constexpr double kClusterSideM = 600.0;
constexpr uint32_t kHousesPerStreet = 5;
constexpr double kHouseSetbackM = 10.0;
constexpr uint32_t kContentShare = 10;  // one content line per this many names

// Index 0 is the street kind. KindWord reuses indices 1 to 15 for larger kinds, adding the kind's
// number.
const char16_t* const kKindWords[] = {u"#",      u"школа", u"кафе",   u"магазин", u"аптека",
                                      u"парк",   u"музей", u"банк",   u"гостиница", u"театр",
                                      u"больница", u"рынок", u"стадион", u"вокзал", u"почта",
                                      u"библиотека"};
constexpr uint32_t kKindWordCount = sizeof kKindWords / sizeof kKindWords[0];

// Names in the order the address index lists them: upper-cased, unit by unit.
bool NameBefore(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return platform::ToUpper(x) < platform::ToUpper(y); });
}

// For kind 20 this gives index 1 + 20 % 15 = 6, so "музей 20". Kinds beyond the table never map
// back to index 0, the street word.
std::u16string KindWord(uint32_t kind) {
  if (kind < kKindWordCount) return kKindWords[kind];
  return std::u16string(kKindWords[1 + kind % (kKindWordCount - 1)]) + u" " +
         platform::Utf8ToUtf16(std::to_string(kind));
}

}  // namespace

bool WriteNamesMap(const NamesMapOptions& options, std::u16string_view path,
                   NamesMapSummary* summary, std::string* error) {
  // Zero names or kinds are refused; a kinds value of 0 would otherwise divide by zero when the
  // street count is computed below.
  if (options.names == 0 || options.names > kMaxNamesMapNames || options.kinds == 0 ||
      options.kinds > kMaxNamesMapKinds || options.chartBytes == 0) {
    if (error != nullptr) *error = "names, kinds or chart size out of range";
    return false;
  }
  // However large options.chartBytes is, no chart aims beyond kMaxChartBodyBytes.
  const uint32_t chartLimit = std::min(options.chartBytes, kMaxChartBodyBytes);
  const CityFrame frame;
  mapwriter::NameCorpus corpus(options.seed);
  // Only every kinds-th name is a street, rounded up. For example, 25 names of 4 kinds give 7
  // streets (i = 0, 4, ..., 24), which fill 1 cluster in a 1-by-1 square.
  const uint32_t streets = (options.names + options.kinds - 1) / options.kinds;
  const uint32_t clusters = (streets + kStreetsPerCluster - 1) / kStreetsPerCluster;
  const auto width = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(clusters))));
  // The clusters sit in a width-by-width square centred on the local origin, so the map is width
  // times 600 m on each side.
  const double half = width * kClusterSideM / 2.0;
  const LocalPoint min{-half, -half};
  const LocalPoint max{half, half};

  // One chart is filled after the other: a new one is begun, before a cluster's names, when the
  // largest cluster so far might not fit the current one any more. A chart's features are
  // numbered in name order once it is full, so that the address index finds each chart's names
  // of a kind in order and merges them instead of sorting them.
  struct Feature {
    // Points at a key of the chart's texts map. A std::map key does not move as the map grows, so
    // sorting can compare names without copying them.
    const std::u16string* name;  // the chart's text map's key
    uint32_t list;
    uint32_t geometry;  // the point, or the parts block of a street
    size_t record;      // a street's address record, SIZE_MAX for a point
  };
  struct Chart {
    mapwriter::ChartBuilder builder;
    // Equal texts, and the attribute lists of features of one kind and name, are stored once
    // per chart, as a map maker would.
    std::map<std::u16string, uint32_t> texts;
    std::map<std::pair<uint32_t, std::u16string>, uint32_t> lists;
    std::vector<Feature> features;
  };
  std::vector<std::unique_ptr<Chart>> charts;
  std::vector<mapwriter::AddressRecord> records;
  // Adds the last chart's pending features. The sort is stable, so equal names keep the order in
  // which they were generated. Each street's address record receives its key here, so records have
  // no key until their chart is numbered.
  auto number = [&] {
    if (charts.empty()) return;
    Chart& chart = *charts.back();
    if (options.nameOrder) {
      std::stable_sort(
          chart.features.begin(), chart.features.end(),
          [](const Feature& a, const Feature& b) { return NameBefore(*a.name, *b.name); });
    }
    for (const Feature& feature : chart.features) {
      if (feature.record == SIZE_MAX) {
        chart.builder.AddPointFeature(feature.geometry, feature.list);
        continue;
      }
      const uint32_t index = chart.builder.AddPartsFeature(feature.geometry, feature.list);
      // The houses' key names the chart as the address index lists the street.
      records[feature.record].key = NameChartKey(static_cast<int32_t>(charts.size() - 1), index);
    }
    chart.features.clear();
  };
  // A feature's bytes, counted before the features are added.
  constexpr uint32_t kFeatureBytes = 8;
  // Estimates the chart's size while its features are still pending, counting 8 bytes for each one
  // not yet added.
  auto bodySize = [&] {
    const Chart& chart = *charts.back();
    return chart.builder.BodySize() + kFeatureBytes * static_cast<uint32_t>(chart.features.size());
  };
  // Closes the current chart by numbering it, then opens a new one. Every chart gets the
  // projection of the whole map's square.
  auto begin = [&] {
    number();
    charts.push_back(std::make_unique<Chart>());
    charts.back()->builder.Projection(frame.ChartProjection(min, max));
  };
  begin();
  // Takes a whole number below span × 10 from the corpus and scales it to tenths of a metre.
  auto random = [&](double span) { return corpus.Below(static_cast<size_t>(span * 10.0)) / 10.0; };
  NamesMapSummary counts;
  const uint32_t namesPerCluster = kStreetsPerCluster * options.kinds;
  uint32_t clusterStartBytes = bodySize();
  uint32_t largestCluster = 0;
  uint32_t slot = 0;
  for (uint32_t i = 0; i < options.names; ++i) {
    // At each cluster boundary (every 10 × kinds names), records the size of the cluster just
    // finished and starts a new chart if the current size plus twice the largest cluster would
    // exceed the limit. With size 900, largest 300 and limit 1500 the total is exactly 1500, so
    // the chart goes on.
    if (i % namesPerCluster == 0 && i > 0) {
      const uint32_t size = bodySize();
      largestCluster = std::max(largestCluster, size - clusterStartBytes);
      if (static_cast<uint64_t>(size) + 2ull * largestCluster > chartLimit) begin();
      clusterStartBytes = bodySize();
    }
    Chart& current = *charts.back();
    mapwriter::ChartBuilder& chart = current.builder;
    auto text = [&](const std::u16string& value) {
      // A distinct text is added to the chart once; repeats return the index stored the first
      // time.
      auto [found, fresh] = current.texts.try_emplace(value, 0);
      if (fresh) found->second = chart.AddText(value);
      return found;
    };
    const std::u16string name = corpus.Next();
    const std::u16string* kept = &text(name)->first;
    const uint32_t kind = i % options.kinds;
    // One attribute list is shared by all features of this kind and name in the chart, so a
    // repeated name adds no list.
    auto [known, fresh] = current.lists.try_emplace({kind, name}, 0);
    if (fresh) {
      known->second = chart.AddAttrList(
          kind == 0 ? jClassCode::kRoad : jClassCode::kPointSymbol,
          {ChartAttr::Raw(jAttrKey::kStreetName, jAttrType::kText, text(name)->second),
           ChartAttr::Int(jAttrKey::kMinScale, 0),
           ChartAttr::Raw(jAttrKey::kStreetKind, jAttrType::kText, text(KindWord(kind))->second)});
    }
    const uint32_t list = known->second;
    if (kind != 0) {
      const LocalPoint at{min.x + random(2.0 * half), min.y + random(2.0 * half)};
      const ChartPoint p = frame.ToChart(at);
      current.features.push_back({kept, list, chart.AddPoint(p.x, p.y), SIZE_MAX});
      ++counts.points;
      continue;
    }
    const uint32_t cluster = slot / kStreetsPerCluster;
    const uint32_t inCluster = slot % kStreetsPerCluster;
    ++slot;
    const LocalPoint origin{min.x + (cluster % width) * kClusterSideM,
                            min.y + (cluster / width) * kClusterSideM};
    const bool eastWest = inCluster < kStreetsPerDirection;
    const double line = kStreetSpacingM / 2 + (inCluster % kStreetsPerDirection) * kStreetSpacingM;
    // Vertices at every crossing of the cluster, and the two ends.
    std::vector<double> along{0.0};
    for (uint32_t k = 0; k < kStreetsPerDirection; ++k) along.push_back(kStreetSpacingM / 2 + k * kStreetSpacingM);
    along.push_back(kClusterSideM - kStreetSpacingM / 2);
    auto at = [&](double position, double offset) {
      return eastWest ? LocalPoint{origin.x + position, origin.y + line + offset}
                      : LocalPoint{origin.x + line + offset, origin.y + position};
    };
    std::vector<ChartPoint> first;
    std::vector<ChartPoint> second;
    // The street is split at its middle crossing into two objects that share that point. along
    // holds 7 positions (0, 50, 150, 250, 350, 450, 550) and middle is 3, so the parts run from 0
    // to 250 m and from 250 to 550 m.
    const size_t middle = along.size() / 2;
    for (size_t k = 0; k < along.size(); ++k) {
      const ChartPoint p = frame.ToChart(at(along[k], 0.0));
      if (k <= middle) first.push_back(p);
      if (k >= middle) second.push_back(p);
    }
    const uint32_t block = chart.AddPartsBlock({ChartWord::Part(chart.AddObject(first)),
                                                ChartWord::Part(chart.AddObject(second))});
    // records.size() is the index of the record pushed just below; number later gives that record
    // its key.
    current.features.push_back({kept, list, block, records.size()});
    ++counts.streets;
    mapwriter::AddressRecord record;
    for (uint32_t h = 0; h < kHousesPerStreet; ++h) {
      // Houses stand 10 m to one side of the street at 100, 200, ..., 500 m along it, numbered 1,
      // 3, ..., 9.
      const GeoPoint geo = frame.ToGeo(at(kStreetSpacingM * (h + 1), kHouseSetbackM));
      record.houses.push_back({static_cast<float>(geo.latitude), static_cast<float>(geo.longitude),
                               std::to_string(2 * h + 1)});
      ++counts.houses;
    }
    records.push_back(std::move(record));
  }
  // Numbers the last chart, which no later begin call closes.
  number();
  counts.charts = static_cast<uint32_t>(charts.size());

  ContentHeader header;
  header.name = "Names";
  header.codePage = kCodePage;
  header.symbolFace = "S52-1";
  // The content lines in name order too, for the same reason.
  std::vector<std::pair<std::u16string, GeoPoint>> lines;
  // Each line takes a fresh name from the corpus and a random point, so 25 names give 2 lines.
  for (uint32_t i = 0; i < options.names / kContentShare; ++i) {
    const GeoPoint geo = frame.ToGeo({min.x + random(2.0 * half), min.y + random(2.0 * half)});
    lines.emplace_back(corpus.Next(), geo);
  }
  if (options.nameOrder) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return NameBefore(a.first, b.first); });
  }
  std::vector<ContentPoint> points;
  for (const auto& [name, geo] : lines) {
    points.push_back({platform::EncodeCodePage(kCodePage, name), geo.latitude * kDegreesPerRadian,
                      geo.longitude * kDegreesPerRadian, 0});
  }
  counts.contentLines = static_cast<uint32_t>(points.size());

  const GeoPoint northWest = frame.ToGeo({min.x, max.y});
  const GeoPoint southEast = frame.ToGeo({max.x, min.y});
  const CatalogExtent extent{northWest.latitude * kDegreesPerRadian,
                             northWest.longitude * kDegreesPerRadian,
                             southEast.latitude * kDegreesPerRadian,
                             southEast.longitude * kDegreesPerRadian};
  Catalog catalog;
  catalog.title = "Names " + std::to_string(options.names);
  catalog.copyright = "Synthetic names: seed " + std::to_string(options.seed);
  catalog.codePage = kCodePage;
  catalog.scale = static_cast<int32_t>(kChartScale);
  catalog.extent = extent;
  catalog.centreLatitude = kCityLatitudeDeg;
  catalog.centreLongitude = kCityLongitudeDeg;
  catalog.mapInfoEntries.push_back(kContentEntry);
  if (charts.size() > static_cast<size_t>(kMaxNameCharts) + 1) {
    if (error != nullptr) *error = "more charts than a map's address index reads: fewer names";
    return false;
  }
  std::vector<MapEntry> entries;
  for (size_t c = 0; c < charts.size(); ++c) {
    mapwriter::ChartBuilder& chart = charts[c]->builder;
    // The split rule only estimates sizes, so each finished body is checked against the limit
    // again.
    if (chart.BodySize() > chartLimit) {
      if (error != nullptr) {
        *error = "a chart body of " + std::to_string(chart.BodySize()) + " bytes is beyond the " +
                 std::to_string(chartLimit) +
                 " a chart may hold: a larger chart limit";
      }
      return false;
    }
    CatalogChart listed;
    // The first chart is "@names"; the others are "names2", "names3" and so on, flagged as name
    // charts and stored with kNameChartMethod.
    listed.name = c == 0 ? std::string(kChartName) : kNameChartStem + std::to_string(c + 1);
    listed.extent = extent;
    listed.names = c > 0;
    catalog.charts.push_back(listed);
    entries.push_back(
        NewEntry(ArchiveName(listed.name), chart.Build(),
                 listed.names ? kNameChartMethod : mapwriter::ArchiveMethod::Deflated));
  }
  // The builders are no longer used once their bytes are in the entries.
  charts.clear();
  entries.push_back(NewEntry(kAddressEntryName, mapwriter::WriteAddressEntry(std::move(records))));
  entries.push_back(NewEntry(kContentEntry, WriteContentEntry(header, points)));
  // Runs only once every entry is in place.
  if (!SealCatalog(catalog, entries)) {
    if (error != nullptr) *error = "the catalog cannot name the charts";
    return false;
  }
  if (summary != nullptr) *summary = counts;
  return WriteMapArchive(std::move(entries), path, false, error);
}

}  // namespace mapgen
