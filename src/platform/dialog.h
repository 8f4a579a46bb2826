#pragma once
// Every message box the game shows goes through one DialogSink: the SDL backend shows a modal
// message box, the headless backend prints one line on standard error and records it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace pendulum {

enum class DialogIcon { None, Error, Warning, Information };

struct Dialog {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  DialogIcon icon = DialogIcon::Error;
  // Where the message comes from, when a text-file reader knows it: the data path (CP932) and
  // the 1-based line of the statement. Sinks that show dialogs ignore it; tools report it.
  std::string sourcePath = {};
  std::uint32_t sourceLine = 0;
};

class DialogSink {
 public:
  virtual ~DialogSink() = default;
  // Shows the message and returns once it has been acknowledged (OK button).
  virtual void show(const Dialog& dialog) = 0;
};

// Writes "caption: text" on standard error and keeps every dialog; thread-safe.
class RecordingDialogSink : public DialogSink {
 public:
  explicit RecordingDialogSink(bool echoToStderr = true) : echo_(echoToStderr) {}
  void show(const Dialog& dialog) override;
  std::vector<Dialog> dialogs() const;
  void clear();

 private:
  bool echo_;
  mutable std::mutex mutex_;
  std::vector<Dialog> dialogs_;
};

// The process-wide sink. Defaults to a RecordingDialogSink echoing to standard error.
DialogSink& dialogs();
// Replaces the process-wide sink (not owned); nullptr restores the default.
void setDialogSink(DialogSink* sink);

// Shows an error dialog (error icon, OK button) through the process-wide sink.
void showError(const std::string& text, const std::string& caption);

}  // namespace pendulum
