// The row loops of the draw, included once for each instruction set the span classes are compiled
// for (draw.cpp), inside a namespace of its own. S is a span class: constructed from the job, with
// forward, reverse, step and step2 (see SpansScalar).

// Whole-pixel axis-aligned draws: m1 = m2 = 0 and m0, m3 each 1 or −1 (the unrotated copy, its
// mirror images and the half turn). Each target pixel then takes exactly one picture pixel: along
// x, picture column originLeft + (tx − X) when m0 = 1, originLeft + (X − 1 − tx) when m0 = −1
// (the centre tx + 0.5 maps to X − tx − 0.5 picture units), and likewise along y; the same pixels as
// the affine path, without its per-row arithmetic.
template <class S>
void unitRows(const Job& job) {
  const SourceRegion& rg = job.region;
  const Box& part = job.part;
  const bool flipX = job.place.m0 < 0, flipY = job.place.m3 < 0;
  // |X|, |Y| < 2^33 here (x − pivotX·m0 with 32-bit x and pivotX), so every sum below fits.
  const auto X = static_cast<std::int64_t>(job.place.X), Y = static_cast<std::int64_t>(job.place.Y);
  // The first target column and row that the part covers.
  const std::int64_t cx0 = flipX ? X + rg.originLeft - part.right : X + part.left - rg.originLeft;
  const std::int64_t cy0 = flipY ? Y + rg.originTop - part.bottom : Y + part.top - rg.originTop;
  const std::int64_t tx0 = std::max<std::int64_t>(cx0, 0);
  const std::int64_t ty0 = std::max<std::int64_t>(cy0, 0);
  const std::int64_t tx1 = std::min<std::int64_t>(cx0 + (part.right - part.left), job.target->width());
  const std::int64_t ty1 = std::min<std::int64_t>(cy0 + (part.bottom - part.top), job.target->height());
  if (tx0 >= tx1 || ty0 >= ty1) return;
  // The picture column of target column tx0, and the picture row of target row ty0.
  const std::int64_t u0 = flipX ? rg.originLeft + X - 1 - tx0 : rg.originLeft + tx0 - X;
  const std::int64_t v0 = flipY ? rg.originTop + Y - 1 - ty0 : rg.originTop + ty0 - Y;
  const int n = static_cast<int>(tx1 - tx0);
  const S spans(job);
  // Row pointers stepped here: the pixel stores could alias the pictures' sizes, which would
  // otherwise be read again for every row.
  std::uint32_t* const target = job.target->row(0);
  const std::uint32_t* const picture = job.picture->row(0);
  const std::ptrdiff_t targetPitch = job.target->width();
  const std::ptrdiff_t pictureStep = flipY ? -static_cast<std::ptrdiff_t>(job.picture->width()) : job.picture->width();
  std::ptrdiff_t at = ty0 * targetPitch + tx0, from = v0 * job.picture->width() + u0;
  for (std::int64_t rows = ty1 - ty0; rows > 0; --rows, at += targetPitch, from += pictureStep) {
    std::uint32_t* d = target + at;
    const std::uint32_t* s = picture + from;
    if (flipX)
      spans.reverse(d, s, n);
    else
      spans.forward(d, s, n);
  }
}

// Starts loading the cache lines of the n target pixels from d on.
PENDULUM_DRAW_INLINE void prefetchSpan(const std::uint32_t* d, int n) {
#if defined(__SSE2__)
  const char* first = reinterpret_cast<const char*>(d);
  const char* last = reinterpret_cast<const char*>(d + n - 1);
  _mm_prefetch(first, _MM_HINT_T0);
  if ((reinterpret_cast<std::uintptr_t>(first) ^ reinterpret_cast<std::uintptr_t>(last)) >= 64)
    _mm_prefetch(last, _MM_HINT_T0);
#else
  (void)d, (void)n;
#endif
}

// 32.32 fixed point, rounded to nearest (|v| < 2^30 here).
PENDULUM_DRAW_INLINE std::int64_t toFixed(double v) {
#if defined(__SSE2__) && defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(v * kFixOne));  // rounds to nearest even
#else
  return std::llrint(v * kFixOne);
#endif
}

// Narrows [lo, hi) towards the columns x where 0 <= base + x * step < limit. The bounds t0, t1 are
// the exact ones −base / step and (limit − base) / step to a relative 2^-51; where they matter
// (within the target, |t| < 2^17) that is far below 0.001, so columns floor(min − 0.001) to
// floor(max + 1.001) − 1 hold every such column and at most one more on each side. The exact tests
// follow.
PENDULUM_DRAW_INLINE void narrowSpan(std::int64_t base, std::int64_t step, double invStep, std::int64_t limit,
                                     double& lo, double& hi) {
  if (step == 0) {
    if (base < 0 || base >= limit) hi = lo;
    return;
  }
  const double t0 = static_cast<double>(-base) * invStep;
  const double t1 = static_cast<double>(limit - base) * invStep;
  lo = std::max(lo, std::min(t0, t1) - 0.001);
  hi = std::min(hi, std::max(t0, t1) + 1.001);
}

// narrowSpan from the position in picture pixels, rel (= base / 2^32 but for the rounding of
// base), with scale = 2^32 / step: no conversion of base, and rel is at hand before base. The bounds
// differ from narrowSpan's by the rounding of base, under 2^-33 picture pixels, which moves them
// by at most 2^-25 columns when |step| >= 2^24; with the relative error of the double arithmetic
// that stays within the 0.001 columns of slack.
PENDULUM_DRAW_INLINE void narrowSpanNear(double rel, double scale, double limit, double& lo, double& hi) {
  const double t0 = -rel * scale;
  const double t1 = (limit - rel) * scale;
  lo = std::max(lo, std::min(t0, t1) - 0.001);
  hi = std::min(hi, std::max(t0, t1) + 1.001);
}

template <class S>
void affineRows(const Job& job) {
  const SourceRegion& rg = job.region;
  const DrawPlacement& pl = job.place;
  const double m0 = pl.m0, m1 = pl.m1, m2 = pl.m2, m3 = pl.m3;
  const double det = m0 * m3 - m2 * m1;
  if (det == 0.0 || !std::isfinite(det)) return;
  const double ia = m3 / det, ib = -m2 / det, ic = -m1 / det, id = m0 / det;
  if (!(std::max({std::abs(ia), std::abs(ib), std::abs(ic), std::abs(id)}) <= kMaxInverse)) return;

  // u, v below are worked out from the clipped region's top-left pixel, and then counted from the
  // part's, (ku, kv) further in: the fixed-point positions move by whole pixels, so the same pixels
  // land where they would.
  const double du = static_cast<double>(rg.left - rg.originLeft);
  const double dv = static_cast<double>(rg.top - rg.originTop);
  const Box& part = job.part;
  const int ku = part.left - rg.left, kv = part.top - rg.top;
  const int cw = part.right - part.left, ch = part.bottom - part.top;

  // Bounding box of the part on the target, one pixel wider on each side, clipped to it.
  double bx0, by0, bx1, by1;
  partBounds(job, bx0, by0, bx1, by1);
  const double W = job.target->width(), H = job.target->height();
  bx0 = std::max(bx0, 0.0), bx1 = std::min(bx1, W);
  by0 = std::max(by0, 0.0), by1 = std::min(by1, H);
  if (!(bx0 < bx1) || !(by0 < by1)) return;
  const int ty0 = static_cast<int>(by0), ty1 = static_cast<int>(by1);

  const std::int64_t A = toFixed(ia), C = toFixed(ic);
  const double invA = A ? 1.0 / static_cast<double>(A) : 0.0, invC = C ? 1.0 / static_cast<double>(C) : 0.0;
  const std::int64_t CW = static_cast<std::int64_t>(cw) << 32, CH = static_cast<std::int64_t>(ch) << 32;
  const std::uint32_t* src = job.picture->row(part.top) + part.left;
  const std::int64_t KU = static_cast<std::int64_t>(ku) << 32, KV = static_cast<std::int64_t>(kv) << 32;
  const std::ptrdiff_t pitch = job.picture->width();
  std::uint32_t* const target = job.target->row(0);  // read once: see unitRows
  const std::ptrdiff_t targetPitch = job.target->width();
  // Each row is worked out at the centre of the anchor column: the column where the placement
  // lands (X), so that a draw's pixels depend only on their place relative to it, clamped to
  // ±2^16 so that every column of the target stays within 2^16 + 2^15 of it.
  const double anchor = std::clamp(pl.X, -kAnchorLimit, kAnchorLimit);
  const auto a = static_cast<std::int64_t>(anchor);
  const double px0 = (anchor + 0.5) - pl.X;
  // Steps of at least 2^24 take narrowSpanNear (see there).
  constexpr std::int64_t kNearStep = std::int64_t{1} << 24;
  const bool nearU = A >= kNearStep || A <= -kNearStep, nearV = C >= kNearStep || C <= -kNearStep;
  const double scaleU = nearU ? kFixOne / static_cast<double>(A) : 0.0;
  const double scaleV = nearV ? kFixOne / static_cast<double>(C) : 0.0;
  S spans(job);
  spans.steps(A, C);

  // Rows are handled a batch at a time: first every row's span (independent arithmetic that the
  // processor overlaps from row to row), then the pixels.
  struct Span {
    std::int64_t u, v;
    int ty, x0, n;
  };
  constexpr int kBatch = 64;
  Span spanOf[kBatch];
  for (int batch = ty0; batch < ty1; batch += kBatch) {
    const int end = std::min(ty1, batch + kBatch);
    int count = 0;
    for (int ty = batch; ty < end; ++ty) {
      const double py = (ty + 0.5) - pl.Y;
      // u and v at the centre of the anchor column of this row, from the region's corner. Across
      // the target they change by at most 4096 × (2^16 + 2^15) < 2^29, and the region is at most
      // 2^24 wide, so a row with either beyond 2^30 there holds no pixel of it (and skipping it
      // keeps the fixed-point values far from overflow). Then from the part's corner.
      const double ur = ia * px0 + ib * py - du, vr = ic * px0 + id * py - dv;
      if (!(std::abs(ur) < kRowLimit) || !(std::abs(vr) < kRowLimit)) continue;
      const std::int64_t U = toFixed(ur) - KU, V = toFixed(vr) - KV;
      // Columns counted from the anchor while narrowing.
      double lo = bx0 - anchor, hi = bx1 - anchor;
      if (nearU)
        narrowSpanNear(ur - ku, scaleU, cw, lo, hi);
      else
        narrowSpan(U, A, invA, CW, lo, hi);
      if (nearV)
        narrowSpanNear(vr - kv, scaleV, ch, lo, hi);
      else
        narrowSpan(V, C, invC, CH, lo, hi);
      if (!(lo < hi)) continue;
      lo += anchor, hi += anchor;  // exact: whole numbers added to values below 2^17
      // 0 <= lo < hi <= the target width: truncation is the floor.
      int x0 = static_cast<int>(lo), x1 = static_cast<int>(hi);
      auto inside = [&](std::int64_t u, std::int64_t v) {
        return static_cast<std::uint64_t>(u) < static_cast<std::uint64_t>(CW) &&
               static_cast<std::uint64_t>(v) < static_cast<std::uint64_t>(CH);
      };
      // The columns inside form one run. The estimate is mostly one column too wide on either
      // side or exact: one step in from each end, without branches, and a check that both ends
      // are then inside; otherwise the ends are walked in from the estimate.
      std::int64_t u0 = U + (x0 - a) * A, v0 = V + (x0 - a) * C;
      std::int64_t u1 = U + (x1 - 1 - a) * A, v1 = V + (x1 - 1 - a) * C;
      const bool out0 = !inside(u0, v0), out1 = !inside(u1, v1);
      x0 += out0, u0 += out0 ? A : 0, v0 += out0 ? C : 0;
      x1 -= out1, u1 -= out1 ? A : 0, v1 -= out1 ? C : 0;
      if (!(x0 < x1 && inside(u0, v0) && inside(u1, v1))) {
        x0 = static_cast<int>(lo), x1 = static_cast<int>(hi);
        while (x0 < x1 && !inside(U + (x0 - a) * A, V + (x0 - a) * C)) ++x0;
        while (x1 > x0 && !inside(U + (x1 - 1 - a) * A, V + (x1 - 1 - a) * C)) --x1;
        if (x0 == x1) continue;
        u0 = U + (x0 - a) * A, v0 = V + (x0 - a) * C;
      }
      spanOf[count++] = Span{u0, v0, ty, x0, x1 - x0};
      // The target's rows are far apart and seldom in cache: ask for them now, while the other
      // spans are worked out.
      prefetchSpan(target + ty * targetPitch + x0, x1 - x0);
    }
    for (int k = 0; k < count; ++k) {
      const Span& sp = spanOf[k];
      std::uint32_t* d = target + sp.ty * targetPitch + sp.x0;
      if (C == 0) {  // unrotated (mirrored or scaled): one picture row
        const std::uint32_t* srow = src + (sp.v >> 32) * pitch;
        if (A == kFixUnit)
          spans.forward(d, srow + (sp.u >> 32), sp.n);
        else if (A == -kFixUnit)
          spans.reverse(d, srow + (sp.u >> 32), sp.n);
        else
          spans.step(d, srow, sp.u, A, sp.n);
      } else {
        spans.step2(d, src, pitch, sp.u, sp.v, A, C, sp.n);
      }
    }
  }
}

// The row loop for a draw: unitRows or (general) affineRows, over S for the draw's pixel operation.
template <template <bool, bool, bool> class S>
RowsFn rowsFor(bool general, bool alpha, bool fade, bool add) {
  static constexpr RowsFn table[2][8] = {
      {&unitRows<S<false, false, false>>, &unitRows<S<false, false, true>>, &unitRows<S<false, true, false>>,
       &unitRows<S<false, true, true>>, &unitRows<S<true, false, false>>, &unitRows<S<true, false, true>>,
       &unitRows<S<true, true, false>>, &unitRows<S<true, true, true>>},
      {&affineRows<S<false, false, false>>, &affineRows<S<false, false, true>>, &affineRows<S<false, true, false>>,
       &affineRows<S<false, true, true>>, &affineRows<S<true, false, false>>, &affineRows<S<true, false, true>>,
       &affineRows<S<true, true, false>>, &affineRows<S<true, true, true>>},
  };
  return table[general ? 1 : 0][(alpha ? 4 : 0) | (fade ? 2 : 0) | (add ? 1 : 0)];
}
