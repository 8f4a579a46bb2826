#pragma once
// Small sources for driving the mixer in tests.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/audio/mixer.h"

namespace pendulum::audio::testing {

// Interleaved 16-bit samples as little-endian bytes.
inline std::vector<std::uint8_t> pcm16(std::span<const std::int16_t> samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) {
    out.push_back(static_cast<std::uint8_t>(s & 0xFF));
    out.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
  }
  return out;
}

// A mono 16-bit 44,100 Hz stream served in blocks of `blockFrames` from `samples`; a seekable one
// can begin its next block anywhere.
class FakeStream : public PcmStream {
 public:
  FakeStream(std::vector<std::int16_t> samples, std::size_t blockFrames, bool seekable = false)
      : samples_(std::move(samples)), blockFrames_(blockFrames), seekable_(seekable) {}

  PcmFormat format() const override { return {1, 16, 44100}; }
  bool nextBlock(std::vector<std::uint8_t>& out) override {
    if (next_ >= samples_.size()) return false;
    const std::size_t n = std::min(blockFrames_, samples_.size() - next_);
    auto bytes = pcm16(std::span<const std::int16_t>(samples_).subspan(next_, n));
    out.insert(out.end(), bytes.begin(), bytes.end());
    next_ += n;
    return true;
  }
  bool restart() override {
    ++restarts;
    next_ = 0;
    return true;
  }
  bool seek(std::uint64_t frame) override {
    if (!seekable_ || frame >= samples_.size()) return false;
    ++seeks;
    next_ = static_cast<std::size_t>(frame);
    return true;
  }

  int restarts = 0;
  int seeks = 0;

 private:
  std::vector<std::int16_t> samples_;
  std::size_t blockFrames_;
  bool seekable_;
  std::size_t next_ = 0;
};

}  // namespace pendulum::audio::testing
