#pragma once
// One block of a lossless picture: the sample arrangement, the colour operation and the
// horizontal and vertical differences selected by the block's operation code. rebuildBlock turns
// decoded samples into pixels; unbuildBlock is its exact inverse for the encoder.
//
// Work blocks are C planes of S rows of S bytes, plane-major. `left` is the left-column store
// (C × S bytes, plane c row r at c × S + r); `above` is this block column's part of the
// previous-line store (C × S bytes, plane c at c × S).
#include <cstdint>

namespace pendulum::media {

struct BlockShape {
  int side = 8;      // S
  int channels = 1;  // C
  int area() const { return side * side; }
  int samples() const { return side * side * channels; }
};

void rebuildBlock(std::uint8_t op, const std::uint8_t* samples, std::uint8_t* work, std::uint8_t* left,
                  std::uint8_t* above, BlockShape shape);

// `pixels` holds the block as rebuildBlock would leave it; `samples` receives what to code and
// the stores are advanced exactly as the decoder will advance them. `scratch` holds N bytes.
void unbuildBlock(std::uint8_t op, const std::uint8_t* pixels, std::uint8_t* samples, std::uint8_t* left,
                  std::uint8_t* above, BlockShape shape, std::uint8_t* scratch);

}  // namespace pendulum::media
