#pragma once
// Fonts of the text renderer: a face found through fontconfig (font_locator.h), scaled with
// FreeType to a character cell height as GDI does, and its glyph pictures, rendered once per
// character and kept.
//
// Glyph pictures: FreeType's anti-aliased coverage (0-255) is requantised to the 65 levels of a
// gray outline (0-64), and level c becomes alpha floor(c x 255 / 63), capped at 255. A character
// whose gray outline cannot be had (the anti-aliased render fails, or the face holds only a 1-bit
// bitmap for it) gets its 1-bit outline instead: alpha 0 or 255. The colour bytes of a glyph
// picture are white (0xFFFFFF); the drawing routines replace them by the text colour.
//
// Glyph origin, as GDI's glyph metrics give it: originX is the distance from the pen position
// right to the picture's left column (the left bearing); originY is the distance from the baseline
// up to the picture's top row (FreeType's bitmap_left and bitmap_top). With the baseline at
// height b, the picture's top-left corner is at (pen x + originX, b - originY).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/draw/picture.h"
#include "platform/text_render/font_locator.h"

namespace pendulum {

struct Glyph {
  Picture picture;  // white, coverage as alpha; 0 x 0 for a blank glyph such as the space
  int originX = 0;  // pen position -> left column of the picture
  int originY = 0;  // baseline -> top row of the picture (positive upwards)
  int advance = 0;  // pen advance in whole pixels
};

// What the layout needs of a font. Implemented by Font, and by fixed-width fakes in tests.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Pixels from the baseline down to the bottom of the character cell.
  virtual int descent() const = 0;
  // The glyph of a code point. The reference stays valid, and its contents unchanged, for the
  // source's lifetime.
  virtual const Glyph& glyph(char32_t ch) = 0;
};

// A font, created from the settings a program passes (as for GDI's CreateFont), on top of the
// first face found for them. When no face can be opened, the font still works: every glyph is
// blank with advance 0, so a layout shows nothing; this is said once per process through
// log::info.
//
// Size: a positive height is the character cell height (ascent + descent, internal leading
// included): the face is scaled so that its ascender minus descender (FreeType's face metrics)
// spans `height` pixels. The descent is that span's share below the baseline, rounded to the
// nearest pixel, and the ascent the rest. A negative height is the em height instead (pixels per
// em = -height), with ascent and descent rounded separately. Height 0 gives a font without a face.
// A width above 0 scales the face horizontally so that the face's average character width
// (OS/2 xAvgCharWidth) spans `width` pixels. A weight of 600 or more emboldens a face that is
// not bold itself, italic slants an upright face.
//
// Not thread-safe: one thread at a time.
class Font final : public GlyphSource {
 public:
  // Opens the first face of findFontFiles(settings).
  explicit Font(const FontSettings& settings);
  // Opens the first of `candidates` that FreeType accepts.
  Font(const FontSettings& settings, std::span<const FontFile> candidates);
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontSettings& settings() const;
  bool hasFace() const;
  // The family name and file of the face in use; empty without a face.
  const std::string& family() const;
  const std::string& path() const;
  // The face's vertical scale in pixels per em (0 without a face).
  double pixelsPerEm() const;
  int ascent() const;
  int descent() const override;
  int advance(char32_t ch) { return glyph(ch).advance; }
  const Glyph& glyph(char32_t ch) override;
  // Number of glyphs rendered and kept so far.
  std::size_t cachedGlyphs() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// 0-255 anti-aliased coverage -> gray outline level 0-64, rounded to the nearest level.
std::uint8_t grayLevelFromCoverage(std::uint8_t coverage);
// Gray outline level -> alpha: floor(level x 255 / 63), capped at 255 (level 64 gives 255).
// Levels outside 0-64 are clamped to it.
std::uint8_t alphaFromGrayLevel(int level);

}  // namespace pendulum
