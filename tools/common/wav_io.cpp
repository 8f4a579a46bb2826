/*
 * Reads and builds RIFF WAVE files by hand, without a sound library. The decoder walks the chunk
 * list, notes the format fields and the first data chunk, and judges them after the walk, so the
 * two chunks may come in either order. It touches `out` only when every check has passed. The
 * encoder writes a fixed 44-byte header and the samples behind it.
 */
#include "common/wav_io.h"

#include <cstring>

#include "media/container.h"

namespace pendulum::tools {

namespace {

// Little-endian: bytes 0x34 0x12 give 0x1234. The caller must have checked that `at + 1` is inside
// the span.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

bool decodeWav(std::span<const std::uint8_t> wav, media::Pcm& out, std::string& error) {
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  std::span<const std::uint8_t> data;
  bool haveData = false;
  std::size_t pos = 12;
  // `pos` never exceeds the file size here, so the unsigned subtraction cannot wrap; the break at
  // the end of the loop keeps that true.
  while (wav.size() - pos >= 8) {
    const std::uint32_t size = media::readU32(wav, pos + 4);
    const std::size_t start = pos + 8;
    // A data chunk may claim more than is there (streamed recordings); take what there is.
    const std::size_t available = wav.size() - start;
    const std::size_t length = size < available ? size : available;
    const auto body = wav.subspan(start, length);
    if (std::memcmp(wav.data() + pos, "fmt ", 4) == 0) {
      if (body.size() < 16) {
        error = "format chunk too short";
        return false;
      }
      format = u16(body, 0);
      channels = u16(body, 2);
      rate = media::readU32(body, 4);
      blockAlign = u16(body, 12);
      bits = u16(body, 14);
      if (format == 0xFFFE && body.size() >= 26) format = u16(body, 24);  // extensible: sub-format
      haveFormat = true;
    } else if (std::memcmp(wav.data() + pos, "data", 4) == 0 && !haveData) {
      data = body;
      haveData = true;
    }
    if (length < size) break;
    // Chunks start at even offsets: a 5-byte body at 20 puts the next header at 26. If the last
    // pad byte is absent, `pos` ends one past the file and the loop stops.
    pos = start + length + (length & 1);
    if (pos > wav.size()) break;
  }
  if (!haveFormat || !haveData) {
    error = "WAVE file without format or data chunk";
    return false;
  }
  if (format != 1) {
    error = "only uncompressed PCM WAVE files are supported";
    return false;
  }
  // Passing this also makes blockAlign 1, 2 or 4, never the zero that the remainder below could
  // not take.
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || blockAlign != channels * bits / 8) {
    error = "only 8- or 16-bit mono or stereo WAVE files are supported";
    return false;
  }
  out.channels = channels;
  out.bitsPerSample = bits;
  out.sampleRate = rate;
  // Drops an incomplete last frame: 10 bytes of 16-bit stereo keep 8.
  const std::size_t whole = data.size() - data.size() % blockAlign;
  out.bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
  return true;
}

std::vector<std::uint8_t> encodeWav(const media::Pcm& pcm) {
  const std::uint32_t dataSize = static_cast<std::uint32_t>(pcm.bytes.size());
  const std::uint32_t blockAlign = static_cast<std::uint32_t>(pcm.bytesPerFrame());
  // The zero fill supplies the pad byte. For 5 data bytes the file has 50 bytes, the RIFF size
  // says 42 (all but the first 8), and the data chunk still says 5.
  std::vector<std::uint8_t> out(44 + dataSize + (dataSize & 1), 0);
  std::uint8_t* h = out.data();
  std::memcpy(h, "RIFF", 4);
  media::putU32(h + 4, 36 + dataSize + (dataSize & 1));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  media::putU32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, pcm.channels);
  media::putU32(h + 24, pcm.sampleRate);
  media::putU32(h + 28, pcm.sampleRate * blockAlign);
  put16(h + 32, blockAlign);
  put16(h + 34, pcm.bitsPerSample);
  std::memcpy(h + 36, "data", 4);
  media::putU32(h + 40, dataSize);
  if (dataSize > 0) std::memcpy(h + 44, pcm.bytes.data(), dataSize);
  return out;
}

}  // namespace pendulum::tools
