// Plays a WAV file asynchronously through the sound output a windowed display sets while its
// window is open (the SDL display's audio device, platform/fw/sdl/Sound.h). Without one
// (headless runs, tests, programs with no window) or when the output does not take it, the call
// is recorded instead. Either way a missing or unreadable file, or one that is not a WAV, is a
// failure, so callers can stop trying. Kept apart from the audio device so a program that links
// the menus but opens no window links no audio library.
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

// true when the file was read as a WAV and handed to the output or recorded.
bool PlaySoundFile(std::u16string_view path, uint32_t flags);

// Sounds a WAV's bytes; true when they went to a device. Null (the default): recorded only.
using SoundOutput = bool (*)(const std::string& wav);
void SetSoundOutput(SoundOutput output);

// The calls recorded (path, in order) and every attempt, played or not (tests).
std::vector<std::u16string>& RecordedSounds();
int SoundAttempts();
void ResetRecordedSounds();

}  // namespace platform
