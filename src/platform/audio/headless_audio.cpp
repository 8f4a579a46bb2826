/*
 * Turns virtual milliseconds into a total frame target and mixes the shortfall block by block,
 * passing each block to the sink if one is set.
 */
#include "platform/audio/headless_audio.h"

#include <algorithm>

namespace pendulum::audio {
namespace {
constexpr std::uint64_t kBlockFrames = 4096;
}  // namespace

bool HeadlessAudioOutput::open() {
  open_ = true;
  return true;
}

void HeadlessAudioOutput::close() { open_ = false; }

void HeadlessAudioOutput::advance(std::uint32_t ms) {
  elapsedMs_ += ms;
  // Taken from the total time so that rounding does not add up: 16 ms gives 705, 32 ms gives 1411.
  const std::uint64_t target = elapsedMs_ * kOutputRate / 1000;
  if (target > framesMixed_) mixFrames(target - framesMixed_);
}

void HeadlessAudioOutput::mixFrames(std::uint64_t frames) {
  block_.resize(kBlockFrames * kOutputChannels);
  while (frames > 0) {
    const std::uint64_t n = std::min(frames, kBlockFrames);
    mixer_.mix(block_.data(), static_cast<std::size_t>(n));
    if (sink_) sink_->write(block_.data(), static_cast<std::size_t>(n));
    frames -= n;
    framesMixed_ += n;
  }
}

}  // namespace pendulum::audio
