// The MD5 digest (RFC 1321) of a byte string, from the system's libcrypto. MD5 is used only
// where a peer's format asks for it, never to protect anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

std::array<uint8_t, 16> Md5Digest(const void* data, size_t size);

}  // namespace platform
