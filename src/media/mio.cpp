/*
 * Turns a sound file's bytes into PCM, either whole or block by block. MioFile::build() checks the
 * container and header and lists the sound blocks with their start samples; SoundBlockDecoder then
 * expands one block at a time. Its code trees carry over between blocks, so decoding has to run in
 * order from a block with the restart flag. decodeAll() uses these flags to split the work among
 * threads, and MioStream::seek() to find where decoding must begin.
 */
#include "media/mio.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "media/bit_stream.h"
#include "media/messages.h"
#include "media/sample_code.h"
#include "util/command_integer.h"

namespace pendulum::media {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// Splits the text into lines that keep their line break. A line starting with # opens a tag, ##
// stands for a literal # in the value, and other lines extend the latest tag: "#title\nA\n##b"
// gives title the value "A\n#b". Text that doesn't start with # becomes one comment tag.
std::vector<DescriptionTag> parseDescriptionTags(std::string_view text) {
  std::vector<DescriptionTag> tags;
  if (text.empty() || text.front() != '#') {
    tags.push_back({"comment", std::string(text)});
    return tags;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    std::size_t end = eol == std::string_view::npos ? text.size() : eol + 1;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (line.size() >= 2 && line[0] == '#' && line[1] == '#') {
      // Lines ahead of the first tag have no value to join and are dropped.
      if (!tags.empty()) tags.back().value.append(line.substr(1));
    } else if (!line.empty() && line[0] == '#') {
      std::size_t i = 1;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      std::size_t j = i;
      while (j < line.size() && !isSpace(line[j])) ++j;
      tags.push_back({std::string(line.substr(i, j - i)), {}});
    } else if (!tags.empty()) {
      tags.back().value.append(line);
    }
  }
  for (auto& t : tags) {
    while (!t.value.empty() && isSpace(t.value.back())) t.value.pop_back();
  }
  return tags;
}

std::int32_t parseCommandInteger(std::string_view text) { return util::readCommandInteger(text).value; }

// Decodes lossless sound blocks, keeping the code trees, the current tree and the owed zeros
// from one block to the next unless a block asks for a restart.
class SoundBlockDecoder {
 public:
  // Decodes `block` and writes its first `frames` frames (at most block.samples) to `out`,
  // interleaved. False on damaged data, a missing first restart, or a block larger than the limit.
  bool decode(const MioBlock& block, std::uint32_t channels, std::uint32_t bits, std::uint64_t maxBytes,
              std::uint8_t* out, std::size_t frames) {
    if (!block.valid) return false;
    if (block.restart) {
      trees_.reset();
      started_ = true;
    } else if (!started_) {
      return false;
    }
    const std::size_t n = block.samples;
    const std::size_t k = channels;
    const std::size_t bytes = bits / 8;
    if (static_cast<std::uint64_t>(n) * k * bytes > maxBytes) return false;
    raw_.resize(n * k * bytes);
    BitReader in(block.coded);
    // Expands the whole block even if fewer frames are wanted, since the next block builds on the
    // state the trees have after it.
    if (!trees_.decode(in, raw_.data(), raw_.size())) return false;
    // An empty block (or one past the end of the sound) writes nothing; `out` may then be null.
    if (frames == 0 || n == 0) return true;
    if (bits == 8) {
      // Samples lie channel after channel in raw_, as differences modulo 256 that start from 0 in
      // each block: 128, 1, 255 gives 128, 129, 128.
      for (std::size_t c = 0; c < k; ++c) {
        const std::uint8_t* src = raw_.data() + c * n;
        std::uint8_t* dst = out + c;
        std::uint8_t acc = 0;
        for (std::size_t j = 0; j < frames; ++j) {
          acc = static_cast<std::uint8_t>(acc + src[j]);
          dst[j * k] = acc;
        }
      }
    } else {
      for (std::size_t c = 0; c < k; ++c) {
        // Each channel holds n high bytes, then n low bytes. They form second-order differences: d
        // sums the stored values and s sums d, so 5, 0, 0 gives the samples 5, 10, 15.
        const std::uint8_t* h = raw_.data() + c * 2 * n;
        const std::uint8_t* g = h + n;
        std::uint8_t* dst = out + 2 * c;
        std::uint16_t d = 0;
        std::uint16_t s = 0;
        for (std::size_t j = 0; j < frames; ++j) {
          // The high byte comes flipped when the low byte is 128 or more.
          const auto high = static_cast<std::uint8_t>(h[j] ^ (0u - (g[j] >> 7)));
          // For example, a stored high byte of 0 with low byte 255 becomes 0xFFFF, which adds -1
          // modulo 65536.
          d = static_cast<std::uint16_t>(d + (g[j] | high << 8));
          s = static_cast<std::uint16_t>(s + d);
          dst[j * 2 * k] = static_cast<std::uint8_t>(s);
          dst[j * 2 * k + 1] = static_cast<std::uint8_t>(s >> 8);
        }
      }
    }
    return true;
  }

  // The same into `out`, resized to the whole block.
  bool decode(const MioBlock& block, std::uint32_t channels, std::uint32_t bits, std::uint64_t maxBytes,
              std::vector<std::uint8_t>& out) {
    // An oversized block leaves `out` as it was; the call below fails on the same limit before it
    // writes.
    if (static_cast<std::uint64_t>(block.samples) * channels * (bits / 8) <= maxBytes)
      out.resize(static_cast<std::size_t>(block.samples) * channels * (bits / 8));
    return decode(block, channels, bits, maxBytes, out.data(), block.samples);
  }

  // Makes the next block need the restart flag; that block then clears the trees.
  void reset() { started_ = false; }

 private:
  TreeSampleDecoder trees_;
  std::vector<std::uint8_t> raw_;
  bool started_ = false;
};

MioFile MioFile::open(std::span<const std::uint8_t> bytes, const MioLimits& limits) {
  return open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), limits);
}

MioFile MioFile::open(std::vector<std::uint8_t>&& bytes, const MioLimits& limits) {
  auto d = std::make_shared<Data>();
  d->bytes = std::move(bytes);
  d->limits = limits;
  return build(std::move(d));
}

MioFile MioFile::build(std::shared_ptr<Data> d) {
  MioFile f;
  f.data_ = d;
  Container c = readContainer(d->bytes);
  d->header = c.header;
  d->detail = c.detail;
  if (c.error == ContainerError::NoInfo || (c.error == ContainerError::None && !c.header.sound)) {
    d->error = kMsgSoundNoInfo;
    return f;
  }
  if (c.error != ContainerError::None) {
    d->error = kMsgSoundContainerFailed;
    return f;
  }
  // Both checks above have to come first: they rule out a missing sound header.
  d->info = *c.header.sound;
  const SoundInfo& s = d->info;
  if (s.transformation != kLosslessTransformation || s.architecture != -4 || (s.channels != 1 && s.channels != 2) ||
      (s.bitsPerSample != 8 && s.bitsPerSample != 16)) {
    d->error = kMsgSoundUnsupported;
    return f;
  }
  if (c.header.description) {
    d->tags = parseDescriptionTags(*c.header.description);
    for (const auto& t : d->tags)
      if (t.name == "rewind-point") d->rewindPoint = parseCommandInteger(t.value);
  }
  if (c.stream) {
    RecordCursor cursor(*c.stream);
    Record r;
    std::uint64_t start = 0;
    while (cursor.next(r)) {
      if (!r.is(kIdSoundStream)) continue;
      MioBlock b;
      b.start = start;
      if (r.data.size() < 8) {
        // A record too short for its 8-byte head stays in the list as invalid, so the file still
        // opens and the error appears when decoding reaches it.
        b.valid = false;
      } else {
        b.restart = (r.data[1] & 1) != 0;
        b.samples = readU32(r.data, 4);
        // A span into the record, not a copy, so the file's bytes have to live as long as the
        // blocks; Data holds both.
        b.coded = r.data.subspan(8);
      }
      start += b.samples;
      d->blocks.push_back(b);
    }
    if (cursor.failed()) {
      d->blocks.clear();
      d->error = kMsgSoundContainerFailed;
    }
  }
  return f;
}

// A missing, negative or too large rewind point means looping from the beginning: with 1000
// samples, 999 is accepted and 1000 gives 0.
std::uint64_t MioFile::loopStart() const {
  if (!data_->rewindPoint || *data_->rewindPoint < 0) return 0;
  const auto rp = static_cast<std::uint64_t>(*data_->rewindPoint);
  return rp < sampleCount() ? rp : 0;
}

std::size_t MioFile::restartBlocks() const {
  return static_cast<std::size_t>(
      std::count_if(blocks().begin(), blocks().end(), [](const MioBlock& b) { return b.restart; }));
}

MioFile::DecodeResult MioFile::decodeAll(unsigned threads) const {
  DecodeResult res;
  if (!ok()) {
    res.error = error();
    return res;
  }
  const SoundInfo& s = info();
  res.pcm.channels = s.channels;
  res.pcm.bitsPerSample = s.bitsPerSample;
  res.pcm.sampleRate = s.sampleRate;
  const std::size_t frameBytes = res.pcm.bytesPerFrame();
  const std::uint64_t total = s.sampleCount;
  if (blocks().empty() || total * frameBytes > limits().maxPcmBytes) {
    res.error = kMsgSoundNoData;
    return res;
  }
  try {
    // Starts from silence, which is 0x80 for 8-bit samples, so frames that no block covers stay
    // silent.
    res.pcm.bytes.assign(static_cast<std::size_t>(total * frameBytes), s.bitsPerSample == 8 ? 0x80 : 0);
    // A block with the restart flag needs nothing from the blocks before it, so the stretches
    // from one restart to the next are decoded independently, several at once when the sound has
    // more than one. Each writes only its own blocks' frames.
    std::vector<std::size_t> stretch;  // first block of each stretch, then the end
    std::size_t used = 0;
    for (const MioBlock& b : blocks()) {
      if (b.start >= total) break;  // blocks beyond the sample count are dropped
      // The first block opens a stretch even without the flag, and the decoder then refuses it.
      // Flags 1, 0, 1, 0, 0 give the list 0, 2, 5: two stretches.
      if (used == 0 || b.restart) stretch.push_back(used);
      ++used;
    }
    stretch.push_back(used);
    const std::size_t stretches = stretch.size() - 1;
    std::atomic<std::size_t> nextStretch{0};
    std::atomic<bool> failed{false};
    // Run by the caller and the helpers alike. The atomic counter hands each stretch to one
    // worker, and exceptions are caught inside because one leaving a thread would end the program.
    const auto work = [&]() noexcept {
      try {
        SoundBlockDecoder decoder;
        for (std::size_t k = nextStretch++; k < stretches && !failed; k = nextStretch++) {
          for (std::size_t i = stretch[k]; i < stretch[k + 1]; ++i) {
            const MioBlock& b = blocks()[i];
            const std::uint64_t frames = std::min<std::uint64_t>(b.samples, total - b.start);
            if (!decoder.decode(b, s.channels, s.bitsPerSample, limits().maxPcmBytes,
                                res.pcm.bytes.data() + b.start * frameBytes, static_cast<std::size_t>(frames))) {
              failed = true;
              return;
            }
          }
        }
      } catch (...) {  // out of memory for a decoder's trees or block buffer
        failed = true;
      }
    };
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDecodeThreads);
    // Declared after everything the workers use, so that if an exception leaves this scope the
    // jthread destructors join before those variables go away.
    std::vector<std::jthread> helpers;
    helpers.reserve(std::min<std::size_t>(threads, stretches));
    // Counts from 1 because the caller works too: 4 threads and 2 stretches start one helper.
    for (std::size_t i = 1; i < std::min<std::size_t>(threads, stretches); ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones running share the work
      }
    }
    work();
    for (auto& h : helpers) h.join();
    if (failed) {
      res.error = kMsgSoundNoData;
      res.pcm.bytes.clear();
    }
  } catch (const std::bad_alloc&) {
    res.error = kMsgSoundNoData;
    res.pcm.bytes.clear();
  }
  return res;
}

MioStream::MioStream(MioFile file) : file_(std::move(file)), decoder_(std::make_unique<SoundBlockDecoder>()) {
  if (!file_.ok()) error_ = file_.error();
}
MioStream::~MioStream() = default;
MioStream::MioStream(MioStream&&) noexcept = default;
MioStream& MioStream::operator=(MioStream&&) noexcept = default;

// Decodes the next block into buffer_ and shows it through view_, so a view taken earlier doesn't
// outlast the next decode. After seek(1200) into a block of 500 samples starting at 1000, skip is
// 200, position_ 1200 and the view holds 300 frames.
bool MioStream::next() {
  view_ = {};
  if (failed()) return false;
  const auto& blocks = file_.blocks();
  const std::uint64_t total = file_.sampleCount();
  if (nextBlock_ >= blocks.size() || blocks[nextBlock_].start >= total) return false;
  const MioBlock& b = blocks[nextBlock_];
  const std::size_t frameBytes = static_cast<std::size_t>(file_.channels()) * (file_.bitsPerSample() / 8);
  bool ok = false;
  try {
    ok = decoder_->decode(b, file_.channels(), file_.bitsPerSample(), file_.limits().maxPcmBytes, buffer_);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    error_ = kMsgSoundNoData;
    return false;
  }
  ++nextBlock_;
  const std::uint64_t frames = std::min<std::uint64_t>(b.samples, total - b.start);
  const std::uint64_t skip = std::min(skip_, frames);
  skip_ = 0;
  position_ = b.start + skip;
  view_ = std::span<const std::uint8_t>(buffer_).subspan(static_cast<std::size_t>(skip * frameBytes),
                                                         static_cast<std::size_t>((frames - skip) * frameBytes));
  return true;
}

void MioStream::restart() {
  nextBlock_ = 0;
  skip_ = 0;
  position_ = 0;
  view_ = {};
  decoder_->reset();
  // An error from opening the file is kept; one from decoding is cleared.
  if (file_.ok()) error_.clear();
}

// Finds the block holding the sample, goes back to the nearest restart block and decodes up to the
// target, leaving the target itself for next(). With 1000-sample blocks and a restart on block 0
// only, seek(2300) decodes blocks 0 and 1 and sets skip_ to 300.
bool MioStream::seek(std::uint64_t sample) {
  if (!file_.ok() || sample >= file_.sampleCount()) return false;
  const auto& blocks = file_.blocks();
  std::size_t target = blocks.size();
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].start <= sample && sample - blocks[i].start < blocks[i].samples) target = i;
  // Happens when the blocks hold fewer samples than the header claims; the stream's position is
  // still untouched.
  if (target == blocks.size()) return false;
  std::size_t from = target;
  while (from > 0 && !(blocks[from].valid && blocks[from].restart)) --from;
  // Has to precede the loop and the skip_ assignment below, as it zeroes nextBlock_ and skip_.
  restart();
  // Bring the trees to the state they have at the target block.
  for (nextBlock_ = from; nextBlock_ < target; ++nextBlock_) {
    bool ok = false;
    try {
      ok = decoder_->decode(blocks[nextBlock_], file_.channels(), file_.bitsPerSample(), file_.limits().maxPcmBytes,
                            buffer_);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (!ok) {
      error_ = kMsgSoundNoData;
      return false;
    }
  }
  skip_ = sample - blocks[target].start;
  return true;
}

}  // namespace pendulum::media
