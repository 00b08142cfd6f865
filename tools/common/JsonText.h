#pragma once

// JSON string literals for the tools' output, with one escaping rule for every tool: `"` and `\`
// escaped, newline, return and tab as \n, \r and \t, the other control bytes and DEL as \u00XX.
// Text that is valid UTF-8 is written as it stands; a byte that is not part of a valid UTF-8
// sequence (a receiver's stray Latin-1 byte) is written as the Latin-1 character it would be, so
// the output is always valid JSON.

#include <string>
#include <string_view>

namespace toolcommon {

// Appends text as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonString(std::string& out, std::u16string_view text);

// The text as a quoted JSON string.
std::string JsonString(std::string_view utf8);
std::string JsonString(std::u16string_view text);

}  // namespace toolcommon
