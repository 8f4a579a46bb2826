#pragma once
// Finding a font file for the face a program asks for, through fontconfig, with a Japanese gothic
// fallback: programs written for Windows name faces such as "MS UI Gothic" that are rarely
// installed elsewhere.
#include <string>
#include <vector>

namespace pendulum {

// The settings a font is created from (GDI's CreateFont terms). See Font for what they do.
struct FontSettings {
  std::string face;  // family name, UTF-8
  int height = 0;    // > 0: character cell height in pixels; < 0: em height; 0: no font
  int width = 0;     // average character width in pixels; 0: the face's own proportions
  int weight = 0;    // 1-1000 as in OpenType (400 regular, 700 bold); 0: regular
  bool italic = false;

  bool operator==(const FontSettings&) const = default;
};

struct FontFile {
  std::string path;
  int index = 0;       // face index inside the file
  std::string family;  // the face's first family name as fontconfig reports it
};

// The faces to try for `settings`, best first, without repeats:
// 1. the face fontconfig matches to the requested family, when one of its family names is the
//    requested name (compared ignoring case) — that is, the face itself is installed;
// 2. IPAGothic, then IPAPGothic (fonts-ipafont-gothic);
// 3. the face fontconfig prefers for sans-serif Japanese text, when it covers Japanese.
// Weight and italic are passed on to fontconfig, so that a bold or italic face of the family is
// preferred where one exists. Empty when fontconfig knows no such face.
std::vector<FontFile> findFontFiles(const FontSettings& settings);

// The fallback families tried in step 2, in order.
inline constexpr const char* kFallbackFamilies[] = {"IPAGothic", "IPAPGothic"};

}  // namespace pendulum
