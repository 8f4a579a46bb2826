/*
 * Routes messages through one process-wide sink, held as an atomic pointer where null selects a
 * recording sink built on first use.
 */
#include "platform/dialog.h"

#include <atomic>
#include <cstdio>

namespace pendulum {

void RecordingDialogSink::show(const Dialog& dialog) {
  std::lock_guard lock(mutex_);
  if (echo_) std::fprintf(stderr, "[%s] %s\n", dialog.caption.c_str(), dialog.text.c_str());
  dialogs_.push_back(dialog);
}

std::vector<Dialog> RecordingDialogSink::dialogs() const {
  std::lock_guard lock(mutex_);
  // Copied while the lock is held, so the caller's list is unaffected by later show() or clear()
  // calls.
  return dialogs_;
}

void RecordingDialogSink::clear() {
  std::lock_guard lock(mutex_);
  dialogs_.clear();
}

namespace {
RecordingDialogSink& defaultSink() {
  static RecordingDialogSink sink;
  return sink;
}
std::atomic<DialogSink*> g_sink{nullptr};
}  // namespace

DialogSink& dialogs() {
  DialogSink* s = g_sink.load();
  return s ? *s : defaultSink();
}

// Only the pointer is stored, so the sink must outlive its use here.
void setDialogSink(DialogSink* sink) { g_sink.store(sink); }

void showError(const std::string& text, const std::string& caption) {
  dialogs().show(Dialog{text, caption, DialogIcon::Error});
}

}  // namespace pendulum
