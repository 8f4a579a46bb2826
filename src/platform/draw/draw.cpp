#include "platform/draw/draw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 kernels are compiled in beside the baseline ones where the compiler can target them per
// function and tell at run time whether the processor has them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PENDULUM_DRAW_AVX2 1
#include <immintrin.h>
#else
#define PENDULUM_DRAW_AVX2 0
#endif

// Small helpers of the row loops that the compiler must not leave out of line.
#if defined(__GNUC__) || defined(__clang__)
#define PENDULUM_DRAW_INLINE inline __attribute__((always_inline))
#else
#define PENDULUM_DRAW_INLINE inline
#endif

namespace pendulum {
namespace {

constexpr double kFixOne = 4294967296.0;  // 32.32 fixed point
constexpr double kMaxInverse = 4096.0;    // scale floor 1/4096 (see draw.h)
constexpr int kMaxSide = 1 << 24;         // larger pictures are not drawn
constexpr int kMaxTargetSide = 1 << 15;   // nor into larger targets
constexpr double kRowLimit = 1073741824.0;  // 2^30
constexpr double kAnchorLimit = kDrawAnchorLimit;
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

// Columns [left, right) and rows [top, bottom) of a picture.
struct Box {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Job {
  Picture* target;
  const Picture* picture;
  SourceRegion region;
  DrawPlacement place;
  PixelOp op;
  // The part of the region drawn: all of it, or what DrawParams::visible leaves of it. Positions
  // are still worked out from the region (its origin, and in the affine path its corner).
  Box part;
};

// The span loops: n target pixels from d on, each taking one picture pixel, read
//   forward: s[i];  reverse: s[−i] (a row read right to left);
//   step: srow[(u + i·du) >> 32] (one picture row at a fixed-point step);
//   step2: src[((v + i·dv) >> 32) · pitch + ((u + i·du) >> 32)].
// SpansScalar puts one pixel at a time with putPixel; the wider classes put groups of four or
// eight with the same results bit for bit and leave the rest to the narrower ones.
template <bool kAlpha, bool kFade, bool kAdd>
class SpansScalar {
 public:
  explicit SpansScalar(const Job& job) : op_(job.op) {}
  // The steps du, dv that every step and step2 call of this draw uses.
  void steps(std::int64_t, std::int64_t) {}
  void forward(std::uint32_t* d, const std::uint32_t* s, int n) const {
    for (int i = 0; i < n; ++i) put(d + i, s[i]);
  }
  void reverse(std::uint32_t* d, const std::uint32_t* s, int n) const {
    for (int i = 0; i < n; ++i) put(d + i, *(s - i));
  }
  void step(std::uint32_t* d, const std::uint32_t* srow, std::int64_t u, std::int64_t du, int n) const {
    for (int i = 0; i < n; ++i, u += du) put(d + i, srow[u >> 32]);
  }
  void step2(std::uint32_t* d, const std::uint32_t* src, std::ptrdiff_t pitch, std::int64_t u, std::int64_t v,
             std::int64_t du, std::int64_t dv, int n) const {
    for (int i = 0; i < n; ++i, u += du, v += dv) put(d + i, src[(v >> 32) * pitch + (u >> 32)]);
  }

 protected:
  void put(std::uint32_t* d, std::uint32_t s) const { putPixel<kAlpha, kFade, kAdd>(*d, s, op_); }
  PixelOp op_;
};

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes: every product (at most 255 × 256) fits. Four pixels of
// alpha 0 are skipped, and with neither transparency nor added colour four of alpha 255 are copied.
// The blend is computed as d + ((s − d) × w >> 8), which equals (s × w + d × (256 − w)) >> 8 since
// 256 × d is a multiple of 256; the result is a byte, so bits 8 to 15 of the 16-bit product
// (s − d) × w, added to d modulo 256, give it exactly.
template <bool kAlpha, bool kFade, bool kAdd>
class SpansSse2 : public SpansScalar<kAlpha, kFade, kAdd> {
  using Base = SpansScalar<kAlpha, kFade, kAdd>;

 public:
  explicit SpansSse2(const Job& job) : Base(job) {
    const PixelOp& op = job.op;
    fade_ = _mm_set1_epi32(static_cast<int>(op.fade));
    // A picture without alpha has a = 255 everywhere: w = 256, or 256 − t with transparency.
    weight_ = _mm_set1_epi16(static_cast<short>(kFade ? op.fade : 256u));
    add16_ = _mm_setr_epi16(static_cast<short>(op.addB), static_cast<short>(op.addG), static_cast<short>(op.addR), 0,
                            static_cast<short>(op.addB), static_cast<short>(op.addG), static_cast<short>(op.addR), 0);
    // Without alpha the added amount is the colour byte itself (c × 256 >> 8).
    add8_ = _mm_set1_epi32(static_cast<int>((op.addR << 16) | (op.addG << 8) | op.addB));
  }

  void forward(std::uint32_t* d, const std::uint32_t* s, int n) const {
    int i = 0;
    for (; i + 4 <= n; i += 4) put4(d + i, load(s + i));
    Base::forward(d + i, s + i, n - i);
  }
  void reverse(std::uint32_t* d, const std::uint32_t* s, int n) const {
    int i = 0;
    for (; i + 4 <= n; i += 4) put4(d + i, _mm_shuffle_epi32(load(s - i - 3), 0x1B));
    Base::reverse(d + i, s - i, n - i);
  }
  void step(std::uint32_t* d, const std::uint32_t* srow, std::int64_t u, std::int64_t du, int n) const {
    int i = 0;
    for (; i + 4 <= n; i += 4, u += 4 * du)
      put4(d + i, gather(srow[u >> 32], srow[(u + du) >> 32], srow[(u + 2 * du) >> 32], srow[(u + 3 * du) >> 32]));
    Base::step(d + i, srow, u, du, n - i);
  }
  void step2(std::uint32_t* d, const std::uint32_t* src, std::ptrdiff_t pitch, std::int64_t u, std::int64_t v,
             std::int64_t du, std::int64_t dv, int n) const {
    int i = 0;
    for (; i + 4 <= n; i += 4, u += 4 * du, v += 4 * dv)
      put4(d + i, gather(src[(v >> 32) * pitch + (u >> 32)], src[((v + dv) >> 32) * pitch + ((u + du) >> 32)],
                         src[((v + 2 * dv) >> 32) * pitch + ((u + 2 * du) >> 32)],
                         src[((v + 3 * dv) >> 32) * pitch + ((u + 3 * du) >> 32)]));
    Base::step2(d + i, src, pitch, u, v, du, dv, n - i);
  }

 private:
  static __m128i load(const std::uint32_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
  static __m128i gather(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    return _mm_setr_epi32(static_cast<int>(p0), static_cast<int>(p1), static_cast<int>(p2), static_cast<int>(p3));
  }

  void put4(std::uint32_t* d, __m128i sv) const {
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

  __m128i fade_, weight_, add16_, add8_;
};
#endif

using RowsFn = void (*)(const Job&);

// Span loops that store each picture pixel as it is (with the alpha byte set for pictures without
// alpha): what a stamp holds.
class SpansCapture {
 public:
  explicit SpansCapture(const Job& job) : opaque_(job.picture->hasAlpha() ? 0u : 0xFF000000u) {}
  void steps(std::int64_t, std::int64_t) {}
  void forward(std::uint32_t* d, const std::uint32_t* s, int n) const {
    for (int i = 0; i < n; ++i) d[i] = s[i] | opaque_;
  }
  void reverse(std::uint32_t* d, const std::uint32_t* s, int n) const {
    for (int i = 0; i < n; ++i) d[i] = *(s - i) | opaque_;
  }
  void step(std::uint32_t* d, const std::uint32_t* srow, std::int64_t u, std::int64_t du, int n) const {
    for (int i = 0; i < n; ++i, u += du) d[i] = srow[u >> 32] | opaque_;
  }
  void step2(std::uint32_t* d, const std::uint32_t* src, std::ptrdiff_t pitch, std::int64_t u, std::int64_t v,
             std::int64_t du, std::int64_t dv, int n) const {
    for (int i = 0; i < n; ++i, u += du, v += dv) d[i] = src[(v >> 32) * pitch + (u >> 32)] | opaque_;
  }

 private:
  std::uint32_t opaque_;
};

// The affine path's bounding box of a job's part on the target, one pixel wider on each side:
// columns [x0, x1) and rows [y0, y1), whole numbers, not clipped.
void partBounds(const Job& job, double& x0, double& y0, double& x1, double& y1) {
  const SourceRegion& rg = job.region;
  const DrawPlacement& pl = job.place;
  const double du = static_cast<double>(rg.left - rg.originLeft), dv = static_cast<double>(rg.top - rg.originTop);
  const int ku = job.part.left - rg.left, kv = job.part.top - rg.top;
  const int cw = job.part.right - job.part.left, ch = job.part.bottom - job.part.top;
  x0 = y0 = std::numeric_limits<double>::infinity(), x1 = y1 = -x0;
  for (int corner = 0; corner < 4; ++corner) {
    const double u = du + ku + ((corner & 1) ? cw : 0), v = dv + kv + ((corner & 2) ? ch : 0);
    const double x = pl.X + u * pl.m0 + v * pl.m2, y = pl.Y + u * pl.m1 + v * pl.m3;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  x0 = std::floor(x0) - 1.0, y0 = std::floor(y0) - 1.0, x1 = std::ceil(x1) + 1.0, y1 = std::ceil(y1) + 1.0;
}

// The row loops over the baseline span classes.
namespace baseline {
#include "platform/draw/draw_rows.inl"
}  // namespace baseline

#if PENDULUM_DRAW_AVX2
// The same with AVX2, for processors that have it: compiled for AVX2 and chosen at run time.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Eight pixels at a time, with the arithmetic of SpansSse2 in 256-bit registers (whose unpack and
// pack steps work within each 128-bit half, so the lanes line up as there). The fixed-point picture
// positions of eight pixels are stepped in 64-bit lanes and their pixels fetched with one gather
// when every index of the picture fits 31 bits.
template <bool kAlpha, bool kFade, bool kAdd>
class SpansAvx2 : public SpansSse2<kAlpha, kFade, kAdd> {
  using Base = SpansSse2<kAlpha, kFade, kAdd>;

 public:
  explicit SpansAvx2(const Job& job)
      : Base(job),
        gatherable_(static_cast<std::int64_t>(job.picture->width()) * job.picture->height() <= 0x7FFFFFFF),
        shortcuts_(job.part.right - job.part.left > kShortcutWidth),
        end_(job.target->pixels().data() + job.target->pixels().size()) {
    const PixelOp& op = job.op;
    fade16_ = _mm256_set1_epi16(static_cast<short>(op.fade));
    weight_ = _mm256_set1_epi16(static_cast<short>(kFade ? op.fade : 256u));
    addEven_ = _mm256_set1_epi32(static_cast<int>((op.addR << 16) | op.addB));
    addOdd_ = _mm256_set1_epi32(static_cast<int>(op.addG));
    add8_ = _mm256_set1_epi32(static_cast<int>((op.addR << 16) | (op.addG << 8) | op.addB));
  }

  // The last few pixels of a span go as eight whose extra lanes read no picture pixel and leave
  // the target as it was, when the target has room for eight.
  void forward(std::uint32_t* d, const std::uint32_t* s, int n) const {
    int i = 0;
    for (; i + 8 <= n; i += 8) put8(d + i, load(s + i));
    if (i == n) return;
    if (end_ - (d + i) >= 8) {
      const __m256i live = tailLanes(n - i);
      put8<true>(d + i, _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), live), live);
    } else {
      Base::forward(d + i, s + i, n - i);
    }
  }
  void reverse(std::uint32_t* d, const std::uint32_t* s, int n) const {
    const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    int i = 0;
    for (; i + 8 <= n; i += 8) put8(d + i, _mm256_permutevar8x32_epi32(load(s - i - 7), backwards));
    if (i == n) return;
    if (end_ - (d + i) >= 8) {
      // Lanes k < m = n − i take s[−(i + k)]: the m pixels from s − (n − 1) up are loaded into
      // lanes 0 to m − 1 and lane k takes lane m − 1 − k (the others take lane 8 − ..., all 0).
      const int m = n - i;
      const __m256i live = tailLanes(m);
      const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s - (n - 1)), live);
      const __m256i order = _mm256_and_si256(
          _mm256_sub_epi32(_mm256_set1_epi32(m - 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), _mm256_set1_epi32(7));
      put8<true>(d + i, _mm256_permutevar8x32_epi32(sv, order), live);
    } else {
      Base::reverse(d + i, s - i, n - i);
    }
  }
  void steps(std::int64_t du, std::int64_t dv) {
    rampU_ = _mm256_setr_epi64x(0, du, 2 * du, 3 * du);
    rampV_ = _mm256_setr_epi64x(0, dv, 2 * dv, 3 * dv);
    du4_ = _mm256_set1_epi64x(4 * du), dv4_ = _mm256_set1_epi64x(4 * dv);
    du8_ = _mm256_set1_epi64x(8 * du), dv8_ = _mm256_set1_epi64x(8 * dv);
  }
  void step(std::uint32_t* d, const std::uint32_t* srow, std::int64_t u, std::int64_t du, int n) const {
    step2(d, srow, 0, u, 0, du, 0, n);
  }
  void step2(std::uint32_t* d, const std::uint32_t* src, std::ptrdiff_t pitch, std::int64_t u, std::int64_t v,
             std::int64_t du, std::int64_t dv, int n) const {
    if (!gatherable_) {
      Base::step2(d, src, pitch, u, v, du, dv, n);
      return;
    }
    // Lanes 0-3 and 4-7 of u and v; within a span 0 <= u, v < 2^56, so the high half of each
    // 64-bit lane is the whole-pixel position.
    __m256i ua = _mm256_add_epi64(_mm256_set1_epi64x(u), rampU_);
    __m256i va = _mm256_add_epi64(_mm256_set1_epi64x(v), rampV_);
    __m256i ub = _mm256_add_epi64(ua, du4_), vb = _mm256_add_epi64(va, dv4_);
    const __m256i pitch32 = _mm256_set1_epi32(static_cast<int>(pitch));
    const int* base = reinterpret_cast<const int*>(src);
    for (int i = 0; i < n; i += 8) {
      // High halves in the lane order 0 1 4 5 | 2 3 6 7, put back in order after the index sum.
      const __m256i uh = _mm256_castps_si256(
          _mm256_shuffle_ps(_mm256_castsi256_ps(ua), _mm256_castsi256_ps(ub), _MM_SHUFFLE(3, 1, 3, 1)));
      const __m256i vh = _mm256_castps_si256(
          _mm256_shuffle_ps(_mm256_castsi256_ps(va), _mm256_castsi256_ps(vb), _MM_SHUFFLE(3, 1, 3, 1)));
      const __m256i index =
          _mm256_permute4x64_epi64(_mm256_add_epi32(_mm256_mullo_epi32(vh, pitch32), uh), _MM_SHUFFLE(3, 1, 2, 0));
      if (n - i >= 8) {
        put8<false, true>(d + i, _mm256_i32gather_epi32(base, index, 4));
      } else if (end_ - (d + i) >= 8) {
        // The last few pixels as eight whose extra lanes fetch nothing and leave the target as it
        // was (their positions may lie outside the picture).
        const __m256i live = tailLanes(n - i);
        put8<true, true>(d + i, _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, live, 4), live);
      } else {
        Base::step2(d + i, src, pitch, u + i * du, v + i * dv, du, dv, n - i);
      }
      ua = _mm256_add_epi64(ua, du8_), ub = _mm256_add_epi64(ub, du8_);
      va = _mm256_add_epi64(va, dv8_), vb = _mm256_add_epi64(vb, dv8_);
    }
  }

 private:
  static __m256i load(const std::uint32_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }
  // All ones in lanes 0 to k − 1.
  static __m256i tailLanes(int k) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }

  // kMasked: only the lanes of `live` are put. Lanes whose pixel is 0 change nothing when the
  // picture has alpha (alpha 0); without alpha the target's pixels are kept by a select.
  // kBlendAll: no shortcut for eight invisible or eight opaque pixels (the blend gives the same
  // pixels: weight 0 leaves the target, 256 copies the pixel): for pixels fetched along a slanted
  // line, where those tests mostly guess wrong. Otherwise shortcuts_ says whether to take them.
  template <bool kMasked = false, bool kBlendAll = false>
  void put8(std::uint32_t* d, __m256i sv, __m256i live = __m256i{}) const {
    const __m256i alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i* dp = reinterpret_cast<__m256i*>(d);
    if constexpr (!kAlpha && !kFade) {
      if constexpr (kAdd) sv = _mm256_adds_epu8(sv, add8_);
      sv = _mm256_or_si256(sv, alphaByte);
      if constexpr (kMasked) sv = _mm256_blendv_epi8(_mm256_loadu_si256(dp), sv, live);
      _mm256_storeu_si256(dp, sv);
    } else {
      // The channels as 16-bit lanes: B and R (the even bytes) masked in place, G and A (the odd
      // bytes) shifted down; each pixel's weight sits in both of its lanes. The odd channels'
      // results are bits 8 to 15 of their products, which are already where those bytes go.
      const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF);
      __m256i w = weight_;
      __m256i k{};
      if constexpr (kAlpha) {
        if constexpr (!kBlendAll) {
          if (shortcuts_ && _mm256_testz_si256(sv, alphaByte)) return;  // eight invisible pixels
        }
        if constexpr (!kFade && !kAdd && !kBlendAll) {
          if (shortcuts_ && _mm256_testc_si256(sv, alphaByte)) {  // eight opaque pixels
            _mm256_storeu_si256(dp, _mm256_or_si256(sv, alphaByte));
            return;
          }
        }
        const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                                                -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        const __m256i a16 = _mm256_shuffle_epi8(sv, spread);
        w = _mm256_add_epi16(a16, _mm256_srli_epi16(a16, 7));
        if constexpr (kFade) w = _mm256_srli_epi16(_mm256_mullo_epi16(w, fade16_), 8);  // w × (256 − t) <= 256 × 255
        if constexpr (kAdd) k = _mm256_add_epi16(a16, _mm256_set1_epi16(1));
      } else if constexpr (kAdd) {
        sv = _mm256_adds_epu8(sv, add8_);
      }
      sv = _mm256_or_si256(sv, alphaByte);
      __m256i se = _mm256_and_si256(sv, evenBytes), so = _mm256_srli_epi16(sv, 8);
      if constexpr (kAlpha && kAdd) {
        const __m256i c255 = _mm256_set1_epi16(255);
        se = _mm256_min_epi16(_mm256_add_epi16(se, _mm256_srli_epi16(_mm256_mullo_epi16(addEven_, k), 8)), c255);
        so = _mm256_min_epi16(_mm256_add_epi16(so, _mm256_srli_epi16(_mm256_mullo_epi16(addOdd_, k), 8)), c255);
      }
      const __m256i dv = _mm256_loadu_si256(dp);
      const __m256i de = _mm256_and_si256(dv, evenBytes), dd = _mm256_srli_epi16(dv, 8);
      const __m256i pe = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(se, de), w), 8);
      const __m256i po = _mm256_andnot_si256(evenBytes, _mm256_mullo_epi16(_mm256_sub_epi16(so, dd), w));
      __m256i out = _mm256_add_epi8(dv, _mm256_or_si256(pe, po));
      if constexpr (kMasked && !kAlpha) out = _mm256_blendv_epi8(dv, out, live);
      _mm256_storeu_si256(dp, out);
    }
  }

  // Rows of small sprites are mostly edge, where the tests for eight invisible or eight opaque
  // pixels guess wrong; wider parts (walls, backgrounds) keep them.
  static constexpr int kShortcutWidth = 32;
  bool gatherable_;
  bool shortcuts_;
  const std::uint32_t* end_;  // one past the target's last pixel
  __m256i fade16_, weight_, addEven_, addOdd_, add8_;
  __m256i rampU_{}, rampV_{}, du4_{}, dv4_{}, du8_{}, dv8_{};
};

namespace wide {
#include "platform/draw/draw_rows.inl"
}  // namespace wide

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // PENDULUM_DRAW_AVX2

bool hasAvx2() {
#if PENDULUM_DRAW_AVX2
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// The widest kernels this processor runs, no wider than asked for.
DrawKernels effectiveKernels(DrawKernels k) {
  if (k == DrawKernels::Best) k = DrawKernels::Avx2;
  if (k == DrawKernels::Avx2 && !hasAvx2()) k = DrawKernels::Sse2;
#if !defined(__SSE2__)
  if (k == DrawKernels::Sse2) k = DrawKernels::Scalar;
#endif
  return k;
}

RowsFn selectRows(DrawKernels kernels, bool general, bool alpha, bool fade, bool add) {
  switch (effectiveKernels(kernels)) {
#if PENDULUM_DRAW_AVX2
    case DrawKernels::Avx2: return wide::rowsFor<SpansAvx2>(general, alpha, fade, add);
#endif
#if defined(__SSE2__)
    case DrawKernels::Sse2: return baseline::rowsFor<SpansSse2>(general, alpha, fade, add);
#endif
    default: return baseline::rowsFor<SpansScalar>(general, alpha, fade, add);
  }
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
  // Rotated sprites come back at the same few angles frame after frame: their cos and sin are kept
  // by the angle's bits (the same values cosSinDegrees gives).
  struct CosSin {
    std::uint32_t bits;
    bool known;
    double c, s;
  };
  thread_local std::array<CosSin, 256> memo{};
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(theta);
  CosSin& m = memo[(bits ^ (bits >> 8) ^ (bits >> 16) ^ (bits >> 24)) & 255u];
  if (!m.known || m.bits != bits) {
    cosSinDegrees(theta, m.c, m.s);
    m.bits = bits;
    m.known = true;
  }
  c = m.c;
  s = m.s;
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

namespace {

// clipSource into `r`, which holds the default region. A draw fills its job's region in place: a
// region returned and then copied into the job was read back before its stores had landed.
PENDULUM_DRAW_INLINE void clipSourceInto(const Picture& picture, const std::int32_t* source, SourceRegion& r) {
  if (picture.empty()) return;
  if (!source) {
    r.right = picture.width();
    r.bottom = picture.height();
    r.empty = false;
    return;
  }
  const std::int64_t l = source[0], t = source[1], rt = source[2], b = source[3];
  r.originLeft = l;
  r.originTop = t;
  // Columns l .. rt − 1 and rows t .. b, clipped to the picture.
  const std::int64_t cl = std::max<std::int64_t>(l, 0), ct = std::max<std::int64_t>(t, 0);
  const std::int64_t cr = std::min<std::int64_t>(rt, picture.width());
  const std::int64_t cb = std::min<std::int64_t>(b + 1, picture.height());
  if (cl >= cr || ct >= cb) return;
  r.left = static_cast<std::int32_t>(cl);
  r.top = static_cast<std::int32_t>(ct);
  r.right = static_cast<std::int32_t>(cr);
  r.bottom = static_cast<std::int32_t>(cb);
  r.empty = false;
}

}  // namespace

SourceRegion clipSource(const Picture& picture, const std::int32_t* source) {
  SourceRegion r;
  clipSourceInto(picture, source, r);
  return r;
}

bool drawKernelsAvailable(DrawKernels kernels) { return kernels == DrawKernels::Best || effectiveKernels(kernels) == kernels; }

bool visiblePart(const Picture& picture, const std::int32_t* source, std::int32_t out[4]) {
  const SourceRegion rg = clipSource(picture, source);
  if (rg.empty) return false;
  // Whole rows until the first and last rows that show; then on each row only the columns outside
  // the box found so far.
  auto rowShows = [&](int y) {
    const std::uint32_t* p = picture.row(y);
    for (int x = rg.left; x < rg.right; ++x)
      if (p[x] >> 24) return true;
    return false;
  };
  int top = rg.top, bottom = rg.bottom;
  while (top < bottom && !rowShows(top)) ++top;
  if (top == bottom) return false;
  while (!rowShows(bottom - 1)) --bottom;
  int left = rg.right, right = rg.left;
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* p = picture.row(y);
    for (int x = rg.left; x < left; ++x)
      if (p[x] >> 24) {
        left = x;
        break;
      }
    for (int x = rg.right - 1; x >= right; --x)
      if (p[x] >> 24) {
        right = x + 1;
        break;
      }
  }
  out[0] = left, out[1] = top, out[2] = right, out[3] = bottom;
  return true;
}

namespace {

// The placement and the source region of a draw, into `job` (without the target); false when it
// draws nothing.
bool setUpJob(Job& job, const Picture& picture, const DrawParams& p, DrawPath path) {
  if (picture.empty() || picture.width() > kMaxSide || picture.height() > kMaxSide) return false;
  if (p.transparency >= 256) return false;
  job.picture = &picture;
  job.region = SourceRegion{};
  clipSourceInto(picture, p.source, job.region);
  if (job.region.empty) return false;
  const SourceRegion& rg = job.region;
  job.part = Box{rg.left, rg.top, rg.right, rg.bottom};
  if (p.visible && picture.hasAlpha()) {
    job.part.left = std::max(job.part.left, p.visible[0]);
    job.part.top = std::max(job.part.top, p.visible[1]);
    job.part.right = std::min(job.part.right, p.visible[2]);
    job.part.bottom = std::min(job.part.bottom, p.visible[3]);
    if (job.part.left >= job.part.right || job.part.top >= job.part.bottom) return false;  // nothing shows
  }
  if (path == DrawPath::General || !unitPlacement(p, job.place)) job.place = computePlacement(p);
  if (!job.place.valid) return false;
  const std::int32_t t = std::max<std::int32_t>(p.transparency, 0);
  job.op.fade = static_cast<std::uint32_t>(256 - t);
  job.op.addR = (p.addColour >> 16) & 0xFFu;
  job.op.addG = (p.addColour >> 8) & 0xFFu;
  job.op.addB = p.addColour & 0xFFu;
  return true;
}

bool unitMatrix(const DrawPlacement& m) {
  return m.m1 == 0.0f && m.m2 == 0.0f && (m.m0 == 1.0f || m.m0 == -1.0f) && (m.m3 == 1.0f || m.m3 == -1.0f);
}

}  // namespace

void drawPicture(Picture& target, const Picture& picture, const DrawParams& p, DrawPath path, DrawKernels kernels) {
  if (target.empty() || target.width() > kMaxTargetSide || target.height() > kMaxTargetSide) return;
  // Filled member by member: as an aggregate the job was cleared with a slow string store first.
  Job job;
  job.target = &target;
  if (!setUpJob(job, picture, p, path)) return;
  const bool general = path == DrawPath::General || !unitMatrix(job.place);
  selectRows(kernels, general, picture.hasAlpha(), p.transparency > 0, p.addColour != 0xFFFFFFu)(job);
}

bool makeDrawStamp(const Picture& picture, const DrawParams& p, std::int64_t maxPixels, DrawStamp& out) {
  DrawParams q = p;
  q.x = q.y = q.pivotX = q.pivotY = 0;
  q.transparency = 0;
  Job job;
  if (!setUpJob(job, picture, q, DrawPath::Auto) || unitMatrix(job.place)) return false;
  // The part's box relative to (X, Y) = (0, 0), as the affine rows work it out.
  double x0, y0, x1, y1;
  partBounds(job, x0, y0, x1, y1);
  const double w = x1 - x0, h = y1 - y0;
  if (!(w * h <= static_cast<double>(maxPixels)) || !(w < kMaxTargetSide && h < kMaxTargetSide)) return false;
  out.pixels.reset(static_cast<int>(w), static_cast<int>(h), true, 0);
  out.left = static_cast<std::int32_t>(x0);
  out.top = static_cast<std::int32_t>(y0);
  // Drawn with the pivot's landing point at (−left, −top) of the stamp, every pixel lands inside.
  job.target = &out.pixels;
  job.place.X = -x0;
  job.place.Y = -y0;
  baseline::affineRows<SpansCapture>(job);
  out.shows = visiblePart(out.pixels, nullptr, out.part.data());
  return true;
}

void drawStamp(Picture& target, const DrawStamp& stamp, const DrawPlacement& place, std::int32_t transparency,
               std::uint32_t addColour, DrawKernels kernels) {
  if (!stamp.shows || !place.valid || !(std::abs(place.X) <= kAnchorLimit) || !(std::abs(place.Y) <= kAnchorLimit))
    return;
  DrawParams q;
  q.x = static_cast<std::int32_t>(place.X) + stamp.left;
  q.y = static_cast<std::int32_t>(place.Y) + stamp.top;
  q.transparency = transparency;
  q.addColour = addColour;
  q.visible = stamp.part.data();
  drawPicture(target, stamp.pixels, q, DrawPath::Auto, kernels);
}

}  // namespace pendulum
