#pragma once

// ASCII text (numbers, pack entry names) as the UTF-16 the skin's strings are: each byte becomes
// the character of the same value.

#include <string>
#include <string_view>

namespace toolkit {

inline std::u16string WidenAscii(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace toolkit
