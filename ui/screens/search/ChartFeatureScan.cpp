/*
 * Finds chart features by type word and name, converts chart points and boxes to geographic
 * coordinates through the chart's projection, puts marks for a feature on the map, and reads
 * content records and line names of a map set. FindChartFeature scans downward from a start index.
 * ForEachChartFeature chains it by restarting each search at the last hit. MarkFeature reads a
 * geometry word whose low byte holds kind flags and whose bits above it hold an index, and uses
 * ChartPointToGeo for point features. The functions keep no state between calls.
 */
#include "ui/screens/search/ChartFeatureScan.h"

#include <algorithm>
#include <cstring>

#include "engine/core/jContext.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/points/jPointList.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/address/StreetGeometry.h"

namespace screens {

namespace {

// Truncates to at most maxChars UTF-16 code units; shorter text comes back unchanged.
std::u16string Cut(std::u16string text, size_t maxChars) {
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

}  // namespace

int32_t FindChartFeature(const jChart& chart, int32_t from, std::u16string_view typeWord,
                         std::u16string_view name, bool transliterate, NamedFeature* found) {
  // Clamped so that the signed index loop cannot overflow when the count is above INT32_MAX.
  const int32_t count = static_cast<int32_t>(std::min<uint32_t>(chart.FeatureCount(), INT32_MAX));
  const int codePage = shellbase::GetUiCodePage();
  const bool listed = transliterate && ListsTransliterated(codePage);
  // Starts just below from, clamped to the feature count, and stops at 1, so index 0 is never
  // read. With 50 features and from = INT32_MAX, the first index read is 49. Features that cannot
  // be read are skipped.
  for (int32_t index = std::min(from, count) - 1; index >= 1; --index) {
    NamedFeature named;
    if (!ReadNamedFeature(chart, static_cast<uint32_t>(index), named)) continue;
    // Type words are always compared in their listed form, whatever transliterate says.
    if (ListedTypeWord(named.typeWord) != typeWord) continue;
    // Transliteration is the costly part: only names of the right kind get it.
    if (listed ? ListedName(named.name, codePage) != name : std::u16string_view(named.name) != name) {
      continue;
    }
    // found is written only on a match, so after -1 it keeps what it held before.
    if (found != nullptr) *found = named;
    return index;
  }
  return -1;
}

void ForEachChartFeature(const jChart& chart, std::u16string_view typeWord, std::u16string_view name,
                         const std::function<bool(const NamedFeature&)>& visit) {
  NamedFeature named;
  // Each search restarts at the previous hit, which FindChartFeature turns into hit - 1. No
  // feature is visited twice, and the walk ends after index 1 or when visit returns false.
  for (int32_t index = FindChartFeature(chart, INT32_MAX, typeWord, name, true, &named);
       index >= 0 && visit(named); index = FindChartFeature(chart, index, typeWord, name, true, &named)) {
  }
}

bool ChartPointToGeo(const jChart& chart, const jPoint& point, jGeoPoint& out) {
  const jProjection* projection = chart.Projection();
  if (projection == nullptr) return false;
  jGeoPoint geo;
  if (!projection->Inverse(jPointD{static_cast<double>(point.x), static_cast<double>(point.y)},
                           geo.latitude, geo.longitude)) {
    return false;
  }
  // out stays untouched when the chart has no projection or the inverse conversion fails.
  out = geo;
  return true;
}

bool ChartBoxToGeo(const jChart& chart, const jPoint& min, const jPoint& max, jGeoPoint& a,
                   jGeoPoint& b) {
  const jProjection* projection = chart.Projection();
  if (projection == nullptr) return false;
  jGeoBox box;
  // Returns true whenever the chart has a projection. The box's north-west corner goes to a and
  // its south-east corner to b.
  projection->PixelBoxToGeoBox(min.x, min.y, max.x, max.y, box);
  a = jGeoPoint{box.north, box.west};
  b = jGeoPoint{box.south, box.east};
  return true;
}

bool MarkFeature(jContext& context, jChart& chart, uint32_t word, std::u16string_view name,
                 jGeoPoint* at) {
  // A point feature gets one named mark at its converted point. An index of 0 counts as no point.
  if (word & kKindPoint) {
    const jPackedPoint* packed = chart.PointAt(word >> 8);
    jGeoPoint point;
    if (packed == nullptr || (word >> 8) == 0 || !ChartPointToGeo(chart, packed->Get(), point)) {
      return false;
    }
    // AddMark takes a null-terminated string, which the string_view name need not be.
    const std::u16string text(name);
    if (context.AddMark(point.latitude, point.longitude, text.c_str()) == nullptr) return false;
    if (at != nullptr) *at = point;
    return true;
  }
  std::vector<uint32_t> objects;
  if (word & (kKindObject | kKindParts)) {
    FeatureObjects(chart, word, objects);
  } else if (word & kKindSubFeatures) {
    // Only the first word of a sub-feature block has a shape, as for the feature's box.
    const jAttrBlock* block = chart.AttrBlock2(word >> 8);
    if (block != nullptr && (word >> 8) != 0 && block->Count() > 0) {
      const uint32_t first = block->Word(0, chart).value;
      // A first word that is itself an object is used as it is. Otherwise its index above the low
      // byte is kept and its kind bits are replaced by kKindParts, so every part of that block is
      // collected.
      FeatureObjects(chart, (first & kKindObject) ? first : ((first & ~0xFFu) | kKindParts), objects);
    }
  }
  bool marked = false;
  // Each object gets a mark attempt even after another fails. The result is true when at least one
  // mark was added, and false when no objects were found.
  for (uint32_t object : objects) marked |= context.AddMarkObject(&chart, object) != nullptr;
  return marked;
}

const jMapInfo* ContentRecordOf(const jChartSet& mapSet, int32_t contentNumber) {
  // Content numbers start at 1, so number 1 is mapInfos[0]. Zero, negative numbers and numbers
  // past mapInfoCount give null.
  if (contentNumber < 1 || contentNumber > mapSet.mapInfoCount || mapSet.mapInfos == nullptr) {
    return nullptr;
  }
  return &mapSet.mapInfos[contentNumber - 1];
}

std::u16string ContentLineName(const jMapInfo& record, std::string_view line) {
  // A line with no bar is kept whole. Only the first caret becomes a blank, so "Main^St^X|..."
  // gives "Main St^X". The record's thirdField serves as the code page for decoding.
  std::string name(line.substr(0, line.find('|')));
  if (const size_t caret = name.find('^'); caret != std::string::npos) name[caret] = ' ';
  return Cut(platform::DecodeCodePage(static_cast<int16_t>(record.thirdField), name), kMaxNameChars);
}

}  // namespace screens
