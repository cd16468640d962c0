#include "platform/sdl/sdl_audio.h"

#include "platform/audio/mixer.h"
#include "platform/log.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace md::sdl {
namespace {

// The device's thread renders straight from the mixer it was opened for.
void Pull(void* user, Uint8* stream, int bytes) {
  const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  static_cast<AudioMixer*>(user)->Render(reinterpret_cast<float*>(stream), frames);
}

// On Linux, whether any sound server or card is there at all; asking the drivers anyway fills
// the console with their complaints on a machine without sound.
bool AnyOutputLikely() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir = run;
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
      return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string* error) {
  if (!AnyOutputLikely()) {
    if (error) *error = "no sound card or sound server on this machine";
    return nullptr;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 21 ms: short enough for clicks, long enough not to starve
  want.callback = &Pull;
  want.userdata = &Audio::Mixer();
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto out = std::unique_ptr<AudioOutput>(new AudioOutput());
  out->device_ = device;
  out->rate_ = have.freq;
  Audio::Mixer().SetSampleRate(have.freq);
  Audio::SetDeviceAttached(true);
  SDL_PauseAudioDevice(device, 0);
  Log::Info("Audio: {} Hz stereo on {}", have.freq, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  return out;
}

AudioOutput::~AudioOutput() {
  SDL_CloseAudioDevice(device_);
  Audio::SetDeviceAttached(false);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace md::sdl
