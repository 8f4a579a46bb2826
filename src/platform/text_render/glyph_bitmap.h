#pragma once
// Turning a FreeType bitmap into a glyph picture (see font.h for the coverage mapping).
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/draw/picture.h"

namespace pendulum {

// Gray bitmaps (FT_PIXEL_MODE_GRAY, any num_grays of 2 or more) go through the 65 gray levels;
// 1-bit bitmaps (FT_PIXEL_MODE_MONO) give alpha 0 or 255. Rows are read with the bitmap's pitch,
// which may be negative (rows stored bottom to top). Returns false, with `out` emptied, for other
// pixel modes or a bitmap whose rows are shorter than its width.
bool pictureFromBitmap(const FT_Bitmap& bitmap, Picture& out);

}  // namespace pendulum
