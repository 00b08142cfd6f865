// The audio device: WAV bytes played asynchronously while the windowed display runs. The display
// makes PlayWav the sound output of platform/SoundFile.h and PlayBeep the beep output of
// ShellServices.h while its window is open.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// true when the bytes, a WAV, went to the audio device; false without the windowed display or
// when no device opens.
bool PlayWav(const std::string& wav);

// Whether the audio device's WAV reader takes the bytes (their samples decoded and released),
// with the size of the decoded samples; needs no device and no window. A size in the file that
// reaches past its end is cut to what the file holds, here as when playing.
bool DecodesAsWav(const std::string& wav, uint32_t* sampleBytes = nullptr);

// The device's beeps (kBeepQuestion, kBeepExclamation of ShellServices.h; any other value
// sounds as the exclamation): a short tone made here as a WAV, 16-bit mono, and played as
// PlayWav plays one; nothing is recorded (Beep records its own calls). true when it went to the
// device.
bool PlayBeep(uint32_t sound);
// The WAV bytes of a beep (tests).
std::string BeepWav(uint32_t sound);

}  // namespace platform
