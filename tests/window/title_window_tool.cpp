// Helper of title_window_test.sh.
//
//   title_window_tool game DIR
//     Writes the fixture game of the headless menu run into DIR (which must not exist yet), with
//     pictures the title can be recognised by: a plain 640 x 480 background (image 240) and a
//     16 x 16 cursor (image 241, drawn through sprite 0 by the cursor type 5 of the title's
//     object file), each a colour of its own.
//
//   title_window_tool count FILE X Y W H RRGGBB
//     Prints how many pixels of the W x H box at (X, Y) of the XWD picture FILE (as Xvfb keeps its
//     screen with -fbdir) have the colour RRGGBB. Exits 1 when FILE is no XWD picture it can read
//     or the box is not inside it. RRGGBB may be "light": pixels whose three channels are all
//     200 or more (anti-aliased text and glows, whatever their exact colour).
//
//   title_window_tool loud FILE [FROM]
//     Prints how many 16-bit samples of the raw sound FILE (as SDL's disk audio driver writes it)
//     from byte FROM on (default 0) are louder than 200, out of how many: "LOUD TOTAL".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/eri.h"
#include "media/eri_encoder.h"
#include "menu/menu_rig.h"

namespace {

namespace fs = std::filesystem;
using pendulum::testing::TempGameFolder;

constexpr std::uint32_t kBackgroundColour = 0x2050A0;
constexpr std::uint32_t kCursorColour = 0xFFE000;

std::vector<std::uint8_t> plainEri(std::uint32_t width, std::uint32_t height, std::uint32_t rgb) {
  pendulum::media::Picture pic = pendulum::media::Picture::make(width, height, pendulum::media::PixelLayout::Bgr32);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* d = &pic.pixels[static_cast<std::size_t>(y) * pic.stride + static_cast<std::size_t>(x) * 4];
      d[0] = static_cast<std::uint8_t>(rgb);
      d[1] = static_cast<std::uint8_t>(rgb >> 8);
      d[2] = static_cast<std::uint8_t>(rgb >> 16);
      d[3] = 0xFF;
    }
  return pendulum::media::encodeEri(pic);
}

int writeGame(const fs::path& out) {
  if (fs::exists(out)) {
    std::fprintf(stderr, "title_window_tool: %s exists already\n", out.c_str());
    return 1;
  }
  TempGameFolder g;
  pendulum::testing::writeMenuGame(g);
  // Images 0-239 are never loaded; 240 is the title's background, 241 the cursor.
  std::string images = "#setimagemax:242;\r\n";
  for (int i = 0; i < 240; ++i) images += "#setimage:Image\\Unused.eri;\r\n";
  images += "#setimage:Image\\Title.eri;\r\n#setimage:Image\\Cursor.eri;\r\n";
  g.writeText("Image\\DefineImage.txt", images);
  g.writeBytes("Image\\Title.eri", plainEri(640, 480, kBackgroundColour));
  g.writeBytes("Image\\Cursor.eri", plainEri(16, 16, kCursorColour));
  g.writeText("DataD\\Title_ImageLoad.txt", "#loadimage:240;\r\n#loadimage:241;\r\n");
  // Sprite 0: the whole cursor picture, its pivot in the middle, on every channel.
  g.writeText("Sprite\\DefineSprite.txt", "#setspritemax:1;\r\n#setsprite:Sprite\\Cursor.txt;\r\n");
  g.writeText("Sprite\\Cursor.txt",
              "#setplaneid:241;\r\n#setrectnum:1;\r\n#getrect:1,16,16,0,0,8,8;\r\n"
              "#setchnlnum:1;\r\n#setchannel:1,1,0;\r\n");
  g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:9000;\r\n");  // the title first
  g.writeText("Sound\\DefineSound.txt", "#setsoundmax:0;\r\n");
  g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:0;\r\n");
  // Type 5 (the cursor): no motion, sprite 0, drawn always.
  g.writeText("DataD\\Title_ObjectSetting.txt",
              pendulum::testing::objectFile(32, 8, "#setbase:5,-1,0,10,0,0,0,0,0,0,0,0,4;\r\n"));
  fs::copy(g.root(), out, fs::copy_options::recursive);
  return 0;
}

std::uint32_t field(const std::vector<std::uint8_t>& b, std::size_t i) {
  const std::size_t at = i * 4;
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

constexpr std::uint32_t kLight = 0xFFFFFFFFu;  // any colour with every channel >= 200

int countColour(const char* file, long x0, long y0, long w, long h, std::uint32_t rgb) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fail = [&](const char* why) {
    std::fprintf(stderr, "title_window_tool: %s: %s\n", file, why);
    return 1;
  };
  if (b.size() < 100) return fail("too short for an XWD header");
  // XWD header: 25 big-endian 32-bit fields, then the window name, then ncolors 12-byte colours.
  const std::uint32_t headerSize = field(b, 0), version = field(b, 1), format = field(b, 2);
  const std::uint32_t width = field(b, 4), height = field(b, 5), byteOrder = field(b, 7);
  const std::uint32_t bitsPerPixel = field(b, 11), bytesPerLine = field(b, 12);
  const std::uint32_t redMask = field(b, 14), greenMask = field(b, 15), blueMask = field(b, 16);
  const std::uint32_t colours = field(b, 19);
  if (version != 7 || format != 2 || bitsPerPixel != 32) return fail("not a 32-bit ZPixmap XWD picture");
  if (redMask != 0xFF0000 || greenMask != 0xFF00 || blueMask != 0xFF) return fail("unexpected colour masks");
  if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > static_cast<long>(width) || y0 + h > static_cast<long>(height))
    return fail("the box is not inside the picture");
  const std::size_t start = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(colours) * 12;
  if (b.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return fail("shorter than its pixels");
  long count = 0;
  for (long y = y0; y < y0 + h; ++y)
    for (long x = x0; x < x0 + w; ++x) {
      const std::uint8_t* p = &b[start + static_cast<std::size_t>(y) * bytesPerLine + static_cast<std::size_t>(x) * 4];
      const std::uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)
                                             : (static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      if (rgb == kLight ? ((v >> 16 & 0xFF) >= 200 && (v >> 8 & 0xFF) >= 200 && (v & 0xFF) >= 200)
                        : (v & 0xFFFFFF) == rgb)
        ++count;
    }
  std::printf("%ld\n", count);
  return 0;
}

int countLoud(const char* file, std::size_t from) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long loud = 0;
  from &= ~std::size_t{1};
  for (std::size_t i = from; i + 1 < b.size(); i += 2) {
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[i] | b[i + 1] << 8));
    if (s > 200 || s < -200) ++loud;
  }
  std::printf("%ld %zu\n", loud, b.size() > from ? (b.size() - from) / 2 : 0);
  return 0;
}

int usage() {
  std::fputs("usage: title_window_tool game DIR\n       title_window_tool count FILE X Y W H RRGGBB|light\n"
             "       title_window_tool loud FILE [FROM]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "game" && argc == 3) return writeGame(argv[2]);
  if (command == "count" && argc == 8)
    return countColour(argv[2], std::strtol(argv[3], nullptr, 10), std::strtol(argv[4], nullptr, 10),
                       std::strtol(argv[5], nullptr, 10), std::strtol(argv[6], nullptr, 10),
                       std::string(argv[7]) == "light" ? kLight
                                                       : static_cast<std::uint32_t>(std::strtoul(argv[7], nullptr, 16)));
  if (command == "loud" && (argc == 3 || argc == 4))
    return countLoud(argv[2], argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 0);
  return usage();
}
