// Starting, walking and clearing the skin pack "LangPack.rsr" in the program folder. The walk
// visits each entry once in the archive's order: ".xml" documents go to the language manager
// in that order (so later documents win), ".gif" images are registered with the image store
// under their keys and read only when first asked for, and each new directory shows one
// progress text at start-up. Entries that cannot be taken (broken, too large, a name that is
// not ASCII) are dropped with a line in the error log and the walk goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/text/jRefusal.h"

namespace toolkit {

// What the walk refused of an entry (see jRefusal.h); the values are the numbers its log line
// names, in its order.
enum class SkinPackRefusal : uint8_t {
  kNone,
  kNameNotAscii,        // the first byte that is not, the name's bytes, that byte's value
  kDocumentUnreadable,  // the parser's error number
  kDocumentNotTaken,    // the language manager's status
};

// Walks the pack beside the program; nothing happens when there is none.
void LoadLangPack();
// Clears the language manager and the T9 map, sets the interface code page as the language,
// walks the pack; 1.
int32_t InitSkin();
// Empties the image store, the language manager and the T9 map; 1.
int32_t ClearSkin();
// The start-up progress text for a directory in the interface code page.
std::u16string LoadingProgressText(std::u16string_view directory, int codePage);

}  // namespace toolkit
