// MIO reader on arbitrary bytes: opening, decoding whole, and streaming with restarts and seeks
// must fail cleanly or agree with each other. Short sounds that decode are coded again and must
// decode to the same samples.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "media/mio.h"
#include "media/mio_encoder.h"

using namespace pendulum::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MioLimits limits;
  limits.maxPcmBytes = std::uint64_t{1} << 20;
  MioFile file = MioFile::open(std::span<const std::uint8_t>(data, size), limits);
  if (!file.ok()) return 0;
  MioFile::DecodeResult whole = file.decodeAll();

  // Streaming gives the same samples as the whole decoding, up to where the blocks end.
  MioStream stream(file);
  std::vector<std::uint8_t> streamed;
  int blocks = 0;
  while (blocks < 64 && stream.next()) {
    streamed.insert(streamed.end(), stream.pcm().begin(), stream.pcm().end());
    ++blocks;
  }
  if (whole.ok() && !stream.failed() && !streamed.empty() && streamed.size() <= whole.pcm.bytes.size() &&
      std::memcmp(streamed.data(), whole.pcm.bytes.data(), streamed.size()) != 0)
    std::abort();
  stream.restart();
  stream.next();
  if (stream.rewind()) stream.next();
  stream.seek(file.sampleCount() / 2);
  stream.next();

  if (whole.ok() && whole.pcm.frames() > 0 && whole.pcm.frames() <= 4096) {
    MioEncodeOptions o;
    o.blockSamples = 1000;
    if (file.loopStart() > 0) o.rewindPoint = static_cast<std::uint32_t>(file.loopStart());
    MioFile again = MioFile::open(encodeMio(whole.pcm, o), limits);
    MioFile::DecodeResult back = again.decodeAll();
    if (!back.ok() || back.pcm.bytes != whole.pcm.bytes) std::abort();
  }
  return 0;
}
