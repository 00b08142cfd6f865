// Whether two paths name one file: maps are named by the atlas, the folder's search and the
// command line, each in its own spelling.
#pragma once

#include <string_view>

namespace platform {

// True when both paths reach the one existing file, whatever their spelling (relative or
// absolute, "./" or "..", through a symbolic link, another letter case on a folder that ignores
// case).
bool SameFile(std::u16string_view a, std::u16string_view b);

}  // namespace platform
