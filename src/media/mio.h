#pragma once
// MIO sounds with the lossless coding. MioFile opens a file held in memory (header checks,
// "SoundInf", the "SoundStm" blocks, the "descript" tags with the loop point "rewind-point");
// decodeAll gives the whole sound as interleaved 8- or 16-bit PCM; MioStream decodes block by
// block for streamed playback and can go back to the first block or to the loop point.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/container.h"

namespace pendulum::media {

// Interleaved PCM: unsigned bytes for 8 bits, little-endian signed 16-bit numbers for 16 bits.
struct Pcm {
  std::uint32_t channels = 0;
  std::uint32_t bitsPerSample = 0;
  std::uint32_t sampleRate = 0;
  std::vector<std::uint8_t> bytes;

  std::size_t bytesPerFrame() const { return static_cast<std::size_t>(channels) * (bitsPerSample / 8); }
  std::uint64_t frames() const { return bytesPerFrame() ? bytes.size() / bytesPerFrame() : 0; }
};

struct MioLimits {
  // Largest PCM buffer a sound or one of its blocks may ask for (512 MiB: about 50 minutes of
  // 44.1 kHz 16-bit stereo).
  std::uint64_t maxPcmBytes = std::uint64_t{512} << 20;
};

struct DescriptionTag {
  std::string name;
  std::string value;
};

// Tags of a "descript" text: a text not starting with "#" is one tag "comment"; otherwise "#name"
// lines start tags, "##" lines are value lines with one "#" dropped, and each value loses its
// trailing white space.
std::vector<DescriptionTag> parseDescriptionTags(std::string_view text);

// A tag value read as an integer of the command files (util/command_integer.h); anything that is
// not such a number reads as 0.
std::int32_t parseCommandInteger(std::string_view text);

struct MioBlock {
  std::span<const std::uint8_t> coded;  // after the 8-byte block header
  bool restart = false;
  bool valid = true;  // false for a record too short to hold the block header
  std::uint32_t samples = 0;  // per channel
  std::uint64_t start = 0;    // position of the block's first sample
};

class MioFile {
 public:
  // Opens a sound from its bytes (the file keeps its own copy, shared with streams made from it).
  static MioFile open(std::span<const std::uint8_t> bytes, const MioLimits& limits = {});
  static MioFile open(std::vector<std::uint8_t>&& bytes, const MioLimits& limits = {});

  bool ok() const { return data_ && data_->error.empty(); }
  const std::string& error() const { return data_->error; }    // failure text, empty when ok
  const std::string& detail() const { return data_->detail; }  // the container reader's message

  const FileHeader& header() const { return data_->header; }
  const SoundInfo& info() const { return data_->info; }
  std::uint32_t channels() const { return data_->info.channels; }
  std::uint32_t bitsPerSample() const { return data_->info.bitsPerSample; }
  std::uint32_t sampleRate() const { return data_->info.sampleRate; }
  std::uint32_t sampleCount() const { return data_->info.sampleCount; }
  const std::vector<DescriptionTag>& tags() const { return data_->tags; }
  // The "rewind-point" tag's value, when the description has one.
  std::optional<std::int32_t> rewindPoint() const { return data_->rewindPoint; }
  // Where a looping stream starts again: the rewind point when it lies inside the sound, else 0.
  std::uint64_t loopStart() const;
  const std::vector<MioBlock>& blocks() const { return data_->blocks; }
  // Blocks with the restart flag: where decoding can start afresh.
  std::size_t restartBlocks() const;
  const MioLimits& limits() const { return data_->limits; }

  struct DecodeResult {
    std::string error;  // empty on success
    Pcm pcm;
    bool ok() const { return error.empty(); }
  };
  // Decodes every block into one buffer of sampleCount() frames (silence where the blocks end
  // early, blocks beyond it dropped). The stretches of blocks between restart flags do not depend
  // on each other; a sound with several is decoded on up to `threads` threads at once (0: one per
  // processor core, at most kMaxDecodeThreads).
  static constexpr unsigned kMaxDecodeThreads = 4;
  DecodeResult decodeAll(unsigned threads = 0) const;

 private:
  struct Data {
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::string detail;
    FileHeader header;
    SoundInfo info;
    std::vector<DescriptionTag> tags;
    std::optional<std::int32_t> rewindPoint;
    std::vector<MioBlock> blocks;
    MioLimits limits;
  };
  static MioFile build(std::shared_ptr<Data> data);
  std::shared_ptr<const Data> data_;
  friend class MioStream;
};

class SoundBlockDecoder;

// Streamed decoding of an open, ok() sound.
class MioStream {
 public:
  explicit MioStream(MioFile file);
  ~MioStream();
  MioStream(MioStream&&) noexcept;
  MioStream& operator=(MioStream&&) noexcept;

  // Decodes the next block. False at the end of the sound or when a block fails (failed()).
  bool next();
  // PCM of the block that next() decoded, from the seek position on, cut at the sound's end.
  std::span<const std::uint8_t> pcm() const { return view_; }
  // Position of pcm()'s first frame.
  std::uint64_t position() const { return position_; }
  // Back to the first block.
  void restart();
  // Makes next() continue at `sample`, decoding from the closest restart block before it. False
  // (and nothing changed) for a position outside the sound; false with failed() on bad data.
  bool seek(std::uint64_t sample);
  // Seeks to the loop start (the rewind point, else 0).
  bool rewind() { return seek(file_.loopStart()); }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const MioFile& file() const { return file_; }

 private:
  MioFile file_;
  std::unique_ptr<SoundBlockDecoder> decoder_;
  std::size_t nextBlock_ = 0;
  std::uint64_t skip_ = 0;
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::span<const std::uint8_t> view_;
  std::string error_;
};

}  // namespace pendulum::media
