// The demo city's own random numbers and content hash. The standard library's distributions
// differ between implementations, so the generator draws from a fixed algorithm (splitmix64):
// the same seed gives the same city, and so the same archive bytes, everywhere.
#pragma once

#include <cstdint>
#include <string_view>

namespace mapgen {

class CityRandom {
 public:
  explicit CityRandom(uint64_t seed) : m_state(seed) {}

  uint64_t Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double low, double high) { return low + (high - low) * Unit(); }
  // Uniform in [0, count); 0 when count is 0.
  uint32_t Below(uint32_t count) { return count == 0 ? 0 : static_cast<uint32_t>(Next() % count); }
  bool Chance(double probability) { return Unit() < probability; }

 private:
  uint64_t m_state;
};

inline constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;
inline constexpr uint64_t kHashPrime = 0x100000001B3ull;

// 64-bit FNV-1a, continued from a previous value.
inline uint64_t HashBytes(std::string_view bytes, uint64_t hash = kHashStart) {
  for (char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= kHashPrime;
  }
  return hash;
}

// Two HashBytes of the same bytes, continued from their own values, in one walk: a map's bytes
// are hashed for its subversion and for each entry's date, and the two chains' multiplications
// overlap.
inline void HashBytesTwice(std::string_view bytes, uint64_t& first, uint64_t& second) {
  uint64_t a = first;
  uint64_t b = second;
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    a = (a ^ byte) * kHashPrime;
    b = (b ^ byte) * kHashPrime;
  }
  first = a;
  second = b;
}

}  // namespace mapgen
