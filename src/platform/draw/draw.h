#pragma once
// The software drawing context: the affine draw of one picture (or a rectangle cut from it) into a
// target picture, with pivot, rotation, per-axis scale and mirroring, transparency and added
// colour, clipped to the target.
//
// Pixel rules (how a draw maps, samples, clips and blends):
// - Source pixel (u, v), counted from the top-left corner of the source rectangle as given, is the
//   unit square [u, u + 1) × [v, v + 1) of picture space; the matrix (m0, m1, m2, m3) and the
//   placement (X, Y) map picture space to target space.
// - Nearest-neighbour sampling by inverse mapping of pixel centres: target pixel (tx, ty) is
//   painted when its centre (tx + 0.5, ty + 0.5), mapped back into picture space, falls inside the
//   (clipped) source region, and it takes the source pixel whose square holds that point. The
//   unrotated, unscaled copy therefore puts pixel (u, v) at (X + u, Y + v), and a mirror about the
//   pivot keeps the picture's footprint when the pivot is at its centre.
// - The inverse mapping is computed in double per target row, at the centre of the column where the
//   placement lands (X, clamped to ±65536), and stepped along the row from there in 32.32 fixed
//   point (exact for the unrotated copy, quarter turns and power-of-two scales). A draw's pixels
//   therefore depend only on their place relative to (X, Y) while |X| <= 65536: moved by whole
//   pixels, the same draw paints the same pixels. Limits that
//   keep every value in range: a scale below 1/4096 (one target pixel spanning more than 4096
//   picture pixels), a singular matrix, non-finite values, a picture side above 2^24 or a target
//   side above 32768 draw nothing.
// - Whole-pixel axis-aligned draws (natural size, unrotated or turned half way, mirrored either
//   way or not) take a fast path (row copies, read right to left when mirrored) that gives exactly
//   the pixels of the general path; both blend four pixels at a time with SSE2, or eight with AVX2
//   when the processor has it, with results equal bit for bit to the scalar code's.
// - Blending, per channel, with weights out of 256: w = a + (a >> 7) (a = the pixel's alpha, 255
//   for pictures without alpha), then w = w × (256 − t) >> 8 for transparency t;
//   result = (source × w + target × (256 − w)) >> 8, the source's alpha byte counting as 0xFF (so
//   the target's alpha byte gathers coverage). w = 256 copies the pixel (alpha byte 0xFF), w = 0
//   leaves the target alone. Transparency below 0 counts as 0; 256 or more draws nothing.
// - Added colour (when not 0xFFFFFF): a pixel with alpha a > 0 gets c × (a + 1) >> 8 added to each
//   of its red, green and blue values (c the matching byte of the colour), saturating at 255,
//   before blending; alpha-0 pixels stay untouched.
#include <array>
#include <cstdint>

#include "platform/draw/picture.h"

namespace pendulum {

struct DrawParams {
  std::int32_t x = 0, y = 0;            // target pixel where the pivot lands
  std::int32_t pivotX = 0, pivotY = 0;  // from the top-left corner of the source rectangle
  // Left, top, right (one past the last column), bottom (the last row), or null for the whole
  // picture. Read during the call only.
  const std::int32_t* source = nullptr;
  std::int32_t transparency = 0;  // 0 opaque ... 256 or more invisible
  std::uint32_t addColour = 0xFFFFFF;  // 0xRRGGBB; 0xFFFFFF = none
  double mirrorV = 0.0;  // not 0.0: mirror top to bottom
  double mirrorH = 0.0;  // not 0.0: mirror left to right
  double angle = 0.0;    // 1/512 turns, clockwise on screen
  double scaleX = 1.0, scaleY = 1.0;
  // Optional, for pictures with alpha: columns [left, right) and rows [top, bottom) of the picture
  // outside which every pixel of the source region has alpha 0 (see visiblePart). The draw then
  // leaves the rest out; the pixels are the same. Read during the call only.
  const std::int32_t* visible = nullptr;
};

// The matrix (32-bit floats) and the placement, rounded to the nearest integer with halves to even
// (kept as an integral double so that no value overflows).
struct DrawPlacement {
  float m0 = 1, m1 = 0, m2 = 0, m3 = 1;
  double X = 0, Y = 0;
  bool valid = false;  // false when a value is not finite
};
DrawPlacement computePlacement(const DrawParams& p);

// The source region in picture pixels, clipped to the picture: columns [left, right),
// rows [top, bottom); originLeft/originTop is the rectangle's unclipped corner, the one that
// lands at (X, Y). empty when nothing is to be drawn.
struct SourceRegion {
  std::int64_t originLeft = 0, originTop = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty = true;
};
SourceRegion clipSource(const Picture& picture, const std::int32_t* source);

// The smallest rectangle, columns [out[0], out[2]) and rows [out[1], out[3]) of the picture, that
// holds every pixel of alpha other than 0 of the region clipSource gives for `source`; false, and
// out untouched, when there is none (or the region is empty). Pixels of alpha 0 draw nothing, so a
// caller that draws the same region of an unchanged picture many times can work this out once and
// pass it as DrawParams::visible.
bool visiblePart(const Picture& picture, const std::int32_t* source, std::int32_t out[4]);

enum class DrawPath {
  Auto,     // the fast copy when the matrix is diagonal with entries ±1, else the affine path
  General,  // always the affine path (tests compare both)
};

// The instruction set of the pixel loops. Every choice gives the same pixels; tests compare them.
enum class DrawKernels {
  Best,    // the widest this processor runs
  Scalar,  // one pixel at a time
  Sse2,    // four pixels at a time (x86-64)
  Avx2,    // eight pixels at a time (x86-64 processors with AVX2)
};
// Whether this processor runs `kernels` as asked; a draw asking for kernels it lacks gets the
// widest narrower ones it has.
bool drawKernelsAvailable(DrawKernels kernels);

// The whole draw into `target`: placement, source region, sampling and blending. Draws nothing
// for an empty picture, an empty region or transparency of 256 or more.
void drawPicture(Picture& target, const Picture& picture, const DrawParams& p, DrawPath path = DrawPath::Auto,
                 DrawKernels kernels = DrawKernels::Best);

// How far from the target's origin (either way, either axis) a placement may land for its
// pixels to depend only on their place relative to it, and so for a stamp to be drawn there.
inline constexpr double kDrawAnchorLimit = 65536.0;

// The pixels of a rotated or scaled draw, worked out once for drawing the same picture part with
// the same matrix at many places. `pixels` (with alpha) holds at (x − X − left, y − Y − top), for
// every target pixel (x, y) that the draw placed at (X, Y) paints, the picture pixel it takes
// (alpha byte 0xFF for pictures without alpha), and 0 elsewhere; `part` is the rectangle of it
// holding every pixel of alpha above 0 (`shows` false: none). Copied unrotated to (X + left,
// Y + top) with the draw's transparency and added colour it paints exactly what the draw paints,
// as long as |X| and |Y| are at most 65536 (see the rules above).
struct DrawStamp {
  Picture pixels;
  std::int32_t left = 0, top = 0;
  bool shows = false;
  std::array<std::int32_t, 4> part{};
};

// The stamp of drawing `picture` with p's source rectangle, visible part, angle, scales and
// mirrors (its place, pivot, transparency and colour do not change the stamp). False, and `out`
// to be ignored, when the draw takes the whole-pixel path, draws nothing, or its stamp would
// have more than maxPixels pixels.
bool makeDrawStamp(const Picture& picture, const DrawParams& p, std::int64_t maxPixels, DrawStamp& out);
// Draws a stamp for a draw whose placement is `place` (computePlacement of its parameters), with
// its transparency and added colour; nothing when |X| or |Y| is above 65536.
void drawStamp(Picture& target, const DrawStamp& stamp, const DrawPlacement& place, std::int32_t transparency,
               std::uint32_t addColour, DrawKernels kernels = DrawKernels::Best);

}  // namespace pendulum
