#include "platform/draw/draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pendulum {
namespace {

constexpr double kFixOne = 4294967296.0;  // 32.32 fixed point
constexpr double kMaxInverse = 4096.0;    // scale floor 1/4096 (see draw.h)
constexpr int kMaxSide = 1 << 24;         // larger pictures are not drawn
constexpr int kMaxTargetSide = 1 << 15;   // nor into larger targets
constexpr double kRowLimit = 1073741824.0;  // 2^30
constexpr std::int64_t kFixUnit = std::int64_t{1} << 32;

// cos and sin of an angle in degrees; exact at multiples of 90 degrees, so that unrotated and
// quarter-turned pictures get an exact matrix.
void cosSinDegrees(double degrees, double& c, double& s) {
  if (degrees == 0.0) {  // the common unrotated draw needs no fmod
    c = 1, s = 0;
    return;
  }
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  if (r == 0.0 || r == 360.0) {
    c = 1, s = 0;
  } else if (r == 90.0) {
    c = 0, s = 1;
  } else if (r == 180.0) {
    c = -1, s = 0;
  } else if (r == 270.0) {
    c = 0, s = -1;
  } else {
    const double rad = r * (3.14159265358979323846 / 180.0);
    c = std::cos(rad);
    s = std::sin(rad);
  }
}

// Per-pixel operation. kAlpha: the picture's alpha byte is used; kFade: transparency 1..255;
// kAdd: added colour.
struct PixelOp {
  std::uint32_t fade = 256;  // 256 − t
  std::uint32_t addR = 0, addG = 0, addB = 0;
};

template <bool kAlpha, bool kFade, bool kAdd>
inline void putPixel(std::uint32_t& d, std::uint32_t s, const PixelOp& op) {
  const std::uint32_t a = kAlpha ? (s >> 24) : 255u;
  if constexpr (kAlpha) {
    if (a == 0) return;
  }
  if constexpr (kAdd) {
    const std::uint32_t k = a + 1;
    const std::uint32_t r = std::min<std::uint32_t>(255u, ((s >> 16) & 0xFFu) + ((op.addR * k) >> 8));
    const std::uint32_t g = std::min<std::uint32_t>(255u, ((s >> 8) & 0xFFu) + ((op.addG * k) >> 8));
    const std::uint32_t b = std::min<std::uint32_t>(255u, (s & 0xFFu) + ((op.addB * k) >> 8));
    s = (r << 16) | (g << 8) | b;
  }
  std::uint32_t w = a + (a >> 7);
  if constexpr (kFade) w = (w * op.fade) >> 8;
  if constexpr (kAlpha || kFade) {
    if (w == 0) return;
    if (w != 256) {
      const std::uint32_t iw = 256 - w;
      const std::uint32_t srb = s & 0x00FF00FFu;
      const std::uint32_t sag = ((s >> 8) & 0xFFu) | 0x00FF0000u;
      const std::uint32_t drb = d & 0x00FF00FFu;
      const std::uint32_t dag = (d >> 8) & 0x00FF00FFu;
      const std::uint32_t rb = ((srb * w + drb * iw) >> 8) & 0x00FF00FFu;
      const std::uint32_t ag = (sag * w + dag * iw) & 0xFF00FF00u;
      d = rb | ag;
      return;
    }
  }
  d = s | 0xFF000000u;
}

// Puts source pixels onto target pixels with putPixel's arithmetic, one or four at a time; the
// constants are made once per draw. Four pixels of alpha 0 are skipped, and with neither
// transparency nor added colour four of alpha 255 are copied. With SSE2 the channels go in 16-bit
// lanes and the blend is computed as d + ((s − d) × w >> 8), which equals
// (s × w + d × (256 − w)) >> 8 since 256 × d is a multiple of 256; the result is a byte, so bits 8
// to 15 of the 16-bit product (s − d) × w, added to d modulo 256, give it exactly.
template <bool kAlpha, bool kFade, bool kAdd>
class Blender {
 public:
  explicit Blender(const PixelOp& op) : op_(op) {
#if defined(__SSE2__)
    fade_ = _mm_set1_epi32(static_cast<int>(op.fade));
    // A picture without alpha has a = 255 everywhere: w = 256, or 256 − t with transparency.
    weight_ = _mm_set1_epi16(static_cast<short>(kFade ? op.fade : 256u));
    add16_ = _mm_setr_epi16(static_cast<short>(op.addB), static_cast<short>(op.addG), static_cast<short>(op.addR), 0,
                            static_cast<short>(op.addB), static_cast<short>(op.addG), static_cast<short>(op.addR), 0);
    // Without alpha the added amount is the colour byte itself (c × 256 >> 8).
    add8_ = _mm_set1_epi32(static_cast<int>((op.addR << 16) | (op.addG << 8) | op.addB));
#endif
  }

  void one(std::uint32_t* d, std::uint32_t s) const { putPixel<kAlpha, kFade, kAdd>(*d, s, op_); }

#if defined(__SSE2__)
  void four(std::uint32_t* d, __m128i sv) const {
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i* dp = reinterpret_cast<__m128i*>(d);
    if constexpr (!kAlpha && !kFade) {
      if constexpr (kAdd) sv = _mm_adds_epu8(sv, add8_);
      _mm_storeu_si128(dp, _mm_or_si128(sv, alphaByte));  // opaque copy
    } else {
      const __m128i zero = _mm_setzero_si128();
      __m128i wlo = weight_, whi = weight_;
      __m128i a32 = zero;
      if constexpr (kAlpha) {
        a32 = _mm_srli_epi32(sv, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero)) == 0xFFFF) return;  // four invisible pixels
        if constexpr (!kFade && !kAdd) {
          if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255))) == 0xFFFF) {
            _mm_storeu_si128(dp, _mm_or_si128(sv, alphaByte));
            return;
          }
        }
        __m128i w = _mm_add_epi32(a32, _mm_srli_epi32(a32, 7));
        if constexpr (kFade) w = _mm_srli_epi16(_mm_mullo_epi16(w, fade_), 8);  // w × (256 − t) <= 256 × 255
        w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
        wlo = _mm_unpacklo_epi32(w, w), whi = _mm_unpackhi_epi32(w, w);
      } else if constexpr (kAdd) {
        sv = _mm_adds_epu8(sv, add8_);
      }
      sv = _mm_or_si128(sv, alphaByte);
      __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
      if constexpr (kAlpha && kAdd) {
        const __m128i c255 = _mm_set1_epi16(255);
        __m128i k = _mm_add_epi32(a32, _mm_set1_epi32(1));
        k = _mm_or_si128(k, _mm_slli_epi32(k, 16));
        const __m128i klo = _mm_unpacklo_epi32(k, k), khi = _mm_unpackhi_epi32(k, k);
        slo = _mm_min_epi16(_mm_add_epi16(slo, _mm_srli_epi16(_mm_mullo_epi16(add16_, klo), 8)), c255);
        shi = _mm_min_epi16(_mm_add_epi16(shi, _mm_srli_epi16(_mm_mullo_epi16(add16_, khi), 8)), c255);
      }
      const __m128i dv = _mm_loadu_si128(dp);
      const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
      const __m128i plo = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(slo, dlo), wlo), 8);
      const __m128i phi = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(shi, dhi), whi), 8);
      _mm_storeu_si128(dp, _mm_add_epi8(dv, _mm_packus_epi16(plo, phi)));
    }
  }
#endif

 private:
  PixelOp op_;
#if defined(__SSE2__)
  __m128i fade_, weight_, add16_, add8_;
#endif
};

#if defined(__SSE2__)
inline __m128i load4(const std::uint32_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
#endif

// d[i] takes s[i], i < n.
template <class B>
inline void spanForward(const B& b, std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) b.four(d + i, load4(s + i));
#endif
  for (; i < n; ++i) b.one(d + i, s[i]);
}

// d[i] takes s[−i], i < n: the picture row read right to left.
template <class B>
inline void spanReverse(const B& b, std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) b.four(d + i, _mm_shuffle_epi32(load4(s - i - 3), 0x1B));
#endif
  for (; i < n; ++i) b.one(d + i, s[-i]);
}

// d[i] takes srow[(u + i·du) >> 32], i < n: one picture row sampled at a fixed-point step.
template <class B>
inline void spanStep(const B& b, std::uint32_t* d, const std::uint32_t* srow, std::int64_t u, std::int64_t du, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const std::uint32_t p0 = srow[u >> 32];
    const std::uint32_t p1 = srow[(u + du) >> 32];
    const std::uint32_t p2 = srow[(u + 2 * du) >> 32];
    const std::uint32_t p3 = srow[(u + 3 * du) >> 32];
    u += 4 * du;
    b.four(d + i, _mm_setr_epi32(static_cast<int>(p0), static_cast<int>(p1), static_cast<int>(p2), static_cast<int>(p3)));
  }
#endif
  for (; i < n; ++i, u += du) b.one(d + i, srow[u >> 32]);
}

// d[i] takes the picture pixel at ((u + i·du) >> 32, (v + i·dv) >> 32), i < n.
template <class B>
inline void spanStep2(const B& b, std::uint32_t* d, const std::uint32_t* src, std::ptrdiff_t pitch, std::int64_t u,
                      std::int64_t v, std::int64_t du, std::int64_t dv, int n) {
  auto at = [&](std::int64_t uu, std::int64_t vv) { return src[(vv >> 32) * pitch + (uu >> 32)]; };
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const std::uint32_t p0 = at(u, v);
    const std::uint32_t p1 = at(u + du, v + dv);
    const std::uint32_t p2 = at(u + 2 * du, v + 2 * dv);
    const std::uint32_t p3 = at(u + 3 * du, v + 3 * dv);
    u += 4 * du;
    v += 4 * dv;
    b.four(d + i, _mm_setr_epi32(static_cast<int>(p0), static_cast<int>(p1), static_cast<int>(p2), static_cast<int>(p3)));
  }
#endif
  for (; i < n; ++i, u += du, v += dv) b.one(d + i, at(u, v));
}

struct Job {
  Picture* target;
  const Picture* picture;
  SourceRegion region;
  DrawPlacement place;
  PixelOp op;
};

// Whole-pixel axis-aligned draws: m1 = m2 = 0 and m0, m3 each 1 or −1 (the unrotated copy, its
// mirror images and the half turn). Each target pixel then takes exactly one picture pixel: along
// x, picture column originLeft + (tx − X) when m0 = 1, originLeft + (X − 1 − tx) when m0 = −1
// (the centre tx + 0.5 maps to X − tx − 0.5 picture units), and likewise along y; the same pixels as
// the affine path, without its per-row arithmetic.
template <bool kAlpha, bool kFade, bool kAdd>
void unitRows(const Job& job) {
  const SourceRegion& rg = job.region;
  const bool flipX = job.place.m0 < 0, flipY = job.place.m3 < 0;
  // |X|, |Y| < 2^33 here (x − pivotX·m0 with 32-bit x and pivotX), so every sum below fits.
  const auto X = static_cast<std::int64_t>(job.place.X), Y = static_cast<std::int64_t>(job.place.Y);
  // Target columns [cx0, cx1) and rows [cy0, cy1) that the region covers.
  const std::int64_t cx0 = flipX ? X + rg.originLeft - rg.right : X + rg.left - rg.originLeft;
  const std::int64_t cy0 = flipY ? Y + rg.originTop - rg.bottom : Y + rg.top - rg.originTop;
  const std::int64_t tx0 = std::max<std::int64_t>(cx0, 0);
  const std::int64_t ty0 = std::max<std::int64_t>(cy0, 0);
  const std::int64_t tx1 = std::min<std::int64_t>(cx0 + (rg.right - rg.left), job.target->width());
  const std::int64_t ty1 = std::min<std::int64_t>(cy0 + (rg.bottom - rg.top), job.target->height());
  if (tx0 >= tx1 || ty0 >= ty1) return;
  // The picture column of target column tx0, and the picture row of target row ty0.
  const std::int64_t u0 = flipX ? rg.originLeft + X - 1 - tx0 : rg.originLeft + tx0 - X;
  const std::int64_t v0 = flipY ? rg.originTop + Y - 1 - ty0 : rg.originTop + ty0 - Y;
  const int n = static_cast<int>(tx1 - tx0);
  const Blender<kAlpha, kFade, kAdd> blend(job.op);
  for (std::int64_t ty = ty0; ty < ty1; ++ty) {
    const std::int64_t v = flipY ? v0 - (ty - ty0) : v0 + (ty - ty0);
    std::uint32_t* d = job.target->row(static_cast<int>(ty)) + tx0;
    const std::uint32_t* s = job.picture->row(static_cast<int>(v)) + u0;
    if (flipX)
      spanReverse(blend, d, s, n);
    else
      spanForward(blend, d, s, n);
  }
}

// 32.32 fixed point, rounded to nearest (|v| < 2^30 here).
inline std::int64_t toFixed(double v) {
#if defined(__SSE2__) && defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(v * kFixOne));  // rounds to nearest even
#else
  return std::llrint(v * kFixOne);
#endif
}

// Narrows [lo, hi) towards the columns x where 0 <= base + x * step < limit. The bounds t0, t1 are
// the exact ones −base / step and (limit − base) / step to a relative 2^-51; where they matter
// (within the target, |t| < 2^16) that is far below 0.001, so columns floor(min − 0.001) to
// floor(max + 1.001) − 1 hold every such column and at most one more on each side. The exact tests
// follow.
inline void narrowSpan(std::int64_t base, std::int64_t step, double invStep, std::int64_t limit, double& lo,
                       double& hi) {
  if (step == 0) {
    if (base < 0 || base >= limit) hi = lo;
    return;
  }
  const double t0 = static_cast<double>(-base) * invStep;
  const double t1 = static_cast<double>(limit - base) * invStep;
  lo = std::max(lo, std::min(t0, t1) - 0.001);
  hi = std::min(hi, std::max(t0, t1) + 1.001);
}

template <bool kAlpha, bool kFade, bool kAdd>
void affineRows(const Job& job) {
  const SourceRegion& rg = job.region;
  const DrawPlacement& pl = job.place;
  const double m0 = pl.m0, m1 = pl.m1, m2 = pl.m2, m3 = pl.m3;
  const double det = m0 * m3 - m2 * m1;
  if (det == 0.0 || !std::isfinite(det)) return;
  const double ia = m3 / det, ib = -m2 / det, ic = -m1 / det, id = m0 / det;
  if (!(std::max({std::abs(ia), std::abs(ib), std::abs(ic), std::abs(id)}) <= kMaxInverse)) return;

  // u, v below are counted from the clipped region's top-left pixel.
  const double du = static_cast<double>(rg.left - rg.originLeft);
  const double dv = static_cast<double>(rg.top - rg.originTop);
  const int cw = rg.right - rg.left, ch = rg.bottom - rg.top;

  // Bounding box of the region on the target, one pixel wider on each side.
  double bx0 = std::numeric_limits<double>::infinity(), by0 = bx0, bx1 = -bx0, by1 = -bx0;
  for (int corner = 0; corner < 4; ++corner) {
    const double u = du + ((corner & 1) ? cw : 0), v = dv + ((corner & 2) ? ch : 0);
    const double x = pl.X + u * m0 + v * m2, y = pl.Y + u * m1 + v * m3;
    bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
  }
  const double W = job.target->width(), H = job.target->height();
  bx0 = std::max(std::floor(bx0) - 1.0, 0.0), bx1 = std::min(std::ceil(bx1) + 1.0, W);
  by0 = std::max(std::floor(by0) - 1.0, 0.0), by1 = std::min(std::ceil(by1) + 1.0, H);
  if (!(bx0 < bx1) || !(by0 < by1)) return;
  const int ty0 = static_cast<int>(by0), ty1 = static_cast<int>(by1);

  const std::int64_t A = toFixed(ia), C = toFixed(ic);
  const double invA = A ? 1.0 / static_cast<double>(A) : 0.0, invC = C ? 1.0 / static_cast<double>(C) : 0.0;
  const std::int64_t CW = static_cast<std::int64_t>(cw) << 32, CH = static_cast<std::int64_t>(ch) << 32;
  const std::uint32_t* src = job.picture->row(rg.top) + rg.left;
  const std::ptrdiff_t pitch = job.picture->width();
  const double px0 = 0.5 - pl.X;
  const Blender<kAlpha, kFade, kAdd> blend(job.op);

  for (int ty = ty0; ty < ty1; ++ty) {
    const double py = (ty + 0.5) - pl.Y;
    // u and v at the centre of target column 0 of this row. Along a row they change by at most
    // 4096 × 32768 = 2^27, and the region is at most 2^24 wide, so a row starting beyond 2^30 holds
    // no pixel of it (and skipping it keeps the fixed-point values far from overflow).
    const double ur = ia * px0 + ib * py - du, vr = ic * px0 + id * py - dv;
    if (!(std::abs(ur) < kRowLimit) || !(std::abs(vr) < kRowLimit)) continue;
    const std::int64_t U = toFixed(ur), V = toFixed(vr);
    double lo = bx0, hi = bx1;
    narrowSpan(U, A, invA, CW, lo, hi);
    narrowSpan(V, C, invC, CH, lo, hi);
    if (!(lo < hi)) continue;
    // 0 <= lo < hi <= the target width: truncation is the floor.
    int x0 = static_cast<int>(lo), x1 = static_cast<int>(hi);
    auto inside = [&](int x) {
      return static_cast<std::uint64_t>(U + x * A) < static_cast<std::uint64_t>(CW) &&
             static_cast<std::uint64_t>(V + x * C) < static_cast<std::uint64_t>(CH);
    };
    while (x0 < x1 && !inside(x0)) ++x0;
    while (x1 > x0 && !inside(x1 - 1)) --x1;
    if (x0 == x1) continue;
    const std::int64_t u = U + x0 * A, v = V + x0 * C;
    std::uint32_t* d = job.target->row(ty) + x0;
    const int n = x1 - x0;
    if (C == 0) {  // unrotated (mirrored or scaled): one picture row
      const std::uint32_t* srow = src + (v >> 32) * pitch;
      if (A == kFixUnit)
        spanForward(blend, d, srow + (u >> 32), n);
      else if (A == -kFixUnit)
        spanReverse(blend, d, srow + (u >> 32), n);
      else
        spanStep(blend, d, srow, u, A, n);
    } else {
      spanStep2(blend, d, src, pitch, u, v, A, C, n);
    }
  }
}

using RowsFn = void (*)(const Job&);

template <bool kAlpha, bool kFade, bool kAdd>
constexpr RowsFn pick(bool general) {
  return general ? &affineRows<kAlpha, kFade, kAdd> : &unitRows<kAlpha, kFade, kAdd>;
}

RowsFn selectRows(bool general, bool alpha, bool fade, bool add) {
  static constexpr RowsFn table[2][8] = {
      {pick<false, false, false>(false), pick<false, false, true>(false), pick<false, true, false>(false),
       pick<false, true, true>(false), pick<true, false, false>(false), pick<true, false, true>(false),
       pick<true, true, false>(false), pick<true, true, true>(false)},
      {pick<false, false, false>(true), pick<false, false, true>(true), pick<false, true, false>(true),
       pick<false, true, true>(true), pick<true, false, false>(true), pick<true, false, true>(true),
       pick<true, true, false>(true), pick<true, true, true>(true)},
  };
  return table[general ? 1 : 0][(alpha ? 4 : 0) | (fade ? 2 : 0) | (add ? 1 : 0)];
}

// computePlacement for an unrotated draw at natural size (angle 0, both scales ±1 once rounded to
// float): the same matrix up to the sign of its zeros and the same placement, which needs no
// rounding (x − pivotX·m0 is a whole number). False for any other draw.
bool unitPlacement(const DrawParams& p, DrawPlacement& out) {
  if (static_cast<float>(p.angle * 360.0 * 0.001953125) != 0.0f) return false;
  const float fsx = static_cast<float>(p.mirrorH != 0.0 ? -p.scaleX : p.scaleX);
  const float fsy = static_cast<float>(p.mirrorV != 0.0 ? -p.scaleY : p.scaleY);
  if (!(fsx == 1.0f || fsx == -1.0f) || !(fsy == 1.0f || fsy == -1.0f)) return false;
  out.m0 = fsx;
  out.m1 = out.m2 = 0.0f;
  out.m3 = fsy;
  out.X = static_cast<double>(p.x) - static_cast<double>(p.pivotX) * fsx;
  out.Y = static_cast<double>(p.y) - static_cast<double>(p.pivotY) * fsy;
  out.valid = true;
  return true;
}

}  // namespace

DrawPlacement computePlacement(const DrawParams& p) {
  DrawPlacement out;
  double sx = p.scaleX, sy = p.scaleY;
  if (p.mirrorH != 0.0) sx = -sx;
  if (p.mirrorV != 0.0) sy = -sy;
  const float theta = static_cast<float>(p.angle * 360.0 * 0.001953125);
  const double fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
  double c, s;
  cosSinDegrees(theta, c, s);
  // (m0, m1) = (cos θ, sin θ)·sx; (m2, m3) = (cos(θ + 90°), sin(θ + 90°))·sy = (−sin θ, cos θ)·sy.
  out.m0 = static_cast<float>(c * fsx);
  out.m1 = static_cast<float>(s * fsx);
  out.m2 = static_cast<float>(-s * fsy);
  out.m3 = static_cast<float>(c * fsy);
  const double px = p.pivotX, py = p.pivotY;
  // nearbyint rounds halves to even in the default rounding mode.
  out.X = std::nearbyint(static_cast<double>(p.x) - px * out.m0 - py * out.m2);
  out.Y = std::nearbyint(static_cast<double>(p.y) - px * out.m1 - py * out.m3);
  out.valid = std::isfinite(out.m0) && std::isfinite(out.m1) && std::isfinite(out.m2) && std::isfinite(out.m3) &&
              std::isfinite(out.X) && std::isfinite(out.Y);
  return out;
}

SourceRegion clipSource(const Picture& picture, const std::int32_t* source) {
  SourceRegion r;
  if (picture.empty()) return r;
  if (!source) {
    r.right = picture.width();
    r.bottom = picture.height();
    r.empty = false;
    return r;
  }
  const std::int64_t l = source[0], t = source[1], rt = source[2], b = source[3];
  r.originLeft = l;
  r.originTop = t;
  // Columns l .. rt − 1 and rows t .. b, clipped to the picture.
  const std::int64_t cl = std::max<std::int64_t>(l, 0), ct = std::max<std::int64_t>(t, 0);
  const std::int64_t cr = std::min<std::int64_t>(rt, picture.width());
  const std::int64_t cb = std::min<std::int64_t>(b + 1, picture.height());
  if (cl >= cr || ct >= cb) return r;
  r.left = static_cast<std::int32_t>(cl);
  r.top = static_cast<std::int32_t>(ct);
  r.right = static_cast<std::int32_t>(cr);
  r.bottom = static_cast<std::int32_t>(cb);
  r.empty = false;
  return r;
}

void drawPicture(Picture& target, const Picture& picture, const DrawParams& p, DrawPath path) {
  if (target.empty() || picture.empty()) return;
  if (picture.width() > kMaxSide || picture.height() > kMaxSide || target.width() > kMaxTargetSide ||
      target.height() > kMaxTargetSide)
    return;
  if (p.transparency >= 256) return;
  Job job{&target, &picture, clipSource(picture, p.source), {}, {}};
  if (job.region.empty) return;
  if (path == DrawPath::General || !unitPlacement(p, job.place)) job.place = computePlacement(p);
  if (!job.place.valid) return;
  const std::int32_t t = std::max<std::int32_t>(p.transparency, 0);
  job.op.fade = static_cast<std::uint32_t>(256 - t);
  const bool add = p.addColour != 0xFFFFFFu;
  job.op.addR = (p.addColour >> 16) & 0xFFu;
  job.op.addG = (p.addColour >> 8) & 0xFFu;
  job.op.addB = p.addColour & 0xFFu;
  const DrawPlacement& m = job.place;
  const bool unit = m.m1 == 0.0f && m.m2 == 0.0f && (m.m0 == 1.0f || m.m0 == -1.0f) && (m.m3 == 1.0f || m.m3 == -1.0f);
  const bool general = path == DrawPath::General || !unit;
  selectRows(general, picture.hasAlpha(), t != 0, add)(job);
}

}  // namespace pendulum
