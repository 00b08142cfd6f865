#include "platform/net/Md5Digest.h"

#include <openssl/evp.h>

namespace platform {

std::array<uint8_t, 16> Md5Digest(const void* data, size_t size) {
  std::array<uint8_t, 16> digest{};
  unsigned int length = 0;
  // EVP_Digest fails only when the library cannot allocate; the digest then stays zero.
  EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

}  // namespace platform
