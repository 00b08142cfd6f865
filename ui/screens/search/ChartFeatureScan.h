// What the address search's resolutions need of the chart and the map set beside the street
// geometry: the scan for the features a chosen item names, the marks that show a feature, the
// conversion of chart points to geographic points, and the names of content lines.
//
// Names are compared as the address index lists them: under code page 1252 (with the language
// manager there) a chart name is transliterated before it is compared, so a Cyrillic street the
// list shows in Latin letters is found again in the chart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/jTypes.h"

class jChart;
class jChartSet;
class jContext;
struct jMapInfo;

namespace screens {


// From feature from - 1 down to 1: the first named feature whose listed type word equals
// typeWord and whose name equals name (the listed form when transliterate, else as stored); its
// index, else -1. Its stored name, type word and geometry go to found when given.
struct NamedFeature;
int32_t FindChartFeature(const jChart& chart, int32_t from, std::u16string_view typeWord,
                         std::u16string_view name, bool transliterate, NamedFeature* found);

// Every feature FindChartFeature finds with the listed name, from the last to the first, until
// visit answers false.
void ForEachChartFeature(const jChart& chart, std::u16string_view typeWord, std::u16string_view name,
                         const std::function<bool(const NamedFeature&)>& visit);

// A chart point (chart units) as a geographic point through the chart's projection; false when
// the chart has none or the point does not convert.
bool ChartPointToGeo(const jChart& chart, const jPoint& point, jGeoPoint& out);
// The geographic box holding a chart box: north-west corner to a, south-east corner to b.
bool ChartBoxToGeo(const jChart& chart, const jPoint& min, const jPoint& max, jGeoPoint& a,
                   jGeoPoint& b);

// Marks a feature on the map: a point feature by a mark at its point named name (its point goes
// to at), any other by marks that refer to its objects (every part of a block). The caller holds
// the context's map-data lock. False when nothing was marked.
bool MarkFeature(jContext& context, jChart& chart, uint32_t geometryWord, std::u16string_view name,
                 jGeoPoint* at);

// The content record of a content number (from 1) of the map set, or null.
const jMapInfo* ContentRecordOf(const jChartSet& mapSet, int32_t contentNumber);
// The name of a content line read by GetContentPoint: up to its first bar, the first "^" made a
// blank, converted with the record's code page and cut as names are.
std::u16string ContentLineName(const jMapInfo& record, std::string_view line);

}  // namespace screens
