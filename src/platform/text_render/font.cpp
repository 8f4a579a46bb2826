/*
 * Opens a scaled FreeType face and turns its glyphs into white pictures with coverage as alpha.
 * The constructor tries the candidate files in order until Impl::open accepts one, which sizes the
 * face and decides on synthetic bold and slant. glyph() then renders a character on first request,
 * anti-aliased or else 1-bit, and keeps the result in a map. Without a face the metrics are 0 and
 * one shared blank glyph serves every character.
 */
#include "platform/text_render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/log.h"
#include "platform/text_render/glyph_bitmap.h"

namespace pendulum {
namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFFu;

// Alpha of every 0-255 coverage value of an anti-aliased render.
const std::array<std::uint8_t, 256>& coverageAlpha() {
  // Filled once on first use. Coverage 128 becomes level (8192 + 127) / 255 = 32, then alpha 32 *
  // 255 / 63 = 129.
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = alphaFromGrayLevel(grayLevelFromCoverage(static_cast<std::uint8_t>(v)));
    return t;
  }();
  return table;
}

// Speaks for the first failing font of the process only. That one call is used up even when
// verbose logging is off.
void noticeMissingFont(const FontSettings& settings) {
  static std::once_flag once;
  std::call_once(once, [&] {
    log::info("text: no font could be opened for \"" + settings.face + "\" (height " +
              std::to_string(settings.height) + "); text is laid out but shows nothing");
  });
}

// Rounds to the nearest integer, halves up, for num >= 0 and den > 0: 7 / 2 gives (14 + 2) / 4 =
// 4.
std::int64_t roundedDiv(std::int64_t num, std::int64_t den) { return (num * 2 + den) / (den * 2); }

}  // namespace

std::uint8_t grayLevelFromCoverage(std::uint8_t coverage) {
  return static_cast<std::uint8_t>((coverage * 64 + 127) / 255);
}

std::uint8_t alphaFromGrayLevel(int level) {
  level = std::clamp(level, 0, 64);
  // Level 63 already gives 255; level 64 would give 259, which no longer fits a byte, hence the
  // cap.
  return static_cast<std::uint8_t>(std::min(255, level * 255 / 63));
}

// An empty bitmap counts as success and leaves the picture released. False means a layout that
// cannot be read, found before the picture is allocated.
bool pictureFromBitmap(const FT_Bitmap& bitmap, Picture& out) {
  out.release();
  const unsigned width = bitmap.width, rows = bitmap.rows;
  if (width == 0 || rows == 0) return true;  // a blank glyph
  if (!bitmap.buffer || width > (1u << 15) || rows > (1u << 15)) return false;
  const std::size_t stride = static_cast<std::size_t>(bitmap.pitch < 0 ? -static_cast<std::int64_t>(bitmap.pitch)
                                                                       : bitmap.pitch);
  const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays >= 2;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!gray && !mono) return false;
  // Each row must hold all its pixels, or the loop would read past it: a 10-pixel row needs 10
  // bytes in gray and 2 in 1-bit form.
  if (stride < (gray ? width : (width + 7) / 8)) return false;

  // With a negative pitch the buffer starts at the bottom row.
  const unsigned char* top = bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer + stride * (rows - 1);
  const auto& table = coverageAlpha();
  const unsigned maxGray = static_cast<unsigned>(bitmap.num_grays) - 1;
  out.reset(static_cast<int>(width), static_cast<int>(rows), true, kWhite);
  for (unsigned y = 0; y < rows; ++y) {
    // The signed pitch walks either way: with pitch -4 and 3 rows, top is buffer + 8 and the rows
    // are read at offsets 8, 4 and 0.
    const unsigned char* src = top + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint32_t* dst = out.row(static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) {
      std::uint32_t alpha;
      if (mono) {
        // The leftmost pixel is the highest bit: x = 10 is mask 0x20 of byte 1.
        alpha = (src[x >> 3] & (0x80u >> (x & 7))) ? 255u : 0u;
      } else if (maxGray == 255) {
        alpha = table[src[x]];
      } else {
        // For other gray ranges the value is scaled straight to 0-64: with 5 grays, 2 of 4 gives
        // (128 + 2) / 4 = 32.
        const unsigned v = std::min<unsigned>(src[x], maxGray);
        alpha = alphaFromGrayLevel(static_cast<int>((v * 64 + maxGray / 2) / maxGray));
      }
      dst[x] = (alpha << 24) | kWhite;
    }
  }
  return true;
}

struct Font::Impl {
  FontSettings settings;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string family, path;
  int ascent = 0, descent = 0;
  bool embolden = false, oblique = false;
  std::unordered_map<char32_t, Glyph> glyphs;  // element references stay valid on rehash
  Glyph blank;

  ~Impl() {
    // The face belongs to the library, so it is released first.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // Scales `f` for the settings and works out ascent and descent. False when it cannot be done.
  bool setSize(FT_Face f) {
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return false;
    const std::int64_t span = static_cast<std::int64_t>(f->ascender) - f->descender;
    FT_Size_RequestRec req{};
    if (settings.height > 0) {
      // Sizes are passed in 1/64 pixel. With ascender 880, descender -120 and height 20, the span
      // is 1000, the descent 2.4 rounds to 2 and the ascent is 18, so both always add up to the
      // height.
      if (span <= 0) return false;
      const std::int64_t h = settings.height;
      req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      req.height = static_cast<FT_Long>(h * 64);
      descent = static_cast<int>(std::clamp<std::int64_t>(roundedDiv(-static_cast<std::int64_t>(f->descender) * h, span), 0, h));
      ascent = static_cast<int>(h - descent);
    } else if (settings.height < 0) {
      // With 1000 units per em, the same face at height -20 gets 20 pixels per em: ascent 17.6
      // rounds to 18 and descent 2.4 to 2.
      const std::int64_t ppem = -static_cast<std::int64_t>(settings.height);
      req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
      req.height = static_cast<FT_Long>(ppem * 64);
      ascent = static_cast<int>(roundedDiv(static_cast<std::int64_t>(f->ascender) * ppem, f->units_per_EM));
      descent = static_cast<int>(roundedDiv(-static_cast<std::int64_t>(f->descender) * ppem, f->units_per_EM));
    } else {
      return false;
    }
    if (FT_Request_Size(f, &req) != 0) return false;
    if (settings.width > 0) {
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
      if (os2 && os2->xAvgCharWidth > 0) {
        // A 16.16 factor from font units to 1/64 pixel: width 10 and an average of 500 units give
        // 640 / 500 = 1.28. The vertical scale just computed is passed along unchanged, so only
        // the width changes.
        FT_Size_RequestRec scales{};
        scales.type = FT_SIZE_REQUEST_TYPE_SCALES;
        scales.width = FT_DivFix(static_cast<FT_Long>(settings.width) * 64, os2->xAvgCharWidth);
        scales.height = f->size->metrics.y_scale;
        if (FT_Request_Size(f, &scales) != 0) return false;
      }
    }
    return true;
  }

  bool open(const FontFile& file) {
    FT_Face f = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &f) != 0) return false;
    if (!setSize(f)) {
      FT_Done_Face(f);
      return false;
    }
    // Stored only after sizing succeeded; a rejected face is closed above and the next candidate
    // gets its turn.
    face = f;
    family = file.family.empty() && f->family_name ? f->family_name : file.family;
    path = file.path;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const bool boldFace = (f->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
    // A face that is already bold is left alone, as is an italic one below, so the style is not
    // applied twice.
    embolden = settings.weight >= 600 && !boldFace;
    oblique = settings.italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC);
    return true;
  }

  // Loads glyph `index` for `target` with the synthetic styles applied; renders it in `mode` when it
  // is an outline, and converts the bitmap. False when any step fails.
  bool loadAndConvert(FT_UInt index, FT_Int32 target, FT_Render_Mode mode, Glyph& g) {
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | target) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (embolden) FT_GlyphSlot_Embolden(slot);
    if (oblique) FT_GlyphSlot_Oblique(slot);
    // Read after emboldening, which can widen the advance, and rounded from 1/64 pixel: 620 gives
    // 652 >> 6 = 10. It is set before rendering so that render() can keep it when a later step
    // fails.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, mode) != 0) return false;
    if (!pictureFromBitmap(slot->bitmap, g.picture)) return false;
    g.originX = slot->bitmap_left;
    g.originY = slot->bitmap_top;
    return true;
  }

  Glyph render(char32_t ch) {
    Glyph g;
    // A character the face lacks gives index 0, the face's own missing-glyph shape, and is
    // rendered like others.
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
    if (loadAndConvert(index, FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, g)) return g;
    // No gray outline: the 1-bit one.
    g = Glyph{};
    if (loadAndConvert(index, FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, g)) return g;
    // Nothing to show; keep the advance if the glyph loaded at all.
    const int advance = g.advance;
    g = Glyph{};
    g.advance = advance;
    return g;
  }
};

Font::Font(const FontSettings& settings)
    : Font(settings, settings.height == 0 ? std::vector<FontFile>{} : findFontFiles(settings)) {}

Font::Font(const FontSettings& settings, std::span<const FontFile> candidates) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  if (settings.height != 0 && !candidates.empty() && FT_Init_FreeType(&impl_->library) == 0) {
    for (const FontFile& f : candidates)
      if (impl_->open(f)) break;
  }
  if (!impl_->face) {
    // setSize may have stored metrics for a candidate that then failed, so they are cleared.
    impl_->ascent = impl_->descent = 0;
    noticeMissingFont(settings);
    return;
  }
  log::info("text: font \"" + settings.face + "\" height " + std::to_string(settings.height) + ": " +
            impl_->family + " (" + impl_->path + ")");
}

Font::~Font() = default;

const FontSettings& Font::settings() const { return impl_->settings; }
bool Font::hasFace() const { return impl_->face != nullptr; }
const std::string& Font::family() const { return impl_->family; }
const std::string& Font::path() const { return impl_->path; }
int Font::ascent() const { return impl_->ascent; }
int Font::descent() const { return impl_->descent; }
std::size_t Font::cachedGlyphs() const { return impl_->glyphs.size(); }

double Font::pixelsPerEm() const {
  if (!impl_->face) return 0.0;
  // y_scale is a 16.16 factor to 1/64 pixel: 1.28 with 1000 units per em gives 1280 / 64 = 20.
  return static_cast<double>(impl_->face->size->metrics.y_scale) / 65536.0 * impl_->face->units_per_EM / 64.0;
}

const Glyph& Font::glyph(char32_t ch) {
  if (!impl_->face) return impl_->blank;
  auto it = impl_->glyphs.find(ch);
  if (it != impl_->glyphs.end()) return it->second;
  // Failed renders are kept too, as blanks, so they are not tried again. Entries are never erased
  // or changed, which keeps returned references good for the font's lifetime.
  return impl_->glyphs.emplace(ch, impl_->render(ch)).first->second;
}

}  // namespace pendulum
