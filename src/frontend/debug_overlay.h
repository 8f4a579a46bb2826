#pragma once
// The author's overlay of `pendulum --debug`, drawn over each finished frame: every live object's
// hit rectangle in its category's colour with its category and type, the live count of each
// pool against its size, and how long the last updates and draws took. It only reads the game:
// a run plays the same with the overlay as without it.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/draw/picture.h"

namespace pendulum {

class Scene;

class DebugOverlay {
 public:
  // The key that shows and hides the overlay in a window. The window keeps it from the game
  // while the overlay is on offer, so no key binding of a game can take it.
  static constexpr std::string_view kToggleKeyName = "F3";

  // Shown or hidden; safe to call from the window's thread.
  void toggle() { visible_ = !visible_.load(); }
  bool visible() const { return visible_.load(); }

  // Around each scene update (the game thread).
  void beforeUpdate();
  void afterUpdate();
  // After the scenes have drawn into `target`, which took `drawMicros`. `stack` holds the live
  // scenes from the bottom: a stage under its loading screen or an event scene shows there.
  void draw(Picture& target, const Scene* scene, std::int32_t sceneNumber, std::span<const std::int32_t> stack,
            std::int64_t drawMicros);
  // "STACK 1101 9999": the line the overlay shows for the live scenes.
  static std::string stackText(std::span<const std::int32_t> stack);

  // Draws `text` (digits, capital letters, space and : / . - %) with its top-left corner at
  // (x, y), each glyph 3 x 5 cells of `scale` pixels, clipped to the picture.
  static void drawText(Picture& target, int x, int y, std::string_view text, std::uint32_t colour, int scale = 2);

 private:
  static constexpr std::size_t kHistory = 60;  // frames whose worst times are shown
  std::atomic<bool> visible_{true};
  std::chrono::steady_clock::time_point updateStart_{};
  std::int64_t updateMicros_ = 0;  // the updates since the last frame
  std::array<std::int64_t, kHistory> updateHistory_{};
  std::array<std::int64_t, kHistory> drawHistory_{};
  std::size_t frames_ = 0;
};

}  // namespace pendulum
