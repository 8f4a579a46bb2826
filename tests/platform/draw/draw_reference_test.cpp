// Every drawing path against a plain reference: random draws of many kinds, each through the
// automatic choice and the affine path with every set of pixel loops this processor runs, with and
// without the part that shows, compared pixel for pixel with a per-pixel implementation of the
// rules in draw.h written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace pendulum {
namespace {

// The rules of draw.h one target pixel at a time: for each row the inverse mapping of the centre of
// the anchor column (X clamped to ±65536) in double, in 32.32 fixed point rounded to nearest,
// stepped by the fixed-point inverse matrix along the row from there; a pixel is painted when its position falls inside the clipped region, and
// blended channel by channel with the formula written out.
void plainDraw(Picture& target, const Picture& pic, const DrawParams& p) {
  if (target.empty() || pic.empty() || p.transparency >= 256) return;
  const SourceRegion rg = clipSource(pic, p.source);
  const DrawPlacement pl = computePlacement(p);
  if (rg.empty || !pl.valid) return;
  const double m0 = pl.m0, m1 = pl.m1, m2 = pl.m2, m3 = pl.m3;
  const double det = m0 * m3 - m2 * m1;
  if (det == 0.0 || !std::isfinite(det)) return;
  const double ia = m3 / det, ib = -m2 / det, ic = -m1 / det, id = m0 / det;
  if (std::abs(ia) > 4096 || std::abs(ib) > 4096 || std::abs(ic) > 4096 || std::abs(id) > 4096) return;
  const double one = 4294967296.0;
  const double du = static_cast<double>(rg.left - rg.originLeft), dv = static_cast<double>(rg.top - rg.originTop);
  const std::int64_t A = std::llrint(ia * one), C = std::llrint(ic * one);
  const std::int64_t CW = static_cast<std::int64_t>(rg.right - rg.left) << 32;
  const std::int64_t CH = static_cast<std::int64_t>(rg.bottom - rg.top) << 32;
  const int t = std::max(0, p.transparency);
  const bool add = p.addColour != 0xFFFFFFu;
  const std::uint32_t addRgb[3] = {(p.addColour >> 16) & 255, (p.addColour >> 8) & 255, p.addColour & 255};
  for (int ty = 0; ty < target.height(); ++ty) {
    const double py = (ty + 0.5) - pl.Y;
    const double anchor = std::clamp(pl.X, -65536.0, 65536.0);
    const double px = (anchor + 0.5) - pl.X;
    const double ur = ia * px + ib * py - du, vr = ic * px + id * py - dv;
    if (!(std::abs(ur) < 1073741824.0) || !(std::abs(vr) < 1073741824.0)) continue;
    const std::int64_t U = std::llrint(ur * one), V = std::llrint(vr * one);
    for (int tx = 0; tx < target.width(); ++tx) {
      const auto k = static_cast<std::int64_t>(tx - anchor);
      const std::int64_t u = U + k * A, v = V + k * C;
      if (u < 0 || u >= CW || v < 0 || v >= CH) continue;
      const std::uint32_t s = pic.at(rg.left + static_cast<int>(u >> 32), rg.top + static_cast<int>(v >> 32));
      const std::uint32_t a = pic.hasAlpha() ? s >> 24 : 255;
      if (a == 0) continue;
      std::uint32_t rgb[3] = {(s >> 16) & 255, (s >> 8) & 255, s & 255};
      if (add)
        for (int i = 0; i < 3; ++i) rgb[i] = std::min<std::uint32_t>(255, rgb[i] + addRgb[i] * (a + 1) / 256);
      std::uint32_t w = a + (a >= 128 ? 1 : 0);
      w = w * static_cast<std::uint32_t>(256 - t) / 256;
      if (w == 0) continue;
      const std::uint32_t d = target.at(tx, ty);
      const std::uint32_t src[4] = {255, rgb[0], rgb[1], rgb[2]};
      std::uint32_t out = 0;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t dc = (d >> (24 - 8 * i)) & 255;
        out |= ((src[i] * w + dc * (256 - w)) / 256) << (24 - 8 * i);
      }
      target.at(tx, ty) = out;
    }
  }
}

// The first few differing pixels, or empty.
std::string firstDifferences(const Picture& got, const Picture& want) {
  std::ostringstream out;
  int shown = 0, total = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.at(x, y) != want.at(x, y)) {
        if (shown++ < 6)
          out << "(" << x << "," << y << ") got " << std::hex << got.at(x, y) << " want " << want.at(x, y) << std::dec
              << "\n";
        ++total;
      }
  if (total) out << total << " pixels differ\n";
  return out.str();
}

std::string describe(const Picture& pic, const DrawParams& p, const Picture& target) {
  std::ostringstream out;
  out << "picture " << pic.width() << "x" << pic.height() << (pic.hasAlpha() ? " alpha" : "") << ", target "
      << target.width() << "x" << target.height() << ", at " << p.x << "," << p.y << " pivot " << p.pivotX << ","
      << p.pivotY << ", transparency " << p.transparency << ", colour " << std::hex << p.addColour << std::dec
      << ", mirror " << p.mirrorH << "/" << p.mirrorV << ", angle " << p.angle << ", scale " << p.scaleX << ","
      << p.scaleY;
  if (p.source) out << ", source " << p.source[0] << "," << p.source[1] << "," << p.source[2] << "," << p.source[3];
  if (p.visible)
    out << ", visible " << p.visible[0] << "," << p.visible[1] << "," << p.visible[2] << "," << p.visible[3];
  return out.str();
}

// What a scenario varies; every draw also gets a random picture, target and position.
struct Scenario {
  const char* name;
  int maxPictureSide;
  int minTargetSide, maxTargetSide;
  bool sourceRectangles;
  bool fades;       // transparency 1..255, and some at or beyond the limits
  bool colours;     // added colours
  enum Geometry { Natural, Mirrored, Rotated, Scaled } geometry;
  bool corner;      // drawn over the bottom-right corner of the target (the end of its pixels)
  bool margins = false;  // pictures with alpha get transparent margins, and half the draws are
                         // told the part that shows (DrawParams::visible, from visiblePart)
};

constexpr Scenario kScenarios[] = {
    {"natural-size copies", 48, 8, 160, false, false, false, Scenario::Natural, false},
    {"copies of source rectangles", 48, 8, 160, true, false, false, Scenario::Natural, false},
    {"copies with transparency", 48, 8, 160, true, true, false, Scenario::Natural, false},
    {"copies with added colour", 48, 8, 160, true, true, true, Scenario::Natural, false},
    {"copies over the last pixels of the target", 40, 1, 64, true, true, true, Scenario::Natural, true},
    {"mirrored copies and half turns", 48, 8, 160, true, true, true, Scenario::Mirrored, false},
    {"rotated draws", 40, 8, 160, true, true, true, Scenario::Rotated, false},
    {"rotated draws over the last pixels of the target", 40, 1, 64, true, true, true, Scenario::Rotated, true},
    {"scaled and mirrored draws", 40, 8, 160, true, true, true, Scenario::Scaled, false},
    {"copies of pictures with transparent margins", 40, 8, 160, true, true, true, Scenario::Mirrored, false, true},
    {"rotated draws of pictures with transparent margins", 40, 8, 160, true, true, true, Scenario::Rotated, false,
     true},
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  int range(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<unsigned>(hi - lo + 1)); }
  bool chance(int percent) { return range(0, 99) < percent; }
  std::uint32_t bits() { return static_cast<std::uint32_t>(rng_()); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  // Alpha 0, alpha 255 and partial alpha, alone and in runs, so that whole groups of pixels are
  // invisible, opaque or mixed.
  Picture picture(const Scenario& s) {
    Picture p = picture(s.maxPictureSide);
    if (s.margins && p.hasAlpha()) {
      const int left = range(0, p.width() / 2), top = range(0, p.height() / 2);
      const int right = range(left, p.width()), bottom = range(top, p.height());
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
          if (x < left || y < top || x >= right || y >= bottom) p.at(x, y) &= 0x00FFFFFFu;
    }
    return p;
  }

  Picture picture(int maxSide) {
    Picture p(range(1, maxSide), range(1, maxSide), chance(75));
    std::uint32_t run = bits();
    for (auto& v : p.pixels()) {
      if (chance(15)) run = bits();
      switch (range(0, 5)) {
        case 0: v = bits() & 0x00FFFFFFu; break;
        case 1: v = bits() | 0xFF000000u; break;
        case 2: v = bits(); break;
        default: v = run; break;
      }
    }
    return p;
  }

  Picture target(const Scenario& s) {
    Picture t(range(s.minTargetSide, s.maxTargetSide), range(s.minTargetSide, s.maxTargetSide / 2 + 1), chance(50));
    for (auto& v : t.pixels()) v = bits();
    return t;
  }

  DrawParams params(const Scenario& s, const Picture& pic, const Picture& target, std::int32_t* rect) {
    DrawParams p;
    if (s.corner) {
      p.x = target.width() - range(-4, pic.width() + 4);
      p.y = target.height() - range(-4, pic.height() + 4);
      p.pivotX = range(-2, 2);  // the picture's corner near the target's last pixel
      p.pivotY = range(-2, 2);
      return finish(s, p, pic, rect);
    }
    p.x = range(-8, target.width() + 8);  // partly off the target now and then
    p.y = range(-8, target.height() + 8);
    p.pivotX = range(-4, pic.width() + 4);
    p.pivotY = range(-4, pic.height() + 4);
    return finish(s, p, pic, rect);
  }

 private:
  // Source rectangle, transparency, colour and geometry.
  DrawParams finish(const Scenario& s, DrawParams p, const Picture& pic, std::int32_t* rect) {
    if (s.sourceRectangles && chance(60)) {
      rect[0] = range(-6, pic.width() + 2);
      rect[1] = range(-6, pic.height() + 2);
      rect[2] = range(rect[0] - 2, pic.width() + 6);
      rect[3] = range(rect[1] - 2, pic.height() + 6);
      p.source = rect;
    }
    if (s.fades) {
      switch (range(0, 5)) {
        case 0:
        case 1: p.transparency = range(1, 255); break;
        case 2: p.transparency = chance(50) ? range(256, 400) : range(-300, -1); break;
        default: break;
      }
    }
    if (s.colours && chance(50)) p.addColour = chance(20) ? 0xFFFFFFu : bits() & 0xFFFFFFu;
    switch (s.geometry) {
      case Scenario::Natural:
        p.angle = 512.0 * range(-2, 2);  // whole turns keep the picture upright
        break;
      case Scenario::Mirrored:
        p.mirrorH = chance(50) ? 256.0 : 0.0;
        p.mirrorV = chance(50) ? 1.0 : 0.0;
        if (chance(25)) p.angle = 256.0;
        if (chance(25)) p.scaleX = -1.0;
        if (chance(25)) p.scaleY = -1.0;
        break;
      case Scenario::Rotated:
        p.angle = chance(30) ? 64.0 * range(-8, 8) : real(-1024.0, 1024.0);
        p.mirrorV = chance(30) ? 256.0 : 0.0;
        if (chance(30)) p.scaleX = p.scaleY = real(0.3, 3.0);
        break;
      case Scenario::Scaled:
        p.scaleX = chance(30) ? 0.5 * range(1, 6) : real(0.2, 4.0);
        p.scaleY = chance(30) ? 1.0 : real(0.2, 4.0);
        p.mirrorH = chance(40) ? 1.0 : 0.0;
        p.mirrorV = chance(40) ? 1.0 : 0.0;
        if (chance(30)) p.angle = 128.0 * range(0, 3);
        break;
    }
    return p;
  }

  std::mt19937 rng_;
};

std::vector<DrawKernels> availableKernels() {
  std::vector<DrawKernels> out;
  for (DrawKernels k : {DrawKernels::Best, DrawKernels::Scalar, DrawKernels::Sse2, DrawKernels::Avx2})
    if (drawKernelsAvailable(k)) out.push_back(k);
  return out;
}

const char* kernelName(DrawKernels k) {
  switch (k) {
    case DrawKernels::Best: return "best";
    case DrawKernels::Scalar: return "scalar";
    case DrawKernels::Sse2: return "sse2";
    case DrawKernels::Avx2: return "avx2";
  }
  return "?";
}

TEST(DrawAgainstPlainReference, EveryPathAndKernelSetGivesTheReferencePixels) {
  const std::vector<DrawKernels> kernels = availableKernels();
  ASSERT_GE(kernels.size(), 2u);  // Best and Scalar everywhere
  std::uint32_t seed = 2024;
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    Generator gen(seed++);
    int painted = 0;  // draws that changed at least one pixel
    for (int round = 0; round < 400; ++round) {
      const Picture pic = gen.picture(s);
      const Picture before = gen.target(s);
      std::int32_t rect[4];
      DrawParams p = gen.params(s, pic, before, rect);
      Picture want = before;
      plainDraw(want, pic, p);  // the reference takes no hint
      std::int32_t part[4] = {0, 0, 0, 0};  // nothing shows unless visiblePart finds something
      if (s.margins && gen.chance(50)) {
        visiblePart(pic, p.source, part);
        p.visible = part;
      }
      painted += want != before;
      for (DrawPath path : {DrawPath::Auto, DrawPath::General})
        for (DrawKernels k : kernels) {
          Picture got = before;
          drawPicture(got, pic, p, path, k);
          ASSERT_EQ(got, want) << "round " << round << ", " << (path == DrawPath::Auto ? "auto" : "affine")
                               << " path, " << kernelName(k) << " kernels\n"
                               << describe(pic, p, before) << "\n"
                               << firstDifferences(got, want);
        }
    }
    // A good share of the draws must paint something (many are meant to be clipped away or
    // invisible), or the scenario tests little.
    EXPECT_GT(painted, 120);
  }
}

// A stamp, made once, drawn at several places (over the edges of the target now and then) paints
// exactly what the draw itself paints there, with every kernel set; and the draw moved by whole
// pixels paints the same pixels moved.
TEST(DrawStamp, PaintsWhatTheDrawPaintsWhereverItIsPlaced) {
  const std::vector<DrawKernels> kernels = availableKernels();
  std::uint32_t seed = 99;
  for (const Scenario& s : kScenarios) {
    if (s.geometry != Scenario::Rotated && s.geometry != Scenario::Scaled) continue;
    SCOPED_TRACE(s.name);
    Generator gen(seed++);
    int stamped = 0, painted = 0;
    for (int round = 0; round < 300; ++round) {
      const Picture pic = gen.picture(s);
      const Picture before = gen.target(s);
      std::int32_t rect[4];
      DrawParams p = gen.params(s, pic, before, rect);
      std::int32_t part[4] = {0, 0, 0, 0};
      if (s.margins && gen.chance(50)) {
        visiblePart(pic, p.source, part);
        p.visible = part;
      }
      DrawStamp stamp;
      // Transparency and colour are left out of the stamp; they are the copy's.
      DrawParams q = p;
      q.x = gen.range(-500, 500), q.y = gen.range(-500, 500), q.transparency = gen.range(0, 300);
      q.addColour = gen.bits() & 0xFFFFFFu;
      if (!makeDrawStamp(pic, q, 1 << 20, stamp)) continue;
      ++stamped;
      for (int place = 0; place < 3; ++place) {
        if (place > 0) p.x = gen.range(-40, before.width() + 40), p.y = gen.range(-40, before.height() + 40);
        Picture want = before;
        drawPicture(want, pic, p);
        painted += want != before;
        for (DrawKernels k : kernels) {
          Picture got = before;
          drawStamp(got, stamp, computePlacement(p), p.transparency, p.addColour, k);
          ASSERT_EQ(got, want) << "round " << round << ", place " << place << ", " << kernelName(k) << " kernels\n"
                               << describe(pic, p, before) << "\n"
                               << firstDifferences(got, want);
        }
      }
    }
    // Enough draws made a stamp and painted something for the comparison to mean something.
    EXPECT_GT(stamped, 100);
    EXPECT_GT(painted, 100);
  }
}

TEST(DrawStamp, UnitDrawsOversizedStampsAndFarPlacesAreLeftToTheDraw) {
  Picture pic(8, 8, true, 0xFF808080u);
  DrawStamp stamp;
  DrawParams p;
  EXPECT_FALSE(makeDrawStamp(pic, p, 1 << 20, stamp));  // upright at natural size: the copy path
  p.mirrorH = 1.0;
  p.angle = 256.0;
  EXPECT_FALSE(makeDrawStamp(pic, p, 1 << 20, stamp));  // a mirror and a half turn: likewise
  p.angle = 40.0;
  EXPECT_FALSE(makeDrawStamp(pic, p, 16, stamp));       // more pixels than allowed
  ASSERT_TRUE(makeDrawStamp(pic, p, 1 << 20, stamp));
  EXPECT_TRUE(stamp.shows);
  Picture target(32, 32, false, 0);
  p.x = 65537 + 16;  // the placement lands beyond 65536: nothing from the stamp
  p.pivotX = 65537;
  drawStamp(target, stamp, computePlacement(p), 0, 0xFFFFFF);
  EXPECT_EQ(target, Picture(32, 32, false, 0));
}

// Draws placed far off the target (beyond the anchor's limit of 65536) and stretched into it: the
// rows are worked out from the clamped anchor column, as the reference does.
TEST(DrawAgainstPlainReference, FarPlacementsStretchedIntoTheTarget) {
  std::mt19937 rng(4242);
  int painted = 0;
  for (int round = 0; round < 200; ++round) {
    Picture pic(1 + static_cast<int>(rng() % 6), 1 + static_cast<int>(rng() % 6), rng() % 2 == 0);
    for (auto& v : pic.pixels()) v = static_cast<std::uint32_t>(rng()) | (rng() % 3 ? 0xFF000000u : 0u);
    const bool left = rng() % 2 == 0;
    DrawParams p;
    const double scale = 70000.0 / pic.width() * (1.0 + (rng() % 1000) / 1000.0);
    p.scaleX = scale;
    p.scaleY = 1.0 + (rng() % 3);
    p.angle = (rng() % 2 ? 0.0 : 0.003) * (rng() % 2 ? 1 : -1);
    p.x = left ? -70000 - static_cast<int>(rng() % 5000) : 70000 + static_cast<int>(rng() % 5000);
    p.y = static_cast<int>(rng() % 40);
    p.pivotX = left ? 0 : pic.width();
    Picture before(48, 48, rng() % 2 == 0);
    for (auto& v : before.pixels()) v = static_cast<std::uint32_t>(rng());
    Picture want = before;
    plainDraw(want, pic, p);
    painted += want != before;
    for (DrawKernels k : availableKernels()) {
      Picture got = before;
      drawPicture(got, pic, p, DrawPath::Auto, k);
      ASSERT_EQ(got, want) << "round " << round << ", " << kernelName(k) << " kernels\n"
                           << describe(pic, p, before) << "\n"
                           << firstDifferences(got, want);
    }
  }
  EXPECT_GT(painted, 100);
}

TEST(VisiblePart, SmallestRectangleOfTheRegionWithAlphaAboveZero) {
  // 6 × 5, alpha 0 except where marked: rows 1 to 3, columns 1 to 4.
  Picture pic(6, 5, true, 0x00FFFFFFu);
  pic.at(2, 1) = 0x01000000u;
  pic.at(4, 2) = 0xFF000000u;
  pic.at(1, 3) = 0x80123456u;
  struct Case {
    const char* name;
    std::int32_t source[4];  // left, top, right (exclusive), bottom (inclusive); {-9} = none
    bool shows;
    std::int32_t part[4];
  };
  const Case cases[] = {
      {"whole picture", {-9}, true, {1, 1, 5, 4}},
      {"rectangle holding all", {0, 0, 6, 4}, true, {1, 1, 5, 4}},
      {"rectangle cutting the box", {2, 0, 6, 2}, true, {2, 1, 5, 3}},
      {"one pixel", {1, 3, 2, 3}, true, {1, 3, 2, 4}},
      {"clipped to the picture", {-5, 2, 99, 99}, true, {1, 2, 5, 4}},
      {"nothing shows", {0, 4, 6, 4}, false, {7, 7, 7, 7}},
      {"empty rectangle", {3, 1, 3, 3}, false, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t out[4] = {7, 7, 7, 7};
    EXPECT_EQ(visiblePart(pic, c.source[0] == -9 ? nullptr : c.source, out), c.shows);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.part[i]) << i;
  }
}

// The reference itself on hand-checked draws, so that the comparison above rests on known pixels.
TEST(DrawAgainstPlainReference, ReferenceDrawsKnownPixels) {
  Picture pic(2, 2, true);
  pic.at(0, 0) = 0xFF102030u;  // opaque
  pic.at(1, 0) = 0x80FF0000u;  // alpha 128: w = 129
  pic.at(0, 1) = 0x00FFFFFFu;  // invisible
  pic.at(1, 1) = 0xFF000000u;  // opaque black
  const std::uint32_t bg = 0x00404040u;
  DrawParams plain;
  plain.x = 1, plain.y = 1;  // pixel (u, v) at (1 + u, 1 + v)
  DrawParams mirrored = plain;
  mirrored.x = 2;  // X = 2, m0 = -1: column u at 2 - u - 1, so columns 1, 0 at x 0, 1
  mirrored.mirrorH = 1.0;
  DrawParams faded = plain;
  faded.transparency = 128;  // w × 128 >> 8: 256 -> 128, 129 -> 64
  DrawParams tinted = plain;
  tinted.addColour = 0x010203u;  // + c × (a + 1) >> 8: c at a = 255; 0, 1, 1 at a = 128
  struct Case {
    const char* name;
    DrawParams p;
    std::uint32_t want[3][3];  // rows 0..2, columns 0..2
  };
  // (0xFF0000, alpha 255) at w = 129 over 0x00404040, (s × 129 + d × 127) >> 8 per byte:
  // alpha 32895 >> 8 = 0x80, red 41023 >> 8 = 0xA0, green and blue 8128 >> 8 = 0x1F.
  const std::uint32_t half = 0x80A01F1Fu;
  const Case cases[] = {
      {"plain", plain, {{bg, bg, bg}, {bg, 0xFF102030u, half}, {bg, bg, 0xFF000000u}}},
      {"mirrored", mirrored, {{bg, bg, bg}, {half, 0xFF102030u, bg}, {0xFF000000u, bg, bg}}},
      // w = 128: alpha 32640 >> 8 = 0x7F; 0x10, 0x20, 0x30 with 0x40 -> 0x28, 0x30, 0x38; black -> 0x20.
      // w = 64: alpha 16320 >> 8 = 0x3F, red 28608 >> 8 = 0x6F, green and blue 12288 >> 8 = 0x30.
      {"faded", faded, {{bg, bg, bg}, {bg, 0x7F283038u, 0x3F6F3030u}, {bg, bg, 0x7F202020u}}},
      // At alpha 128 the source becomes 0xFF0101: green and blue (129 + 8128) >> 8 = 0x20.
      {"tinted", tinted, {{bg, bg, bg}, {bg, 0xFF112233u, 0x80A02020u}, {bg, bg, 0xFF010203u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture target(3, 3, false, bg);
    plainDraw(target, pic, c.p);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(target.at(x, y), c.want[y][x]) << std::hex << x << "," << y;
  }
}

}  // namespace
}  // namespace pendulum
