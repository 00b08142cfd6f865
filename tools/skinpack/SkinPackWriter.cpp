/*
 * Builds the pack's named byte entries from read sources and writes them as one deflated archive.
 * BuildPackEntries first adds the string table, then each document that parses as XML. It checks
 * every icon before drawing any, draws each icon once per image set, and keeps the scale-1
 * pictures of "general" icons for a last group. WritePack adds the entries in the order it
 * receives them, so the order built here is the archive's order.
 */
#include "tools/skinpack/SkinPackWriter.h"

#include <tinyxml.h>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "tools/skinpack/IconFile.h"

namespace skinpack {

namespace {

// Every entry's date: a fixed one, so packs compare byte for byte.
constexpr mapwriter::ArchiveDate kEntryDate{2026, 1, 1, 0, 0, 0};

// Escapes for a double-quoted attribute. A line break becomes "&#10;" because an XML parser turns
// a literal newline inside an attribute into a space, so a value "a", newline, "b" is written as
// "a&#10;b".
std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string StringTableXml(const std::map<int, TextTable>& texts) {
  // The declaration names UTF-16 although the text is built as UTF-8, because the caller passes it
  // through Utf16LeWithBom before storing it.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<skin>\n<stringtable>\n";
  // std::map iterates in ascending key order, so language 1251 comes before 1252, and the keys
  // inside each table come out sorted.
  for (const auto& [langId, table] : texts) {
    xml += "<table langid=\"" + std::to_string(langId) + "\">\n";
    for (const auto& [key, value] : table) {
      xml += "<string name=\"" + EscapeAttribute(key) + "\" value=\"" + EscapeAttribute(value) + "\"/>\n";
    }
    xml += "</table>\n";
  }
  return xml + "</stringtable>\n</skin>\n";
}

// Each UTF-16 unit is written low byte first after the FF FE mark, so "A" (0x0041) becomes FF FE
// 41 00.
std::string Utf16LeWithBom(const std::string& utf8) {
  const std::u16string wide = platform::Utf8ToUtf16(utf8);
  std::string out = "\xFF\xFE";
  out.reserve(2 + wide.size() * 2);
  for (char16_t c : wide) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Built once, on the first call. Its order fixes the entry order: every scale-1 image comes before
// every scale-2 one.
const std::vector<std::pair<std::string, int>>& ImageSets() {
  static const std::vector<std::pair<std::string, int>> sets = {{"day", 1}, {"day_2x", 2}};
  return sets;
}

bool BuildPackEntries(const SkinSources& sources, std::vector<PackEntry>& entries,
                      std::vector<std::string>& errors) {
  // Success depends only on messages added by this call, so messages the caller gathered earlier
  // do not make it fail.
  const size_t errorsBefore = errors.size();
  entries.push_back({kStringTableEntry, Utf16LeWithBom(StringTableXml(sources.texts))});
  for (const SourceDocument& d : sources.documents) {
    // A document the program could not parse would be dropped without a word at start-up.
    TiXmlDocument parsed;
    // Rows and columns in the message count lines of the expanded text, not lines of the file that
    // held the include.
    parsed.Parse(d.utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (parsed.Error()) {
      errors.push_back("xml/" + d.name + ".xml (includes expanded):" + std::to_string(parsed.ErrorRow()) + ":" +
                       std::to_string(parsed.ErrorCol()) + ": " + parsed.ErrorDesc());
      continue;
    }
    entries.push_back({"xml/" + d.name + ".xml", Utf16LeWithBom(d.utf8)});
  }
  std::vector<IconDescription> icons(sources.icons.size());
  for (size_t i = 0; i < sources.icons.size(); ++i) {
    ParseIcon(sources.icons[i].text, "images/" + sources.icons[i].name + ".icon", icons[i], errors);
  }
  // A fault in any document or icon stops the build here, before anything is drawn; entries
  // already added stay in the vector.
  if (errors.size() != errorsBefore) return false;
  // A "general" image is its scale-1 picture once more: kept from that set, not drawn again.
  std::vector<std::string> general(icons.size());
  for (const auto& [set, scale] : ImageSets()) {
    for (size_t i = 0; i < icons.size(); ++i) {
      IconPixels pixels;
      std::string gif;
      if (RenderIcon(icons[i], scale, pixels)) gif = EncodeIconGif(pixels);
      if (gif.empty()) {
        errors.push_back("images/" + sources.icons[i].name + ".icon: cannot draw it at scale " +
                         std::to_string(scale));
        continue;
      }
      // Copied before the move below, so the set entry and the general entry get the same bytes.
      if (scale == 1 && icons[i].alsoGeneral) general[i] = gif;
      entries.push_back({set + "/" + sources.icons[i].name + ".gif", std::move(gif)});
    }
  }
  for (size_t i = 0; i < icons.size(); ++i) {
    if (general[i].empty()) continue;
    entries.push_back({std::string(kGeneralSet) + "/" + sources.icons[i].name + ".gif", std::move(general[i])});
  }
  return errors.size() == errorsBefore;
}

// The temporary file is path plus ".tmp" and is removed after either failure. The target changes
// only through the rename.
bool WritePack(const std::vector<PackEntry>& entries, const std::string& path, std::string& error) {
  mapwriter::MapArchiveBuilder archive;
  for (const PackEntry& e : entries) {
    archive.Add(e.name, e.bytes, mapwriter::ArchiveMethod::Deflated, kEntryDate);
  }
  const std::u16string target = platform::Utf8ToUtf16(path);
  const std::u16string temporary = target + u".tmp";
  if (!archive.WriteTo(temporary)) {
    platform::RemoveFile(temporary);
    error = "cannot write " + path + ".tmp";
    return false;
  }
  if (!platform::RenameFile(temporary, target)) {
    platform::RemoveFile(temporary);
    error = "cannot replace " + path;
    return false;
  }
  return true;
}

}  // namespace skinpack
