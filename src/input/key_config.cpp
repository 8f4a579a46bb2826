#include "input/key_config.h"

#include <algorithm>
#include <vector>

#include "platform/dialog.h"
#include "platform/user_files.h"
#include "platform/text.h"

namespace pendulum::input {

namespace {
constexpr std::array<std::uint8_t, KeyConfig::kSize> kDefaults = {
    44, 45, 46, 47, 30, 31, 32, 33, 29, 157, 15, 1,  // keyboard
    4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14, 15  // joystick buttons 1-12
};
constexpr std::uint8_t kFileType[2] = {0x6B, 0x61};  // "ka"
}  // namespace

void KeyConfig::setDefaults() { bytes = kDefaults; }

int KeyConfig::loadUserKeys(std::string_view path) {
  const auto data = readUserFile(path);
  if (!data) return 1;
  const std::string shown = text::cp932ToUtf8(path);
  if (data->size() < 2) {
    showError(shown + "において、FileTypeの取得に失敗しました。", "Error");
    return 1;
  }
  if ((*data)[0] != kFileType[0] || (*data)[1] != kFileType[1]) {
    showError(shown + "において、FileTypeの照合に失敗しました。", "Error");
    return 1;
  }
  const std::size_t n = std::min(kSize, data->size() - 2);
  std::copy_n(data->begin() + 2, n, bytes.begin());
  return 0;
}

int KeyConfig::saveUserKeys(std::string_view path) const {
  std::vector<std::uint8_t> file(kFileType, kFileType + 2);
  file.insert(file.end(), bytes.begin(), bytes.end());
  const WriteResult result = writeUserFile(path, file);
  // A file that could not be created or overwritten is an open failure; only data that did not all
  // reach the file is a write error. Either way the file that was there is left as it was.
  const std::string shown = text::cp932ToUtf8(path);
  if (result.status == WriteStatus::NotCreated)
    showError(shown + "を開けませんでした。", "エラー");
  else if (result.status == WriteStatus::WriteFailed)
    showError(shown + "において書き込みエラー", "エラー");
  return 0;
}

}  // namespace pendulum::input
