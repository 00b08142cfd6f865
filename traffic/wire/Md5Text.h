// MD5 (RFC 1321) as the version check's signature uses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace traffic {

std::array<uint8_t, 16> MD5(const void* data, size_t size);
// The digest of a NUL-terminated 8-bit text (null counts as empty) as 32 lower-case hex digits.
std::string MD5Hex(const char* text);

}  // namespace traffic
