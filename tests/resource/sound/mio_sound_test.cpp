// The table with its default decoder on real MIO files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "media/mio_encoder.h"
#include "platform/audio/headless_audio.h"
#include "media/container.h"
#include "resource/media_budget.h"
#include "resource/sound/sound_table.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

struct Capture : audio::MixSink {
  void write(const std::int16_t* samples, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      left.push_back(samples[2 * i]);
      right.push_back(samples[2 * i + 1]);
    }
  }
  std::vector<std::int16_t> left, right;
};

// 200 frames of mono 8-bit sound at 22,050 Hz rising in steps of four frames, with its loop point
// at frame 100, in blocks of 64 frames.
constexpr int kFrames = 200;
std::uint8_t sampleAt(int i) { return static_cast<std::uint8_t>(130 + i / 4); }
std::int16_t levelAt(int i) { return static_cast<std::int16_t>((sampleAt(i) - 128) * 256); }

std::vector<std::uint8_t> mioFile() {
  media::Pcm pcm;
  pcm.channels = 1;
  pcm.bitsPerSample = 8;
  pcm.sampleRate = 22050;
  for (int i = 0; i < kFrames; ++i) pcm.bytes.push_back(sampleAt(i));
  media::MioEncodeOptions options;
  options.blockSamples = 64;
  options.rewindPoint = 100;
  return media::encodeMio(pcm, options);
}

class MioSoundTest : public ::testing::Test {
 protected:
  MioSoundTest() {
    g.writeText("Sound\\DefineSound.txt",
                "#setsoundmax:3;\r\n#setsound:Sound\\Music.mio;\r\n#setsound:Sound\\Music.mio;\r\n"
                "#setsound:Sound\\Broken.mio;");
    const auto file = mioFile();
    g.writeBytes("Sound\\Music.mio", file);
    g.writeBytes("Sound\\Broken.mio", std::vector<std::uint8_t>(file.begin(), file.begin() + 40));
    out.setSink(&capture);
    table.loadDefinitions("Sound\\DefineSound.txt");
  }
  testing::TempGameFolder g;
  Capture capture;
  audio::HeadlessAudioOutput out;
  SoundTable table{out};
};

// Streamed, the loop goes on from the file's rewind point; decoded whole, from the beginning.
TEST_F(MioSoundTest, LoopsFromTheRewindPointWhenStreamed) {
  g.writeText("List.txt", "#loadsound:0,1;\r\n#loadsound:1;");
  table.loadListNow("List.txt");
  EXPECT_TRUE(g.dialogs().empty());
  ASSERT_TRUE(table.loaded(0) && table.loaded(1));
  EXPECT_TRUE(table.player(0)->streamed());
  EXPECT_FALSE(table.player(1)->streamed());
  EXPECT_EQ(table.player(1)->frames(), static_cast<std::size_t>(kFrames));

  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    const std::size_t start = capture.left.size() + 1455;
    table.playMusic(n);
    out.mixFrames(1455 + 2 * kFrames + 2 * 50);
    // Half the output rate: each source frame is at every second output frame, in both channels.
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_EQ(capture.left[start + 2 * i], levelAt(i)) << i;
      ASSERT_EQ(capture.right[start + 2 * i], levelAt(i)) << i;
    }
    const int loopFrame = n == 0 ? 100 : 0;
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(capture.left[start + 2 * kFrames + 2 * i], levelAt(loopFrame + i)) << i;
    table.stopSound(n);
  }
}

TEST_F(MioSoundTest, DamagedFileGivesTheLoadFailureDialog) {
  g.writeText("List.txt", "#loadsound:2;\r\n");
  table.loadListNow("List.txt");
  ASSERT_EQ(g.dialogs().size(), 1u);
  EXPECT_EQ(g.dialogs()[0].text, "Sound\\Broken.mioを読み込めませんでした。");
  EXPECT_EQ(g.dialogs()[0].caption, "エラー");
  EXPECT_TRUE(table.resident(2));
  EXPECT_FALSE(table.loaded(2));
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// A sound whose header claims 268,435,456 samples (512 MiB as the player holds them) is refused
// before anything is decoded, with the load-failure message; so is a sound that fits on its own
// but not in what is left of the media budget. The sound that loads takes its bytes from the
// budget and gives them back when the table goes.
TEST(MioSoundBudget, SoundsBeyondTheBudgetAreRefusedWithTheLoadFailure) {
  testing::TempGameFolder g;
  std::vector<std::uint8_t> huge = mioFile();
  const std::string id(media::kIdSoundInfo);
  const auto at = std::search(huge.begin(), huge.end(), id.begin(), id.end());
  ASSERT_NE(at, huge.end());
  const std::size_t count = static_cast<std::size_t>(at - huge.begin()) + 16 + 28;
  for (int i = 0; i < 4; ++i) huge[count + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((1u << 28) >> (8 * i));
  g.writeBytes("Sound\\Huge.mio", huge);
  g.writeBytes("Sound\\Music.mio", mioFile());
  g.writeText("Sound\\DefineSound.txt", "#setsoundmax:3;\r\n#setsound:Sound\\Music.mio;\r\n#setsound:Sound\\Huge.mio;\r\n"
                                        "#setsound:Sound\\Music.mio;\r\n");
  audio::HeadlessAudioOutput out;
  const std::uint64_t before = mediaBudget().used();
  {
    SoundTable table{out};
    table.loadDefinitions("Sound\\DefineSound.txt");
    g.writeText("List.txt", "#loadsound:0;\r\n#loadsound:1;\r\n");
    const auto start = std::chrono::steady_clock::now();
    table.loadListNow("List.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(table.loaded(0));
    EXPECT_FALSE(table.loaded(1));
    ASSERT_EQ(g.dialogs().size(), 1u);
    EXPECT_EQ(g.dialogs()[0].text, "Sound\\Huge.mioを読み込めませんでした。");
    EXPECT_EQ(mediaBudget().used(), before + kFrames * 2);

    g.sink().clear();
    const std::uint64_t rest = mediaBudget().available();
    ASSERT_TRUE(mediaBudget().reserve(rest - 100));
    g.writeText("List2.txt", "#loadsound:0;\r\n#loadsound:2;\r\n");
    table.loadListNow("List2.txt");
    EXPECT_FALSE(table.loaded(2));
    ASSERT_EQ(g.dialogs().size(), 1u);
    EXPECT_EQ(g.dialogs()[0].text, "Sound\\Music.mioを読み込めませんでした。");
    mediaBudget().release(rest - 100);
  }
  EXPECT_EQ(mediaBudget().used(), before);
}

}  // namespace
}  // namespace pendulum
