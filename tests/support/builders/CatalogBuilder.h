// Writes "Catalog" texts of map archives from the format's description, independently of the
// engine's reader: keyword lines ("#title:", "#layer <name> off"...), the extent line
// "1 north west south east d5 d6 n" and chart lines
// "name north west south east lower upper order [<layer> [off]]", in the order they are added,
// each ending in a line feed (or a carriage return and a line feed). Numbers are written with
// full precision in the C locale. Raw lines let a test write anything the format forbids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct CatalogChart {
  std::string name;    // flag characters included ("@base", "*@roads")
  double north = 0.0;  // degrees
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  int32_t scaleLower = 0;
  int32_t scaleUpper = 0;
  int32_t drawOrder = 0;
  std::string layer;  // written as "<layer>" when not empty
  bool layerOff = false;
};

class CatalogBuilder {
 public:
  CatalogBuilder& Title(std::string_view text) { return Keyword("#title:", text); }
  CatalogBuilder& LocalTitle(std::string_view text) { return Keyword("#loctitle:", text); }
  CatalogBuilder& Copyright(std::string_view text) { return Keyword("#copyright:", text); }
  CatalogBuilder& CodePage(int value) { return Keyword("#codepage:", std::to_string(value)); }
  CatalogBuilder& Version(int value) { return Keyword("#version:", std::to_string(value)); }
  CatalogBuilder& Subversion(int value) { return Keyword("#subversion:", std::to_string(value)); }
  CatalogBuilder& Scale(int value) { return Keyword("#scale:", std::to_string(value)); }
  CatalogBuilder& MaxScale(int value) { return Keyword("#scamax:", std::to_string(value)); }
  // "#layer <name>" (and " off"); an empty name writes a bare "#layer".
  CatalogBuilder& Layer(std::string_view name, bool off = false);
  CatalogBuilder& LeftTraffic() { return Line("#lefttraffic"); }
  CatalogBuilder& AreaHeight(int value) { return Keyword("#areaheight:", std::to_string(value)); }
  CatalogBuilder& Junction(bool on) { return Line(on ? "#junction" : "#junction off"); }
  CatalogBuilder& Names(bool on) { return Line(on ? "#names" : "#names off"); }
  CatalogBuilder& Font(std::string_view name) { return Keyword("#font:", name); }
  CatalogBuilder& Coverage(std::string_view entry) { return Keyword("#coverage:", entry); }
  // "#*entry": a map-information record read from that archive entry.
  CatalogBuilder& MapInfo(std::string_view entry) { return Keyword("#*", entry); }
  // The extent line, degrees.
  CatalogBuilder& Extent(double north, double west, double south, double east,
                         double further1 = 0.0, double further2 = 0.0, int32_t value = 0);
  CatalogBuilder& Chart(const CatalogChart& chart);
  CatalogBuilder& Keyword(std::string_view keyword, std::string_view value);
  CatalogBuilder& Line(std::string_view line);
  // Lines end in "\r\n" instead of "\n".
  CatalogBuilder& CarriageReturns(bool on) {
    m_crlf = on;
    return *this;
  }

  std::string Build() const;

  // A map-information text: "1|title|third|text:size|fifth|sixth".
  static std::string MapInfoText(std::string_view title, int third, std::string_view text, int size,
                                 int fifth, int sixth);
  // A number as the catalog writes it.
  static std::string Number(double value);

 private:
  std::vector<std::string> m_lines;
  bool m_crlf = false;
};

}  // namespace testsupport
