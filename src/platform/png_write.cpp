/*
 * Encodes a pixel array as an 8-bit RGB PNG through libpng, one converted row at a time. libpng
 * reports an error by jumping back to the setjmp point, so file, structures and row buffer are set
 * up before it.
 */
#include "platform/png_write.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace pendulum {

bool writePngRgb(const std::string& hostPath, const std::uint32_t* pixels, int width, int height, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // Screenshots are written where the user asked (a command-line path), not inside the game folder.
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return fail("cannot open the file for writing");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail("out of memory");
  }
  // Built before setjmp, so the error jump passes over no constructor and the vector is still
  // freed on return.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail("PNG encoding failed");
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      // Red, green and blue in file order: 0xFF102030 becomes the bytes 10 20 30 (hex).
      row[3 * x + 0] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show only here.
  if (std::fclose(f) != 0) return fail("cannot finish writing the file");
  return true;
}

}  // namespace pendulum
