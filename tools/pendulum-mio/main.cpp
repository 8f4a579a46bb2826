// pendulum-mio: makes MIO sounds from sound files (WAV, FLAC, Ogg Vorbis, AIFF and the other
// formats libsndfile reads), turns them back into WAV, and shows their header fields.
//
//   pendulum-mio encode IN.wav|.flac|.ogg|.aiff OUT.mio [--rewind-point N] [--restart-interval N]
//   pendulum-mio decode IN.mio OUT.wav
//   pendulum-mio info FILE.mio
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cli.h"
#include "common/file_io.h"
#include "common/sound_io.h"
#include "media/mio.h"
#include "media/mio_encoder.h"

namespace {

using namespace pendulum;

// Command-line front end that converts sound files to MIO, decodes MIO to WAV and reports MIO
// header fields. main passes the arguments after the command name to one subcommand, whose return
// value is the exit status: 2 for a bad command line, 1 from fail or from info on a file with an
// error, 0 for success. Both conversions work wholly in memory and write the output as their last
// step, so an earlier failure leaves the output path untouched.
constexpr const char* kUsage =
    "usage: pendulum-mio encode IN.wav|.flac|.ogg|.aiff OUT.mio [--rewind-point N] [--restart-interval N]\n"
    "       pendulum-mio decode IN.mio OUT.wav\n"
    "       pendulum-mio info FILE.mio\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "pendulum-mio: " << message << "\n";
  return 1;
}

int encode(const std::vector<std::string_view>& args) {
  if (args.size() < 2) return usage();
  media::MioEncodeOptions options;
  // A decimal sample count up to `max`, or nothing.
  const auto count = [](std::string_view arg, unsigned long long max) -> std::optional<std::uint32_t> {
    const std::string text(arg);
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // The sign test is needed because strtoull accepts a minus and negates the number as unsigned.
    // Numbers too large for it come back as its maximum, which is above both limits used below, so
    // they are refused too. As neither limit exceeds 32 bits, the cast loses nothing.
    if (text.empty() || text[0] == '-' || *end != '\0' || v > max) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  };
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--rewind-point" && i + 1 < args.size()) {
      // The result is stored directly, so a refused number leaves the option empty, which the next
      // line detects. The limit is the largest signed 32-bit value.
      options.rewindPoint = count(args[++i], 0x7FFFFFFFull);
      if (!options.rewindPoint) return usage();
    } else if (args[i] == "--restart-interval" && i + 1 < args.size()) {
      // Kept in a local first, because the option takes the plain number and a refused one must be
      // caught before it is dereferenced. Zero passes this check.
      const auto interval = count(args[++i], 0xFFFFFFFFull);
      if (!interval) return usage();
      options.restartInterval = *interval;
    } else {
      return usage();
    }
  }
  std::vector<std::uint8_t> wav;
  std::string error;
  if (!tools::readFile(std::string(args[0]), wav, error)) return fail(error);
  media::Pcm pcm;
  if (!tools::decodeSound(wav, pcm, error)) return fail(std::string(args[0]) + ": " + error);
  // This has to wait until the sound is decoded, as the frame count is unknown before. Positions
  // count from 0: with 1000 frames, 999 is accepted and 1000 refused. A sound with no frames
  // accepts no rewind point.
  if (options.rewindPoint && *options.rewindPoint >= pcm.frames())
    return fail("the rewind point lies beyond the end of the sound");
  std::vector<std::uint8_t> mio;
  try {
    mio = media::encodeMio(pcm, options);
  } catch (const media::MioEncodeError& e) {
    return fail(e.what());
  }
  if (!tools::writeFile(std::string(args[1]), mio, error)) return fail(error);
  return 0;
}

int decode(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return usage();
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!tools::readFile(std::string(args[0]), bytes, error)) return fail(error);
  // The buffer is moved into the call, so `bytes` must not be relied on after this line.
  media::MioFile file = media::MioFile::open(std::move(bytes));
  if (!file.ok()) return tools::printFailure(file.error(), file.detail());
  auto result = file.decodeAll();
  if (!result.ok()) return tools::printFailure(result.error, {});
  const std::vector<std::uint8_t> wav = tools::encodeWav(result.pcm);
  // An empty result is how encodeWav's failure is recognised here; stopping now avoids writing an
  // empty file.
  if (wav.empty()) return fail("the sound cannot be written as WAV");
  if (!tools::writeFile(std::string(args[1]), wav, error)) return fail(error);
  return 0;
}

int info(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return usage();
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!tools::readFile(std::string(args[0]), bytes, error)) return fail(error);
  media::MioFile file = media::MioFile::open(std::move(bytes));
  // A reference obtained from `file`, which therefore has to stay alive while the fields are
  // printed.
  const media::FileHeader& h = file.header();
  std::cout << "file version: " << tools::hexWord(h.fileVersion) << "\n";
  if (h.sound) {
    const media::SoundInfo& s = *h.sound;
    std::cout << "sound version: " << tools::hexWord(s.version) << "\n"
              << "transformation: " << tools::hexWord(s.transformation) << "\n"
              << "architecture: " << s.architecture << "\n"
              << "channels: " << s.channels << "\n"
              << "sample rate: " << s.sampleRate << "\n"
              << "bits per sample: " << s.bitsPerSample << "\n"
              << "sample count: " << s.sampleCount << "\n"
              << "sub-band degree: " << s.subbandDegree << "\n"
              << "lapped degree: " << s.lappedDegree << "\n";
  }
  if (h.copyright) std::cout << "copyright: " << *h.copyright << "\n";
  // Block counts and the rewind point are shown only for a file that opened without error, whereas
  // the header fields above and the tags below are printed either way.
  if (file.ok()) {
    std::cout << "blocks: " << file.blocks().size() << "\n"
              << "restart blocks: " << file.restartBlocks() << "\n";
    if (file.rewindPoint()) {
      std::cout << "rewind point: " << *file.rewindPoint() << "\n";
    } else {
      std::cout << "rewind point: none\n";
    }
  }
  for (const auto& tag : file.tags()) std::cout << "tag " << tag.name << ": " << tag.value << "\n";
  // Comes last so that the report shows everything available before the error; the exit status is
  // 1 although the text goes to standard output.
  if (!file.ok()) {
    std::cout << "status: " << file.error() << "\n";
    if (!file.detail().empty()) std::cout << "reader: " << file.detail() << "\n";
    return 1;
  }
  std::cout << "status: ok\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::vector<std::string_view> args(argv + 2, argv + argc);
  if (command == "encode") return encode(args);
  if (command == "decode") return decode(args);
  if (command == "info") return info(args);
  return usage();
}
