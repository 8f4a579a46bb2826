#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"

namespace pendulum {

// Keeps a flood of messages from burying a player under modal boxes. Each file (a dialog's
// sourcePath; a message without one counts by its text) gets at most kBoxesPerFile boxes, and at
// most kBoxesPerBurst boxes are shown between two calls of flush(); every other message becomes a
// line on standard error. flush() then shows one box that counts them. Used in a window; headless
// runs keep every line.
class FloodLimitedDialogSink : public DialogSink {
 public:
  static constexpr int kBoxesPerFile = 3;
  static constexpr int kBoxesPerBurst = 10;

  explicit FloodLimitedDialogSink(DialogSink& inner) : inner_(inner) {}
  void show(const Dialog& dialog) override;
  // Shows the box counting the messages held back since the last flush, if there were any.
  void flush();

 private:
  DialogSink& inner_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, int>> shownPerFile_;  // boxes shown for each file so far
  int shownInBurst_ = 0;
  std::vector<std::pair<std::string, int>> heldBack_;  // since the last flush, per file
};

}  // namespace pendulum
