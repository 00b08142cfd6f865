// Plays a WAV file asynchronously. With the windowed display running, the sound goes out through
// the audio device; without one (headless runs, tests) or when no device opens, the call is
// recorded instead. Either way a missing or unreadable file, or one that is not a WAV, is a
// failure, so callers can stop trying.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Flags of the handheld's sound call, kept for callers; only these are understood.
inline constexpr uint32_t kSoundAsync = 0x0001;
inline constexpr uint32_t kSoundNoDefault = 0x0002;
inline constexpr uint32_t kSoundFileName = 0x00020000;

// true when the file was read as a WAV and handed to the device or recorded.
bool PlaySoundFile(std::u16string_view path, uint32_t flags);

// The device's beeps (kBeepQuestion, kBeepExclamation of ShellServices.h; any other value
// sounds as the exclamation): a short tone made here as a WAV, 16-bit mono, and played as
// PlaySoundFile plays a file, but only where the audio device opens; nothing is recorded
// (Beep records its own calls). true when it went to the device.
bool PlayBeep(uint32_t sound);
// The WAV bytes of a beep (tests).
std::string BeepWav(uint32_t sound);

// The calls recorded (path, in order) and every attempt, played or not (tests).
std::vector<std::u16string>& RecordedSounds();
int SoundAttempts();
void ResetRecordedSounds();

}  // namespace platform
