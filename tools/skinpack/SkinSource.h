// The readable sources of a skin pack, as they lie in a source folder (data/skin):
//
//   pack.txt          one document name a line ("#" comments): the order of the XML documents
//   xml/NAME.xml      UTF-8 XML; a line `<?include FILE?>` is replaced by xml/include/FILE
//                     (shared blocks such as a keypad), nested at most kMaxIncludeDepth deep
//   texts/en.txt      "key = value" lines (UTF-8) of the English texts (language 1252)
//   texts/ru.txt      the same for Russian (language 1251)
//   images/NAME.icon  drawing commands of one image (IconFile.h)
//
// Reading never stops at the first fault: every fault becomes one message naming the file and
// line, and a source set with faults is not packed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace skinpack {

inline constexpr int kMaxIncludeDepth = 4;
inline constexpr int kEnglishLangId = 1252;
inline constexpr int kRussianLangId = 1251;

struct SourceDocument {
  std::string name;  // without ".xml"
  std::string utf8;  // includes expanded
};

struct SourceIcon {
  std::string name;  // without ".icon"
  std::string text;
};

// Texts of one language in key order; a key given twice keeps its last value.
using TextTable = std::map<std::string, std::string>;

struct SkinSources {
  std::vector<SourceDocument> documents;  // pack.txt order
  std::map<int, TextTable> texts;         // language id -> table
  std::vector<SourceIcon> icons;          // by name
};

// Reads the source folder; false with messages in errors when anything is wrong.
bool ReadSkinSources(const std::string& folder, SkinSources& out, std::vector<std::string>& errors);

// Parses "key = value" lines: "#" at a line's start is a comment, blank lines are skipped, the
// key and value are trimmed, "\n" in a value is a line break. Faults go to errors with origin.
void ParseTextLines(const std::string& utf8, const std::string& origin, TextTable& table,
                    std::vector<std::string>& errors);

// Replaces every `<?include FILE?>` line of text by the file from includeFolder.
bool ExpandIncludes(const std::string& text, const std::string& origin,
                    const std::string& includeFolder, int depth, std::string& out,
                    std::vector<std::string>& errors);

}  // namespace skinpack
