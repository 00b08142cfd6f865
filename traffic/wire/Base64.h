// A lenient Base64 decoder (the standard alphabet): every character outside the alphabet,
// padding and white space included, is skipped. It can also just count the decoded bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace traffic {

// 0-63 for the alphabet's digits, -1 for anything else (bytes from 0x80 up included).
int Base64DigitValue(char ch);

// Decodes at most length characters of text, stopping at a NUL that starts a group (a NUL
// inside a group is skipped like any invalid character). *size: in, the room in buffer; out,
// the bytes the whole text decodes to. Returns 1 when every byte was stored; 0 when text or
// size is null (size unchanged), when buffer is null (a size query), or when the room ran out
// (then nothing from the group that did not fit onwards is stored).
int DecodeBase64(const char* text, size_t length, uint8_t* buffer, size_t* size);

}  // namespace traffic
