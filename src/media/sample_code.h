#pragma once
// The three sample codes of the lossless data, each as a decoder and its mirror encoder:
//   GammaRun*  architecture -1: alternating zero runs and value runs, gamma-coded;
//   Tree*      architecture -4: one adaptive code tree per previous sample, zero runs in tree 256
//              (also the sample code of the lossless sounds);
//   Model*     architecture -16: one frequency model per previous sample, range-coded.
// Decoders fill a caller's buffer and allocate only when constructed. Encoders take the whole
// sample sequence of a coding segment, because a zero run may carry on into later blocks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/bit_stream.h"
#include "media/code_tree.h"
#include "media/frequency_model.h"

namespace pendulum::media {

// Longest run any encoder writes (gamma numbers stay below 2^30).
inline constexpr std::uint32_t kMaxRun = (1u << 30) - 1;

// Reads a value with a code tree; an escape reads the value with `escape` and adds it.
template <typename EscapeRead>
std::uint32_t decodeTreeValue(CodeTree& tree, BitReader& in, EscapeRead escape) {
  std::uint32_t v = tree.decode(in);
  if (v == CodeTree::kEscape) {
    v = escape(in);
    tree.add(v);
  }
  return v;
}
std::uint32_t decodeTreeByte(CodeTree& tree, BitReader& in);
void encodeTreeByte(CodeTree& tree, BitWriter& out, std::uint32_t value);

class GammaRunDecoder {
 public:
  // Reads the kind of the first run (0: zeros, 1: values).
  void restart(BitReader& in);
  // Fills out[0..n); false when the data ran out.
  bool decode(BitReader& in, std::uint8_t* out, std::size_t n);

 private:
  bool valueRun_ = false;
  std::uint32_t left_ = 0;
};

class GammaRunEncoder {
 public:
  // `samples` is the segment the runs may span (up to the next restart).
  void restart(BitWriter& out, std::span<const std::uint8_t> samples, std::size_t pos);
  // Writes samples [begin, end) of the segment.
  void encode(BitWriter& out, std::span<const std::uint8_t> samples, std::size_t begin, std::size_t end);

 private:
  bool valueRun_ = false;
  std::uint32_t left_ = 0;
};

class TreeSampleDecoder {
 public:
  TreeSampleDecoder();
  // Empties the 257 trees, makes tree 0 current and owes no zeros.
  void reset();
  bool decode(BitReader& in, std::uint8_t* out, std::size_t n);

 private:
  std::vector<ByteDecodeTree> trees_;  // by previous sample
  DecodeTree runs_;                    // zero-run lengths
  std::uint32_t current_ = 0;
  std::uint64_t owed_ = 0;
};

class TreeSampleEncoder {
 public:
  TreeSampleEncoder();
  void reset();
  // Writes what a decoder asked for samples [begin, end) of `samples` reads; a zero run may
  // reach past `end` (the decoder then owes those zeros to the next call).
  void encode(BitWriter& out, std::span<const std::uint8_t> samples, std::size_t begin, std::size_t end);

 private:
  std::unique_ptr<std::array<CodeTree, 257>> trees_;
  std::uint32_t current_ = 0;
  std::size_t next_ = 0;  // first sample not yet covered
};

class ModelSampleDecoder {
 public:
  ModelSampleDecoder();
  // Fresh models, model 0 current, no zeros owed, and the range decoder started on `in`.
  void start(BitReader& in);
  bool decode(std::uint8_t* out, std::size_t n);
  RangeDecoder& range() { return range_; }

 private:
  std::unique_ptr<std::array<FrequencyModel, 257>> models_;  // 256 sample models, then run lengths
  RangeDecoder range_;
  BitReader* in_ = nullptr;
  std::uint32_t current_ = 0;
  std::uint32_t owed_ = 0;
};

class ModelSampleEncoder {
 public:
  ModelSampleEncoder();
  void start(BitWriter& out);
  void encode(std::span<const std::uint8_t> samples, std::size_t begin, std::size_t end);
  void finish() { range_.finish(); }
  RangeEncoder& range() { return range_; }

 private:
  std::unique_ptr<std::array<FrequencyModel, 257>> models_;
  RangeEncoder range_;
  std::uint32_t current_ = 0;
  std::size_t next_ = 0;
};

}  // namespace pendulum::media
