// The sound files the program plays: the bytes as a file in the program folder, played as the
// menus play one, with the audio device's WAV reader as the sound output (it decodes what it
// is given; no device is opened).
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/SoundFile.h"
#include "platform/fw/sdl/Sound.h"

namespace {

bool DecodeOnly(const std::string& wav) {
  platform::DecodesAsWav(wav);
  return false;  // then recorded, as without a device
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"sound.wav", data, size);
  platform::SetSoundOutput(&DecodeOnly);
  platform::PlaySoundFile(
      path, platform::kSoundFileName | platform::kSoundAsync | platform::kSoundNoDefault);
  platform::ResetRecordedSounds();
  return 0;
}
