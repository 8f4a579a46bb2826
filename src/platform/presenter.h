#pragma once
// Where finished frames go. The game thread hands each frame over synchronously: present()
// returns once the frame has been taken (copied to the window, or written out headless).
#include <cstdint>

namespace pendulum {

struct FrameView {
  const std::uint32_t* pixels = nullptr;  // 0xAARRGGBB, rows top to bottom
  int width = 0;
  int height = 0;
  std::uint64_t updates = 0;  // scene updates run before this frame was drawn
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void present(const FrameView& frame) = 0;
};

}  // namespace pendulum
