#pragma once
// The sound output the game plays through: a mixer and whatever drives it (the SDL audio device,
// or the headless runner's virtual clock).
#include <cstddef>
#include <cstdint>

#include "platform/audio/mixer.h"

namespace pendulum::audio {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Starts the output at 44,100 Hz, stereo, 16 bits; nothing happens when it is already open.
  // False when no device could be opened: players can still be played and stopped, but nothing
  // is heard.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  Mixer& mixer() { return mixer_; }

 protected:
  Mixer mixer_;
};

// Receives the mixed output (interleaved left, right).
class MixSink {
 public:
  virtual ~MixSink() = default;
  virtual void write(const std::int16_t* samples, std::size_t frames) = 0;
};

// The process-wide output. Without one installed, an output that is never driven: sounds can be
// played and stopped but nothing is mixed.
AudioOutput& audioOutput();
// Installs the process-wide output (not owned); nullptr restores the silent one.
void setAudioOutput(AudioOutput* output);

}  // namespace pendulum::audio
