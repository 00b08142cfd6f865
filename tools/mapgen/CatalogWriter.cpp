/*
 * Turns a Catalog into the catalog entry's text: the keyword lines, the extent line, then one line
 * per chart. Switch lines for building height, raised junctions and name charts are written only
 * where their value changes from one chart to the next, and any still on are switched back after
 * the last chart. Titles and layer names are cut to their field widths from the engine's catalog
 * definitions, but a chart name that does not fit fails the whole write.
 */
#include "tools/mapgen/CatalogWriter.h"

#include <cstdio>

#include "engine/map/jCatalog.h"

namespace mapgen {

namespace {

// Six decimals in fixed notation, so 55.75 becomes "55.750000".
std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

std::string ExtentFields(const CatalogExtent& e) {
  return Degrees(e.north) + " " + Degrees(e.west) + " " + Degrees(e.south) + " " + Degrees(e.east);
}

// At most the bytes a field of that size keeps besides its terminating zero.
std::string Bounded(const std::string& text, size_t fieldBytes) {
  // For a field of 32 bytes this keeps the first 31 bytes; shorter text is returned whole.
  return text.substr(0, fieldBytes - 1);
}

}  // namespace

// The text is built in a local string and moved into text only at the end, so a false return
// leaves text as it was.
bool WriteCatalog(const Catalog& catalog, std::string& text) {
  std::string out;
  auto line = [&](const std::string& content) { out += content + "\n"; };
  line(kCatalogTitle + Bounded(catalog.title, kMapTitleBytes));
  if (!catalog.localTitle.empty())
    line(kCatalogLocalTitle + Bounded(catalog.localTitle, kMapTitleBytes));
  if (!catalog.copyright.empty())
    line(kCatalogCopyright + Bounded(catalog.copyright, kMapCopyrightBytes));
  line(kCatalogCodePage + std::to_string(catalog.codePage));
  line(kCatalogVersion + std::to_string(catalog.version));
  line(kCatalogSubversion + std::to_string(catalog.subversion));
  line(kCatalogScale + std::to_string(catalog.scale));
  if (catalog.maxScale > 0) line(kCatalogMaxScale + std::to_string(catalog.maxScale));
  if (!catalog.coverage.empty()) line(kCatalogCoverage + catalog.coverage);
  for (const std::string& entry : catalog.mapInfoEntries) line(kCatalogMapInfo + entry);
  line(std::to_string(kExtentLineMarker) + " " + ExtentFields(catalog.extent) + " " +
       Degrees(catalog.centreLatitude) + " " + Degrees(catalog.centreLongitude) + " 0");
  // The three switch states start at 0 and off, so a switch line appears only before a chart whose
  // value differs from the one in force. For example, heights 0, 0, 5, 5, 0 give an area-height
  // line with 5 before the third chart and one with 0 before the fifth.
  int32_t areaHeight = 0;
  bool junction = false;
  bool names = false;
  for (const CatalogChart& chart : catalog.charts) {
    // A long name is rejected rather than cut: a name at or above kChartNameBytes leaves no room
    // for the terminating zero.
    if (chart.name.empty() || chart.name.size() >= kChartNameBytes) return false;
    if (chart.areaHeight != areaHeight) {
      areaHeight = chart.areaHeight;
      line(kCatalogAreaHeight + std::to_string(areaHeight));
    }
    if (chart.junction != junction) {
      junction = chart.junction;
      line(junction ? std::string(kCatalogJunction)
                    : std::string(kCatalogJunction) + " " + kCatalogOff);
    }
    if (chart.names != names) {
      names = chart.names;
      line(names ? std::string(kCatalogNames) : std::string(kCatalogNames) + " " + kCatalogOff);
    }
    std::string chartLine =
        chart.name + " " + ExtentFields(chart.extent) + " " + std::to_string(chart.scaleLower) +
        " " + std::to_string(chart.scaleUpper) + " " + std::to_string(chart.drawOrder);
    if (!chart.layer.empty()) {
      chartLine += std::string(" ") + kLayerNameOpen + Bounded(chart.layer, kLayerNameBytes) +
                   kLayerNameClose;
    }
    line(chartLine);
  }
  // Each switch still on after the last chart is returned to its starting state, 0 or off.
  if (areaHeight != 0) line(kCatalogAreaHeight + std::string("0"));
  if (junction) line(std::string(kCatalogJunction) + " " + kCatalogOff);
  if (names) line(std::string(kCatalogNames) + " " + kCatalogOff);
  text = std::move(out);
  return true;
}

}  // namespace mapgen
