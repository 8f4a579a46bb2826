#pragma once
// Frames of a headless run: nothing is shown; requested frames are written as PNG files.
#include <map>
#include <string>
#include <vector>

#include "platform/presenter.h"

namespace pendulum {

class HeadlessPresenter : public Presenter {
 public:
  // Writes the frame presented after `tick` updates to `hostPath`.
  void requestScreenshot(std::uint64_t tick, std::string hostPath);
  void present(const FrameView& frame) override;

  std::uint64_t framesPresented() const { return frames_; }
  // Screenshots that could not be written, as "path: reason".
  const std::vector<std::string>& failures() const { return failures_; }
  // Paths still waiting for their tick.
  std::vector<std::string> pending() const;
  // The last frame, kept for tests.
  const std::vector<std::uint32_t>& lastFrame() const { return last_; }

 private:
  std::multimap<std::uint64_t, std::string> shots_;
  std::uint64_t frames_ = 0;
  std::vector<std::string> failures_;
  std::vector<std::uint32_t> last_;
};

}  // namespace pendulum
