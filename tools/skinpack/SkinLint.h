// Checks a skin pack as the program will read it: the documents are taken in through the skin
// toolkit's language manager and every image is decoded through the program's GIF loader. Then
// the names the program asks for (required.txt) must be there in both languages and both image
// sets, and the pack must hold together: every "@" chain ends, every submenu, nextmenu, ref,
// props layout (both orientations), caps_nextmenu and language keyboard names something that
// exists, every class is in every palette, every image an item or cell names exists in every
// image set, every menu has items, the "finish" document holds the palettes, the dynamic item
// list and the options pages, T9 keys list both letter cases, entry names are ASCII, and every
// required command is reached from the start screen in both orientations (MenuReach.h).
// Warnings: button names that differ only in case, images and texts nothing uses.
#pragma once

#include <string>
#include <vector>

#include "tools/skinpack/RequiredNames.h"

namespace skinpack {

struct LintFinding {
  bool error = true;
  std::string text;
};

struct LintReport {
  std::vector<LintFinding> findings;
  int Errors() const;
  int Warnings() const;
};

// packPath: the pack file (any name). The skin toolkit's singletons are cleared afterwards.
LintReport LintPack(const std::string& packPath, const std::vector<RequiredName>& required);

}  // namespace skinpack
