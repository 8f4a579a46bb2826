#pragma once
// The 640 x 480 picture every scene draws into, presented once per frame and then cleared.
#include "platform/draw/picture.h"

namespace pendulum {

class BackBuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  int create(int width, int height);
  // Black picture, second plane 0x7F000000, drawing centre at the middle, projection 256. The
  // second plane gets that value from create() and, read-only, keeps it.
  void clear();

  bool created() const { return created_; }
  Picture& picture() { return picture_; }
  const Picture& picture() const { return picture_; }
  const Picture& secondPlane() const { return secondPlane_; }
  float centerX() const { return centerX_; }
  float centerY() const { return centerY_; }
  float projection() const { return projection_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool created_ = false;
  Picture picture_;
  Picture secondPlane_;
  float centerX_ = 0.0f, centerY_ = 0.0f, projection_ = 256.0f;
  int width_ = 0, height_ = 0;
};

}  // namespace pendulum
