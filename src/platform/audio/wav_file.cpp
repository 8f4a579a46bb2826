/*
 * Streams samples to disk behind a 44-byte header that is written twice: first with zero sizes to
 * hold its place, then over itself on close, once the frame count is known. A failed write sets
 * failed_ for good, after which write() does nothing and close() returns false. Values are stored
 * byte by byte, low byte first, whatever the host's byte order.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pendulum::audio {
namespace {

constexpr std::uint32_t kBytesPerFrame = 2 * kOutputChannels;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, 44> header(std::uint64_t frames) {
  // Sizes beyond what RIFF can state are capped; the samples are still all there.
  const std::uint64_t data = std::min<std::uint64_t>(frames * kBytesPerFrame, 0xFFFFFFFFu - 36);
  std::array<std::uint8_t, 44> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // This size leaves out the 8 bytes up to its own end: 10 stereo frames give data 40 and 76 here.
  put32(&h[4], static_cast<std::uint32_t>(36 + data));
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], kOutputChannels);
  put32(&h[24], kOutputRate);
  put32(&h[28], kOutputRate * kBytesPerFrame);
  put16(&h[32], static_cast<std::uint16_t>(kBytesPerFrame));
  put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], static_cast<std::uint32_t>(data));
  return h;
}

}  // namespace

std::unique_ptr<WavFileWriter> WavFileWriter::open(const std::string& hostPath, std::string* error) {
  std::FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) {
    if (error) *error = hostPath + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<WavFileWriter> w(new WavFileWriter(f, hostPath));
  const auto h = header(0);
  // A short write does not make open() fail; it surfaces when close() returns false.
  if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) w->failed_ = true;
  return w;
}

WavFileWriter::~WavFileWriter() { close(); }

void WavFileWriter::write(const std::int16_t* samples, std::size_t frames) {
  if (!file_ || failed_) return;
  std::vector<std::uint8_t> bytes(frames * kBytesPerFrame);
  for (std::size_t i = 0; i < frames * kOutputChannels; ++i)
    put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    return;
  }
  // Counted only after a complete write, so a block cut short is left out of the header's sizes.
  frames_ += frames;
}

bool WavFileWriter::close() {
  // Repeated calls, such as the destructor's after an explicit close(), just return the first
  // result.
  if (!file_) return !failed_;
  const auto h = header(frames_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size())
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace pendulum::audio
