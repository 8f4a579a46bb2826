/*
 * Decides under a lock whether a message becomes a box or a line on standard error. flush() starts
 * a new burst but leaves the per-file counts alone, so a file that has used up its boxes gets no
 * more from this sink.
 */
#include "platform/dialog_flood.h"

#include <cstdio>

#include "platform/text.h"

namespace pendulum {

namespace {
// The reference lasts until the next insertion into the same vector.
int& countFor(std::vector<std::pair<std::string, int>>& counts, const std::string& key) {
  for (auto& [k, n] : counts)
    if (k == key) return n;
  return counts.emplace_back(key, 0).second;
}
}  // namespace

void FloodLimitedDialogSink::show(const Dialog& dialog) {
  const std::string key = dialog.sourcePath.empty() ? "\n" + dialog.caption + "\n" + dialog.text : dialog.sourcePath;
  {
    std::lock_guard lock(mutex_);
    int& shown = countFor(shownPerFile_, key);
    if (shown >= kBoxesPerFile || shownInBurst_ >= kBoxesPerBurst) {
      std::fprintf(stderr, "[%s] %s\n", dialog.caption.c_str(), dialog.text.c_str());
      // Messages without a path share the empty key, which flush() adds to the total but does not
      // list.
      ++countFor(heldBack_, dialog.sourcePath);
      return;
    }
    ++shown;
    ++shownInBurst_;
  }
  inner_.show(dialog);  // modal: not under the lock
}

void FloodLimitedDialogSink::flush() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    shownInBurst_ = 0;
    if (heldBack_.empty()) return;
    int total = 0;
    for (const auto& [file, n] : heldBack_) total += n;
    text = std::to_string(total) + " more messages were written to standard error";
    int listed = 0;
    for (const auto& [file, n] : heldBack_) {
      if (file.empty()) continue;
      // With seven files held back, five are named and the sixth becomes the ellipsis.
      if (++listed > 5) {
        text += "\n…";
        break;
      }
      text += "\n" + text::cp932ToUtf8(file) + ": " + std::to_string(n);
    }
    heldBack_.clear();
  }
  inner_.show(Dialog{text, "エラー", DialogIcon::Error});
}

}  // namespace pendulum
