#pragma once
// PNG files to and from the picture layouts of the ERI coder, through libpng.
//   reading: palette PNGs stay palette pictures (unless their palette has transparency), grey
//   PNGs stay grey, RGB becomes 24-bit colour, anything with alpha becomes 32-bit with alpha;
//   writing: palette and grey pictures as palette and grey PNGs, 16-bit pictures as RGB, 24/32-bit
//   pictures as RGB or RGBA.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/eri.h"

namespace pendulum::tools {

// Decodes PNG bytes; false with `error` set on a broken file.
bool decodePng(std::span<const std::uint8_t> png, media::Picture& out, std::string& error);
// Encodes a picture as PNG bytes.
bool encodePng(const media::Picture& picture, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace pendulum::tools
