#include "stage/replay.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/user_files.h"
#include "platform/text.h"

namespace pendulum {

namespace {
// Bits 4-15 of an input word: the twelve function inputs.
constexpr std::uint16_t kFunctionBits = 0xFFF0;

std::uint16_t readLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

int ReplayBuffer::allocate(std::int32_t ticks) {
  if (records_) return 1;
  if (ticks >= 0 && ticks <= kMaxTicks)
    records_.reset(new (std::nothrow) InputWord[static_cast<std::size_t>(ticks)]());
  if (!records_) {
    showError("リプレイ用のメモリ確保に失敗しました", "Error");
    return 2;
  }
  length_ = ticks;
  position_ = 0;
  return 0;
}

int ReplayBuffer::load(std::string_view path) {
  if (!records_) {
    showError("リプレイのロードに失敗", "エラー");
    return 1;
  }
  const std::string shown = text::cp932ToUtf8(path);
  const auto data = readUserFile(path);
  if (!data) {
    showError(shown + "を開けませんでした。", "エラー");
    return 0;
  }
  const std::uint64_t expected = std::uint64_t{kInputWordRecordSize} * static_cast<std::uint64_t>(length_);
  if (data->size() != expected)
    dialogs().show(Dialog{shown + "　なんかサイズ合わないんですけど平気ですか？", "Error", DialogIcon::None});
  // Whole records only, and no more than the buffer holds; the rest of the buffer keeps its records.
  const std::size_t count =
      std::min(data->size() / kInputWordRecordSize, static_cast<std::size_t>(length_));
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data->data() + i * kInputWordRecordSize;
    records_[i] = InputWord{readLe16(p), readLe16(p + 2), readLe16(p + 4), readLe16(p + 6)};
  }
  return 0;
}

int ReplayBuffer::save(std::string_view path) const {
  if (!records_) {
    showError("リプレイのセーブに失敗", "エラー");
    return 1;
  }
  const std::vector<std::uint8_t> bytes = encodeInputWords(records());
  const WriteResult result = writeUserFile(path, bytes);
  // The file is written whole or not at all: a failure leaves the previous replay as it was.
  const std::string shown = text::cp932ToUtf8(path);
  switch (result.status) {
    case WriteStatus::Written: return 0;
    case WriteStatus::NotCreated:
      showError(shown + "を開けませんでした。", "エラー");
      // A file that was never opened fails the first record's write as well; a replay of no
      // records has no write to fail.
      if (length_ == 0) return 0;
      showError(shown + "において書き込みエラー", "エラー");
      return 4;
    case WriteStatus::WriteFailed: showError(shown + "において書き込みエラー", "エラー"); return 4;
  }
  return 4;
}

bool ReplayBuffer::playBack(InputWord& word, const InputWord& live) const {
  if ((live.released & kFunctionBits) != 0 || position_ >= length_) return true;
  word = records_[static_cast<std::size_t>(position_)];
  return false;
}

void ReplayBuffer::record(const InputWord& word) {
  if (position_ < length_) records_[static_cast<std::size_t>(position_)] = word;
}

void ReplayBuffer::advance() {
  if (position_ < length_) ++position_;
}

}  // namespace pendulum
