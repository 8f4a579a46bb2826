#include "media/sample_code.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace pendulum::media {

namespace {

std::size_t zeroRun(std::span<const std::uint8_t> s, std::size_t pos, std::size_t cap) {
  std::size_t end = std::min(s.size(), pos + cap);
  std::size_t i = pos;
  while (i < end && s[i] == 0) ++i;
  return i - pos;
}

std::size_t valueRun(std::span<const std::uint8_t> s, std::size_t pos, std::size_t cap) {
  std::size_t end = std::min(s.size(), pos + cap);
  std::size_t i = pos;
  while (i < end && s[i] != 0) ++i;
  return i - pos;
}

}  // namespace

std::uint32_t decodeTreeByte(CodeTree& tree, BitReader& in) {
  return decodeTreeValue(tree, in, [](BitReader& r) { return r.bits(8); });
}

void encodeTreeByte(CodeTree& tree, BitWriter& out, std::uint32_t value) {
  if (!tree.encode(value, out)) {
    out.bits(value, 8);
    tree.add(value);
  }
}

// ---- architecture -1 ----

void GammaRunDecoder::restart(BitReader& in) {
  valueRun_ = in.bit() != 0;
  left_ = 0;
}

bool GammaRunDecoder::decode(BitReader& in, std::uint8_t* out, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    if (left_ == 0) {
      left_ = in.gamma();
      if (in.failed()) return false;
    }
    std::size_t k = std::min<std::size_t>(left_, n - i);
    if (valueRun_) {
      for (std::size_t j = 0; j < k; ++j) {
        std::uint32_t sign = in.bit();
        std::uint32_t g = in.gamma();
        out[i + j] = static_cast<std::uint8_t>(sign ? 0u - g : g);
      }
      if (in.overrun()) return false;
    } else {
      std::memset(out + i, 0, k);
    }
    i += k;
    left_ -= static_cast<std::uint32_t>(k);
    if (left_ == 0) valueRun_ = !valueRun_;
  }
  return !in.failed();
}

void GammaRunEncoder::restart(BitWriter& out, std::span<const std::uint8_t> samples, std::size_t pos) {
  valueRun_ = pos < samples.size() && samples[pos] != 0;
  out.bit(valueRun_ ? 1 : 0);
  left_ = 0;
}

void GammaRunEncoder::encode(BitWriter& out, std::span<const std::uint8_t> samples, std::size_t begin,
                             std::size_t end) {
  std::size_t pos = begin;
  while (pos < end) {
    if (left_ == 0) {
      std::size_t len = valueRun_ ? valueRun(samples, pos, kMaxRun) : zeroRun(samples, pos, kMaxRun);
      // Runs alternate, so a run always starts on a sample of its kind; only a run cut at kMaxRun
      // could break that, and no picture or block holds that many samples.
      if (len == 0 || len == kMaxRun) throw std::length_error("run too long for the gamma code");
      out.gamma(static_cast<std::uint32_t>(len));
      left_ = static_cast<std::uint32_t>(len);
    }
    std::size_t k = std::min<std::size_t>(left_, end - pos);
    if (valueRun_) {
      for (std::size_t j = 0; j < k; ++j) {
        std::uint32_t v = samples[pos + j];
        if (v <= 128) {
          out.bit(0);
          out.gamma(v);
        } else {
          out.bit(1);
          out.gamma(256 - v);
        }
      }
    }
    pos += k;
    left_ -= static_cast<std::uint32_t>(k);
    if (left_ == 0) valueRun_ = !valueRun_;
  }
}

// ---- architecture -4 ----

TreeSampleDecoder::TreeSampleDecoder() : trees_(256) {}

void TreeSampleDecoder::reset() {
  for (auto& t : trees_) t.clear();
  runs_.clear();
  current_ = 0;
  owed_ = 0;
}

bool TreeSampleDecoder::decode(BitReader& in, std::uint8_t* out, std::size_t n) {
  ByteDecodeTree* const trees = trees_.data();
  std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(owed_, n));
  if (i > 0) std::memset(out, 0, i);  // `out` may be null when n is 0
  owed_ -= i;
  // The reader is copied into a local that stays in registers: stores to `out` could otherwise
  // alias it and force it back to memory for every sample.
  BitReader r = in;
  std::uint32_t current = current_;
  // A tree's update after a value is not needed until that tree is used again, and consecutive
  // samples mostly use different trees. So each update is owed and run a level at a time
  // alongside the walks of the next samples: the processor overlaps the two chains of dependent
  // loads. At most two updates are owed (first the older); a tree's owed update is finished
  // before the tree is walked or changed, and all are finished before returning.
  struct Owed {
    ByteDecodeTree* tree = nullptr;
    std::size_t node = 0;
  };
  Owed older, newer;
  const auto finish = [](Owed& o) {
    o.tree->update(static_cast<int>(o.node));
    o.tree = nullptr;
  };
  while (i < n) {
    ByteDecodeTree& tree = trees[current];
    if (older.tree == &tree) {
      finish(older);
      std::swap(older, newer);
    } else if (newer.tree == &tree) {
      finish(newer);
    }
    const int leaf = tree.walk(r, [&] {
      if (older.tree != nullptr && !older.tree->updateStep(older.node)) {
        older = newer;
        newer.tree = nullptr;
      }
      if (newer.tree != nullptr && !newer.tree->updateStep(newer.node)) newer.tree = nullptr;
    });
    std::uint32_t s = leaf >= 0 ? tree.valueAt(leaf) : ByteDecodeTree::kEscape;
    if (s != ByteDecodeTree::kEscape) [[likely]] {
      // The tree for the next sample is fetched while this one's update waits.
      trees[s].prefetch();
      const Owed now{&tree, static_cast<std::size_t>(leaf)};
      if (older.tree == nullptr) {
        older = now;
      } else {
        if (newer.tree != nullptr) {
          finish(older);
          older = newer;
        }
        newer = now;
      }
    } else {
      if (leaf >= 0) tree.update(leaf);
      s = r.bits(8);
      tree.add(s);
    }
    s &= 0xFF;
    out[i++] = static_cast<std::uint8_t>(s);
    current = s;
    if (s == 0) {
      std::uint32_t run = runs_.decode(r);
      if (run == DecodeTree::kEscape) {
        run = r.gamma();
        runs_.add(run);
      }
      const std::uint64_t more = run > 0 ? run - 1 : 0;
      const std::size_t give = static_cast<std::size_t>(std::min<std::uint64_t>(more, n - i));
      std::memset(out + i, 0, give);
      i += give;
      owed_ = more - give;
    }
    if (r.overrun()) break;  // failed for good: no need to go on
  }
  if (older.tree != nullptr) finish(older);
  if (newer.tree != nullptr) finish(newer);
  in = r;
  current_ = current;
  return !in.failed();
}

TreeSampleEncoder::TreeSampleEncoder() : trees_(std::make_unique<std::array<CodeTree, 257>>()) {}

void TreeSampleEncoder::reset() {
  for (auto& t : *trees_) t.clear();
  current_ = 0;
  next_ = 0;
}

void TreeSampleEncoder::encode(BitWriter& out, std::span<const std::uint8_t> samples, std::size_t begin,
                               std::size_t end) {
  auto& trees = *trees_;
  std::size_t pos = std::max(next_, begin);
  while (pos < end) {
    std::uint32_t s = samples[pos];
    encodeTreeByte(trees[current_], out, s);
    current_ = s;
    if (s == 0) {
      std::size_t run = zeroRun(samples, pos, kMaxRun);  // at least 1: the zero just written
      if (!trees[256].encode(static_cast<std::uint32_t>(run), out)) {
        out.gamma(static_cast<std::uint32_t>(run));
        trees[256].add(static_cast<std::uint32_t>(run));
      }
      pos += run;
    } else {
      ++pos;
    }
  }
  next_ = pos;
}

// ---- architecture -16 ----

ModelSampleDecoder::ModelSampleDecoder() : models_(std::make_unique<std::array<FrequencyModel, 257>>()) {}

void ModelSampleDecoder::start(BitReader& in) {
  for (auto& m : *models_) m.reset();
  in_ = &in;
  current_ = 0;
  owed_ = 0;
  range_.start(in);
}

bool ModelSampleDecoder::decode(std::uint8_t* out, std::size_t n) {
  auto& models = *models_;
  std::size_t i = 0;
  while (i < n) {
    if (owed_ > 0) {
      std::size_t give = std::min<std::size_t>(owed_, n - i);
      std::memset(out + i, 0, give);
      i += give;
      owed_ -= static_cast<std::uint32_t>(give);
      continue;
    }
    int v = 0;
    if (!range_.decode(models[current_], v) || in_->overrun()) return false;
    out[i++] = static_cast<std::uint8_t>(v);
    if (v == 0) {
      int run = 0;
      if (!range_.decode(models[256], run) || run < 0) return false;
      owed_ = static_cast<std::uint32_t>(run);
    }
    current_ = static_cast<std::uint32_t>(v) & 0xFF;
  }
  return !in_->failed();
}

ModelSampleEncoder::ModelSampleEncoder() : models_(std::make_unique<std::array<FrequencyModel, 257>>()) {}

void ModelSampleEncoder::start(BitWriter& out) {
  for (auto& m : *models_) m.reset();
  current_ = 0;
  next_ = 0;
  range_.start(out);
}

void ModelSampleEncoder::encode(std::span<const std::uint8_t> samples, std::size_t begin, std::size_t end) {
  auto& models = *models_;
  std::size_t pos = std::max(next_, begin);
  while (pos < end) {
    int v = samples[pos++];
    range_.encode(models[current_], v);
    if (v == 0) {
      int run = static_cast<int>(zeroRun(samples, pos, 255));
      range_.encode(models[256], run);
      pos += static_cast<std::size_t>(run);
    }
    current_ = static_cast<std::uint32_t>(v);
  }
  next_ = pos;
}

}  // namespace pendulum::media
