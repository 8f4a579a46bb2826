#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/log.h"

namespace pendulum::audio {

SdlAudioOutput::~SdlAudioOutput() { close(); }

bool SdlAudioOutput::open() {
  if (device_ != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::info(std::string("no audio: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = static_cast<int>(kOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = kBufferFrames;
  want.callback = &SdlAudioOutput::fill;
  want.userdata = this;
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the device plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    log::info(std::string("no audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = device;
  log::info(std::string("audio device opened (") + SDL_GetCurrentAudioDriver() + ")");
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  return true;
}

void SdlAudioOutput::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  log::info(paused ? "audio paused" : "audio resumed");
}

void SdlAudioOutput::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::fill(void* self, std::uint8_t* stream, int bytes) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * kOutputChannels);
  output->mixer_.mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace pendulum::audio
