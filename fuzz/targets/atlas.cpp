// The atlas, the map table saved in the program folder: read into a context's table (the maps
// it names that exist get an unopened map set), written again when read, and read back.
#include <string>

#include "engine/core/jMapTable.h"
#include "engine/map/jAtlas.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMaps.h"
#include "platform/files/File.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/program/TempFolder.h"

namespace {

// A program folder holding the two maps the seeds' atlases name, kept for the whole run.
struct AtlasFolder {
  AtlasFolder() {
    fuzz::WriteAtlasMap(folder.File(u"a.dcm"), "Alpha");
    fuzz::WriteAtlasMap(folder.File(u"b.dcm"), "Beta");
  }
  testsupport::ScopedProgramFolder folder;
  testsupport::MapFixtureHost host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AtlasFolder atlas;
  jContext& context = atlas.host.context;
  context.ClearMapTable();
  const std::u16string path = atlas.folder.File(kAtlasFileName);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!platform::WriteFileAtomically(path, bytes)) return 0;
  if (LoadAtlas(context) == 1 && WriteAtlas(context, true) == 1) {
    context.ClearMapTable();
    LoadAtlas(context);
  }
  context.ClearMapTable();
  return 0;
}
