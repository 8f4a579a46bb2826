#include "media/lossless_block.h"

#include <bit>
#include <cstring>

namespace pendulum::media {

namespace {

// Byte-wise addition of eight lanes at once, without carries between the lanes.
inline std::uint64_t addBytes(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  return ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
}

// dst[x] += src[x] for x < n.
inline void addRow(std::uint8_t* dst, const std::uint8_t* src, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, dst + x, 8);
    std::memcpy(&b, src + x, 8);
    a = addBytes(a, b);
    std::memcpy(dst + x, &a, 8);
  }
  for (; x < n; ++x) dst[x] = static_cast<std::uint8_t>(dst[x] + src[x]);
}

// dst[x] -= src[x] for x < n.
inline void subtractRow(std::uint8_t* dst, const std::uint8_t* src, int n) {
  for (int x = 0; x < n; ++x) dst[x] = static_cast<std::uint8_t>(dst[x] - src[x]);
}

// Replaces row[x] by acc + row[0] + ... + row[x] (bytes, modulo 256); returns the last sum.
inline std::uint8_t runningSum(std::uint8_t* row, int n, std::uint8_t acc) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // In a little-endian word, shifting left moves each byte to the next higher address.
    for (; x + 8 <= n; x += 8) {
      std::uint64_t v;
      std::memcpy(&v, row + x, 8);
      v = addBytes(v, v << 8);
      v = addBytes(v, v << 16);
      v = addBytes(v, v << 32);
      v = addBytes(v, 0x0101010101010101ull * acc);
      std::memcpy(row + x, &v, 8);
      acc = static_cast<std::uint8_t>(v >> 56);
    }
  }
  for (; x < n; ++x) {
    acc = static_cast<std::uint8_t>(acc + row[x]);
    row[x] = acc;
  }
  return acc;
}

// Calls f(i, position) for sample i and its place in the plane-major work block.
template <typename F>
void forEachArranged(int arrangement, BlockShape shape, F f) {
  const int S = shape.side;
  const int C = shape.channels;
  const int A = shape.area();
  int i = 0;
  switch (arrangement) {
    case 0:
      for (int k = 0; k < A * C; ++k) f(k, k);
      break;
    case 1:  // plane, column, row
      for (int p = 0; p < C; ++p)
        for (int x = 0; x < S; ++x)
          for (int y = 0; y < S; ++y) f(i++, p * A + y * S + x);
      break;
    case 2:  // row, column, plane
      for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
          for (int p = 0; p < C; ++p) f(i++, p * A + y * S + x);
      break;
    default:  // column, row, plane
      for (int x = 0; x < S; ++x)
        for (int y = 0; y < S; ++y)
          for (int p = 0; p < C; ++p) f(i++, p * A + y * S + x);
      break;
  }
}

// Source plane and target planes of a colour operation; false for the operations that do nothing.
bool colourPlanes(int op, int channels, int& source, int targets[2], int& count) {
  source = ((op >> 2) & 3) - 1;
  const int which = op & 3;
  if (source < 0 || which == 0) return false;
  int others[2];
  int n = 0;
  for (int p = 0; p < 3; ++p)
    if (p != source) others[n++] = p;
  count = 0;
  if (which & 1) targets[count++] = others[0];
  if (which & 2) targets[count++] = others[1];
  if (source >= channels) return false;
  for (int k = 0; k < count; ++k)
    if (targets[k] >= channels) return false;
  return true;
}

}  // namespace

void rebuildBlock(std::uint8_t op, const std::uint8_t* samples, std::uint8_t* work, std::uint8_t* left,
                  std::uint8_t* above, BlockShape shape) {
  const int S = shape.side;
  const int C = shape.channels;
  const int A = shape.area();
  const int arrangement = (op >> 4) & 3;
  if (arrangement == 0) {
    std::memcpy(work, samples, static_cast<std::size_t>(A * C));
  } else {
    forEachArranged(arrangement, shape, [&](int i, int pos) { work[pos] = samples[i]; });
  }

  int source = 0;
  int targets[2];
  int count = 0;
  if (colourPlanes(op & 15, C, source, targets, count)) {
    for (int k = 0; k < count; ++k) addRow(work + targets[k] * A, work + source * A, A);
  }

  // Rows of the plane-major block follow each other: row r is row r % S of plane r / S.
  if (op & 0x40) {
    for (int r = 0; r < S * C; ++r) left[r] = runningSum(work + r * S, S, left[r]);
  } else {
    for (int r = 0; r < S * C; ++r) left[r] = work[r * S + S - 1];
  }

  if (op & 0x80) {
    for (int p = 0; p < C; ++p) {
      std::uint8_t* plane = work + p * A;
      std::uint8_t* store = above + p * S;
      addRow(plane, store, S);
      for (int y = 1; y < S; ++y) addRow(plane + y * S, plane + (y - 1) * S, S);
      std::memcpy(store, plane + (S - 1) * S, static_cast<std::size_t>(S));
    }
  }
}

void unbuildBlock(std::uint8_t op, const std::uint8_t* pixels, std::uint8_t* samples, std::uint8_t* left,
                  std::uint8_t* above, BlockShape shape, std::uint8_t* scratch) {
  const int S = shape.side;
  const int C = shape.channels;
  const int A = shape.area();
  std::uint8_t* w = scratch;
  std::memcpy(w, pixels, static_cast<std::size_t>(A * C));

  if (op & 0x80) {
    for (int p = 0; p < C; ++p) {
      std::uint8_t* plane = w + p * A;
      std::uint8_t* store = above + p * S;
      for (int y = S - 1; y >= 1; --y) subtractRow(plane + y * S, plane + (y - 1) * S, S);
      subtractRow(plane, store, S);
      std::memcpy(store, pixels + p * A + (S - 1) * S, static_cast<std::size_t>(S));
    }
  }

  for (int r = 0; r < S * C; ++r) {
    std::uint8_t* row = w + r * S;
    const std::uint8_t last = row[S - 1];
    if (op & 0x40) {
      for (int x = S - 1; x >= 1; --x) row[x] = static_cast<std::uint8_t>(row[x] - row[x - 1]);
      row[0] = static_cast<std::uint8_t>(row[0] - left[r]);
    }
    left[r] = last;
  }

  int source = 0;
  int targets[2];
  int count = 0;
  if (colourPlanes(op & 15, C, source, targets, count)) {
    for (int k = 0; k < count; ++k) subtractRow(w + targets[k] * A, w + source * A, A);
  }

  const int arrangement = (op >> 4) & 3;
  if (arrangement == 0) {
    std::memcpy(samples, w, static_cast<std::size_t>(A * C));
  } else {
    forEachArranged(arrangement, shape, [&](int i, int pos) { samples[i] = w[pos]; });
  }
}

}  // namespace pendulum::media
