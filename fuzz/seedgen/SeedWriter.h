// Where seedgen puts its seeds, and the three groups of seeds it writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace seedgen {

class SeedWriter {
 public:
  SeedWriter(std::string folder, std::string skinXmlFolder, std::string osmFolder = {});

  // Writes bytes as folder/target/name (the target's folder made on first use).
  void Put(std::string_view target, std::string_view name, std::string_view bytes);
  // The path folder/target/name, its folder made; for builders that write files themselves.
  std::u16string PathFor(std::string_view target, std::string_view name);
  // A builder's file written (written == false records the failure).
  void Wrote(std::string_view target, std::string_view name, bool written);
  // The text of a skin document of the source tree; empty without the folder or the file.
  std::string SkinXml(std::string_view name) const;
  // The path of an OpenStreetMap extract of the tests (tests/tools/osm/data); empty without the
  // folder.
  std::string OsmExtract(std::string_view name) const;

  bool Ok() const { return m_error.empty(); }
  const std::string& Error() const { return m_error; }
  size_t Count() const { return m_count; }

 private:
  std::string m_folder;
  std::string m_skinXmlFolder;
  std::string m_osmFolder;
  std::string m_error;
  size_t m_count = 0;
};

// NMEA, catalogs, chart streams, map archives, jams, updates, point lists, name-value files,
// fonts, model files, route files, the settings file and the address index.
void WriteEngineSeeds(SeedWriter& out);
// Skin documents and packs, GIF images and input scripts.
void WriteInterfaceSeeds(SeedWriter& out);
// Traffic wire messages, download replies and version-check replies.
void WriteTrafficSeeds(SeedWriter& out);
// Damaged maps to draw, road-graph files, atlases, NMEA drives through the guidance step, the
// navigator's script lines and settings files with names to remove.
void WriteProgramSeeds(SeedWriter& out);
// Chart memory images, a map's entries to draw, OpenStreetMap extracts and sound files.
void WriteReaderSeeds(SeedWriter& out);

}  // namespace seedgen
