/*
 * Wraps the platform's MD5 digest and renders it as lower-case hex text.
 */
#include "traffic/wire/Md5Text.h"

#include <cstring>

#include "platform/net/Md5Digest.h"

namespace traffic {

std::array<uint8_t, 16> MD5(const void* data, size_t size) {
  return platform::Md5Digest(data, size);
}

std::string MD5Hex(const char* text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char* input = text != nullptr ? text : "";
  const std::array<uint8_t, 16> digest = MD5(input, std::strlen(input));
  std::string hex;
  hex.reserve(32);
  for (const uint8_t byte : digest) {
    // High nibble first, so byte 0x3c becomes "3c" and the 16 bytes give 32 characters.
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0x0F]);
  }
  return hex;
}

}  // namespace traffic
