// Skin texts used as formats. The pack is outside input, so a text is never handed to printf:
// its first conversion, whatever its letter (flags, width, precision and length included), takes
// a value the caller has already formatted, "%%" is a percent sign, and any further conversion
// is printed as written.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

std::u16string FormatSkinText(std::u16string_view format, std::u16string_view value);

}  // namespace toolkit
