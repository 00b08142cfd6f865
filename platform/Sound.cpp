/*
 * Reads a WAV file and, while SDL's video subsystem is initialised, plays it on an SDL audio
 * device that is opened on first use and kept in a function-local static. Without video, or when
 * playing fails, the path is recorded instead. Every call counts as an attempt. The mutex
 * serialises both the device and the record.
 */
#include "platform/Sound.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::vector<std::u16string> g_recorded;
std::atomic<int> g_attempts{0};

// The device stays open once opened; a new sound replaces what is still queued.
struct AudioOut {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
  // Stops the device from being opened again after a failure, until a sound in another format
  // resets it.
  bool tried = false;
};

AudioOut& Out() {
  static AudioOut out;
  return out;
}

// "RIFF" size "WAVE": what every WAV file starts with.
bool LooksLikeWav(const std::string& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// Only while the windowed display runs is there anyone to hear it.
bool DeviceWanted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool PlayOnDevice(const std::string& bytes) {
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The freesrc argument of 1 makes SDL free the stream on success and on failure.
  if (stream == nullptr || SDL_LoadWAV_RW(stream, 1, &spec, &samples, &length) == nullptr) {
    return false;
  }
  AudioOut& out = Out();
  bool played = false;
  // A sound whose rate, format or channel count differs from the open device's closes it, so it is
  // reopened for the new sound.
  if (out.device != 0 && (out.spec.freq != spec.freq || out.spec.format != spec.format ||
                          out.spec.channels != spec.channels)) {
    SDL_CloseAudioDevice(out.device);
    out.device = 0;
    out.tried = false;
  }
  if (out.device == 0 && !out.tried) {
    out.tried = true;
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      // With no allowed changes, the device takes the WAV's own format, which out.spec then holds
      // for the comparison above.
      out.device = SDL_OpenAudioDevice(nullptr, 0, &spec, &out.spec, 0);
    }
  }
  if (out.device != 0) {
    // Whatever is still queued is dropped, so the new sound replaces it.
    SDL_ClearQueuedAudio(out.device);
    played = SDL_QueueAudio(out.device, samples, length) == 0;
    // The device opens paused, so it must be unpaused before anything is heard.
    SDL_PauseAudioDevice(out.device, 0);
  }
  // SDL_QueueAudio copies the samples, so they can be freed here whether or not queueing
  // succeeded.
  SDL_FreeWAV(samples);
  return played;
}

}  // namespace

bool PlaySoundFile(std::u16string_view path, uint32_t) {
  ++g_attempts;
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes) ||
      !LooksLikeWav(bytes)) {
    return false;
  }
  if (DeviceWanted()) {
    std::lock_guard lock(g_mutex);
    // The lock is held while playing, because the device in Out() is shared by every caller.
    if (PlayOnDevice(bytes)) return true;
  }
  std::lock_guard lock(g_mutex);
  g_recorded.emplace_back(path);
  return true;
}

std::vector<std::u16string>& RecordedSounds() { return g_recorded; }
int SoundAttempts() { return g_attempts.load(); }

void ResetRecordedSounds() {
  std::lock_guard lock(g_mutex);
  g_recorded.clear();
  g_attempts = 0;
}

}  // namespace platform
