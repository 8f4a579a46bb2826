#pragma once
#include <cstdint>
#include <string>

namespace pendulum {

// Writes 0xAARRGGBB pixels (rows top to bottom) as an RGB PNG (alpha dropped, as on screen).
// Returns false and sets `error` when the file cannot be written.
bool writePngRgb(const std::string& hostPath, const std::uint32_t* pixels, int width, int height, std::string* error);

}  // namespace pendulum
