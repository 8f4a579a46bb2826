#pragma once
// The output of a headless run: nothing is played; the mix is computed on demand as the virtual
// clock moves and handed to an optional sink (a WAV file), so that tests hear what was played.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_output.h"

namespace pendulum::audio {

class HeadlessAudioOutput : public AudioOutput {
 public:
  bool open() override;
  void close() override;
  bool isOpen() const override { return open_; }

  // Mixes the output of `ms` more milliseconds of the virtual clock. Fractions of a frame are
  // carried over, so 16 ms per update gives 705 or 706 frames and exactly 44,100 per second.
  void advance(std::uint32_t ms);
  // Mixes exactly `frames` more frames.
  void mixFrames(std::uint64_t frames);

  // Every mixed block goes to `sink` (not owned) from now on; nullptr: none.
  void setSink(MixSink* sink) { sink_ = sink; }
  std::uint64_t framesMixed() const { return framesMixed_; }

 private:
  bool open_ = false;
  MixSink* sink_ = nullptr;
  std::uint64_t elapsedMs_ = 0;
  std::uint64_t framesMixed_ = 0;
  std::vector<std::int16_t> block_;
};

}  // namespace pendulum::audio
