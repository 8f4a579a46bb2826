#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/log.h"

namespace pendulum::audio {

namespace {

// While SDL looks for an audio device, the sound libraries below it (alsa-lib above all) print
// their own diagnostics on standard error: on a machine without a sound card, a screenful of lines.
// They are kept out of sight unless --verbose asks for everything; the outcome is said in one line.
class QuietStandardError {
 public:
  QuietStandardError() {
#if defined(__unix__) || defined(__APPLE__)
    if (log::verbose()) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
      if (null >= 0) ::close(null);
      restore();
      return;
    }
    ::close(null);
#endif
  }
  ~QuietStandardError() { restore(); }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

  void restore() {
#if defined(__unix__) || defined(__APPLE__)
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
#endif
  }

 private:
  int saved_ = -1;
};

}  // namespace

void SdlAudioOutput::sayNoSound(const std::string& why) {
  log::info(why);
  if (saidNoSound_) return;
  saidNoSound_ = true;
  std::fprintf(stderr, "pendulum: no audio device: running without sound\n");
}

SdlAudioOutput::~SdlAudioOutput() { close(); }

bool SdlAudioOutput::open() {
  if (device_ != 0) return true;
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    const std::string why = std::string("no audio: ") + SDL_GetError();
    quiet.restore();
    sayNoSound(why);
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
    const std::string why = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    quiet.restore();
    sayNoSound(why);
    return false;
  }
  quiet.restore();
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
