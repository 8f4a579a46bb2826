#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "platform/audio/fake_sources.h"

namespace pendulum::audio {
namespace {

using testing::FakeStream;
using testing::pcm16;

// Mixes `frames` frames in chunks of `chunk` (so starts and ends fall inside and across chunks)
// and returns them interleaved.
std::vector<std::int16_t> mixOut(Mixer& m, std::size_t frames, std::size_t chunk = 100) {
  std::vector<std::int16_t> out(frames * 2, 12345);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(chunk, frames - done);
    m.mix(out.data() + 2 * done, n);
    done += n;
  }
  return out;
}

std::shared_ptr<Player> wholeMono16(const std::vector<std::int16_t>& samples, std::uint32_t rate = 44100,
                                    std::uint32_t loopStart = 0) {
  auto p = Player::fromPcm({1, 16, rate}, pcm16(samples), loopStart);
  EXPECT_NE(p, nullptr);
  return p;
}

std::vector<std::int16_t> left(const std::vector<std::int16_t>& interleaved) {
  std::vector<std::int16_t> l;
  for (std::size_t i = 0; i < interleaved.size(); i += 2) l.push_back(interleaved[i]);
  return l;
}

// Frames of a constant-level source come out for the resampled length, at the same level in both
// channels for mono, then silence.
TEST(Mixer, SourcesComeOutAtTheRightLengthAndLevel) {
  struct Case {
    const char* name;
    PcmFormat format;
    std::vector<std::uint8_t> frame;  // one source frame, repeated
    std::size_t frames;
    std::size_t expectedOut;
    std::int16_t expectedLeft, expectedRight;
  };
  const Case cases[] = {
      {"mono 8-bit 22050 Hz", {1, 8, 22050}, {192}, 300, 600, 16384, 16384},
      {"mono 8-bit low end", {1, 8, 22050}, {0}, 10, 20, -32768, -32768},
      {"stereo 8-bit 11025 Hz", {2, 8, 11025}, {255, 64}, 50, 200, 32512, -16384},
      {"stereo 16-bit 44100 Hz", {2, 16, 44100}, {0x10, 0x27, 0xC0, 0xE0}, 333, 333, 10000, -8000},
      {"mono 16-bit 88200 Hz", {1, 16, 88200}, {0xE8, 0x03}, 101, 51, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> pcm;
    for (std::size_t i = 0; i < c.frames; ++i) pcm.insert(pcm.end(), c.frame.begin(), c.frame.end());
    Mixer m;
    auto p = Player::fromPcm(c.format, pcm);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frames(), c.frames);
    m.play(p, false, 0);
    const auto out = mixOut(m, c.expectedOut + 50, 64);
    for (std::size_t j = 0; j < c.expectedOut; ++j) {
      ASSERT_EQ(out[2 * j], c.expectedLeft) << "frame " << j;
      ASSERT_EQ(out[2 * j + 1], c.expectedRight) << "frame " << j;
    }
    for (std::size_t j = c.expectedOut; j < c.expectedOut + 50; ++j) {
      ASSERT_EQ(out[2 * j], 0) << "frame " << j;
      ASSERT_EQ(out[2 * j + 1], 0) << "frame " << j;
    }
    EXPECT_FALSE(m.isPlaying(*p));
    EXPECT_EQ(m.position(), c.expectedOut + 50);
  }
}

TEST(Mixer, ResamplingInterpolatesLinearlyAndHoldsTheLastFrame) {
  Mixer m;
  m.play(wholeMono16({0, 1000, 3000}, 22050), false, 0);
  EXPECT_EQ(left(mixOut(m, 8)), (std::vector<std::int16_t>{0, 500, 1000, 2000, 3000, 3000, 0, 0}));

  // A quarter of the output rate: three points between each pair of source frames.
  m.play(wholeMono16({-400, 400}, 11025), false, 0);
  EXPECT_EQ(left(mixOut(m, 9)), (std::vector<std::int16_t>{-400, -200, 0, 200, 400, 400, 400, 400, 0}));
}

TEST(Mixer, UnplayableFormatsAreRefused) {
  const std::uint8_t pcm[4] = {};
  const PcmFormat bad[] = {{0, 16, 44100}, {3, 16, 44100}, {1, 12, 44100}, {1, 16, 0}};
  for (const PcmFormat& f : bad) {
    std::string error;
    EXPECT_EQ(Player::fromPcm(f, pcm, 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(Player::fromStream(nullptr), nullptr);
}

TEST(Mixer, VolumeScalesEachChannelAndTheSumIsClipped) {
  Mixer m;
  auto p = Player::fromPcm({2, 16, 44100}, pcm16(std::vector<std::int16_t>(200, 10000)));
  m.play(p, false, 0);
  m.setVolume(*p, 0.5f, 0.25f);
  auto out = mixOut(m, 10);
  EXPECT_EQ(out[0], 5000);
  EXPECT_EQ(out[1], 2500);
  // Changing the volume while playing applies from the next frame mixed.
  m.setVolume(*p, 0.0f, 1.0f);
  out = mixOut(m, 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 10000);

  // Three loud voices in phase clip at both ends instead of wrapping.
  Mixer loud;
  for (std::int16_t v : {30000, 30000, 30000}) loud.play(wholeMono16(std::vector<std::int16_t>(10, v)), false, 0);
  auto neg = wholeMono16(std::vector<std::int16_t>(10, -32768));
  loud.play(neg, false, 0);
  loud.setVolume(*neg, 4.0f, 4.0f);  // -131072 + 90000 = -41072
  out = mixOut(loud, 1);
  EXPECT_EQ(out[0], -32768);
  loud.setVolume(*neg, 0.0f, 0.0f);
  out = mixOut(loud, 1);
  EXPECT_EQ(out[0], 32767);
}

// Music and effects each have a volume of their own on top of the player's, applied at once to
// what is already playing.
TEST(Mixer, GroupVolumesScaleTheirOwnPlayersOnly) {
  Mixer m;
  auto effect = wholeMono16(std::vector<std::int16_t>(100, 8000));
  auto music = wholeMono16(std::vector<std::int16_t>(100, 1000));
  m.play(effect, false, 0);
  m.play(music, true, 0, SoundGroup::Music);
  m.setVolume(*effect, 0.5f, 0.5f);
  EXPECT_EQ(mixOut(m, 1)[0], 4000 + 1000);
  m.setGroupVolume(SoundGroup::Music, 0.0f);
  EXPECT_EQ(mixOut(m, 1)[0], 4000);
  m.setGroupVolume(SoundGroup::Effect, 0.25f);
  m.setGroupVolume(SoundGroup::Music, 2.0f);  // held to 1
  EXPECT_EQ(mixOut(m, 1)[0], 1000 + 1000);
  // Played again as an effect, the music player takes the effect volume.
  m.play(music, false, 0, SoundGroup::Effect);
  EXPECT_EQ(mixOut(m, 1)[0], 1000 + 250);
}

// Ten frames 0, 100, ..., 900 looping from frame 6, whole and streamed (blocks of 4 frames, so
// the rewind point falls inside a block).
TEST(Mixer, LoopingRestartsAtTheRewindPoint) {
  std::vector<std::int16_t> ramp(10);
  for (int i = 0; i < 10; ++i) ramp[i] = static_cast<std::int16_t>(100 * i);
  const std::vector<std::int16_t> expected = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900,
                                              600, 700, 800, 900, 600, 700, 800, 900, 600, 700};

  Mixer m;
  auto whole = wholeMono16(ramp, 44100, 6);
  m.play(whole, true, 0);
  EXPECT_EQ(left(mixOut(m, 20, 3)), expected);
  m.stop(whole);

  for (const bool seekable : {false, true}) {
    SCOPED_TRACE(seekable ? "seekable stream" : "stream decoded from the start");
    auto stream = std::make_unique<FakeStream>(ramp, 4, seekable);
    FakeStream* s = stream.get();
    auto streamed = Player::fromStream(std::move(stream), 6);
    ASSERT_NE(streamed, nullptr);
    EXPECT_TRUE(streamed->streamed());
    m.play(streamed, true, 0);
    EXPECT_EQ(left(mixOut(m, 20, 7)), expected);
    EXPECT_EQ(s->restarts, 1 + 3);  // the play, then each time a frame past the end was needed
    EXPECT_EQ(s->seeks, seekable ? 3 : 0);
    EXPECT_TRUE(m.isPlaying(*streamed));
    m.stop(streamed);
  }

  // A rewind point past the end loops from the beginning.
  auto far = wholeMono16({1, 2, 3}, 44100, 99);
  Mixer m2;
  m2.play(far, true, 0);
  EXPECT_EQ(left(mixOut(m2, 7)), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
  auto farStream = Player::fromStream(std::make_unique<FakeStream>(std::vector<std::int16_t>{1, 2, 3}, 2), 99);
  Mixer m3;
  m3.play(farStream, true, 0);
  EXPECT_EQ(left(mixOut(m3, 7)), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
}

TEST(Mixer, StreamedSoundWithoutLoopEndsAndPlaysAgainFromTheStart) {
  Mixer m;
  auto p = Player::fromStream(std::make_unique<FakeStream>(std::vector<std::int16_t>{5, 6, 7, 8, 9}, 2));
  m.play(p, false, 0);
  EXPECT_EQ(left(mixOut(m, 7)), (std::vector<std::int16_t>{5, 6, 7, 8, 9, 0, 0}));
  EXPECT_FALSE(m.isPlaying(*p));
  m.play(p, false, 0);
  EXPECT_EQ(left(mixOut(m, 3)), (std::vector<std::int16_t>{5, 6, 7}));
}

TEST(Mixer, EmptyOrFailingSourcesEndInsteadOfSpinning) {
  Mixer m;
  auto empty = wholeMono16({}, 44100);
  m.play(empty, true, 0);
  auto emptyStream = Player::fromStream(std::make_unique<FakeStream>(std::vector<std::int16_t>{}, 4));
  m.play(emptyStream, true, 0);
  EXPECT_EQ(left(mixOut(m, 4)), (std::vector<std::int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(m.playingCount(), 0u);
}

// The lead puts the first frame of a new sound `lead` ms of output after the current position.
TEST(Mixer, LeadDelaysTheStartByItsFrames) {
  struct Case {
    std::uint32_t leadMs;
    std::size_t frames;
  };
  for (const Case c : {Case{0, 0}, Case{20, 882}, Case{33, 1455}, Case{1000, 44100}}) {
    SCOPED_TRACE(c.leadMs);
    Mixer m;
    mixOut(m, 1000);  // the position is now 1000
    m.play(wholeMono16(std::vector<std::int16_t>(5, 777)), false, c.leadMs);
    EXPECT_EQ(m.playingCount(), 1u);
    const auto out = left(mixOut(m, c.frames + 10, 256));
    const auto first = std::find(out.begin(), out.end(), 777) - out.begin();
    EXPECT_EQ(static_cast<std::size_t>(first), c.frames);
    EXPECT_EQ(std::count(out.begin(), out.end(), 777), 5);
  }
}

TEST(Mixer, PlayingAPlayingSoundStartsItOver) {
  Mixer m;
  std::vector<std::int16_t> ramp(100);
  std::iota(ramp.begin(), ramp.end(), 1);
  auto p = wholeMono16(ramp);
  m.play(p, false, 0);
  EXPECT_EQ(left(mixOut(m, 3)), (std::vector<std::int16_t>{1, 2, 3}));
  m.play(p, false, 0);
  EXPECT_EQ(left(mixOut(m, 5)), (std::vector<std::int16_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(m.playingCount(), 1u);
}

TEST(Mixer, StopTakesThePlayerOffAndLetsGoOfIt) {
  Mixer m;
  auto p = wholeMono16(std::vector<std::int16_t>(1000, 500));
  m.play(p, true, 0);
  mixOut(m, 10);
  EXPECT_GT(p.use_count(), 1);
  EXPECT_TRUE(m.stop(p));
  EXPECT_FALSE(m.isPlaying(*p));
  EXPECT_EQ(p.use_count(), 1);  // freeing it now happens here, not on the output thread
  EXPECT_EQ(left(mixOut(m, 3)), (std::vector<std::int16_t>{0, 0, 0}));
  EXPECT_TRUE(m.stop(p));  // stopping a stopped player is harmless
}

// The output thread mixes continuously while the game thread plays, changes the volume of, stops
// and frees players, whole and streamed. After stop() has returned the output never touches the
// player again (checked by the stream) and the game thread holds the last reference. Run under
// AddressSanitizer this also shows that no freed data is read.
TEST(Mixer, StopUnderARunningOutputThreadIsSafe) {
  struct WatchedStream : FakeStream {
    WatchedStream(std::vector<std::int16_t> s, const std::atomic<bool>* stopped, std::atomic<int>* violations)
        : FakeStream(std::move(s), 64), stopped_(stopped), violations_(violations) {}
    bool nextBlock(std::vector<std::uint8_t>& out) override {
      if (stopped_->load()) violations_->fetch_add(1);
      return FakeStream::nextBlock(out);
    }
    const std::atomic<bool>* stopped_;
    std::atomic<int>* violations_;
  };

  Mixer m;
  std::atomic<bool> running{true};
  std::thread output([&] {
    std::vector<std::int16_t> buf(2 * 128);
    while (running.load()) {
      m.mix(buf.data(), 128);
      std::this_thread::yield();  // a device asks again only after a while
    }
  });

  std::mt19937 rng(7);
  std::atomic<int> violations{0};
  int failedStops = 0;
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::int16_t> samples(50 + rng() % 2000, static_cast<std::int16_t>(i));
    const bool streamed = i % 2 == 0;
    std::atomic<bool> stopped{false};
    std::shared_ptr<Player> p =
        streamed ? Player::fromStream(std::make_unique<WatchedStream>(samples, &stopped, &violations), 10)
                 : wholeMono16(samples, 22050, 10);
    m.play(p, i % 3 != 0, 0);
    const std::uint64_t until = m.position() + rng() % 512;
    while (m.position() < until) std::this_thread::yield();
    m.setVolume(*p, 0.5f, 0.5f);
    if (!m.stop(p)) ++failedStops;
    stopped.store(true);
    EXPECT_EQ(p.use_count(), 1);
    std::weak_ptr<Player> w = p;
    p.reset();
    EXPECT_TRUE(w.expired());
  }
  running.store(false);
  output.join();
  EXPECT_EQ(failedStops, 0);
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(m.playingCount(), 0u);
}

// When the output thread holds on to a player for longer than the wait, stop() gives up after
// about 1000 ms; the player stays alive until the output thread drops it on its next pass.
TEST(Mixer, StopThatTimesOutLeavesThePlayerToTheOutputThread) {
  struct StallingStream : PcmStream {
    PcmFormat format() const override { return {1, 16, 44100}; }
    bool nextBlock(std::vector<std::uint8_t>& out) override {
      std::unique_lock lock(mutex);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [&] { return released; });
      out.assign(8, 0);
      return true;
    }
    bool restart() override { return true; }
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
  };

  Mixer m;
  auto stream = std::make_unique<StallingStream>();
  StallingStream* s = stream.get();
  auto p = Player::fromStream(std::move(stream));
  m.play(p, true, 0);
  std::thread output([&] {
    std::vector<std::int16_t> buf(2 * 16);
    m.mix(buf.data(), 16);  // stalls inside the stream
    m.mix(buf.data(), 16);  // drops the player
  });
  {
    std::unique_lock lock(s->mutex);
    s->cv.wait(lock, [&] { return s->entered; });
  }
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(m.stop(p));
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));

  std::weak_ptr<Player> w = p;
  p.reset();
  EXPECT_FALSE(w.expired());  // the output thread still holds it
  {
    // Notified under the lock: once it is released the output thread may free the stream.
    std::lock_guard lock(s->mutex);
    s->released = true;
    s->cv.notify_all();
  }
  output.join();
  EXPECT_TRUE(w.expired());
  EXPECT_EQ(m.playingCount(), 0u);
}

}  // namespace
}  // namespace pendulum::audio
