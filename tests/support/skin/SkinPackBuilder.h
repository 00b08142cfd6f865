// Writes skin packs ("LangPack.rsr") for the toolkit's tests, from the pack's description and
// not from the reader: zip entries in the order given, XML documents from UTF-8 source text as
// UTF-16LE (with or without a byte-order mark), GIF images from the GIF writer, and raw or
// broken bytes, written through minizip's zip API by the map archive writer. An entry's declared
// size can be forged in the central directory afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gifwriter/GifWriter.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace testsupport {

// UTF-8 text as UTF-16LE bytes, optionally behind a byte-order mark.
std::string Utf16LeBytes(std::string_view utf8, bool withBom = true);

class SkinPackBuilder {
 public:
  SkinPackBuilder& AddXml(std::string_view name, std::string_view utf8, bool withBom = true);
  // A 2 x 2 image of the GIF writer when spec is not given.
  SkinPackBuilder& AddGif(std::string_view name);
  SkinPackBuilder& AddGif(std::string_view name, const gifwriter::GifSpec& spec);
  SkinPackBuilder& AddRaw(std::string_view name, std::string_view bytes);
  // After writing, the central directory states this uncompressed size for the entry.
  SkinPackBuilder& DeclareSize(std::string_view name, uint32_t sizeBytes);
  // Writes the archive anew; false when minizip refused any step.
  bool WriteTo(std::u16string_view path) const;
  size_t EntryCount() const { return m_archive.EntryCount(); }

 private:
  mapwriter::MapArchiveBuilder m_archive;  // deflated entries with a fixed date
  std::vector<std::pair<std::string, uint32_t>> m_declaredSizes;
};

}  // namespace testsupport
