#include "platform/draw/back_buffer.h"

namespace pendulum {

int BackBuffer::create(int width, int height) {
  picture_.reset(width, height, false, 0);
  secondPlane_.reset(width, height, false, 0x7F000000u);
  width_ = width;
  height_ = height;
  created_ = true;
  return 0;
}

void BackBuffer::clear() {
  fillPicture(picture_, 0);
  // The second plane is only ever read (secondPlane() is const), so it still holds the 0x7F000000
  // that create() gave it: refilling its 1.2 MB every frame would change nothing.
  centerX_ = static_cast<float>(width_) * 0.5f;
  centerY_ = static_cast<float>(height_) * 0.5f;
  projection_ = 256.0f;
}

}  // namespace pendulum
