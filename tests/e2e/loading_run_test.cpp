// A headless run of a small game folder, through runHeadless as `pendulum --headless --audio-out`
// runs it. Its first scene (1101, via "DataE\sbwpassign.txt") does what a stage does when it
// begins: it loads its sound list, schedules its image list and opens the loading screen over
// itself; later it plays an effect and a piece of music. One listed picture is missing and one
// listed sound is damaged. The test watches every frame, every dialog and the WAV file of the mix.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "frontend/run.h"
#include "media/eri.h"
#include "media/eri_encoder.h"
#include "media/mio.h"
#include "media/mio_encoder.h"
#include "platform/dialog.h"
#include "platform/presenter.h"
#include "resource/image_table.h"
#include "resource/sound/sound_table.h"
#include "scene/scene_manager.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

constexpr std::uint64_t kTicks = 100;  // updates the run lasts

// Image numbers: 4 is the loading screen's picture; the stage lists 1, 2, 3 (whose file is
// missing) and 5, and draws 1 once it runs.
constexpr std::int32_t kStagePicture = 1;
constexpr std::int32_t kLoadingPicture = 4;
constexpr int kPicturesToLoad = 4;  // 1, 2, 3 and 5: each costs one update, the missing one too

// Sound numbers: the list names all four; 2 is damaged, so 3, after it, is never loaded.
constexpr std::int32_t kEffect = 0;       // decoded at load
constexpr std::int32_t kMusic = 1;        // streamed
constexpr std::int32_t kAfterBroken = 3;  // resident but holding no sound: plays nothing

// Updates of the stage (its tick counter after the increment) at which it plays.
constexpr std::int32_t kEffectTick = 3;
constexpr std::int32_t kMusicTick = 12;
constexpr std::int32_t kAfterBrokenTick = 30;

// The 20 ms lead of effects and the 33 ms lead of music, in frames of 44,100 Hz output.
constexpr std::uint64_t kEffectLeadFrames = 882;
constexpr std::uint64_t kMusicLeadFrames = 1455;

// Frames mixed before the scene update of update `u` (numbered from 0): every update first moves
// the virtual clock 16 ms and mixes up to it.
std::uint64_t framesMixedBeforeUpdate(std::uint64_t u) { return (u + 1) * 16 * 44100 / 1000; }

// The update in which the stage runs its update number `stageTick`: update 0 initialises the
// stage (which opens the loading screen), update 1 initialises the loading screen, the next
// kPicturesToLoad updates attempt one picture each, the one after finds the end of the list and
// hands the stage back, and the stage's own updates follow.
std::uint64_t updateOfStageTick(std::int32_t stageTick) {
  return 1 + 1 + kPicturesToLoad + 1 + static_cast<std::uint64_t>(stageTick - 1);
}

// ---- Pictures ----

using Rgb = std::function<std::uint32_t(int, int)>;  // 0xRRGGBB of pixel (x, y)

struct TestPicture {
  int width, height;
  Rgb rgb;
};

// Opaque pictures with patterns of their own, so that a frame shows which one was drawn.
const TestPicture kLoadingScreen{64, 48, [](int x, int y) { return 0x800000u | (x * 4u) << 8 | y * 5u; }};
const TestPicture kStageScreen{32, 32, [](int x, int y) { return (x * 7u) << 16 | 0x2000u | y * 7u; }};
const TestPicture kOtherPicture{8, 8, [](int x, int y) { return 0x081018u * static_cast<std::uint32_t>(1 + (x ^ y)); }};

std::vector<std::uint8_t> eriFile(const TestPicture& p) {
  media::Picture pic = media::Picture::make(static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height),
                                            media::PixelLayout::Bgr32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.rgb(x, y);
      std::uint8_t* d = &pic.pixels[static_cast<std::size_t>(y) * pic.stride + static_cast<std::size_t>(x) * 4];
      d[0] = static_cast<std::uint8_t>(c);
      d[1] = static_cast<std::uint8_t>(c >> 8);
      d[2] = static_cast<std::uint8_t>(c >> 16);
      d[3] = 0xFF;
    }
  return media::encodeEri(pic);
}

// The frame is exactly `p` at (0, 0) on the cleared back buffer (colours compared; the alpha byte
// of the back buffer is not what the player sees).
bool shows(const FrameView& f, const TestPicture& p) {
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const std::uint32_t want = x < p.width && y < p.height ? p.rgb(x, y) : 0u;
      if ((f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) + static_cast<std::size_t>(x)] &
           0xFFFFFFu) != want)
        return false;
    }
  return true;
}

bool black(const FrameView& f) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height); ++i)
    if ((f.pixels[i] & 0xFFFFFFu) != 0) return false;
  return true;
}

// ---- Sounds ----

struct Frame16 {
  std::int16_t left, right;
  bool operator==(const Frame16&) const = default;
};

media::Pcm pcm16(std::uint32_t channels, const std::vector<std::int16_t>& samples) {
  media::Pcm p;
  p.channels = channels;
  p.bitsPerSample = 16;
  p.sampleRate = 44100;
  for (std::int16_t s : samples) {
    const auto u = static_cast<std::uint16_t>(s);
    p.bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    p.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return p;
}

// 0.1 s of a mono effect; no sample is 0 at its start, so its onset is unmistakable.
std::vector<std::int16_t> effectSamples() {
  std::vector<std::int16_t> s;
  for (int j = 0; j < 4410; ++j) s.push_back(static_cast<std::int16_t>((j * 7919 + 3) % 16001 - 8000));
  return s;
}

// 0.5 s of stereo music (interleaved), looping from its rewind point at 0.25 s.
constexpr std::uint32_t kMusicFrames = 22050;
constexpr std::uint32_t kMusicRewind = 11025;
std::vector<std::int16_t> musicSamples() {
  std::vector<std::int16_t> s;
  for (std::uint32_t j = 0; j < kMusicFrames; ++j) {
    const auto left = static_cast<std::int16_t>(static_cast<std::int32_t>((j * 104729u) % 12001u) - 6000);
    s.push_back(left);
    s.push_back(static_cast<std::int16_t>(-left / 2 + static_cast<std::int32_t>(j % 100)));
  }
  return s;
}

struct Wav {
  std::uint16_t channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::vector<Frame16> frames;
};

// The format and the frames of a 16-bit stereo PCM WAV file; nullopt when it is not one.
std::optional<Wav> readWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t o) { return static_cast<std::uint16_t>(b[o] | b[o + 1] << 8); };
  auto u32 = [&](std::size_t o) { return static_cast<std::uint32_t>(u16(o) | static_cast<std::uint32_t>(u16(o + 2)) << 16); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  Wav w;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(at + 4);
    if (at + 8 + size > b.size()) return std::nullopt;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (u16(at + 8) != 1) return std::nullopt;  // PCM
      w.channels = u16(at + 10);
      w.rate = u32(at + 12);
      w.bits = u16(at + 22);
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!haveFormat || w.channels != 2 || w.bits != 16) return std::nullopt;
      for (std::size_t i = at + 8; i + 4 <= at + 8 + size; i += 4)
        w.frames.push_back({static_cast<std::int16_t>(u16(i)), static_cast<std::int16_t>(u16(i + 2))});
      return w;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// ---- The game folder and the stage ----

struct Observed {
  std::string frameKinds;        // one letter per frame: B black, L loading screen, S stage, ? other
  std::vector<int> picturesHeld;  // per frame: how many of the listed pictures the table holds
  std::vector<std::pair<std::size_t, Dialog>> dialogs;  // with the number of frames presented before
  std::int64_t effectUpdate = -1, musicUpdate = -1;
  GameApp* app = nullptr;
};

// Does at its start what a stage does after reading its setting file, then plays on given ticks.
class StageProbe : public Scene {
 public:
  StageProbe(GameContext& game, Observed& seen) : Scene(game), seen_(seen) {}
  int initialize() override {
    game.sounds.loadListNow("DataA\\SoundLoad.txt");
    game.images.scheduleList("DataA\\ImageLoad.txt");
    game.scenes.openOverlay(9999, this);
    return 0;
  }
  void update() override {
    ++tickCounter;
    if (tickCounter == kEffectTick) {
      seen_.effectUpdate = static_cast<std::int64_t>(seen_.app->updates());
      game.sounds.playSound(kEffect, 0);
    }
    if (tickCounter == kMusicTick) {
      seen_.musicUpdate = static_cast<std::int64_t>(seen_.app->updates());
      game.sounds.playMusic(kMusic);
    }
    if (tickCounter == kAfterBrokenTick) game.sounds.playSound(kAfterBroken, 0);
  }
  void draw() override {
    world.drawQueue.addPlain(kStagePicture, 0, 0, 0);
    world.drawQueue.flush();
    game.sounds.resetStarted();
  }

 private:
  Observed& seen_;
};

class LoadingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:1101;\r\n");
    g.writeText("Sprite\\DefineSprite.txt", "#setspritemax:0;\r\n");
    g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:0;\r\n");

    g.writeText("Image\\DefineImage.txt",
                "#setimagemax:6;\r\n"
                "#setimage:Image\\Title.eri;\r\n#setimage:Image\\Stage.eri;\r\n#setimage:Image\\Wall.eri;\r\n"
                "#setimage:Image\\Missing.eri;\r\n#setimage:Image\\Loading.eri;\r\n#setimage:Image\\Enemy.eri;\r\n");
    g.writeBytes("Image\\Title.eri", eriFile(kOtherPicture));
    g.writeBytes("Image\\Stage.eri", eriFile(kStageScreen));
    g.writeBytes("Image\\Wall.eri", eriFile(kOtherPicture));
    g.writeBytes("Image\\Loading.eri", eriFile(kLoadingScreen));
    g.writeBytes("Image\\Enemy.eri", eriFile(kOtherPicture));
    g.writeText("DataA\\ImageLoad.txt", "#loadimage:1;\r\n#loadimage:2;\r\n#loadimage:3;\r\n#loadimage:5;\r\n");

    g.writeText("Sound\\DefineSound.txt",
                "#setsoundmax:4;\r\n"
                "#setsound:Sound\\Shot.mio;\r\n#setsound:Sound\\Music.mio;\r\n#setsound:Sound\\Broken.mio;\r\n"
                "#setsound:Sound\\After.mio;\r\n");
    g.writeBytes("Sound\\Shot.mio", media::encodeMio(pcm16(1, effectSamples())));
    media::MioEncodeOptions looping;
    looping.rewindPoint = kMusicRewind;
    g.writeBytes("Sound\\Music.mio", media::encodeMio(pcm16(2, musicSamples()), looping));
    broken = media::encodeMio(pcm16(1, effectSamples()));
    std::memset(broken.data(), 0, 16);  // the file header is gone
    g.writeBytes("Sound\\Broken.mio", broken);
    g.writeBytes("Sound\\After.mio", media::encodeMio(pcm16(1, std::vector<std::int16_t>(4410, 5000))));
    g.writeText("DataA\\SoundLoad.txt", "#loadsound:0;\r\n#loadsound:1,1;\r\n#loadsound:2;\r\n#loadsound:3;\r\n");
  }

  // Runs the game folder headless for kTicks updates with the mix written to a WAV file.
  int run() {
    RunOptions options;
    options.dataDir = g.root();
    options.headless = true;
    options.ticks = kTicks;
    options.audioOut = wavPath().string();
    HeadlessHooks hooks;
    hooks.afterInitialize = [this](GameApp& app) {
      seen.app = &app;
      app.scenes().catalogue().registerFactory(SceneClass::Stage, [this](const CatalogueEntry&, GameContext& game) {
        return std::make_unique<StageProbe>(game, seen);
      });
    };
    hooks.onFrame = [this](const FrameView& f) {
      seen.frameKinds += shows(f, kLoadingScreen) ? 'L' : shows(f, kStageScreen) ? 'S' : black(f) ? 'B' : '?';
      int held = 0;
      for (std::int32_t n : {1, 2, 3, 5}) held += seen.app->context().images.picture(n) != nullptr;
      seen.picturesHeld.push_back(held);
    };
    hooks.onDialog = [this](const Dialog& d) { seen.dialogs.emplace_back(seen.frameKinds.size(), d); };
    return runHeadless(options, hooks);
  }

  std::filesystem::path wavPath() const { return g.root() / "mix.wav"; }

  testing::TempGameFolder g;
  std::vector<std::uint8_t> broken;
  Observed seen;
};

TEST_F(LoadingRun, ShowsTheLoadingPictureOnceInitialisedAndForEachPictureAttempted) {
  ASSERT_EQ(run(), 0);
  // Frame 0 comes before any update; frame 1 follows the stage's initialisation, which hid the
  // stage and opened the loading screen, not yet initialised. The loading screen is then drawn
  // after its own initialisation and after each of the updates that attempt one picture; the
  // update after the last one hands the stage back, which is drawn from the next frame on.
  const std::string expected =
      "BB" + std::string(1 + kPicturesToLoad, 'L') + std::string(kTicks + 1 - 2 - (1 + kPicturesToLoad), 'S');
  EXPECT_EQ(seen.frameKinds, expected);
  // One picture a tick: 1, then 2, then the missing 3 (nothing more held), then 5.
  const std::vector<int> held{0, 0, 0, 1, 2, 2, 3};
  ASSERT_EQ(seen.picturesHeld.size(), kTicks + 1);
  EXPECT_EQ(std::vector<int>(seen.picturesHeld.begin(), seen.picturesHeld.begin() + 7), held);
  EXPECT_EQ(seen.picturesHeld.back(), 3);
}

TEST_F(LoadingRun, RaisesTheDamagedSoundThenTheMissingPictureDialog) {
  ASSERT_FALSE(media::MioFile::open(broken).ok()) << "the damaged sound must be one our reader refuses";
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(seen.dialogs.size(), 2u);
  // The sound list is loaded during the stage's initialisation, before frame 1.
  EXPECT_EQ(seen.dialogs[0].second.text, "Sound\\Broken.mioを読み込めませんでした。");
  EXPECT_EQ(seen.dialogs[0].second.caption, "エラー");
  EXPECT_EQ(seen.dialogs[0].second.icon, DialogIcon::Error);
  EXPECT_EQ(seen.dialogs[0].first, 1u);
  // Picture 3 is the third attempted: in the update after frame 4.
  EXPECT_EQ(seen.dialogs[1].second.text, "Image\\Missing.eriを開けませんでした。");
  EXPECT_EQ(seen.dialogs[1].second.caption, "エラー");
  EXPECT_EQ(seen.dialogs[1].second.icon, DialogIcon::Error);
  EXPECT_EQ(seen.dialogs[1].first, 5u);
}

TEST_F(LoadingRun, TheMixHoldsTheEffectAndTheMusicAtTheirLeads) {
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(seen.effectUpdate, static_cast<std::int64_t>(updateOfStageTick(kEffectTick)));
  EXPECT_EQ(seen.musicUpdate, static_cast<std::int64_t>(updateOfStageTick(kMusicTick)));

  const std::optional<Wav> wav = readWav(wavPath());
  ASSERT_TRUE(wav.has_value()) << "no 16-bit stereo WAV at " << wavPath();
  EXPECT_EQ(wav->rate, 44100u);
  ASSERT_EQ(wav->frames.size(), kTicks * 16 * 44100 / 1000);

  const std::uint64_t effectStart = framesMixedBeforeUpdate(updateOfStageTick(kEffectTick)) + kEffectLeadFrames;
  const std::uint64_t musicStart = framesMixedBeforeUpdate(updateOfStageTick(kMusicTick)) + kMusicLeadFrames;
  const std::vector<std::int16_t> effect = effectSamples();
  const std::vector<std::int16_t> music = musicSamples();
  ASSERT_LT(effectStart + effect.size(), musicStart) << "the test wants the two sounds apart";

  // What should be heard at output frame i: silence, the effect once, then the music, which goes
  // on from its rewind point each time it ends. The damaged sound's successor plays nothing.
  auto expectedAt = [&](std::uint64_t i) -> Frame16 {
    if (i >= effectStart && i < effectStart + effect.size()) {
      const std::int16_t s = effect[i - effectStart];
      return {s, s};
    }
    if (i < musicStart) return {0, 0};
    std::uint64_t j = i - musicStart;
    if (j >= kMusicFrames) j = kMusicRewind + (j - kMusicFrames) % (kMusicFrames - kMusicRewind);
    return {music[2 * j], music[2 * j + 1]};
  };
  std::uint64_t firstSound = wav->frames.size();
  for (std::uint64_t i = 0; i < wav->frames.size(); ++i)
    if (wav->frames[i] != Frame16{0, 0}) {
      firstSound = i;
      break;
    }
  EXPECT_EQ(firstSound, effectStart) << "the effect should start 882 frames after the mix position of its update";
  std::uint64_t mismatches = 0, firstMismatch = 0;
  for (std::uint64_t i = 0; i < wav->frames.size(); ++i) {
    if (wav->frames[i] == expectedAt(i)) continue;
    if (mismatches++ == 0) firstMismatch = i;
  }
  EXPECT_EQ(mismatches, 0u) << "first at output frame " << firstMismatch << ": heard (" << wav->frames[firstMismatch].left
                            << ", " << wav->frames[firstMismatch].right << "), expected ("
                            << expectedAt(firstMismatch).left << ", " << expectedAt(firstMismatch).right << ")";
}

}  // namespace
}  // namespace pendulum
