// The program's version block (compiled in; "FileVersion" is the build's project version) and
// the reader the Information box and the start-up use.
#pragma once

#include <string>

namespace shell {

// The value of key in the block "\StringFileInfo\040904e4\"; empty when there is none.
std::u16string GetVersionString(std::u16string_view key);

}  // namespace shell
