#pragma once
// Sound files of content authors read and written through libsndfile: WAV, FLAC, Ogg Vorbis,
// AIFF and every other format the library knows. Sounds come out as the PCM the MIO encoder
// takes: 8-bit sources stay 8-bit (unsigned), everything else (16/24/32-bit, float, compressed)
// becomes 16-bit; mono or stereo only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/mio.h"

namespace pendulum::tools {

// Decodes a whole sound file held in memory. Returns false with a reason in `error`.
bool decodeSound(std::span<const std::uint8_t> file, media::Pcm& out, std::string& error);

// A WAV file (uncompressed PCM, 8 or 16 bits as the sound has) of `pcm`.
std::vector<std::uint8_t> encodeWav(const media::Pcm& pcm);

// Older name of decodeSound, kept for the WAV-only callers.
inline bool decodeWav(std::span<const std::uint8_t> wav, media::Pcm& out, std::string& error) {
  return decodeSound(wav, out, error);
}

}  // namespace pendulum::tools
