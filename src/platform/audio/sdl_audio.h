#pragma once
// The SDL2 audio device driving the mixer from SDL's audio thread.
#include <cstdint>
#include <string>

#include "platform/audio/audio_output.h"

namespace pendulum::audio {

class SdlAudioOutput : public AudioOutput {
 public:
  // Output frames per device buffer (about 23 ms): the delay before a new sound's lead begins.
  static constexpr std::uint16_t kBufferFrames = 1024;

  SdlAudioOutput() = default;
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Opens the default device; false (logged, not reported) when there is none.
  bool open() override;
  // Closes the device; returns once SDL's audio thread has left the mixer.
  void close() override;
  bool isOpen() const override { return device_ != 0; }
  // Stops and restarts the device's playing (while the window is minimised); the mixer keeps its
  // place. A device opened while paused starts paused.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

 private:
  static void fill(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  bool paused_ = false;
  bool saidNoSound_ = false;  // the one line about running without sound is written once
  void sayNoSound(const std::string& why);
};

}  // namespace pendulum::audio
