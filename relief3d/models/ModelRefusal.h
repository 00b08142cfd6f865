// Why the model database last refused a file, a tile or a texture. The library has no log, so
// this is kept for the tests and for dc3gen --check to name the reason and its place.
#pragma once

#include <cstdint>
#include <string>

namespace relief3d {

enum class RefusalWhat {
  kNone,
  kNoFile,               // no model file open
  kFileUnreadable,       // the file cannot be opened
  kShortHeader,          // header or area table shorter than announced
  kNoMemory,
  kNoArea,               // no such area record
  kNegativeTile,
  kTileOutsideArea,
  kEntryPastFile,        // the tile entry lies beyond the end of the file
  kEntryNamesOtherTile,  // the entry's own column or row differs
  kEmptyTile,            // both counts 0
  kEmptyModelBlock,      // block 1 of size 0
  kBlockTooLarge,        // over the per-block limit
  kBlockPastFile,
  kShortRead,
  kZeroLink,
  kLinkLeavesBlock,
  kLinkInsideRecord,     // a link pointing back into the record it ends
  kRecordLeavesBlock,    // an object or section header past the block's end
  kStreamLeavesBlock,
  kNegativeCount,
  kIndexOutsideSection,
  kTextureLeavesBlock,
  kTextureType,          // pixel type other than 2 or 3
};

// The value a refusal found and the limit it held it against (what they count depends on the
// refusal: bytes, offsets, a count, a type); -1 when it has none.
struct ModelFound {
  int64_t value = -1;
  int64_t limit = -1;
};

struct ModelRefusal {
  RefusalWhat what = RefusalWhat::kNone;
  int column = -1;  // the tile, when the refusal concerns one
  int row = -1;
  int block = 0;    // 1 models, 2 textures, 0 neither
  int object = -1;  // object number in block 1, from 0
  int section = -1; // section number in its object, from 0
  ModelFound found;
};

const char* RefusalText(RefusalWhat what);
// One line: what, where ("tile 1,2 block 1 object 3 section 0") and what was found against
// what was allowed ("ends at byte 5000, the block has 4096").
std::string DescribeRefusal(const ModelRefusal& refusal);

}  // namespace relief3d
