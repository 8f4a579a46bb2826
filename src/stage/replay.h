#pragma once
// The replay buffer of a stage: one input word per tick, recorded while the stage runs or loaded
// from a replay file and played back instead of the live input. A replay file is the buffer's
// records back to back, 8 bytes each (platform/input/input_word.h), without a header.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/input/input_word.h"

namespace pendulum {

class ReplayBuffer {
 public:
  // The longest buffer allocate() accepts: 2^24 ticks (128 MiB, about 74 hours of play). A longer
  // or negative length is reported as memory that cannot be had.
  static constexpr std::int32_t kMaxTicks = 1 << 24;

  // 0 on success (L zeroed records, length L); 1 when a buffer exists already (nothing changes);
  // 2 when the memory cannot be had: dialog "リプレイ用のメモリ確保に失敗しました", caption
  // "Error", error icon.
  int allocate(std::int32_t ticks);
  // Reads a replay file (a CP932 data path) into the buffer from record 0. 0, or 1 without a
  // buffer ("リプレイのロードに失敗", caption "エラー", error icon). A file that cannot be opened
  // is reported and leaves the buffer as it was; a file of another size than 8 x length is
  // reported (plain OK box) and its whole records are read, as many as the buffer holds.
  int load(std::string_view path);
  // Writes the whole buffer atomically. 0; 1 without a buffer ("リプレイのセーブに失敗"); 4 when
  // not all of it was written (path + "において書き込みエラー"). A file that cannot be created is
  // reported (path + "を開けませんでした。"), followed by the write error and 4 when there were
  // records to write, else 0. After a failure the file that was there is left whole.
  int save(std::string_view path) const;

  bool allocated() const { return static_cast<bool>(records_); }
  std::int32_t length() const { return length_; }
  std::int32_t position() const { return position_; }

  // Play-back for one tick: true when the play-back ends this tick (the live released word has
  // any of bits 4-15, or the position has reached the length); otherwise `word` becomes the record
  // at the position.
  bool playBack(InputWord& word, const InputWord& live) const;
  // Recording: stores `word` at the position when it is below the length.
  void record(const InputWord& word);
  // The position advances by one, but not past the length.
  void advance();

  std::span<const InputWord> records() const {
    return {records_.get(), static_cast<std::size_t>(length_)};
  }

 private:
  std::unique_ptr<InputWord[]> records_;
  std::int32_t length_ = 0;
  std::int32_t position_ = 0;
};

}  // namespace pendulum
