/*
 * Writes a content entry as text: one header line, then one line per point, with every name first
 * passed through CleanName.
 */
#include "tools/mapgen/ContentWriter.h"

#include <cstdio>

namespace mapgen {

namespace {

// The reader cuts names at these; a name must not carry them.
std::string CleanName(std::string name) {
  // Each reserved character becomes a space, so the name keeps its length.
  for (char& c : name) {
    if (c == '|' || c == '^' || c == '\n' || c == '\r') c = ' ';
  }
  return name;
}

}  // namespace

std::string WriteContentEntry(const ContentHeader& header,
                              const std::vector<ContentPoint>& points) {
  std::string out = "1|" + CleanName(header.name) + "|" + std::to_string(header.codePage) + "|" +
                    header.symbolFace + ":" + std::to_string(header.symbolSize) + "|" +
                    std::to_string(header.defaultGlyph) + "|" + std::to_string(header.contentId) +
                    "\n";
  for (const ContentPoint& point : points) {
    char coordinates[64];
    // Six decimals with a separator on both sides, e.g. "|55.750000|37.620000|", so the glyph
    // number follows directly.
    std::snprintf(coordinates, sizeof coordinates, "|%.6f|%.6f|", point.latitudeDeg,
                  point.longitudeDeg);
    out += CleanName(point.name) + coordinates + std::to_string(point.glyph) + "\n";
  }
  return out;
}

}  // namespace mapgen
