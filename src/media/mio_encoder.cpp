/*
 * Turns PCM into a complete MIO file in memory. The sound is first cut into blocks, some flagged
 * as restarts. Each stretch from one restart up to the next is then turned into difference bytes
 * and coded with one set of adaptive trees, which blocks of the stretch share and must pass
 * through in order. Finally the header section is written, followed by a stream section with one
 * record per block.
 */
#include "media/mio_encoder.h"

#include <algorithm>
#include <string>

#include "media/bit_stream.h"
#include "media/sample_code.h"

namespace pendulum::media {

namespace {

// The samples a block codes: per channel, 8-bit first differences, or for 16 bits the second
// differences split into a high-byte half and a low-byte half.
void blockSamples(const Pcm& pcm, std::uint64_t start, std::size_t n, std::uint8_t* out) {
  const std::size_t k = pcm.channels;
  if (pcm.bitsPerSample == 8) {
    for (std::size_t c = 0; c < k; ++c) {
      // Differences start from zero in every block, so undoing them never needs samples of the
      // block before. Channels are stored one after the other, not interleaved.
      std::uint8_t prev = 0;
      for (std::size_t j = 0; j < n; ++j) {
        const std::uint8_t x = pcm.bytes[(static_cast<std::size_t>(start) + j) * k + c];
        out[c * n + j] = static_cast<std::uint8_t>(x - prev);
        prev = x;
      }
    }
    return;
  }
  for (std::size_t c = 0; c < k; ++c) {
    std::uint8_t* h = out + c * 2 * n;
    std::uint8_t* g = h + n;
    std::uint16_t prevSample = 0;
    std::uint16_t prevDiff = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t at = ((static_cast<std::size_t>(start) + j) * k + c) * 2;
      const std::uint16_t s = static_cast<std::uint16_t>(pcm.bytes[at] | pcm.bytes[at + 1] << 8);
      const std::uint16_t d = static_cast<std::uint16_t>(s - prevSample);
      const std::uint16_t v = static_cast<std::uint16_t>(d - prevDiff);
      prevSample = s;
      prevDiff = d;
      g[j] = static_cast<std::uint8_t>(v);
      // Flipping the high byte when the low byte is 128 or more turns small negative differences
      // into zeros, which the run coding shortens: -97 is 0xFF9F, giving low 0x9F and high 0x00.
      // In return, +128 (0x0080) gets the high byte 0xFF.
      h[j] = static_cast<std::uint8_t>((v >> 8) ^ (g[j] >= 128 ? 0xFF : 0));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> encodeMio(const Pcm& pcm, const MioEncodeOptions& o) {
  if (pcm.channels != 1 && pcm.channels != 2) throw MioEncodeError("channel count must be 1 or 2");
  if (pcm.bitsPerSample != 8 && pcm.bitsPerSample != 16) throw MioEncodeError("bits per sample must be 8 or 16");
  if (o.blockSamples == 0) throw MioEncodeError("blocks need at least one sample");
  // The channel and bit checks above must come first: they keep the divisor from being zero.
  if (pcm.bytes.size() % pcm.bytesPerFrame() != 0) throw MioEncodeError("PCM data ends inside a frame");
  const std::uint64_t total = pcm.frames();
  if (total > 0xFFFFFFFFu) throw MioEncodeError("too many samples");
  // The tag is read back as a signed 32-bit number, hence this limit.
  if (o.rewindPoint && *o.rewindPoint > 0x7FFFFFFFu) throw MioEncodeError("rewind point out of range");

  // Cut the sound into blocks; a block also starts at the rewind point.
  struct Cut {
    std::uint64_t start;
    std::size_t samples;
    bool restart;
  };
  std::vector<Cut> cuts;
  std::uint64_t lastRestart = 0;
  for (std::uint64_t pos = 0; pos < total;) {
    std::uint64_t end = std::min<std::uint64_t>(total, pos + o.blockSamples);
    bool restart = cuts.empty() || o.restartEveryBlock || (o.rewindPoint && pos == *o.rewindPoint) ||
                   (o.restartInterval != 0 && pos - lastRestart >= o.restartInterval);
    if (restart) lastRestart = pos;
    // Shortens the block that would run across the rewind point, so that the next one starts on
    // it. With 16384-sample blocks and a point at 20000, the blocks start at 0, 16384, 20000 and
    // 36384. A point at or past the sound's end cuts nothing, though its tag is still written.
    if (o.rewindPoint && pos < *o.rewindPoint && *o.rewindPoint < end) end = *o.rewindPoint;
    cuts.push_back({pos, static_cast<std::size_t>(end - pos), restart});
    pos = end;
  }

  const std::size_t bytesPerSample = pcm.bitsPerSample / 8;
  std::vector<std::vector<std::uint8_t>> coded(cuts.size());
  TreeSampleEncoder trees;
  std::vector<std::uint8_t> segment;
  // Code one stretch of blocks between restarts at a time: a zero run may reach into the next block.
  for (std::size_t first = 0; first < cuts.size();) {
    std::size_t last = first + 1;
    while (last < cuts.size() && !cuts[last].restart) ++last;
    segment.clear();
    std::vector<std::size_t> offsets;
    for (std::size_t b = first; b < last; ++b) {
      offsets.push_back(segment.size());
      const std::size_t size = cuts[b].samples * pcm.channels * bytesPerSample;
      segment.resize(segment.size() + size);
      blockSamples(pcm, cuts[b].start, cuts[b].samples, segment.data() + offsets.back());
    }
    // The closing offset gives the last block an end, so block b always spans two neighbouring
    // entries.
    offsets.push_back(segment.size());
    // Trees start empty exactly where the restart flag is set, because the decoder can only
    // rebuild them from there.
    trees.reset();
    for (std::size_t b = first; b < last; ++b) {
      // Each block gets its own bit writer while the trees carry on. A block wholly inside an
      // earlier block's zero run adds no codes.
      BitWriter w;
      trees.encode(w, segment, offsets[b - first], offsets[b - first + 1]);
      coded[b] = w.finish();
    }
    first = last;
  }

  SoundInfo info;
  info.version = 0x00020100;
  info.transformation = kLosslessTransformation;
  info.architecture = -4;
  info.channels = pcm.channels;
  info.sampleRate = pcm.sampleRate;
  info.sampleCount = static_cast<std::uint32_t>(total);
  info.bitsPerSample = pcm.bitsPerSample;

  ContainerWriter file("MIO sound file");
  file.begin(kIdHeader);
  std::array<std::uint8_t, 20> fileHeader{};
  putU32(fileHeader.data(), kMaxFileVersion);
  file.record(kIdFileHeader, fileHeader);
  const auto infoBytes = info.serialize();
  file.record(kIdSoundInfo, infoBytes);
  if (o.rewindPoint) {
    const std::string text = "#rewind-point\r\n" + std::to_string(*o.rewindPoint) + "\r\n";
    file.record(kIdDescription, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  file.end();
  file.begin(kIdStream);
  for (std::size_t b = 0; b < cuts.size(); ++b) {
    // The 8-byte block header holds the restart flag in byte 1 and the samples per channel from
    // byte 4; its other bytes stay zero.
    std::vector<std::uint8_t> record(8 + coded[b].size(), 0);
    record[1] = cuts[b].restart ? 1 : 0;
    putU32(&record[4], static_cast<std::uint32_t>(cuts[b].samples));
    std::copy(coded[b].begin(), coded[b].end(), record.begin() + 8);
    file.record(kIdSoundStream, record);
  }
  file.end();
  return file.finish();
}

}  // namespace pendulum::media
