/*
 * Converts between sound files held in memory and the tool's PCM, leaving the file formats to
 * libsndfile. The library reaches the bytes through five callbacks whose user pointer is a
 * MemoryFile local to the calling function, so the sound handle has to be closed while that object
 * still exists. Decoding pulls blocks of 16-bit samples and narrows them when the source has 8
 * bits; encoding widens everything to 16 bits and lets the library narrow it again.
 */
#include "common/sound_io.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pendulum::tools {

namespace {

// A memory file for libsndfile's virtual I/O: reads from a fixed span or writes into a vector.
struct MemoryFile {
  std::span<const std::uint8_t> in;
  // Null means reading from `in`; set means writing, and size() then follows the vector as it
  // grows.
  std::vector<std::uint8_t>* out = nullptr;
  sf_count_t pos = 0;

  sf_count_t size() const { return out ? static_cast<sf_count_t>(out->size()) : static_cast<sf_count_t>(in.size()); }
};

sf_count_t vLength(void* user) { return static_cast<MemoryFile*>(user)->size(); }

// A position past the end is accepted: a read there returns 0, and a write there makes resize fill
// the gap with zeros. A negative target leaves the position as it was.
sf_count_t vSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  if (whence == SEEK_END) base = f->size();
  const sf_count_t to = base + offset;
  if (to < 0) return -1;
  f->pos = to;
  return f->pos;
}

sf_count_t vRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = f->size();
  if (count <= 0 || f->pos >= size) return 0;
  // Near the end the read is cut short: with size 10 and pos 8, a request for 4 copies 2, and the
  // next returns 0.
  const sf_count_t n = std::min(count, size - f->pos);
  const std::uint8_t* src = f->out ? f->out->data() : f->in.data();
  std::memcpy(ptr, src + f->pos, static_cast<std::size_t>(n));
  f->pos += n;
  return n;
}

sf_count_t vWrite(const void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (!f->out || count <= 0) return 0;
  const auto end = static_cast<std::size_t>(f->pos + count);
  // Grows only when the write passes the end, so going back to patch a header overwrites in place
  // and keeps what follows.
  if (f->out->size() < end) f->out->resize(end);
  std::memcpy(f->out->data() + f->pos, ptr, static_cast<std::size_t>(count));
  f->pos += count;
  return count;
}

sf_count_t vTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO memoryIo() { return SF_VIRTUAL_IO{vLength, vSeek, vRead, vWrite, vTell}; }

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

}  // namespace

bool decodeSound(std::span<const std::uint8_t> file, media::Pcm& out, std::string& error) {
  MemoryFile mem{file, nullptr, 0};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  Sndfile snd(sf_open_virtual(&io, SFM_READ, &info, &mem));
  if (!snd) {
    error = std::string("not a sound file libsndfile can read: ") + sf_strerror(nullptr);
    return false;
  }
  if (info.channels != 1 && info.channels != 2) {
    error = "only mono or stereo sounds are supported (this one has " + std::to_string(info.channels) + " channels)";
    return false;
  }
  if (info.samplerate <= 0) {
    error = "the sound has no sample rate";
    return false;
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool eightBit = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
  out.channels = static_cast<std::uint32_t>(info.channels);
  out.bitsPerSample = eightBit ? 8 : 16;
  out.sampleRate = static_cast<std::uint32_t>(info.samplerate);
  out.bytes.clear();

  // Read in pieces: some formats (streamed or truncated files) state no reliable frame count.
  std::vector<short> buffer(4096 * static_cast<std::size_t>(info.channels));
  const sf_count_t framesPerRead = 4096;
  for (;;) {
    // Counts are in frames: 4096 stereo frames fill the 8192 shorts of the buffer.
    const sf_count_t got = sf_readf_short(snd.get(), buffer.data(), framesPerRead);
    if (got <= 0) break;
    const auto samples = static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels);
    for (std::size_t i = 0; i < samples; ++i) {
      const auto v = static_cast<std::uint16_t>(buffer[i]);
      // An 8-bit sample arrives in the upper byte of the short. Flipping its top bit turns signed
      // into unsigned: 0 becomes 0x80, 0x7F00 becomes 0xFF, 0x8000 becomes 0.
      if (eightBit) {
        out.bytes.push_back(static_cast<std::uint8_t>((v >> 8) ^ 0x80));  // unsigned 8-bit
      } else {
        out.bytes.push_back(static_cast<std::uint8_t>(v));
        out.bytes.push_back(static_cast<std::uint8_t>(v >> 8));
      }
    }
  }
  // The loop ends alike on end of file and on failure, so the error state decides here. On false,
  // `out` keeps what was decoded so far.
  if (sf_error(snd.get()) != SF_ERR_NO_ERROR) {
    error = std::string("the sound data cannot be read: ") + sf_strerror(snd.get());
    return false;
  }
  return true;
}

std::vector<std::uint8_t> encodeWav(const media::Pcm& pcm) {
  std::vector<std::uint8_t> bytes;
  MemoryFile mem{{}, &bytes, 0};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  info.channels = static_cast<int>(pcm.channels);
  info.samplerate = static_cast<int>(pcm.sampleRate);
  info.format = SF_FORMAT_WAV | (pcm.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  Sndfile snd(sf_open_virtual(&io, SFM_WRITE, &info, &mem));
  if (!snd) return {};
  const std::size_t frames = pcm.frames();
  const std::size_t samples = frames * pcm.channels;
  std::vector<short> data(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    if (pcm.bitsPerSample == 8) {
      // Inverse of the decoder's narrowing: 0x80 gives 0, 0xFF gives 0x7F00 and 0 gives -32768.
      data[i] = static_cast<short>(static_cast<std::int16_t>((pcm.bytes[i] ^ 0x80u) << 8));
    } else {
      data[i] = static_cast<short>(static_cast<std::int16_t>(pcm.bytes[2 * i] | pcm.bytes[2 * i + 1] << 8));
    }
  }
  if (frames > 0) sf_writef_short(snd.get(), data.data(), static_cast<sf_count_t>(frames));
  snd.reset();  // writes the header's sizes
  return bytes;
}

}  // namespace pendulum::tools
