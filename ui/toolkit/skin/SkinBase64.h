// Strict Base64 (the standard alphabet, '=' padding, no line breaks) for the text form of
// property maps. Unlike a lenient decoder, any character outside the alphabet, a misplaced
// '=' or a length that is not a multiple of four refuses the whole text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

std::u16string EncodeBase64(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> DecodeBase64Strict(std::u16string_view text);

}  // namespace toolkit
