/*
 * Advances the headless audio output by virtual milliseconds and checks that the mix has the exact
 * length and content expected, with no device or real time involved. The output mixes the frames
 * due for the time given and hands them to its sink, which is either a recorder in memory or a WAV
 * file writer. The file is then read back byte by byte, so its header and the position of a sound
 * are checked independently of the writer.
 */
#include "platform/audio/headless_audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/audio/fake_sources.h"
#include "platform/audio/wav_file.h"

namespace pendulum::audio {
namespace {

struct CountingSink : MixSink {
  void write(const std::int16_t* samples, std::size_t frames) override {
    blocks.push_back(frames);
    // Frames are interleaved stereo, so index 2 * i is the left sample of frame i.
    for (std::size_t i = 0; i < frames; ++i) left.push_back(samples[2 * i]);
  }
  std::vector<std::size_t> blocks;
  std::vector<std::int16_t> left;
};

// At 44,100 Hz the running total after each tick is 705.6, 1411.2, 2116.8, 2822.4 and 3528.
// Rounding each total down and taking differences gives 705, 706, 705, 706 and 706.
TEST(HeadlessAudio, VirtualClockGivesExactFrameCounts) {
  HeadlessAudioOutput out;
  CountingSink sink;
  out.setSink(&sink);
  std::vector<std::uint64_t> perTick;
  for (int tick = 0; tick < 5; ++tick) {
    const std::uint64_t before = out.framesMixed();
    out.advance(16);
    perTick.push_back(out.framesMixed() - before);
  }
  // 705.6 frames per 16 ms tick: the fraction is carried over.
  EXPECT_EQ(perTick, (std::vector<std::uint64_t>{705, 706, 705, 706, 706}));
  // 625 ticks of 16 ms are 10,000 ms, so any fraction lost per tick would show up in the total.
  for (int tick = 5; tick < 625; ++tick) out.advance(16);
  EXPECT_EQ(out.framesMixed(), 441000u);  // 10 s
  EXPECT_EQ(out.mixer().position(), 441000u);
  EXPECT_EQ(sink.left.size(), 441000u);

  out.mixFrames(10000);  // more than one internal block
  EXPECT_EQ(out.framesMixed(), 451000u);
  EXPECT_EQ(sink.left.size(), 451000u);
}

// The random name keeps runs apart. Removal uses the error code overload, so a file that was never
// created does not make the destructor throw.
struct TempFile {
  TempFile() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("pendulum-mix-" + std::to_string(rd()) + ".wav");
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::filesystem::path path;
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned first, since a byte of 128 or more shifted by 24 would not
  // fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A sound played after ten ticks is heard in the WAV file at ten ticks' frames plus the lead.
TEST(HeadlessAudio, WavFileHoldsTheMixWithTheSoundAtItsOffset) {
  // Declared before the writer, so it is destroyed after it and the file is removed last.
  TempFile file;
  std::string error;
  auto wav = WavFileWriter::open(file.path.string(), &error);
  ASSERT_NE(wav, nullptr) << error;
  HeadlessAudioOutput out;
  out.setSink(wav.get());
  for (int tick = 0; tick < 10; ++tick) out.advance(16);  // 7056 frames
  // Two stereo frames with opposite signs in left and right, so swapped channels would be noticed.
  auto p = Player::fromPcm({2, 16, 44100}, testing::pcm16(std::vector<std::int16_t>{1234, -1234, 1234, -1234}));
  out.mixer().play(p, false, 20);
  for (int tick = 0; tick < 10; ++tick) out.advance(16);
  ASSERT_TRUE(wav->close());
  EXPECT_EQ(wav->framesWritten(), 14112u);

  std::ifstream in(file.path, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A 44-byte header and 4 bytes per frame. Stopping here on a wrong size keeps the fixed offsets
  // below inside the buffer.
  ASSERT_EQ(b.size(), 44u + 14112u * 4);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own tag and size field, 8 bytes together.
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1u);   // PCM
  EXPECT_EQ(le16(b, 22), 2u);   // stereo
  EXPECT_EQ(le32(b, 24), 44100u);
  EXPECT_EQ(le32(b, 28), 44100u * 4);
  EXPECT_EQ(le16(b, 32), 4u);
  EXPECT_EQ(le16(b, 34), 16u);
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(le32(b, 40), 14112u * 4);

  auto sample = [&](std::size_t frame, int channel) {
    // Frame 7938, right channel, is at 44 + 31752 + 2 = 31798. The cast brings back the sign.
    return static_cast<std::int16_t>(le16(b, 44 + frame * 4 + channel * 2));
  };
  // Collects every frame that is not silent, so a stray sample anywhere fails the test too. The
  // lead of 20 ms is 882 frames, which puts the sound at 7938 and 7939.
  std::vector<std::size_t> heard;
  for (std::size_t f = 0; f < 14112; ++f)
    if (sample(f, 0) != 0 || sample(f, 1) != 0) heard.push_back(f);
  EXPECT_EQ(heard, (std::vector<std::size_t>{7056 + 882, 7056 + 883}));
  EXPECT_EQ(sample(7938, 0), 1234);
  EXPECT_EQ(sample(7938, 1), -1234);
}

// The parent folder does not exist, so opening must give null and an error that names the path.
TEST(HeadlessAudio, WavFileThatCannotBeCreatedIsReported) {
  std::string error;
  auto wav = WavFileWriter::open("/nonexistent-folder-of-pendulum/mix.wav", &error);
  EXPECT_EQ(wav, nullptr);
  EXPECT_NE(error.find("/nonexistent-folder-of-pendulum/mix.wav"), std::string::npos);
}

}  // namespace
}  // namespace pendulum::audio
