/*
 * Converts PNG data to and from pictures held in memory, using libpng. decodePng checks the
 * signature, lets readHeader choose the pixel layout and set up the conversions, sizes the picture
 * from the result and has readRows fill it. A libpng error goes to onError, which stores the
 * message in the ReadContext and jumps back into the helper that is running. encodePng uses
 * libpng's simplified interface, which reports errors through its return value instead.
 */
#include "common/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pendulum::tools {

using media::Picture;
using media::PixelLayout;

namespace {

// Shared by the read and error callbacks, so it must outlive the png_structp. An empty message
// means that no error text was stored.
struct ReadContext {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  char message[256] = {};
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* ctx = static_cast<ReadContext*>(png_get_io_ptr(png));
  // pos stays at or below the data size, so the subtraction cannot wrap.
  if (length > ctx->data.size() - ctx->pos) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, ctx->data.data() + ctx->pos, length);
  ctx->pos += length;
}

void onError(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<ReadContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", message);
  // libpng requires an error handler not to return, so control goes to the latest setjmp.
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// What the header says and how the rows will come out. Filled by readHeader, whose setjmp frame
// holds no C++ objects; the caller's objects are only touched through this plain record.
struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  PixelLayout layout = PixelLayout::Bgra32;
  std::uint8_t palette[1024] = {};
  bool hasPalette = false;
  png_size_t rowBytes = 0;
};

bool readHeader(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Dimensions above 16384 make png_read_info fail, before decodePng allocates a picture.
  png_set_user_limits(png, 16384, 16384);
  png_read_info(png, info);
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &h->width, &h->height, &depth, &colourType, nullptr, nullptr, nullptr);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

  if (depth == 16) png_set_strip_16(png);
  bool keepIndices = false;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_bytep trans = nullptr;
    int transCount = 0;
    bool transparent = false;
    // The mere presence of tRNS is not enough: when its entries are 255 throughout, the picture
    // stays indexed.
    if (hasTrns && png_get_tRNS(png, info, &trans, &transCount, nullptr))
      for (int i = 0; i < transCount; ++i) transparent |= trans[i] != 255;
    if (!transparent) {
      // Palette pictures keep their indices; a palette with transparency becomes 32-bit BGRA.
      keepIndices = true;
      h->layout = PixelLayout::Indexed8;
      if (depth < 8) png_set_packing(png);
      png_colorp entries = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &entries, &count);
      h->hasPalette = true;
      // Entries are four bytes in blue, green, red order; the fourth byte and unused entries stay
      // 0.
      for (int i = 0; i < count && i < 256; ++i) {
        h->palette[i * 4] = entries[i].blue;
        h->palette[i * 4 + 1] = entries[i].green;
        h->palette[i * 4 + 2] = entries[i].red;
      }
    } else {
      png_set_palette_to_rgb(png);
      png_set_tRNS_to_alpha(png);
      h->layout = PixelLayout::Bgra32;
    }
  } else if (colourType == PNG_COLOR_TYPE_GRAY && !hasTrns) {
    h->layout = PixelLayout::Grey8;
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  } else {
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    if (hasTrns) png_set_tRNS_to_alpha(png);
    const bool alpha = hasTrns || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    h->layout = alpha ? PixelLayout::Bgra32 : PixelLayout::Bgr32;
    // Pads opaque pixels to four bytes, since Bgr32 rows need as many bytes as Bgra32 rows.
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  if (!keepIndices) png_set_bgr(png);
  png_set_interlace_handling(png);
  // Applies the conversions requested above, so the row size read next is that of the converted
  // rows.
  png_read_update_info(png, info);
  h->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool readRows(png_structp png, png_bytepp rows) {
  // readHeader has returned, so its jump target is gone and a new one must be set before libpng
  // can fail here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool decodePng(std::span<const std::uint8_t> data, Picture& out, std::string& error) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  ReadContext ctx;
  ctx.data = data;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &ctx, readBytes);
  Header h;
  bool ok = readHeader(png, info, &h);
  Picture picture;
  std::vector<png_bytep> rows;
  if (ok) {
    picture = Picture::make(h.width, h.height, h.layout);
    if (h.hasPalette) picture.palette.assign(h.palette, h.palette + 1024);
    // libpng writes whole rows straight into the picture, so a size mismatch must stop the read
    // before it runs past a row.
    ok = h.rowBytes == picture.stride;
    if (!ok) std::snprintf(ctx.message, sizeof ctx.message, "unexpected row size after conversion");
  }
  if (ok) {
    rows.resize(h.height);
    for (png_uint_32 y = 0; y < h.height; ++y) rows[y] = picture.pixels.data() + y * picture.stride;
    ok = readRows(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    error = ctx.message[0] ? ctx.message : "broken PNG file";
    return false;
  }
  // out changes only on success, so a failed call leaves the caller's picture as it was.
  out = std::move(picture);
  return true;
}

bool encodePng(const Picture& picture, std::vector<std::uint8_t>& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;

  std::vector<std::uint8_t> converted;
  std::vector<std::uint8_t> colourMap;
  const std::uint8_t* buffer = picture.pixels.data();
  png_int_32 stride = static_cast<png_int_32>(picture.stride);
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;

  switch (picture.layout) {
    case PixelLayout::Indexed8:
      image.format = PNG_FORMAT_BGR_COLORMAP;
      image.colormap_entries = 256;
      colourMap.resize(256 * 3);
      // Without a full palette, index i becomes the grey (i, i, i).
      for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
          colourMap[i * 3 + c] = picture.palette.size() >= 1024 ? picture.palette[i * 4 + c] : static_cast<std::uint8_t>(i);
      }
      break;
    case PixelLayout::Grey8:
      image.format = PNG_FORMAT_GRAY;
      break;
    case PixelLayout::Rgb555:
    case PixelLayout::Bgr32: {
      image.format = PNG_FORMAT_BGR;
      const std::vector<std::uint8_t> bgra = media::toBgra(picture);
      converted.resize(pixels * 3);
      // Drops the fourth byte of the pixel, so a width of 100 gives a stride of 300.
      for (std::size_t i = 0; i < pixels; ++i) std::memcpy(&converted[i * 3], &bgra[i * 4], 3);
      buffer = converted.data();
      stride = static_cast<png_int_32>(picture.width * 3);
      break;
    }
    case PixelLayout::Bgra32:
      image.format = PNG_FORMAT_BGRA;
      break;
  }

  // The first call has no output buffer and only finds the size; the second writes the data, and
  // the final resize trims out to the bytes written.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, stride,
                                 colourMap.empty() ? nullptr : colourMap.data())) {
    error = image.message;
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, stride,
                                 colourMap.empty() ? nullptr : colourMap.data())) {
    error = image.message;
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace pendulum::tools
