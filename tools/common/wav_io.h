#pragma once
// Minimal RIFF WAVE support for the sound tool: uncompressed PCM, 8 or 16 bits, mono or stereo
// (plain or extensible format chunk). Every read is bounds-checked.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/mio.h"

namespace pendulum::tools {

bool decodeWav(std::span<const std::uint8_t> wav, media::Pcm& out, std::string& error);
std::vector<std::uint8_t> encodeWav(const media::Pcm& pcm);

}  // namespace pendulum::tools
