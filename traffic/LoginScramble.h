// The stored form of the traffic service's login and password ("UpdLogin"): login, "|",
// password (both left out when the password is empty), each character's low byte XOR-ed with
// the key character at the same position and written as two lower-case hex digits.
#pragma once

#include <string>
#include <string_view>

namespace traffic {

// The key the program uses unless the setting "UpdLoginKey" names another.
inline constexpr std::u16string_view kDefaultLoginKey = u"tobqexmrawiz";
// Taken instead of an empty key.
inline constexpr std::u16string_view kEmptyLoginKey = u"QXV";
inline constexpr size_t kMaxLoginChars = 255;

// Splits stored in place: stored becomes the login; returns the password. Decoding stops at
// the first pair that is not two hex digits (and a last single digit is ignored).
std::u16string UnscrambleLogin(std::u16string& stored, std::u16string_view key);
std::u16string ScrambleLogin(std::u16string_view login, std::u16string_view password,
                             std::u16string_view key);

}  // namespace traffic
