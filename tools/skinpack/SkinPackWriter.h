// Turns the skin sources into the entries of "LangPack.rsr" and writes the archive. Entry order:
// "xml/stringtable.xml" (the texts of every language), the documents as "xml/NAME.xml" in
// pack.txt order (UTF-16LE behind a byte-order mark), then every image as "day/NAME.gif"
// (scale 1), every image as "day_2x/NAME.gif" (scale 2), and the images marked "general" as
// "general/NAME.gif" (scale 1). Every entry carries one fixed date,
// so the same sources give the same bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/skinpack/SkinSource.h"

namespace skinpack {

inline constexpr char kStringTableEntry[] = "xml/stringtable.xml";
// Images the program asks for without an image set are also written here, at scale 1.
inline constexpr char kGeneralSet[] = "general";

struct PackEntry {
  std::string name;
  std::string bytes;
};

// The string-table document (UTF-8) of the texts, languages in ascending id order.
std::string StringTableXml(const std::map<int, TextTable>& texts);
// UTF-8 text as UTF-16LE bytes behind a byte-order mark.
std::string Utf16LeWithBom(const std::string& utf8);
// The image sets and their scales.
const std::vector<std::pair<std::string, int>>& ImageSets();

// All entries; false with messages when an icon does not parse or draw.
bool BuildPackEntries(const SkinSources& sources, std::vector<PackEntry>& entries,
                      std::vector<std::string>& errors);
// Writes the archive whole or not at all (a temporary file beside it, then a rename).
bool WritePack(const std::vector<PackEntry>& entries, const std::string& path, std::string& error);

}  // namespace skinpack
