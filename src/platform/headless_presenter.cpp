/*
 * Counts presented frames, keeps a copy of the latest one, and writes a PNG for each screenshot
 * request whose tick equals the frame's update count.
 */
#include "platform/headless_presenter.h"

#include "platform/log.h"
#include "platform/png_write.h"

namespace pendulum {

void HeadlessPresenter::requestScreenshot(std::uint64_t tick, std::string hostPath) {
  shots_.emplace(tick, std::move(hostPath));
}

void HeadlessPresenter::present(const FrameView& frame) {
  ++frames_;
  last_.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  auto range = shots_.equal_range(frame.updates);
  for (auto it = range.first; it != range.second; ++it) {
    std::string error;
    if (writePngRgb(it->second, frame.pixels, frame.width, frame.height, &error))
      log::info("screenshot of tick " + std::to_string(frame.updates) + " -> " + it->second);
    else
      failures_.push_back(it->second + ": " + error);
  }
  // Failed writes are dropped too, leaving only their entry in the failures; a request whose tick
  // is never presented stays pending.
  shots_.erase(range.first, range.second);
}

std::vector<std::string> HeadlessPresenter::pending() const {
  std::vector<std::string> out;
  for (const auto& [tick, path] : shots_) out.push_back(path);
  return out;
}

}  // namespace pendulum
