/*
 * Draws diagnostics into the finished frame with a built-in font and collects the timings it
 * shows. beforeUpdate and afterUpdate add each update's time to a running sum; draw moves that sum
 * into a ring of recent frames and starts it again at zero, so one frame's figure covers however
 * many updates ran before it. This bookkeeping goes on while the overlay is hidden, which keeps
 * the maxima current when it is shown again. Object outlines come first, then a darkened panel
 * with the text over them.
 */
#include "frontend/debug_overlay.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "scene/scene.h"
#include "world/object_manager.h"

namespace pendulum {
namespace {

// 3 x 5 glyphs, the five rows of three cells one after the other, '#' set.
struct Glyph {
  char c;
  const char* rows;  // 15 characters
};
// Read each string in threes: '1' is ".#.", "##.", ".#.", ".#.", "###" from top to bottom. There
// are no lower-case entries, so drawText folds letters before the lookup.
constexpr Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..#.##..####"},
    {'4', "#.##.####..#..#"}, {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#.#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."},
    {'C', "####..#..#..###"}, {'D', "##.#.##.##.###."}, {'E', "####..####..###"}, {'F', "####..####..#.."},
    {'G', "####..#.##.####"}, {'H', "#.##.#####.##.#"}, {'I', "###.#..#..#.###"}, {'J', "..#..#..##.####"},
    {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"}, {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"},
    {'O', "####.##.##.####"}, {'P', "####.#####..#.."}, {'Q', "####.##.####..#"}, {'R', "##.#.###.#.##.#"},
    {'S', "####..###..####"}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."},
    {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"},
    {':', "....#.....#...."}, {'/', "..#..#.#.#..#.."}, {'.', ".............#."}, {'-', "......###......"},
    {'%', "#.#..#.#.#..#.#"}, {' ', "..............."},
};

const char* glyphRows(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows;
  return "###.#.#.#.#.###";  // anything else: a box
}

// Category colours (0xAARRGGBB as the back buffer holds them).
std::uint32_t colourOf(ObjectCategory c) {
  switch (c) {
    case ObjectCategory::SC: return 0xFF40FF40u;
    case ObjectCategory::SB: return 0xFF80FFFFu;
    case ObjectCategory::EC: return 0xFFFF4040u;
    case ObjectCategory::EB: return 0xFFFF80FFu;
    case ObjectCategory::EA: return 0xFFFFA040u;
    case ObjectCategory::MO: return 0xFF8080A0u;
    case ObjectCategory::IT: return 0xFFFFFF40u;
    case ObjectCategory::EF: return 0xFFC0C0C0u;
  }
  // White for a value that matches no case; draw casts plain pool indices to the enum, so a
  // category added without a colour ends up here.
  return 0xFFFFFFFFu;
}

// The bounds test for single pixels: frame and drawText pass coordinates outside the picture and
// rely on it to drop them.
void put(Picture& p, int x, int y, std::uint32_t c) {
  if (x >= 0 && y >= 0 && x < p.width() && y < p.height()) p.row(y)[x] = c;
}

// Outlines a rectangle with both corners included. The corners may come in either order, since
// they are swapped into place first.
void frame(Picture& p, int left, int top, int right, int bottom, std::uint32_t c) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // Clip to a little beyond the picture so huge rectangles cost nothing.
  const int l = std::max(left, -1), r = std::min(right, p.width()), t = std::max(top, -1), b = std::min(bottom, p.height());
  // Only the running coordinate is clipped. The fixed one keeps its real value, so an edge beyond
  // the picture is dropped by put instead of showing up along the border.
  for (int x = l; x <= r; ++x) {
    put(p, x, top, c);
    put(p, x, bottom, c);
  }
  for (int y = t; y <= b; ++y) {
    put(p, left, y, c);
    put(p, right, y, c);
  }
}

// Darkens a rectangle so the text over it reads on any picture.
void shade(Picture& p, int left, int top, int right, int bottom) {
  // Right and bottom are excluded here, unlike in frame. Rows are written directly, so the loop
  // bounds themselves must stay inside the picture.
  for (int y = std::max(top, 0); y < std::min(bottom, p.height()); ++y) {
    std::uint32_t* row = p.row(y);
    // Quarters each colour channel and keeps alpha: 0xFF808080 becomes 0xFF202020. The mask
    // removes the bits that the shift carries over from the neighbouring channel.
    for (int x = std::max(left, 0); x < std::min(right, p.width()); ++x)
      row[x] = (row[x] & 0xFF000000u) | ((row[x] >> 2) & 0x003F3F3Fu);
  }
}

// Milliseconds with two decimals, cut off rather than rounded: 12345 gives "12.34", and 1050 gives
// "1.05" thanks to the zero padding.
std::string millis(std::int64_t micros) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(micros / 1000),
                static_cast<long long>(micros % 1000 / 10));
  return buf;
}

}  // namespace

void DebugOverlay::drawText(Picture& target, int x, int y, std::string_view text, std::uint32_t colour, int scale) {
  for (const char raw : text) {
    const char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 'a' + 'A') : raw;
    const char* rows = glyphRows(c);
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 3; ++gx)
        if (rows[gy * 3 + gx] == '#')
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) put(target, x + gx * scale + sx, y + gy * scale + sy, colour);
    // Three cells of glyph and one blank: 8 pixels per character at scale 2. Text does not wrap.
    x += 4 * scale;
  }
}

void DebugOverlay::beforeUpdate() { updateStart_ = std::chrono::steady_clock::now(); }

void DebugOverlay::afterUpdate() {
  updateMicros_ +=
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - updateStart_).count();
}

std::string DebugOverlay::stackText(std::span<const std::int32_t> stack) {
  std::string s = "STACK";
  for (const std::int32_t n : stack) s += " " + std::to_string(n);
  return s;
}

void DebugOverlay::draw(Picture& target, const Scene* scene, std::int32_t sceneNumber,
                        std::span<const std::int32_t> stack, std::int64_t drawMicros) {
  // The index runs round the ring, so each frame overwrites the one 60 frames back. Unfilled slots
  // are 0 and cannot raise the maximum.
  const std::size_t slot = frames_++ % kHistory;
  updateHistory_[slot] = updateMicros_;
  drawHistory_[slot] = drawMicros;
  const std::int64_t update = updateMicros_;
  updateMicros_ = 0;
  if (!visible_) return;

  std::array<std::int32_t, kObjectCategoryCount> live{};
  if (scene) {
    const World& world = scene->world;
    const SceneCamera& cam = world.camera;
    // The mapping objects are drawn with: previous position, camera centre, activity area.
    const std::int32_t cx = cam.centerX >> 8, cy = cam.centerY >> 8;
    // Screen position is the object's whole pixels minus the camera centre plus half the activity
    // area: at x 330, with centre 320 and width 640, it is 330 - 320 + 320 = 330.
    const std::int32_t halfW = (cam.activityWidth >> 8) / 2, halfH = (cam.activityHeight >> 8) / 2;
    for (std::size_t c = 0; c < kObjectCategoryCount; ++c) {
      const CObjectManager& m = world.objectManagers[c];
      for (const CGameObject& o : m) {
        if (!o.inUse || !o.alive) continue;
        // Counted before the distance test below, so objects far off screen still appear in the
        // live totals.
        ++live[c];
        const std::int64_t sx = std::int64_t{o.previousX >> 8} - cx + halfW;
        const std::int64_t sy = std::int64_t{o.previousY >> 8} - cy + halfH;
        if (sx < -1000 || sy < -1000 || sx > 2000 || sy > 2000) continue;
        const int x = static_cast<int>(sx), y = static_cast<int>(sy);
        // Corners 0 and 2 are offsets from the object's position and serve as opposite corners of
        // the rectangle.
        if (o.shapeKind == 1) {
          frame(target, x + o.corners[0].x, y + o.corners[0].y, x + o.corners[2].x, y + o.corners[2].y, colourOf(static_cast<ObjectCategory>(c)));
        } else {
          put(target, x, y, colourOf(static_cast<ObjectCategory>(c)));  // takes part in no contact: a dot at its position
        }
        // Six pixels up leaves one blank row between the 5-pixel-high label and the corner.
        drawText(target, x + o.corners[0].x, y + o.corners[0].y - 6,
                 std::string(categoryName(static_cast<ObjectCategory>(c))) + std::to_string(o.typeNumber()), colourOf(static_cast<ObjectCategory>(c)),
                 1);
      }
    }
  }

  const std::int64_t worstUpdate = *std::max_element(updateHistory_.begin(), updateHistory_.end());
  const std::int64_t worstDraw = *std::max_element(drawHistory_.begin(), drawHistory_.end());
  // The panel ends at 76, below the last text line, which starts at 60 and is 10 pixels high.
  shade(target, 0, 0, 640, 76);
  drawText(target, 4, 4, "SCENE " + std::to_string(sceneNumber), 0xFFFFFFFFu);
  drawText(target, 130, 4, "UPDATE " + millis(update) + " MS MAX " + millis(worstUpdate), 0xFFFFFFFFu);
  drawText(target, 130, 18, "DRAW   " + millis(drawMicros) + " MS MAX " + millis(worstDraw), 0xFFFFFFFFu);
  for (std::size_t c = 0; c < kObjectCategoryCount; ++c) {
    const std::int32_t size = scene ? scene->world.objectManagers[c].count() : 0;
    // Four pools to a row: index 5 goes to column 1 of the second row, at (164, 46).
    drawText(target, 4 + static_cast<int>(c % 4) * 160, 32 + static_cast<int>(c / 4) * 14,
             std::string(categoryName(static_cast<ObjectCategory>(c))) + " " + std::to_string(live[c]) + "/" +
                 std::to_string(size),
             colourOf(static_cast<ObjectCategory>(c)));
  }
  drawText(target, 4, 60, stackText(stack), 0xFFFFFFFFu);
}

}  // namespace pendulum
