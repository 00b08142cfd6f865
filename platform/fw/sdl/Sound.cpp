#include "platform/fw/sdl/Sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <numbers>
#include <vector>

#include "platform/ShellServices.h"

namespace platform {
namespace sounds {

constexpr double kPi = std::numbers::pi;
std::mutex g_mutex;

// The device stays open once opened; a new sound replaces what is still queued.
struct AudioOut {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
  bool tried = false;
};

AudioOut& Out() {
  static AudioOut out;
  return out;
}

// Only while the windowed display runs is there anyone to hear it.
bool DeviceWanted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

uint32_t GetLe32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void SetLe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes with every size that reaches past the end (the RIFF size, the last chunk's) cut to
// what the file holds: SDL allocates what a data chunk claims, up to 4 GiB, before it finds the
// end. A cut copy keeps the samples that are there.
std::string WithSizesInFile(const std::string& bytes) {
  std::string wav = bytes;
  if (wav.size() < 12) return wav;
  if (GetLe32(wav, 4) > wav.size() - 8) SetLe32(wav, 4, static_cast<uint32_t>(wav.size() - 8));
  size_t at = 12;
  while (wav.size() - at >= 8) {
    const size_t left = wav.size() - at - 8;
    const uint32_t size = GetLe32(wav, at + 4);
    if (size > left) {
      SetLe32(wav, at + 4, static_cast<uint32_t>(left));
      break;
    }
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
    if (at > wav.size()) break;
  }
  return wav;
}

// SDL's reader over the bytes; samples to be freed with SDL_FreeWAV when true.
bool LoadWav(const std::string& bytes, SDL_AudioSpec& spec, Uint8*& samples, Uint32& length) {
  // SDL takes the size as an int: a file past that is no sound to play.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  const std::string wav = WithSizesInFile(bytes);
  SDL_RWops* stream = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  return stream != nullptr && SDL_LoadWAV_RW(stream, 1, &spec, &samples, &length) != nullptr;
}

bool PlayOnDevice(const std::string& bytes) {
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!LoadWav(bytes, spec, samples, length)) return false;
  AudioOut& out = Out();
  bool played = false;
  if (out.device != 0 && (out.spec.freq != spec.freq || out.spec.format != spec.format ||
                          out.spec.channels != spec.channels)) {
    SDL_CloseAudioDevice(out.device);
    out.device = 0;
    out.tried = false;
  }
  if (out.device == 0 && !out.tried) {
    out.tried = true;
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      out.device = SDL_OpenAudioDevice(nullptr, 0, &spec, &out.spec, 0);
    }
  }
  if (out.device != 0) {
    SDL_ClearQueuedAudio(out.device);
    played = SDL_QueueAudio(out.device, samples, length) == 0;
    SDL_PauseAudioDevice(out.device, 0);
  }
  SDL_FreeWAV(samples);
  return played;
}

constexpr uint32_t kBeepRateHz = 22050;
constexpr double kBeepAmplitude = 0.3 * 32767;
constexpr uint32_t kBeepFadeSamples = 220;  // 10 ms each end: no click at the edges

struct Tone {
  double frequencyHz;
  uint32_t durationMs;
};

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace sounds

std::string BeepWav(uint32_t sound) {
  // The question rises in two notes; the exclamation is one higher note.
  static constexpr sounds::Tone kQuestion[] = {{660.0, 90}, {880.0, 110}};
  static constexpr sounds::Tone kExclamation[] = {{988.0, 160}};
  const bool question = sound == kBeepQuestion;
  const sounds::Tone* tones = question ? kQuestion : kExclamation;
  const size_t toneCount = question ? std::size(kQuestion) : std::size(kExclamation);
  std::vector<int16_t> samples;
  for (size_t t = 0; t < toneCount; ++t) {
    const uint32_t count = sounds::kBeepRateHz * tones[t].durationMs / 1000;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t edge = std::min(i, count - 1 - i);
      const double fade =
          edge < sounds::kBeepFadeSamples ? double(edge) / sounds::kBeepFadeSamples : 1.0;
      const double phase = 2.0 * sounds::kPi * tones[t].frequencyHz * i / sounds::kBeepRateHz;
      samples.push_back(
          static_cast<int16_t>(std::lround(sounds::kBeepAmplitude * fade * std::sin(phase))));
    }
  }
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string wav;
  wav += "RIFF";
  sounds::PutLe(wav, 36 + dataBytes, 4);
  wav += "WAVEfmt ";
  sounds::PutLe(wav, 16, 4);  // format chunk size
  sounds::PutLe(wav, 1, 2);   // PCM
  sounds::PutLe(wav, 1, 2);   // mono
  sounds::PutLe(wav, sounds::kBeepRateHz, 4);
  sounds::PutLe(wav, sounds::kBeepRateHz * 2, 4);  // bytes a second
  sounds::PutLe(wav, 2, 2);                        // bytes a frame
  sounds::PutLe(wav, 16, 2);                       // bits a sample
  wav += "data";
  sounds::PutLe(wav, dataBytes, 4);
  for (int16_t sample : samples) sounds::PutLe(wav, static_cast<uint16_t>(sample), 2);
  return wav;
}

bool PlayWav(const std::string& wav) {
  if (!sounds::DeviceWanted()) return false;
  std::lock_guard lock(sounds::g_mutex);
  return sounds::PlayOnDevice(wav);
}

bool DecodesAsWav(const std::string& wav, uint32_t* sampleBytes) {
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!sounds::LoadWav(wav, spec, samples, length)) return false;
  SDL_FreeWAV(samples);
  if (sampleBytes != nullptr) *sampleBytes = length;
  return true;
}

bool PlayBeep(uint32_t sound) { return PlayWav(BeepWav(sound)); }

}  // namespace platform
