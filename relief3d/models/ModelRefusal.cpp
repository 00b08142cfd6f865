/*
 * Turns a ModelRefusal into one readable line. RefusalText gives the fixed phrase for the kind,
 * DescribeRefusal appends only the location fields that are set, and FoundFormat chooses how the
 * found value and limit read. Unset fields are -1 (block 0) and are left out.
 */
#include "relief3d/models/ModelRefusal.h"

#include <cstdio>

namespace relief3d {

const char* RefusalText(RefusalWhat what) {
  switch (what) {
    case RefusalWhat::kNone: return "no refusal";
    case RefusalWhat::kNoFile: return "no model file open";
    case RefusalWhat::kFileUnreadable: return "model file cannot be opened";
    case RefusalWhat::kShortHeader: return "header or area table cut short";
    case RefusalWhat::kNoMemory: return "out of memory";
    case RefusalWhat::kNoArea: return "no such area";
    case RefusalWhat::kNegativeTile: return "negative tile";
    case RefusalWhat::kTileOutsideArea: return "tile outside the area";
    case RefusalWhat::kEntryPastFile: return "tile entry past the end of the file";
    case RefusalWhat::kEntryNamesOtherTile: return "tile entry names another tile";
    case RefusalWhat::kEmptyTile: return "empty tile (both counts 0)";
    case RefusalWhat::kEmptyModelBlock: return "model block of size 0";
    case RefusalWhat::kBlockTooLarge: return "block larger than 64 MiB";
    case RefusalWhat::kBlockPastFile: return "block past the end of the file";
    case RefusalWhat::kShortRead: return "short read";
    case RefusalWhat::kZeroLink: return "zero link";
    case RefusalWhat::kLinkLeavesBlock: return "link leaves the block";
    case RefusalWhat::kLinkInsideRecord: return "link points inside its own record";
    case RefusalWhat::kRecordLeavesBlock: return "record leaves the block";
    case RefusalWhat::kStreamLeavesBlock: return "stream leaves the block";
    case RefusalWhat::kNegativeCount: return "negative count";
    case RefusalWhat::kIndexOutsideSection: return "index outside its section";
    case RefusalWhat::kTextureLeavesBlock: return "texture leaves the block";
    case RefusalWhat::kTextureType: return "texture pixel type not 2 or 3";
  }
  // This is reached only for a value outside the enumerators, for example a cast integer.
  return "unknown refusal";
}

namespace {

// How a refusal's value and limit read, in that order; null when it carries none.
const char* FoundFormat(RefusalWhat what) {
  // Each format takes value first and limit second. A format with a single %lld, such as the
  // pixel-type one, prints only the value; snprintf ignores the extra argument.
  switch (what) {
    case RefusalWhat::kShortHeader: return "the file has %lld bytes, %lld needed";
    case RefusalWhat::kNoArea: return "area %lld of %lld";
    case RefusalWhat::kTileOutsideArea: return "the area has %lld columns and %lld rows";
    case RefusalWhat::kEntryPastFile:
    case RefusalWhat::kBlockPastFile: return "ends at byte %lld, the file has %lld";
    case RefusalWhat::kEntryNamesOtherTile: return "it names tile %lld,%lld";
    case RefusalWhat::kBlockTooLarge: return "%lld bytes, at most %lld";
    case RefusalWhat::kRecordLeavesBlock:
    case RefusalWhat::kStreamLeavesBlock:
    case RefusalWhat::kTextureLeavesBlock: return "ends at byte %lld, the block has %lld";
    case RefusalWhat::kLinkLeavesBlock: return "leads to byte %lld, the block has %lld";
    case RefusalWhat::kLinkInsideRecord: return "leads to byte %lld, the record ends at %lld";
    case RefusalWhat::kNegativeCount: return "vertex count %lld, index count %lld";
    case RefusalWhat::kIndexOutsideSection: return "index %lld, the section's vertices end at %lld";
    case RefusalWhat::kTextureType: return "pixel type %lld";
    default: return nullptr;
  }
}

}  // namespace

std::string DescribeRefusal(const ModelRefusal& refusal) {
  std::string text = RefusalText(refusal.what);
  // The tile part appears when either coordinate is set. A refusal with column 1 and row -1 reads
  // "at tile 1,-1".
  if (refusal.column >= 0 || refusal.row >= 0) {
    text += " at tile " + std::to_string(refusal.column) + "," + std::to_string(refusal.row);
  }
  // Block 0 means the refusal concerns neither block, so nothing is added.
  if (refusal.block) text += " block " + std::to_string(refusal.block);
  if (refusal.object >= 0) text += " object " + std::to_string(refusal.object);
  if (refusal.section >= 0) text += " section " + std::to_string(refusal.section);
  const char* format = FoundFormat(refusal.what);
  // The found part is shown only when the value or the limit was recorded. kNegativeCount is the
  // exception: its value is itself negative, for example "negative count: vertex count -5, index
  // count -1".
  if (format != nullptr && (refusal.found.value >= 0 || refusal.found.limit >= 0 ||
                            refusal.what == RefusalWhat::kNegativeCount)) {
    // snprintf truncates anything longer than 95 characters. A typical full line is "record leaves
    // the block at tile 1,2 block 1 object 3 section 0: ends at byte 5000, the block has 4096".
    char found[96];
    std::snprintf(found, sizeof found, format, static_cast<long long>(refusal.found.value),
                  static_cast<long long>(refusal.found.limit));
    text += ": ";
    text += found;
  }
  return text;
}

}  // namespace relief3d
