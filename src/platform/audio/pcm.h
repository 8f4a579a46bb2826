#pragma once
// What a sound hands to the mixer: interleaved PCM in the sound's own format, either all of it at
// once or block by block from a decoder that can go back to its first block.
#include <cstdint>
#include <vector>

namespace pendulum::audio {

// The output: 44,100 frames per second, stereo, signed 16-bit.
inline constexpr std::uint32_t kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

struct PcmFormat {
  int channels = 0;             // 1 or 2
  int bitsPerSample = 0;        // 8 (unsigned) or 16 (signed, little-endian)
  std::uint32_t sampleRate = 0;  // frames per second, not 0

  bool playable() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate > 0;
  }
  int bytesPerFrame() const { return channels * bitsPerSample / 8; }
};

// A sound decoded while it plays.
class PcmStream {
 public:
  virtual ~PcmStream() = default;
  virtual PcmFormat format() const = 0;
  // Appends the next block's interleaved samples to `out`. False at the end of the data or when
  // the block cannot be decoded.
  virtual bool nextBlock(std::vector<std::uint8_t>& out) = 0;
  // Goes back to the first block. False when the stream cannot be restarted.
  virtual bool restart() = 0;
  // Makes the next block begin at frame `frame`. A stream that cannot do this cheaply returns
  // false, and the player decodes from the first block and skips up to the frame instead.
  virtual bool seek(std::uint64_t /*frame*/) { return false; }
};

}  // namespace pendulum::audio
