// The menu's click as a WAV file: a short decaying tone, 16-bit mono PCM.
#pragma once

#include <cstdint>
#include <string>

namespace tickgen {

inline constexpr int32_t kSampleRateHz = 22050;
inline constexpr int32_t kDefaultLengthMs = 25;
inline constexpr int32_t kToneHz = 2000;

// The whole file: RIFF header, "fmt " and "data" chunks.
std::string TickWave(int32_t lengthMs = kDefaultLengthMs);

}  // namespace tickgen
