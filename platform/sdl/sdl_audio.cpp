#include "platform/sdl/sdl_audio.h"

#include "platform/audio/mixer.h"
#include "platform/log.h"

#include <SDL.h>

namespace md::sdl {
namespace {

void Pull(void* /*user*/, Uint8* stream, int bytes) {
  const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  Audio::Mixer().Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string* error) {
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
