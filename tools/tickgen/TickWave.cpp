/*
 * Builds a whole WAV file in memory: a 44-byte header (RIFF, a 16-byte PCM "fmt " chunk and the
 * "data" chunk's header), then one 16-bit sample per tick of kSampleRateHz. Each sample is a sine
 * at kToneHz, scaled by kPeak and by an exponential envelope that falls from 1 towards e^-kDecay
 * over the requested length.
 */
#include "tools/tickgen/TickWave.h"

#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jLittleEndian.h"

namespace tickgen {
namespace {

constexpr uint32_t kBitsPerSample = 16;
constexpr uint32_t kChannels = 1;
constexpr uint32_t kFmtChunkBytes = 16;
constexpr uint32_t kPcm = 1;
// The tone falls to e^-kDecay of its start by the end.
constexpr double kDecay = 6.0;
// The peak is 60% of the int16 maximum, about 19660, so rounded samples stay well inside the
// 16-bit range.
constexpr double kPeak = 0.6 * 32767.0;

}  // namespace

std::string TickWave(int32_t lengthMs) {
  // Multiplying before dividing keeps the precision, and the remainder is dropped: 25 ms gives
  // 22050 * 25 / 1000 = 551 samples.
  const uint32_t samples = static_cast<uint32_t>(kSampleRateHz) * static_cast<uint32_t>(lengthMs) / 1000;
  // For 551 samples this is 551 * 1 * 16 / 8 = 1102 bytes.
  const uint32_t dataBytes = samples * kChannels * kBitsPerSample / 8;
  std::string out;
  // 44 is 12 bytes of RIFF header, the 8-byte "fmt " chunk header with its 16-byte body, and the
  // 8-byte "data" header.
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (24) and the data
  // header (8), which is 36 plus the samples.
  PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, kFmtChunkBytes);
  PutU16(out, kPcm);
  PutU16(out, kChannels);
  PutU32(out, kSampleRateHz);
  // The byte rate: 22050 * 1 * 2 = 44100 bytes per second.
  PutU32(out, kSampleRateHz * kChannels * kBitsPerSample / 8);
  PutU16(out, kChannels * kBitsPerSample / 8);
  PutU16(out, kBitsPerSample);
  out += "data";
  PutU32(out, dataBytes);
  for (uint32_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / kSampleRateHz;
    // The envelope is 1 at the first sample and about e^-6, roughly 0.0025, just before the end.
    const double envelope = std::exp(-kDecay * i / samples);
    const double value = kPeak * envelope * std::sin(2.0 * kPi * kToneHz * t);
    // Rounding to int16 and then reinterpreting as uint16 keeps the two's-complement bits of
    // negative samples.
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))));
  }
  return out;
}

}  // namespace tickgen
