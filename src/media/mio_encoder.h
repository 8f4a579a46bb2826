#pragma once
// Writes MIO sounds with the lossless coding (architecture -4), 8 or 16 bits, mono or stereo,
// optionally with a loop point stored as the "rewind-point" description tag. MioFile reads the
// result back to the same samples.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "media/mio.h"

namespace pendulum::media {

struct MioEncodeOptions {
  std::uint32_t blockSamples = 16384;  // samples per channel in each block
  // Written as the "rewind-point" tag; a block with the restart flag starts exactly there, so a
  // looping stream can jump to it without decoding from the start.
  std::optional<std::uint32_t> rewindPoint;
  bool restartEveryBlock = false;
  // A block with the restart flag comes at least this many samples after the last one (0: only
  // the first block and the one at the rewind point). Nothing before a restart is needed to
  // decode from it: a stream seeks to it at once, and a sound decoded whole spreads the stretches
  // between restarts over the processor's cores. The default costs about 2 % in size.
  std::uint32_t restartInterval = 65536;
};

class MioEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws MioEncodeError for sounds the lossless coding cannot carry.
std::vector<std::uint8_t> encodeMio(const Pcm& pcm, const MioEncodeOptions& options = {});

}  // namespace pendulum::media
