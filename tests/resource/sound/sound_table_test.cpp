/*
 * Drives SoundTable from small text scripts and checks what reaches the mix, sample by sample. A
 * definitions file numbers the sounds and opens the output, a list file loads some of them through
 * a fake decoder, and play calls hand the resulting players to the output's mixer. Time moves only
 * when a test calls mixFrames, so expected values follow from frame arithmetic: at 44,100 Hz an
 * effect starts 882 frames after its call and music 1455. The last test instead mixes on a
 * separate thread, to exercise releasing sounds that are in use.
 */
#include "resource/sound/sound_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/audio/headless_audio.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

// A tiny sound format for the tests: "FPCM", channels (1 byte), bits (1 byte), rate (4 bytes),
// rewind point (4 bytes), then interleaved PCM.
constexpr std::size_t kHeader = 14;

// Header offsets that the readers below rely on: channels at 4, bits at 5, rate at 6, rewind point
// at 10, PCM from 14. The format bytes are fixed to mono 16-bit, so each frame is two bytes, low
// byte first.
std::vector<std::uint8_t> fakeSound(std::uint32_t rate, std::uint32_t rewind, const std::vector<std::int16_t>& mono) {
  std::vector<std::uint8_t> b = {'F', 'P', 'C', 'M', 1, 16};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(rate >> (8 * i)));
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(rewind >> (8 * i)));
  for (std::int16_t s : mono) {
    b.push_back(static_cast<std::uint8_t>(s & 0xFF));
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
  }
  return b;
}

// The caller must make sure that four bytes exist at the offset. The top byte is widened to
// unsigned before the shift, because a value of 0x80 or more shifted by 24 would not fit in a
// signed int.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Serves the PCM of a fake sound file in blocks of 64 frames.
class FakeFileStream : public audio::PcmStream {
 public:
  explicit FakeFileStream(std::vector<std::uint8_t> file) : file_(std::move(file)) {}
  audio::PcmFormat format() const override { return {file_[4], file_[5], le32(file_, 6)}; }
  // Appends to the buffer and leaves what it already holds. 1000 frames are 2000 bytes: fifteen
  // blocks of 128 bytes, then one of 80. The call after that returns false and adds nothing.
  bool nextBlock(std::vector<std::uint8_t>& out) override {
    if (next_ >= file_.size()) return false;
    // 64 frames of two bytes each, which holds only for the mono 16-bit files that fakeSound
    // builds.
    const std::size_t n = std::min<std::size_t>(64 * 2, file_.size() - next_);
    out.insert(out.end(), file_.begin() + static_cast<std::ptrdiff_t>(next_),
               file_.begin() + static_cast<std::ptrdiff_t>(next_ + n));
    next_ += n;
    return true;
  }
  // Goes back to the first sample, not to the rewind point. The stream knows nothing of that
  // point; the decoder hands it to the player separately.
  bool restart() override {
    next_ = kHeader;
    return true;
  }

 private:
  std::vector<std::uint8_t> file_;
  std::size_t next_ = kHeader;
};

struct DecodeCall {
  // ramp(n) begins with n * 1000 + 1, so 3001 stands for sound 3.
  std::int16_t firstSample;  // tells the files apart
  bool streamed;
  bool operator==(const DecodeCall&) const = default;
};

struct FakeDecoder {
  // Stands in for the real decoder. A file that is too short or has the wrong magic gives no
  // player and an error text, and is not logged in calls.
  SoundLoad operator()(std::vector<std::uint8_t> file, bool streamed) {
    if (file.size() < kHeader || std::memcmp(file.data(), "FPCM", 4) != 0) return {nullptr, "not FPCM"};
    // The log entry, the format and the rewind point are all read before the streamed branch moves
    // the file away.
    calls->push_back({static_cast<std::int16_t>(file[kHeader] | (file[kHeader + 1] << 8)), streamed});
    const audio::PcmFormat format{file[4], file[5], le32(file, 6)};
    const std::uint32_t rewind = le32(file, 10);
    if (streamed) return {audio::Player::fromStream(std::make_unique<FakeFileStream>(std::move(file)), rewind), {}};
    // A sound decoded whole gets rewind point 0 whatever its header says, so it loops from the
    // beginning.
    return {audio::Player::fromPcm(format, std::span<const std::uint8_t>(file).subspan(kHeader), 0), {}};
  }
  // Held by shared pointer so that copies of the decoder log into the same vector. A test can
  // therefore read the calls through its own decoder after giving it to the table.
  std::shared_ptr<std::vector<DecodeCall>> calls = std::make_shared<std::vector<DecodeCall>>();
};

// Splits the interleaved stereo mix and appends it across calls, so an index into left or right is
// the number of the output frame since capture began.
struct Capture : audio::MixSink {
  void write(const std::int16_t* samples, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      left.push_back(samples[2 * i]);
      right.push_back(samples[2 * i + 1]);
    }
  }
  std::vector<std::int16_t> left, right;
};

// Sound n is 1000 frames at 44,100 Hz whose sample i is n * 1000 + 1 + i, so the mix shows which
// sound plays and where it is.
std::vector<std::int16_t> ramp(int n) {
  std::vector<std::int16_t> s(1000);
  // Samples start at 1, so a 0 in the mix means silence and not the start of sound 0. The largest
  // value used here is 5000, for sound 4, well within 16 bits.
  for (int i = 0; i < 1000; ++i) s[i] = static_cast<std::int16_t>(n * 1000 + 1 + i);
  return s;
}

std::string soundPath(int n) { return "Sound\\s" + std::to_string(n) + ".mio"; }

// A game folder with five sounds, a table playing into a headless output, and a capture of the mix.
class SoundTableTest : public ::testing::Test {
 protected:
  SoundTableTest() {
    std::string defs = "#setsoundmax:5;\r\n";
    for (int n = 0; n < 5; ++n) {
      defs += "#setsound:" + soundPath(n) + ";\r\n";
      g.writeBytes(soundPath(n), fakeSound(44100, 0, ramp(n)));
    }
    g.writeText("Sound\\DefineSound.txt", defs);
    out.setSink(&capture);
    table.setDecoder(decoder);
    table.loadDefinitions("Sound\\DefineSound.txt");
  }

  // Each call overwrites the same list file and loads it at once, so a second call in a test acts
  // as a change of scene.
  void loadList(const std::string& text) {
    g.writeText("DataD\\List.txt", text);
    table.loadListNow("DataD\\List.txt");
  }
  std::vector<std::string> dialogs() const {
    std::vector<std::string> out;
    for (const auto& d : g.dialogs()) out.push_back(d.caption + "|" + d.text);
    return out;
  }
  audio::Mixer& mixer() { return out.mixer(); }

  // Members are destroyed in reverse order: the table goes first, while the output it closes still
  // exists, and the capture outlives the output that writes to it.
  testing::TempGameFolder g;
  Capture capture;
  audio::HeadlessAudioOutput out;
  FakeDecoder decoder;
  SoundTable table{out};
};

TEST_F(SoundTableTest, DefinitionsBuildTheEntriesAndOpenTheOutput) {
  EXPECT_TRUE(table.ready());
  EXPECT_TRUE(out.isOpen());
  EXPECT_EQ(table.count(), 5);
  EXPECT_EQ(table.path(4), "Sound\\s4.mio");
  // Definitions only name the sounds. Nothing is decoded until a list asks for it.
  for (int n = 0; n < 5; ++n) EXPECT_FALSE(table.resident(n) || table.streamed(n) || table.started(n) || table.loaded(n));
  EXPECT_TRUE(dialogs().empty());
}

TEST(SoundTable, SetsoundOutsideTheCountStoresNothing) {
  testing::TempGameFolder g;
  audio::HeadlessAudioOutput out;
  g.writeText("Sound\\DefineSound.txt",
              "#setsound:Sound\\early.mio;\r\n"  // before the count: no entry, but takes number 0
              "#setsoundmax:2;\r\n"
              "#setsound:Sound\\a.mio;\r\n"       // number 1
              "#setsound:Sound\\b.mio;\r\n");     // number 2: beyond the count
  SoundTable table(out);
  table.loadDefinitions("Sound\\DefineSound.txt");
  EXPECT_EQ(table.count(), 2);
  EXPECT_EQ(table.path(0), "");
  EXPECT_EQ(table.path(1), "Sound\\a.mio");
  EXPECT_EQ(table.path(2), "");
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(SoundTable, MissingDefinitionFileLeavesAnEmptyReadyTableWithTheOutputOpen) {
  testing::TempGameFolder g;
  audio::HeadlessAudioOutput out;
  SoundTable table(out);
  g.writeText("DataD\\List.txt", "#loadsound:0;\r\n");
  table.loadListNow("DataD\\List.txt");  // not ready yet: nothing happens, not even the list is read
  EXPECT_TRUE(g.dialogs().empty());

  table.loadDefinitions("Sound\\DefineSound.txt");
  EXPECT_TRUE(table.ready());
  EXPECT_EQ(table.count(), 0);
  EXPECT_TRUE(out.isOpen());
  table.loadListNow("DataD\\List.txt");
  table.playMusic(0);
  // The one dialog comes from the missing definitions. Number 0 is out of range in a table of no
  // entries, so neither the list nor playMusic adds another.
  ASSERT_EQ(g.dialogs().size(), 1u);
  EXPECT_EQ(g.dialogs()[0].text, "Sound\\DefineSound.txtを開けませんでした。");
  EXPECT_EQ(g.dialogs()[0].caption, "エラー");
}

TEST(SoundTable, SecondLoadsoundArgumentOneMeansStreamed) {
  struct Case {
    const char* list;
    bool streamed;
  };
  // 257 has a low byte of 1 yet does not stream, so the whole number is compared, unlike the loop
  // flag of playSound.
  for (const Case c : {Case{"#loadsound:3,1;", true}, Case{"#loadsound:3;", false}, Case{"#loadsound:3,2;", false},
                       Case{"#loadsound:3,0;", false}, Case{"#loadsound:3,257;", false}}) {
    SCOPED_TRACE(c.list);
    testing::TempGameFolder g;
    audio::HeadlessAudioOutput out;
    Capture capture;
    out.setSink(&capture);
    // The first three names only move s3.mio to number 3. They have no files, which causes no
    // dialog because the list never loads them.
    g.writeText("Sound\\DefineSound.txt", "#setsoundmax:4;\r\n#setsound:a;\r\n#setsound:b;\r\n#setsound:c;\r\n#setsound:Sound\\s3.mio;");
    g.writeBytes("Sound\\s3.mio", fakeSound(44100, 0, ramp(3)));
    g.writeText("List.txt", c.list);
    FakeDecoder decoder;
    SoundTable table(out);
    table.setDecoder(decoder);
    table.loadDefinitions("Sound\\DefineSound.txt");
    table.loadListNow("List.txt");

    EXPECT_TRUE(table.resident(3));
    EXPECT_EQ(table.streamed(3), c.streamed);
    ASSERT_TRUE(table.loaded(3));
    EXPECT_EQ(table.player(3)->streamed(), c.streamed);
    EXPECT_EQ(*decoder.calls, (std::vector<DecodeCall>{{3001, c.streamed}}));
    EXPECT_FALSE(table.resident(0) || table.loaded(0));

    // Either way it plays the same samples.
    table.playSound(3, 0);
    out.mixFrames(882 + 1000 + 10);
    EXPECT_EQ(std::vector<std::int16_t>(capture.left.begin() + 882, capture.left.begin() + 882 + 1000), ramp(3));
    EXPECT_EQ(capture.left[882 + 1000], 0);
  }
}

TEST_F(SoundTableTest, SecondPlayInOneFrameIsIgnoredUntilResetStarted) {
  loadList("#loadsound:0;");
  table.playSound(0, 0);
  EXPECT_TRUE(table.started(0));
  out.mixFrames(1000);
  EXPECT_EQ(capture.left[881], 0);
  EXPECT_EQ(capture.left[882], 1);  // the first sample, after the 20 ms lead

  table.playSound(0, 0);  // same frame: ignored, the sound goes on
  out.mixFrames(100);
  // Frame 1000 holds sample 118 of the ramp, which is 119. Had the second call restarted the
  // sound, this frame would be silent in the new lead.
  EXPECT_EQ(capture.left[1000], 1 + (1000 - 882));

  table.stopSound(0);  // stopping leaves the flag alone
  EXPECT_TRUE(table.started(0));
  EXPECT_FALSE(mixer().isPlaying(*table.player(0)));
  table.playSound(0, 0);
  EXPECT_FALSE(mixer().isPlaying(*table.player(0)));

  table.resetStarted();
  EXPECT_FALSE(table.started(0));
  table.playSound(0, 0);  // 1100 + 882
  out.mixFrames(1000);
  EXPECT_EQ(capture.left[1981], 0);
  EXPECT_EQ(capture.left[1982], 1);
  EXPECT_EQ(capture.left[1983], 2);
}

TEST_F(SoundTableTest, RestartingAPlayingSoundStartsItFromTheBeginning) {
  loadList("#loadsound:0;");
  table.playSound(0, 0);
  out.mixFrames(1000);
  table.resetStarted();
  table.playSound(0, 0);  // still playing: taken off at once and started over at 1000 + 882
  out.mixFrames(2000);
  EXPECT_EQ(capture.left[999], 1 + (999 - 882));
  // The old sound must stop at the very next frame: the whole new lead, frames 1000 to 1881, is
  // silent.
  EXPECT_EQ(std::count(capture.left.begin() + 1000, capture.left.begin() + 1882, 0), 882);
  EXPECT_EQ(capture.left[1882], 1);
  EXPECT_EQ(capture.left[1883], 2);
  // The second run covers frames 1882 to 2881, so it has ended by frame 3000, where mixing
  // stopped.
  EXPECT_EQ(mixer().playingCount(), 0u);
}

TEST_F(SoundTableTest, EffectAndMusicLeadsAndVolume) {
  loadList("#loadsound:0;\r\n#loadsound:1;");
  out.mixFrames(5000);
  table.playSound(0, 0);
  table.playMusic(1);
  out.mixFrames(2000);
  EXPECT_EQ(capture.left[5881], 0);
  EXPECT_EQ(capture.left[5882], 1);               // sound 0 after 20 ms
  EXPECT_EQ(capture.left[6454], 1 + 572);         // sound 1 not yet
  EXPECT_EQ(capture.left[6455], 1 + 573 + 1001);  // sound 1 after 33 ms

  table.setVolume(1, 0.5f);
  table.setVolume(0, 0.0f);
  out.mixFrames(1);
  // The next frame mixed is number 7000, where sound 1 is at sample 545: 1546, halved to 773.
  // Sound 0 ended at frame 6882 and adds nothing.
  const std::int16_t expected = static_cast<std::int16_t>((1001 + (7000 - 6455)) / 2);
  EXPECT_EQ(capture.left.back(), expected);
  EXPECT_EQ(capture.right.back(), expected);
}

// Music plays at the music volume of the player's settings, effects at the effect volume.
TEST_F(SoundTableTest, MusicAndEffectsFollowTheirOwnVolumes) {
  loadList("#loadsound:0;\r\n#loadsound:1;");
  table.playSound(0, 0);  // from frame 882: 1, 2, 3, ...
  table.playMusic(1);     // from frame 1455: 1001, 1002, ...
  out.mixFrames(1500);
  ASSERT_EQ(capture.left.back(), (1 + 1499 - 882) + (1001 + 1499 - 1455));
  mixer().setGroupVolume(audio::SoundGroup::Music, 0.0f);
  out.mixFrames(1);
  EXPECT_EQ(capture.left.back(), 1 + 1500 - 882);
  mixer().setGroupVolume(audio::SoundGroup::Music, 1.0f);
  mixer().setGroupVolume(audio::SoundGroup::Effect, 0.0f);
  out.mixFrames(1);
  // Music was silent for frame 1500 but kept its place: frame 1501 gives sample 46, which is 1047.
  EXPECT_EQ(capture.left.back(), 1001 + 1501 - 1455);
}

// Music loops; effects loop when the low 8 bits of their flag are not all zero.
TEST_F(SoundTableTest, LoopFlagCountsOnlyItsLowEightBits) {
  loadList("#loadsound:0;");
  struct Case {
    std::int32_t flag;
    bool loops;
  };
  // Negative flags go by their bit pattern: -256 is 0xFFFFFF00, with a low byte of 0, and -1 ends
  // in 0xFF.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{0x80, true}, Case{0x100, false}, Case{0x101, true},
                       Case{-256, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.flag);
    // Without this the started flag left by the previous case would make playSound ignore the
    // call.
    table.resetStarted();
    table.playSound(0, c.flag);
    out.mixFrames(882 + 1000 + 5);
    EXPECT_EQ(mixer().isPlaying(*table.player(0)), c.loops);
    // The last of the 1887 frames is 1004 frames after the start. A looping sound has wrapped to
    // sample 4, which is 5; one that does not loop ended five frames earlier.
    EXPECT_EQ(capture.left.back(), c.loops ? 1 + 4 : 0);
    table.stopSound(0);
  }
  table.resetStarted();
  table.playMusic(0);
  out.mixFrames(1455 + 3000);
  EXPECT_TRUE(mixer().isPlaying(*table.player(0)));
}

TEST_F(SoundTableTest, NegativeAndOutOfRangeNumbersAreIgnored) {
  loadList("#loadsound:0;\r\n#loadsound:5;\r\n#loadsound:2147483647;");
  EXPECT_TRUE(dialogs().empty());
  EXPECT_EQ(*decoder.calls, (std::vector<DecodeCall>{{1, false}}));
  table.playMusic(0);
  // With five entries, 5 is the first number past the end. Sound 0 is already playing, so a stray
  // stop or volume change would show in the mix below.
  for (std::int32_t n : {-1, INT_MIN, 5, 1000, INT_MAX}) {
    SCOPED_TRACE(n);
    table.playSound(n, 1);
    table.playMusic(n);
    table.stopSound(n);
    table.setVolume(n, 0.0f);
    EXPECT_FALSE(table.started(n) || table.resident(n) || table.loaded(n));
    EXPECT_EQ(table.path(n), "");
    EXPECT_EQ(table.player(n), nullptr);
  }
  out.mixFrames(1455 + 1);
  EXPECT_EQ(mixer().playingCount(), 1u);
  EXPECT_EQ(capture.left.back(), 1);  // sound 0 plays on at full volume
}

TEST_F(SoundTableTest, NewListKeepsSharedSoundsLoadsNewOnesAndReleasesTheRest) {
  loadList("#loadsound:2;\r\n#loadsound:3;");
  table.playMusic(3);
  out.mixFrames(2000);
  // The strong pointer keeps the old player alive, so the comparison below cannot be fooled by a
  // new player at the same address. The weak one leaves the table free to release sound 3.
  const std::shared_ptr<audio::Player> kept = table.player(2);
  const std::weak_ptr<audio::Player> released = table.player(3);
  ASSERT_TRUE(kept && !released.expired());

  loadList("#loadsound:1;\r\n#loadsound:2;");
  EXPECT_EQ(table.player(2), kept);  // not reloaded
  EXPECT_EQ(*decoder.calls, (std::vector<DecodeCall>{{2001, false}, {3001, false}, {1001, false}}));
  EXPECT_TRUE(table.resident(1) && table.loaded(1));
  EXPECT_TRUE(table.resident(2));
  EXPECT_FALSE(table.resident(3) || table.loaded(3));
  // Nothing is mixed between the list change and this check, so the release cannot wait for the
  // mixer's next pass.
  EXPECT_TRUE(released.expired());  // stopped, and its data freed
  EXPECT_EQ(mixer().playingCount(), 0u);
  out.mixFrames(10);
  EXPECT_EQ(capture.left.back(), 0);
  EXPECT_TRUE(dialogs().empty());
}

TEST_F(SoundTableTest, DamagedSoundStopsTheWalk) {
  loadList("#loadsound:4;");
  // Six bytes are fewer than the 14-byte header, so the decoder refuses the file. It opens without
  // trouble, which sets this case apart from a missing file.
  g.writeBytes(soundPath(1), {'R', 'I', 'F', 'F', 0, 0});
  loadList("#loadsound:0;\r\n#loadsound:1;\r\n#loadsound:2;");
  EXPECT_EQ(dialogs(), (std::vector<std::string>{"エラー|Sound\\s1.mioを読み込めませんでした。"}));
  EXPECT_TRUE(table.loaded(0));
  EXPECT_TRUE(table.resident(1));  // stays resident, holding nothing
  EXPECT_FALSE(table.loaded(1));
  EXPECT_FALSE(table.loaded(2));   // not reached
  // Resident and loaded part ways here: sound 4 has lost its resident mark because the new list
  // does not name it, but it still holds its player because the walk broke off early.
  EXPECT_TRUE(table.loaded(4));    // not reached, so not released either
  EXPECT_FALSE(table.resident(4));

  table.playSound(1, 1);  // plays nothing
  EXPECT_EQ(mixer().playingCount(), 0u);
}

TEST_F(SoundTableTest, UnopenableSoundIsReportedAndTheWalkGoesOn) {
  std::filesystem::remove(g.root() / "Sound" / "s1.mio");
  g.folder().refresh();
  loadList("#loadsound:0;\r\n#loadsound:1;\r\n#loadsound:2;");
  EXPECT_EQ(dialogs(), (std::vector<std::string>{"エラー|Sound\\s1.mioを開けませんでした。"}));
  EXPECT_TRUE(table.loaded(0));
  // Unlike a damaged sound, one that cannot be opened does not become resident, and playing it
  // does not even set the started flag.
  EXPECT_FALSE(table.resident(1) || table.loaded(1));
  EXPECT_TRUE(table.loaded(2));
  table.playSound(1, 0);
  EXPECT_FALSE(table.started(1));
}

TEST_F(SoundTableTest, StreamedMusicLoopsFromItsRewindPoint) {
  g.writeBytes(soundPath(4), fakeSound(22050, 600, ramp(4)));
  loadList("#loadsound:4,1;");
  table.playMusic(4);
  out.mixFrames(1455 + 2000 + 10);
  // 1000 frames at half the output rate last 2000 output frames; then frame 600 again.
  EXPECT_EQ(capture.left[1455], 4001);
  // Source frame 999, the last, falls on output frame 1998 of the sound. The loop then goes on
  // with frame 600, whose value is 4000 + 1 + 600 = 4601.
  EXPECT_EQ(capture.left[1455 + 1998], 5000);
  EXPECT_EQ(capture.left[1455 + 2000], 4601);
  EXPECT_EQ(capture.left[1455 + 2002], 4602);
}

TEST(SoundTable, DestructionStopsAndReleasesEverySoundAndClosesTheOutput) {
  testing::TempGameFolder g;
  audio::HeadlessAudioOutput out;
  g.writeText("Sound\\DefineSound.txt", "#setsoundmax:1;\r\n#setsound:Sound\\s0.mio;");
  g.writeBytes("Sound\\s0.mio", fakeSound(44100, 0, ramp(0)));
  g.writeText("List.txt", "#loadsound:0;");
  std::weak_ptr<audio::Player> player;
  {
    SoundTable table(out);
    table.setDecoder(FakeDecoder{});
    table.loadDefinitions("Sound\\DefineSound.txt");
    table.loadListNow("List.txt");
    table.playMusic(0);
    player = table.player(0);
    // The sound counts as playing from the call on, although no frame has been mixed yet.
    EXPECT_EQ(out.mixer().playingCount(), 1u);
  }
  EXPECT_TRUE(player.expired());
  EXPECT_EQ(out.mixer().playingCount(), 0u);
  EXPECT_FALSE(out.isOpen());
}

// An output whose own thread mixes all the time, like a sound device.
class ThreadedOutput : public audio::AudioOutput {
 public:
  // The thread uses the mixer and running_, so it must be joined before they go; destroying a
  // std::thread that is still joinable would also end the program.
  ~ThreadedOutput() override { close(); }
  bool open() override {
    // Opening twice keeps the running thread, since assigning over a joinable std::thread
    // terminates the program. running_ is set before the thread starts, or its loop could end at
    // once.
    if (!thread_.joinable()) {
      running_ = true;
      thread_ = std::thread([this] {
        std::vector<std::int16_t> buf(2 * 256);
        while (running_.load()) {
          mixer_.mix(buf.data(), 256);
          std::this_thread::yield();
        }
      });
    }
    return true;
  }
  void close() override {
    // Cleared before the join, which would otherwise wait forever. Closing an output that is not
    // open does nothing more.
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  bool isOpen() const override { return thread_.joinable(); }

 private:
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// Scenes come and go while the output mixes on its own thread: sounds are released while they
// play. Under AddressSanitizer this shows that no released sound is read afterwards.
TEST(SoundTable, ListChangesWhileTheOutputThreadMixes) {
  testing::TempGameFolder g;
  ThreadedOutput out;
  std::string defs = "#setsoundmax:5;\r\n";
  for (int n = 0; n < 5; ++n) {
    defs += "#setsound:" + soundPath(n) + ";\r\n";
    g.writeBytes(soundPath(n), fakeSound(n % 2 ? 22050 : 44100, 100, ramp(n)));
  }
  g.writeText("Sound\\DefineSound.txt", defs);
  // Sound 2 is in both lists, decoded whole in one and streamed in the other. Going from A to B
  // drops 0 and 1; going back drops 3 and 4.
  g.writeText("A.txt", "#loadsound:0;\r\n#loadsound:1,1;\r\n#loadsound:2;");
  g.writeText("B.txt", "#loadsound:2,1;\r\n#loadsound:3,1;\r\n#loadsound:4;");
  SoundTable table(out);
  table.setDecoder(FakeDecoder{});
  table.loadDefinitions("Sound\\DefineSound.txt");
  ASSERT_TRUE(out.isOpen());
  for (int round = 0; round < 200; ++round) {
    table.loadListNow(round % 2 ? "B.txt" : "A.txt");
    std::vector<std::weak_ptr<audio::Player>> players;
    for (int n = 0; n < 5; ++n) {
      table.playSound(n, n % 2);
      table.setVolume(n, 0.7f);
      // Weak pointers, so that the test itself keeps no sound alive.
      players.push_back(table.player(n));
    }
    table.playMusic(round % 5);
    std::this_thread::yield();
    // Stops at most one sound, so the list change below meets both stopped and playing ones.
    table.stopSound(round % 3);
    table.resetStarted();
    table.loadListNow(round % 2 ? "A.txt" : "B.txt");
    for (int n = 0; n < 5; ++n) {
      if (!table.resident(n)) {
        // The player must be gone as soon as loadListNow returns, even though the other thread may
        // have been mixing it a moment before.
        EXPECT_TRUE(players[n].expired()) << "round " << round << " sound " << n;
      }
    }
  }
  EXPECT_TRUE(g.dialogs().empty());
}

}  // namespace
}  // namespace pendulum
