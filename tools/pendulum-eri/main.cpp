// pendulum-eri: makes ERI pictures from PNG files, turns them back into PNG, and shows their
// header fields.
//
//   pendulum-eri encode IN.png OUT.eri [--arch -1|-4|-16] [--block-degree N]
//   pendulum-eri decode IN.eri OUT.png
//   pendulum-eri info FILE.eri
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/cli.h"
#include "common/file_io.h"
#include "common/png_io.h"
#include "media/eri.h"
#include "media/eri_encoder.h"

namespace {

using namespace pendulum;

// Command-line front end that converts between PNG and ERI pictures and reports ERI header fields.
// main picks a subcommand by its first argument and hands it the rest; each subcommand reads the
// whole input into memory, converts it there, and writes the output last, so a failed conversion
// never reaches the write. The returned number becomes the exit status: 0 for success, 2 for a
// command line that cannot be understood, and 1 from fail or from info when the file has an error.
constexpr const char* kUsage =
    "usage: pendulum-eri encode IN.png OUT.eri [--arch -1|-4|-16] [--block-degree N]\n"
    "       pendulum-eri decode IN.eri OUT.png\n"
    "       pendulum-eri info FILE.eri\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "pendulum-eri: " << message << "\n";
  return 1;
}

// Copies the view because strtol needs a terminated string. The whole text must be consumed: "-16"
// gives -16, while "4x" stops at the x and is refused. Numbers too big for long are clamped by
// strtol and so fall outside the -1000 to 1000 range as well. On failure `out` keeps its old
// value.
bool parseInt(std::string_view s, int& out) {
  char* end = nullptr;
  std::string text(s);
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < -1000 || v > 1000) return false;
  out = static_cast<int>(v);
  return true;
}

const char* layoutName(media::PixelLayout l) {
  switch (l) {
    case media::PixelLayout::Indexed8: return "8-bit palette";
    case media::PixelLayout::Grey8: return "8-bit grey";
    case media::PixelLayout::Rgb555: return "16-bit RGB 5-5-5";
    case media::PixelLayout::Bgr32: return "32-bit BGR";
    case media::PixelLayout::Bgra32: return "32-bit BGRA";
  }
  // Reached only by a value that matches no enumerator; without a default case, compilers can warn
  // when a new layout is not handled above.
  return "?";
}

int encode(const std::vector<std::string_view>& args) {
  if (args.size() < 2) return usage();
  media::EriEncodeOptions options;
  for (std::size_t i = 2; i < args.size(); ++i) {
    // An option given as the last argument has no value, fails the bounds test and ends in
    // usage(). The value is taken whatever it looks like, which lets "-4" follow --arch. A
    // repeated option overrides the earlier one.
    if (args[i] == "--arch" && i + 1 < args.size()) {
      if (!parseInt(args[++i], options.architecture)) return usage();
    } else if (args[i] == "--block-degree" && i + 1 < args.size()) {
      if (!parseInt(args[++i], options.blockingDegree)) return usage();
    } else {
      return usage();
    }
  }
  std::vector<std::uint8_t> png;
  std::string error;
  if (!tools::readFile(std::string(args[0]), png, error)) return fail(error);
  media::Picture picture;
  if (!tools::decodePng(png, picture, error)) return fail(std::string(args[0]) + ": " + error);
  std::vector<std::uint8_t> eri;
  // The encoder reports a picture or options it refuses by throwing, so the exception is turned
  // into the usual message and exit status here.
  try {
    eri = media::encodeEri(picture, options);
  } catch (const media::EriEncodeError& e) {
    return fail(e.what());
  }
  if (!tools::writeFile(std::string(args[1]), eri, error)) return fail(error);
  return 0;
}

int decode(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return usage();
  std::vector<std::uint8_t> eri;
  std::string error;
  if (!tools::readFile(std::string(args[0]), eri, error)) return fail(error);
  media::EriResult r = media::decodeEri(eri);
  if (!r.ok()) return tools::printFailure(r.error, r.detail);
  std::vector<std::uint8_t> png;
  if (!tools::encodePng(r.picture, png, error)) return fail(error);
  if (!tools::writeFile(std::string(args[1]), png, error)) return fail(error);
  return 0;
}

int info(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return usage();
  std::vector<std::uint8_t> eri;
  std::string error;
  if (!tools::readFile(std::string(args[0]), eri, error)) return fail(error);
  media::EriResult r = media::inspectEri(eri);
  // The fields are printed before r.ok() is tested, so a file with an error still shows what the
  // result holds; the status comes at the end.
  const media::FileHeader& h = r.header;
  std::cout << "file version: " << tools::hexWord(h.fileVersion) << "\n";
  if (h.image) {
    const media::ImageInfo& i = *h.image;
    std::cout << "image version: " << tools::hexWord(i.version) << "\n"
              << "transformation: " << tools::hexWord(i.transformation) << "\n"
              << "architecture: " << i.architecture << "\n"
              << "format type: " << tools::hexWord(i.formatType) << "\n"
              << "width: " << i.width << "\n"
              << "height: " << i.height << "\n"
              << "bits per pixel: " << i.bitsPerPixel << "\n"
              << "sampling: " << tools::hexWord(i.samplingFlags) << "\n"
              << "blocking degree: " << i.blockingDegree << "\n";
  }
  if (h.sound) std::cout << "sound information: yes\n";
  if (h.preview) std::cout << "preview information: yes\n";
  if (!h.sequence.empty()) std::cout << "sequence entries: " << h.sequence.size() << "\n";
  if (h.copyright) std::cout << "copyright: " << *h.copyright << "\n";
  if (h.description) std::cout << "description: " << *h.description << "\n";
  std::cout << "palette: " << (r.hasPalette ? "yes" : "no") << "\n";
  std::cout << "frame bytes: " << r.frameSize << "\n";
  // The error goes to standard output as part of the report, but the exit status is still 1 so
  // that scripts can notice it.
  if (!r.ok()) {
    std::cout << "status: " << r.error << "\n";
    if (!r.detail.empty()) std::cout << "reader: " << r.detail << "\n";
    return 1;
  }
  std::cout << "loads as: " << layoutName(r.picture.layout) << "\n";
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
  // With no arguments after the command both pointers are equal and the vector is empty; the
  // subcommands check the count before indexing.
  std::vector<std::string_view> args(argv + 2, argv + argc);
  if (command == "encode") return encode(args);
  if (command == "decode") return decode(args);
  if (command == "info") return info(args);
  return usage();
}
