#pragma once
// Writes ERI pictures with the lossless coding: any of the three architectures, any pixel layout
// that decodeEri produces, a chosen block side, and per block the operation code that makes the
// block's samples smallest. decodeEri(encodeEri(p)) gives back p's pixels exactly.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/eri.h"

namespace pendulum::media {

struct EriEncodeOptions {
  int architecture = -4;   // -1, -4 or -16
  int blockingDegree = 3;  // block side 2^degree, 1 to 8
  // Code every block's operation code ahead of the samples (architectures -1 and -4). With
  // architecture -1 the runs then also carry on from block to block.
  bool preReadOpCodes = true;
  // Store the rows last row first (a negative height); decoding restores the same top-down rows.
  bool bottomUp = false;
  // Optional header texts (UTF-8, written as UTF-16 with FF FE).
  std::string copyright;
  std::string description;
};

class EriEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EriEncodeError for options or pictures the format cannot carry.
std::vector<std::uint8_t> encodeEri(const Picture& picture, const EriEncodeOptions& options = {});

}  // namespace pendulum::media
