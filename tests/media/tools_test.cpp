// The pendulum-eri and pendulum-mio executables end to end, and their PNG and sound-file code.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/png_io.h"
#include "common/sound_io.h"
#include "media/eri.h"
#include "media/eri_encoder.h"
#include "media/messages.h"
#include "media/mio.h"
#include "media/mio_encoder.h"
#include "media_test_util.h"

namespace pendulum::media {
namespace {

namespace fs = std::filesystem;

// A status of -1 means no exit code was obtained: the shell could not be started or the command
// ended on a signal. The tests compare with 0, 1 and 2, so -1 fails a check for one particular
// code but passes a plain "not 0" check.
struct ToolRun {
  int status = -1;
  std::string output;  // standard output and standard error
};

// The command goes through the shell unquoted, so the paths in it must hold no spaces or shell
// characters. The redirection is appended last and folds standard error into the pipe, which lets
// the tests search one string for messages from both streams. The pipe is read to its end before
// pclose, so a tool with much output cannot block on a full pipe.
ToolRun run(const std::string& command) {
  ToolRun r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // pclose gives a wait status, not an exit code; WEXITSTATUS means something only when WIFEXITED
  // holds.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart, and the test name
    // separates the tests within one process.
    dir_ = fs::temp_directory_path() / ("pendulum-media-tools-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // GoogleTest calls this after a failed assertion too, so a failing test also leaves no files
  // behind.
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A failed ASSERT returns only from the function it stands in, so after a failed write the test
  // itself goes on and later steps report the absent file.
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(tools::writeFile(path(name), bytes, error)) << error;
  }
  // ASSERT macros need a function that returns void, so the helpers that return a value use EXPECT
  // and hand back whatever was filled in.
  std::vector<std::uint8_t> read(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::readFile(path(name), bytes, error)) << error;
    return bytes;
  }
  void writePng(const std::string& name, const Picture& p) {
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(tools::encodePng(p, png, error)) << error;
    write(name, png);
  }
  Picture readPng(const std::string& name) {
    Picture p;
    std::string error;
    EXPECT_TRUE(tools::decodePng(read(name), p, error)) << error;
    return p;
  }

  fs::path dir_;
};

const std::string kEri = PENDULUM_ERI_TOOL;
const std::string kMio = PENDULUM_MIO_TOOL;

TEST_F(ToolsTest, PngToEriAndBackKeepsEveryPixel) {
  // The PNG kinds map to palette, grey, 24-bit and 32-bit-with-alpha pictures and back.
  const PixelLayout layouts[] = {PixelLayout::Indexed8, PixelLayout::Grey8, PixelLayout::Bgr32, PixelLayout::Bgra32};
  // Twelve round trips share the same file names; each one overwrites the files of the one before.
  for (PixelLayout layout : layouts) {
    for (const char* arch : {"-1", "-4", "-16"}) {
      SCOPED_TRACE(std::string("layout ") + std::to_string(static_cast<int>(layout)) + " arch " + arch);
      Picture src = testing::testPicture(45, 30, layout, 11);
      writePng("in.png", src);
      ToolRun enc = run(kEri + " encode " + path("in.png") + " " + path("out.eri") + " --arch " + arch + " --block-degree 4");
      ASSERT_EQ(enc.status, 0) << enc.output;
      // The library decodes the tool's file before the tool does, so an encoding error is seen
      // even if the decode command would undo it.
      EriResult r = decodeEri(read("out.eri"));
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.header.image->architecture, std::stoi(arch));
      EXPECT_EQ(r.header.image->blockingDegree, 4u);
      EXPECT_EQ(r.picture.layout, layout);
      EXPECT_EQ(r.picture.pixels, src.pixels);

      ToolRun dec = run(kEri + " decode " + path("out.eri") + " " + path("back.png"));
      ASSERT_EQ(dec.status, 0) << dec.output;
      Picture back = readPng("back.png");
      EXPECT_EQ(back.layout, layout);
      EXPECT_EQ(back.pixels, src.pixels);
      EXPECT_EQ(back.palette, src.palette);
    }
  }
}

TEST_F(ToolsTest, SixteenBitPictureDecodesToRgbPng) {
  // PNG has no 5-bit-per-channel form, so this source is encoded by the library directly instead
  // of going through an input PNG.
  Picture src = testing::testPicture(9, 7, PixelLayout::Rgb555, 2);
  write("in.eri", encodeEri(src));
  ToolRun dec = run(kEri + " decode " + path("in.eri") + " " + path("out.png"));
  ASSERT_EQ(dec.status, 0) << dec.output;
  Picture back = readPng("out.png");
  EXPECT_EQ(back.layout, PixelLayout::Bgr32);
  // The two layouts differ, so their pixel bytes cannot be compared directly; both sides are first
  // brought to BGRA.
  EXPECT_EQ(toBgra(back), toBgra(src));
}

TEST_F(ToolsTest, InfoListsHeaderFieldsAndDecodeFailuresGiveTheFailureText) {
  Picture src = testing::testPicture(37, 21, PixelLayout::Bgra32, 4);
  EriEncodeOptions o;
  o.architecture = -16;
  // The bottom-up order shows in the header as a negative height: the picture is 21 rows high and
  // the info command is expected to print -21.
  o.bottomUp = true;
  o.description = "テスト";
  auto file = encodeEri(src, o);
  write("pic.eri", file);
  ToolRun info = run(kEri + " info " + path("pic.eri"));
  EXPECT_EQ(info.status, 0) << info.output;
  // The newline is part of each expected text, so "width: 37" cannot match a longer number such as
  // 370.
  for (const char* line : {"architecture: -16\n", "width: 37\n", "height: -21\n", "bits per pixel: 32\n",
                           "format type: 0x04000001\n", "description: テスト\n", "loads as: 32-bit BGRA\n",
                           "status: ok\n"})
    EXPECT_NE(info.output.find(line), std::string::npos) << line << " in\n" << info.output;

  // A file cut short loses its records: the picture cannot be opened; no PNG is written.
  file.resize(file.size() - 40);
  write("broken.eri", file);
  ToolRun dec = run(kEri + " decode " + path("broken.eri") + " " + path("out.png"));
  EXPECT_NE(dec.status, 0);
  EXPECT_NE(dec.output.find(kMsgImageOpenFailed), std::string::npos) << dec.output;
  // This check works only because no earlier command in this test wrote out.png; the info command
  // above has no output file.
  EXPECT_FALSE(fs::exists(path("out.png")));

  // Whole records around half a frame: the decoding fails.
  const auto whole = encodeEri(src, o);
  // The file is encoded afresh because the buffer above has been cut. The cursor finds the image
  // frame record, and half of its data is then wrapped in a new file with the same image header.
  // The container is whole this time, so the failure moves from opening to decoding and gives the
  // other message.
  Container c = readContainer(whole);
  RecordCursor cursor(*c.stream);
  Record frame;
  ASSERT_TRUE(cursor.find(kIdImageFrame, frame));
  std::vector<std::uint8_t> half(frame.data.begin(), frame.data.begin() + static_cast<std::ptrdiff_t>(frame.data.size() / 2));
  write("half.eri", testing::eriFile(*c.header.image, half));
  ToolRun halfRun = run(kEri + " decode " + path("half.eri") + " " + path("out.png"));
  EXPECT_NE(halfRun.status, 0);
  EXPECT_NE(halfRun.output.find(kMsgImageDecodeFailed), std::string::npos) << halfRun.output;
  EXPECT_FALSE(fs::exists(path("out.png")));

  ToolRun bad = run(kEri + " encode " + path("missing.png") + " " + path("x.eri"));
  EXPECT_NE(bad.status, 0);
  ToolRun usage = run(kEri + " encode " + path("pic.eri") + " " + path("x.eri") + " --arch -3");
  EXPECT_NE(usage.status, 0);
}

TEST_F(ToolsTest, WavToMioAndBackWithRewindPoint) {
  for (std::uint32_t bits : {8u, 16u}) {
    for (std::uint32_t channels : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(channels) + " ch " + std::to_string(bits) + " bits");
      // The seed differs for each combination (9, 10, 17 and 18), so no two rounds use the same
      // one.
      Pcm src = testing::testSound(channels, bits, 40000, bits + channels);
      write("in.wav", tools::encodeWav(src));
      ToolRun enc = run(kMio + " encode " + path("in.wav") + " " + path("out.mio") + " --rewind-point 12345");
      ASSERT_EQ(enc.status, 0) << enc.output;
      MioFile f = MioFile::open(read("out.mio"));
      ASSERT_TRUE(f.ok()) << f.error();
      // Comparing with an optional makes a file without a rewind point fail the check instead of
      // reading an absent value.
      EXPECT_EQ(f.rewindPoint(), std::optional<std::int32_t>(12345));

      ToolRun info = run(kMio + " info " + path("out.mio"));
      EXPECT_EQ(info.status, 0) << info.output;
      // The plain literals are wrapped in std::string because all elements of a braced list in a
      // range-for must have one type. The sample count is 40000 for mono and stereo alike, so it
      // counts frames, not single channel values.
      for (std::string line : {"channels: " + std::to_string(channels) + "\n",
                               "bits per sample: " + std::to_string(bits) + "\n", std::string("sample count: 40000\n"),
                               std::string("sample rate: 22050\n"), std::string("rewind point: 12345\n"),
                               std::string("status: ok\n")})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << " in\n" << info.output;

      ToolRun dec = run(kMio + " decode " + path("out.mio") + " " + path("back.wav"));
      ASSERT_EQ(dec.status, 0) << dec.output;
      Pcm back;
      std::string error;
      ASSERT_TRUE(tools::decodeWav(read("back.wav"), back, error)) << error;
      EXPECT_EQ(back.channels, channels);
      EXPECT_EQ(back.bitsPerSample, bits);
      EXPECT_EQ(back.sampleRate, 22050u);
      EXPECT_EQ(back.bytes, src.bytes);
    }
  }
}

TEST_F(ToolsTest, MioRestartInterval) {
  // 40000 frames in blocks of 16384: restarts at the interval, only at the start with 0.
  write("in.wav", tools::encodeWav(testing::testSound(2, 16, 40000, 3)));
  // 40000 frames split into 16384, 16384 and 7232, hence three blocks. With an interval of 16384
  // each block is a restart; without the option the result is the same as with 0, a single restart
  // at the start.
  struct Case {
    std::string option;
    std::string restarts;
  } cases[] = {{"", "restart blocks: 1\n"},
               {" --restart-interval 16384", "restart blocks: 3\n"},
               {" --restart-interval 0", "restart blocks: 1\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    ToolRun enc = run(kMio + " encode " + path("in.wav") + " " + path("out.mio") + c.option);
    ASSERT_EQ(enc.status, 0) << enc.output;
    ToolRun info = run(kMio + " info " + path("out.mio"));
    // Searching for both lines as one string also requires the restart count to come directly
    // after the block count.
    EXPECT_NE(info.output.find("blocks: 3\n" + c.restarts), std::string::npos) << info.output;
  }
  // A negative number, a non-number, 2^32 (one more than 32 unsigned bits can hold) and an option
  // without its value. The option has to stay last on the command line, or the last case would
  // take the next argument as its value.
  for (const char* bad : {" --restart-interval -1", " --restart-interval x", " --restart-interval 4294967296",
                          " --restart-interval"}) {
    ToolRun enc = run(kMio + " encode " + path("in.wav") + " " + path("bad.mio") + bad);
    // Wrong usage exits with 2, while an input file that cannot be used exits with 1, as the
    // sound-file test below expects.
    EXPECT_EQ(enc.status, 2) << bad;
  }
}

TEST_F(ToolsTest, MioDecodeRefusesUnsupportedCoding) {
  SoundInfo info = testing::losslessSound(1, 8, 4);
  // Only the architecture is changed in an otherwise lossless header, so the header can still be
  // read: info prints the field but, like decode, exits with a failure.
  info.architecture = -1;
  write("bad.mio", testing::mioFile(info, {{true, 4, {0, 0, 0, 0}}}));
  ToolRun dec = run(kMio + " decode " + path("bad.mio") + " " + path("out.wav"));
  EXPECT_NE(dec.status, 0);
  EXPECT_NE(dec.output.find(kMsgSoundUnsupported), std::string::npos) << dec.output;
  ToolRun info2 = run(kMio + " info " + path("bad.mio"));
  EXPECT_NE(info2.status, 0);
  EXPECT_NE(info2.output.find("architecture: -1\n"), std::string::npos) << info2.output;
}

// Sound files written by libsndfile itself in the formats authors have. Lossless formats come
// back sample for sample; Ogg Vorbis is lossy, so its decoded sound must only stay close.
TEST_F(ToolsTest, MioEncodesFlacOggAndAiffWrittenByLibsndfile) {
  // The lossless flag says whether the samples must come back exactly, not whether the format
  // compresses without loss. The 24-bit FLAC file is marked false because it comes out with 16
  // bits per sample.
  struct Case {
    const char* name;
    int format;
    bool lossless;
    std::uint32_t bitsOut;
  } cases[] = {{"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, 16},
               {"in24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false, 16},
               {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true, 16},
               {"in8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, true, 8},
               {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false, 16}};
  constexpr int kFrames = 30000, kRate = 44100;
  // A 440 Hz tone on the left, 660 Hz on the right, at half scale.
  std::vector<short> tone(2 * kFrames);
  // Samples are interleaved, left at even and right at odd indexes, as sf_writef_short expects.
  for (int i = 0; i < kFrames; ++i) {
    tone[2 * i] = static_cast<short>(16000 * std::sin(2 * M_PI * 440 * i / kRate));
    tone[2 * i + 1] = static_cast<short>(16000 * std::sin(2 * M_PI * 660 * i / kRate));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = kRate;
    info.format = c.format;
    SNDFILE* f = sf_open(path(c.name).c_str(), SFM_WRITE, &info);
    // There is no handle after a failed open, so the error text is asked for with a null one.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The count here is in frames, so the call takes 2 * kFrames values from the vector.
    ASSERT_EQ(sf_writef_short(f, tone.data(), kFrames), kFrames);
    // Closing completes the header and writes out buffered data, so it must come before the tool
    // reads the file.
    sf_close(f);

    ToolRun enc = run(kMio + " encode " + path(c.name) + " " + path("out.mio"));
    ASSERT_EQ(enc.status, 0) << enc.output;
    ToolRun dec = run(kMio + " decode " + path("out.mio") + " " + path("back.wav"));
    ASSERT_EQ(dec.status, 0) << dec.output;
    Pcm back;
    std::string error;
    ASSERT_TRUE(tools::decodeSound(read("back.wav"), back, error)) << error;
    EXPECT_EQ(back.channels, 2u);
    EXPECT_EQ(back.sampleRate, static_cast<std::uint32_t>(kRate));
    EXPECT_EQ(back.bitsPerSample, c.bitsOut);
    // This must stop the test on failure, because the loop below indexes the bytes by the expected
    // frame count.
    ASSERT_EQ(back.frames(), static_cast<std::uint64_t>(kFrames));
    // The largest difference from the source, in 16-bit steps.
    int worst = 0;
    for (int i = 0; i < 2 * kFrames; ++i) {
      // 8-bit WAV samples are unsigned with silence at 128, so byte 190 becomes 62 * 256 = 15872.
      // 16-bit samples are little-endian, and the cast restores the sign: bytes 0x80 and 0xC1 make
      // 49536, which becomes -16000.
      const int got = c.bitsOut == 8 ? (static_cast<int>(back.bytes[i]) - 128) * 256
                                     : static_cast<std::int16_t>(back.bytes[2 * i] | back.bytes[2 * i + 1] << 8);
      // For 8 bits the source loses its low byte in the same way: 15999 >> 8 is 62, giving 15872.
      // The shift rounds down, so -1 becomes -256 and not 0.
      const int want = c.bitsOut == 8 ? (tone[i] >> 8) * 256 : tone[i];
      worst = std::max(worst, std::abs(got - want));
    }
    if (c.lossless) {
      EXPECT_EQ(worst, 0);
    } else {
      EXPECT_LT(worst, 2000);  // a tone of amplitude 16000 kept, not noise or silence
    }
  }

  // Neither a sound nor a supported channel count.
  write("text.flac", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
  ToolRun bad = run(kMio + " encode " + path("text.flac") + " " + path("x.mio"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("text.flac: not a sound file"), std::string::npos) << bad.output;
  // Four channels make a valid WAV file that libsndfile writes without complaint, so the refusal
  // has to come from the tool's own channel check.
  SF_INFO four{};
  four.channels = 4;
  four.samplerate = 22050;
  four.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path("quad.wav").c_str(), SFM_WRITE, &four);
  ASSERT_NE(f, nullptr);
  std::vector<short> silence(4 * 100);
  sf_writef_short(f, silence.data(), 100);
  sf_close(f);
  ToolRun quad = run(kMio + " encode " + path("quad.wav") + " " + path("x.mio"));
  EXPECT_EQ(quad.status, 1);
  EXPECT_NE(quad.output.find("only mono or stereo"), std::string::npos) << quad.output;
  // Both refused commands name x.mio as their output, so this one check covers them both.
  EXPECT_FALSE(fs::exists(path("x.mio")));
}

TEST(WavIo, ReadsExtensibleFormatOddChunksAndShortData) {
  // fmt (extensible, sub-format PCM), an odd-sized unknown chunk with its pad byte, and a data
  // chunk that claims more bytes than the file holds.
  std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  auto put = [&](std::initializer_list<std::uint8_t> b) { w.insert(w.end(), b); };
  put({'f', 'm', 't', ' ', 40, 0, 0, 0, 0xFE, 0xFF, 2, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0});
  put({22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
  // The chunk states 3 bytes but takes up 4. A reader that ignored the pad byte would look for the
  // next chunk one byte early and miss the data.
  put({'j', 'u', 'n', 'k', 3, 0, 0, 0, 1, 2, 3, 0});
  // The chunk claims 65535 bytes and 10 follow. A stereo 16-bit frame takes 4 bytes, so two
  // frames, 8 bytes, are kept.
  put({'d', 'a', 't', 'a', 0xFF, 0xFF, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0});
  Pcm pcm;
  std::string error;
  ASSERT_TRUE(tools::decodeWav(w, pcm, error)) << error;
  EXPECT_EQ(pcm.channels, 2u);
  EXPECT_EQ(pcm.bitsPerSample, 16u);
  EXPECT_EQ(pcm.sampleRate, 44100u);
  EXPECT_EQ(pcm.bytes, (std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));  // the half frame is dropped

  std::vector<std::uint8_t> bad = w;
  // The format body starts at 20, after the 12-byte RIFF header and the 8-byte chunk head; the
  // sub-format lies 24 bytes further, at 44. Both must change, or the file would contradict
  // itself.
  bad[20] = 3;  // IEEE float
  bad[21] = 0;
  bad[44] = 3;  // sub-format too
  EXPECT_FALSE(tools::decodeWav(bad, pcm, error));
  // Thirty bytes end inside the format chunk, which claims 40 bytes from offset 20 and has only 10
  // left.
  EXPECT_FALSE(tools::decodeWav(std::vector<std::uint8_t>(w.begin(), w.begin() + 30), pcm, error));
}

TEST(PngIo, BrokenFilesAreRefused) {
  Picture p = testing::testPicture(8, 8, PixelLayout::Bgra32);
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(tools::encodePng(p, png, error));
  Picture out;
  // The PNG signature and header chunk take 33 bytes, so this cut leaves them whole and breaks the
  // file further on; the 3-byte input below does not even hold a full signature.
  EXPECT_FALSE(tools::decodePng(std::vector<std::uint8_t>(png.begin(), png.begin() + 60), out, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(tools::decodePng(std::vector<std::uint8_t>{1, 2, 3}, out, error));
  // The same picture and error string are used again on purpose of the check: earlier failures
  // must not spoil a later good decode.
  ASSERT_TRUE(tools::decodePng(png, out, error)) << error;
  EXPECT_EQ(out.pixels, p.pixels);
}

}  // namespace
}  // namespace pendulum::media
