#include "relief3d/models/ModelRefusal.h"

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
  return "unknown refusal";
}

std::string DescribeRefusal(const ModelRefusal& refusal) {
  std::string text = RefusalText(refusal.what);
  if (refusal.column >= 0 || refusal.row >= 0) {
    text += " at tile " + std::to_string(refusal.column) + "," + std::to_string(refusal.row);
  }
  if (refusal.block) text += " block " + std::to_string(refusal.block);
  if (refusal.object >= 0) text += " object " + std::to_string(refusal.object);
  if (refusal.section >= 0) text += " section " + std::to_string(refusal.section);
  return text;
}

}  // namespace relief3d
