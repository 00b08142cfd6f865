/*
 * Builds catalog text one line at a time: each method formats a single line and appends it through
 * Line. Build joins the lines with CRLF or LF according to m_crlf, ending every line, the last
 * included.
 */
#include "tests/support/builders/CatalogBuilder.h"

#include <charconv>

namespace testsupport {

std::string CatalogBuilder::Number(double value) {
  char buffer[64];
  // to_chars gives the shortest text that reads back to the same double, whatever the locale: 56.0
  // becomes "56" and 0.1 becomes "0.1".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

CatalogBuilder& CatalogBuilder::Layer(std::string_view name, bool off) {
  std::string line = "#layer";
  // An empty name leaves out the angle-bracketed part, and " off" comes after it.
  if (!name.empty()) line += " <" + std::string(name) + ">";
  if (off) line += " off";
  return Line(line);
}

CatalogBuilder& CatalogBuilder::Extent(double north, double west, double south, double east,
                                       double further1, double further2, int32_t value) {
  // A fixed leading "1 " followed by seven fields separated by spaces.
  return Line("1 " + Number(north) + " " + Number(west) + " " + Number(south) + " " + Number(east) +
              " " + Number(further1) + " " + Number(further2) + " " + std::to_string(value));
}

CatalogBuilder& CatalogBuilder::Chart(const CatalogChart& chart) {
  std::string line = chart.name + " " + Number(chart.north) + " " + Number(chart.west) + " " +
                     Number(chart.south) + " " + Number(chart.east) + " " +
                     std::to_string(chart.scaleLower) + " " + std::to_string(chart.scaleUpper) +
                     " " + std::to_string(chart.drawOrder);
  if (!chart.layer.empty()) line += " <" + chart.layer + ">";
  if (chart.layerOff) line += " off";
  return Line(line);
}

CatalogBuilder& CatalogBuilder::Keyword(std::string_view keyword, std::string_view value) {
  // Keyword and value are joined with nothing between them, so the keyword must carry its own
  // delimiter.
  return Line(std::string(keyword) + std::string(value));
}

CatalogBuilder& CatalogBuilder::Line(std::string_view line) {
  m_lines.emplace_back(line);
  return *this;
}

std::string CatalogBuilder::Build() const {
  std::string text;
  for (const std::string& line : m_lines) {
    text += line;
    text += m_crlf ? "\r\n" : "\n";
  }
  return text;
}

std::string CatalogBuilder::MapInfoText(std::string_view title, int third, std::string_view text,
                                        int size, int fifth, int sixth) {
  // MapInfoText("T", 2, "x", 5, 6, 7) gives "1|T|2|x:5|6|7".
  return "1|" + std::string(title) + "|" + std::to_string(third) + "|" + std::string(text) + ":" +
         std::to_string(size) + "|" + std::to_string(fifth) + "|" + std::to_string(sixth);
}

}  // namespace testsupport
