#include "platform/fw/sdl/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ShellServices.h"
#include "platform/SoundFile.h"

namespace platform {
namespace {

// Little-endian field of a byte string.
uint32_t Le(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(Sound, BeepsAreShortAudibleWavesWithoutADevice) {
  ResetRecordedSounds();
  struct Case {
    uint32_t sound;
    const char* label;
  } const cases[] = {{kBeepQuestion, "question"}, {kBeepExclamation, "exclamation"}, {0, "other"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string wav = BeepWav(c.sound);
    ASSERT_GT(wav.size(), 44u);
    // A PCM WAV the audio device reads: RIFF size, 16-bit mono, its data chunk to the end.
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.compare(8, 8, "WAVEfmt "), 0);
    EXPECT_EQ(Le(wav, 20, 2), 1u);   // PCM
    EXPECT_EQ(Le(wav, 22, 2), 1u);   // mono
    EXPECT_EQ(Le(wav, 34, 2), 16u);  // bits
    EXPECT_EQ(wav.compare(36, 4, "data"), 0);
    EXPECT_EQ(Le(wav, 40, 4), wav.size() - 44);
    // Between a tenth and a half of a second, loud in the middle and silent at its ends.
    const uint32_t rate = Le(wav, 24, 4);
    const double seconds = double(wav.size() - 44) / 2 / rate;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 0.5);
    int peak = 0;
    for (size_t at = 44; at + 1 < wav.size(); at += 2) {
      peak = std::max(peak, std::abs(static_cast<int16_t>(Le(wav, at, 2))));
    }
    EXPECT_GT(peak, 5000);
    EXPECT_EQ(static_cast<int16_t>(Le(wav, 44, 2)), 0);
  }
  EXPECT_NE(BeepWav(kBeepQuestion), BeepWav(kBeepExclamation));
  // No device in a test: nothing is played, and a beep is no sound file's call.
  EXPECT_FALSE(PlayBeep(kBeepExclamation));
  EXPECT_TRUE(RecordedSounds().empty());
  EXPECT_EQ(SoundAttempts(), 0);
}

TEST(Sound, TheDevicesReaderTakesWavesAndRefusesOtherBytesWithoutADevice) {
  const std::string beep = BeepWav(kBeepQuestion);
  EXPECT_TRUE(DecodesAsWav(beep));
  struct Case {
    std::string bytes;
    const char* label;
  } const refused[] = {{"", "empty"},
                       {"RIFF\x04\0\0\0WAVE", "no chunks"},
                       {beep.substr(0, 30), "format chunk cut"},
                       {std::string(64, 'x'), "no RIFF"}};
  for (const Case& c : refused) EXPECT_FALSE(DecodesAsWav(c.bytes)) << c.label;

  // A data chunk (and a RIFF size) claiming nearly 4 GiB where 40 bytes follow: the samples that
  // are there, not an allocation of what the header claims.
  std::string lying = beep.substr(0, 84);
  for (size_t at : {size_t{4}, size_t{40}}) {
    lying[at] = '\xF0';
    lying[at + 1] = lying[at + 2] = lying[at + 3] = '\xFF';
  }
  uint32_t sampleBytes = 0;
  EXPECT_TRUE(DecodesAsWav(lying, &sampleBytes));
  EXPECT_EQ(sampleBytes, 40u);
}

}  // namespace
}  // namespace platform
