// The "Catalog" entry of a map archive: an 8-bit text (in the map's code page) that names the
// map, gives its extent, its layers and fonts, and lists the charts the archive holds.
//
// Lines end with a line feed; a carriage return before it is dropped. Blank lines and lines of
// spaces are skipped. A line starting with '#' is a keyword line, matched by prefix in the order
// of kCatalogKeywords below; an unknown keyword line is ignored. Of the other lines the first is
// the extent line and every further one a chart line:
//
//   extent line   1 <north> <west> <south> <east> <d5> <d6> <n>
//                 the marker 1, six numbers in degrees (the last two stored as they are) and an
//                 integer; a marker other than 1 or fewer than four numbers is an invalid catalog.
//   chart line    <name> <north> <west> <south> <east> <lower> <upper> <order> [<layer> [off]]
//                 the entry name with up to three leading flag characters ('@' base chart,
//                 '*' star chart, '&' kept loaded), the extent in degrees, the scale range the
//                 chart is drawn in (an upper bound of 0 means none) and its drawing order;
//                 optionally a layer name between '<' and '>', hidden when "off" follows.
//
// Keyword lines (values are decimal where a number is meant):
//   #title:<text>       map title (31 bytes)         #loctitle:<text>   localised title (31)
//   #copyright:<text>   copyright (63 bytes)         #codepage:<n>      1251, 1252 or 65001
//   #version:<n>        map version                  #subversion:<n>    map subversion
//   #scale:<n>          the map's scale, also its preference among maps covering a point
//   #scamax:<n>         the largest scale at which the map is drawn beside others (0 = none)
//   #layer <name> [off] the layer of the chart lines that follow
//   #lefttraffic        the map drives on the left
//   #areaheight:<n>     area height of the chart lines that follow (0 = no 3D buildings)
//   #junction [off]     the chart lines that follow are drawn as raised junctions (or no longer)
//   #names [off]        the chart lines that follow are name charts (or no longer): ordinary
//                       charts whose named objects the address index lists beside the base
//                       chart's, so a region's names need not fit one chart
//   #font:<name>        a font the map's styles use (15 bytes, up to 8 fonts)
//   #coverage:<entry>   the chart whose first feature outlines the map's coverage
//   #*<entry>           a map-information record read from that archive entry
//
// A map-information text (an archive entry named by "#*", or a ".txt" file beside the map) is
// one line of '|'-separated fields:
//   1|<title>|<third>|<text>:<size>|<fifth>|<sixth>
// the marker 1 (anything else is no record), a title (47 bytes), three decimal numbers and a
// text (31 bytes) with its size after a colon (14 when absent or 0). Missing trailing fields
// stay 0.
//
// Every text is copied with a bound: an over-long title, copyright, font, layer or coverage name
// is cut at its field; an over-long chart name makes the chart line (and the catalog) invalid,
// since a cut name would name another archive entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/text/jRefusal.h"

class jChartSet;

// What reading a map's catalog (and its coverage chart) refused (see jRefusal.h); the values are
// those its log line names, in its order.
enum class jCatalogRefusal : uint8_t {
  kNone,
  kNoEntry,          // (none): no catalog entry in the archive
  kCannotOpenEntry,  // (none)
  kTooLarge,         // bytes, most bytes
  kCannotRead,       // bytes, where the read stopped
  kBadExtentLine,    // line number
  kBadChartLine,     // line number
  kNoExtentLine,     // lines
  kBadCoverage,      // the value; part names what is wrong with the coverage chart
  kUnexplained,      // the result, when nothing more particular was said
};
struct jMapInfo;

// ---- Entry names ----

inline constexpr char kCatalogEntryName[] = "Catalog";

// ---- Keywords, in the order they are matched ----

inline constexpr char kCatalogTitle[] = "#title:";
inline constexpr char kCatalogLocalTitle[] = "#loctitle:";
inline constexpr char kCatalogCopyright[] = "#copyright:";
inline constexpr char kCatalogCodePage[] = "#codepage:";
inline constexpr char kCatalogVersion[] = "#version:";
inline constexpr char kCatalogSubversion[] = "#subversion:";
inline constexpr char kCatalogScale[] = "#scale:";
inline constexpr char kCatalogMaxScale[] = "#scamax:";
inline constexpr char kCatalogLayer[] = "#layer";
inline constexpr char kCatalogLeftTraffic[] = "#lefttraffic";
inline constexpr char kCatalogAreaHeight[] = "#areaheight:";
inline constexpr char kCatalogJunction[] = "#junction";
inline constexpr char kCatalogNames[] = "#names";
inline constexpr char kCatalogFont[] = "#font:";
inline constexpr char kCatalogCoverage[] = "#coverage:";
inline constexpr char kCatalogMapInfo[] = "#*";

inline constexpr char kCatalogKeywordMark = '#';
// After a layer name's '>' (and after "#junction"): the layer is hidden (junctions end).
inline constexpr char kCatalogOff[] = "off";
inline constexpr char kLayerNameOpen = '<';
inline constexpr char kLayerNameClose = '>';
// The first number of the extent line.
inline constexpr int kExtentLineMarker = 1;
// The first field of a map-information text.
inline constexpr int kMapInfoMarker = 1;
inline constexpr char kMapInfoSeparator = '|';
inline constexpr char kMapInfoSizeSeparator = ':';
inline constexpr uint16_t kDefaultMapInfoTextSize = 14;

// ---- Chart entry flags: leading characters of a chart line's name ----

inline constexpr char kEntryFlagKeep = '&';  // the drawing never releases the chart
inline constexpr char kEntryFlagStar = '*';  // the chart gets chart flag bit 0
inline constexpr char kEntryFlagBase = '@';  // the base chart: roads, router, loaded by default
inline constexpr int kMaxEntryFlagChars = 3;

// ---- Field sizes in bytes, the terminating zero included ----

inline constexpr size_t kMapTitleBytes = 32;
inline constexpr size_t kMapCopyrightBytes = 64;
inline constexpr size_t kLayerNameBytes = 64;
inline constexpr int kMaxLayers = 32;
inline constexpr size_t kFontNameBytes = 16;
inline constexpr int kMaxFonts = 8;
inline constexpr size_t kChartNameBytes = 28;
inline constexpr size_t kCoverageNameBytes = 256;
inline constexpr size_t kMapInfoTitleBytes = 48;
inline constexpr size_t kMapInfoSourceBytes = 256;
inline constexpr size_t kMapInfoTextBytes = 32;

// ---- Limits on what is read ----

// The largest "Catalog" entry read (bytes); a larger declared size is refused as no memory.
inline constexpr uint64_t kMaxCatalogBytes = 16u * 1024 * 1024;
// What is read of a map-information entry, and of the first line of a map-information file.
inline constexpr size_t kMaxMapInfoEntryBytes = 512;
inline constexpr size_t kMaxMapInfoLineChars = 255;

// ---- Line parsers (pure; numbers as the C library's scanf reads them) ----

// The extent line, degrees converted to radians.
struct jCatalogExtent {
  double north = 0.0;
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  double further[2] = {};
  int32_t value = 0;
};
// False for an invalid extent line (marker other than 1, fewer than four numbers).
bool ParseCatalogExtentLine(std::string_view line, jCatalogExtent& extent);

// A chart line, extent still in degrees.
struct jCatalogChartLine {
  char name[kChartNameBytes] = {};  // flag characters included
  double north = 0.0;
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  int32_t scaleLower = 0;
  int32_t scaleUpper = 0;
  int32_t drawOrder = 0;
};
// False when the line does not yield its eight fields or the name does not fit.
bool ParseCatalogChartLine(std::string_view line, jCatalogChartLine& chart);

// The layer name of a line: the text between its first '<' and the next '>' (cut to 63 bytes),
// and whether "off" follows the '>'. False when the line names no layer.
bool ParseLayerName(std::string_view line, std::string& name, bool& off);

// A map-information text (its first line); false when it is no record. Fills title, text and
// the four numbers; the source name is left as it was.
bool ParseMapInfoLine(std::string_view line, jMapInfo& info);

// Copies at most capacity - 1 bytes of text into a field and zero-fills the rest of it.
void CopyBoundedText(char* field, size_t capacity, std::string_view text);

// ---- Reading a whole catalog into a map set ----

// What the catalog says beyond the map set's own fields.
struct jCatalogExtras {
  std::string coverageName;  // "#coverage:", empty when none
};

// Walks the catalog text and fills the map set: the keyword values, the extent, the layer
// table, and unless catalogOnly the chart entries and the "#*" map-information records (with
// catalogOnly the walk stops at the first chart line). The map set's texts and values are
// cleared first. 0 ok, 2 invalid (no extent line, a bad extent line or chart line), 4 no memory.
// On failure the map set may hold a part of the entries; the caller closes it.
int ReadCatalogText(jChartSet& mapSet, std::string_view text, bool catalogOnly,
                    jCatalogExtras& extras);

// The layers of a catalog's chart lines without reading the charts, for a map listed but not
// opened: the layer table's rows are added to mapSet as ReadCatalogText adds them (same names,
// same order), and the result is the hidden-layer mask its chart entries would start with (bit
// n - 1 for a layer n some chart line is in and switched "off"). Lines are not checked.
uint32_t ReadCatalogLayers(jChartSet& mapSet, std::string_view text);
