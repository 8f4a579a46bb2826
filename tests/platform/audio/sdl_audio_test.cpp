#include "platform/audio/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/fake_sources.h"

namespace pendulum::audio {
namespace {

bool waitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// SDL's dummy driver runs a real audio thread that calls the mixer at the device's pace.
TEST(SdlAudio, DeviceThreadDrivesTheMixer) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioOutput out;
  ASSERT_TRUE(out.open());
  EXPECT_TRUE(out.isOpen());
  EXPECT_TRUE(out.open());  // already open
  Mixer& m = out.mixer();
  ASSERT_TRUE(waitFor([&] { return m.position() >= 4 * SdlAudioOutput::kBufferFrames; }));

  auto p = Player::fromPcm({1, 16, 44100}, testing::pcm16(std::vector<std::int16_t>(100, 1)));
  m.play(p, false, 20);
  ASSERT_TRUE(waitFor([&] { return !m.isPlaying(*p); }));  // played to its end
  m.play(p, true, 20);
  EXPECT_TRUE(m.stop(p));
  EXPECT_EQ(p.use_count(), 1);

  out.close();
  EXPECT_FALSE(out.isOpen());
  const std::uint64_t stoppedAt = m.position();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(m.position(), stoppedAt);
}

// Without a device nothing is mixed, but sounds can still be played and stopped.
TEST(SdlAudio, NoDeviceMeansSilenceNotFailure) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudioOutput out;
  EXPECT_FALSE(out.open());
  EXPECT_FALSE(out.isOpen());
  auto p = Player::fromPcm({1, 16, 44100}, testing::pcm16(std::vector<std::int16_t>(100, 1)));
  out.mixer().play(p, true, 20);
  EXPECT_TRUE(out.mixer().isPlaying(*p));
  EXPECT_TRUE(out.mixer().stop(p));
  EXPECT_EQ(out.mixer().position(), 0u);
  out.close();
}

// Without a sound card, alsa-lib writes its own diagnostics while SDL probes for a device. The
// player sees one line of ours instead, once however often the output is opened.
TEST(SdlAudio, NoSoundCardIsOneLineOnStandardError) {
  const std::string config = ::testing::TempDir() + "/no_card_asound.conf";
  {
    std::FILE* f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The system's own configuration, pointed at a card that no machine has.
    std::fputs("</usr/share/alsa/alsa.conf>\ndefaults.ctl.card 97\ndefaults.pcm.card 97\n", f);
    std::fclose(f);
  }
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::testing::internal::CaptureStderr();
  {
    SdlAudioOutput out;
    EXPECT_FALSE(out.open());
    EXPECT_FALSE(out.open());
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_EQ(said, "pendulum: no audio device: running without sound\n");
}

}  // namespace
}  // namespace pendulum::audio
