/*
 * Reads a WAV file and hands its bytes to the output function that was set, if any. When no output
 * is set, or the output declines, the path is recorded instead. Attempts are counted before any
 * check, so unreadable or non-WAV files count too.
 */
#include "platform/SoundFile.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/files/File.h"

namespace platform {
namespace sound_file {

std::mutex g_mutex;
std::vector<std::u16string> g_recorded;
std::atomic<int> g_attempts{0};
std::atomic<SoundOutput> g_output{nullptr};

// "RIFF" size "WAVE": what every WAV file starts with.
bool LooksLikeWav(const std::string& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

}  // namespace sound_file

bool PlaySoundFile(std::u16string_view path, uint32_t) {
  ++sound_file::g_attempts;
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes) || !sound_file::LooksLikeWav(bytes)) {
    return false;
  }
  // The pointer is loaded once, and the output runs without the mutex held.
  if (SoundOutput output = sound_file::g_output.load(); output != nullptr && output(bytes)) {
    return true;
  }
  std::lock_guard lock(sound_file::g_mutex);
  // Only the append is guarded; RecordedSounds hands out the vector with no lock.
  sound_file::g_recorded.emplace_back(path);
  return true;
}

void SetSoundOutput(SoundOutput output) { sound_file::g_output.store(output); }

std::vector<std::u16string>& RecordedSounds() { return sound_file::g_recorded; }
int SoundAttempts() { return sound_file::g_attempts.load(); }

void ResetRecordedSounds() {
  std::lock_guard lock(sound_file::g_mutex);
  sound_file::g_recorded.clear();
  // The count and the record are cleared together under the mutex.
  sound_file::g_attempts = 0;
}

}  // namespace platform
