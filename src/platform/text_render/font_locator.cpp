#include "platform/text_render/font_locator.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>

namespace pendulum {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// A pattern for `family` (may be null) with the settings' weight and slant, and `lang` when given.
PatternPtr makePattern(const char* family, const FontSettings& settings, const char* lang) {
  PatternPtr p(FcPatternCreate());
  if (!p) return p;
  if (family) FcPatternAddString(p.get(), FC_FAMILY, fc(family));
  if (settings.weight > 0) FcPatternAddInteger(p.get(), FC_WEIGHT, FcWeightFromOpenType(settings.weight));
  if (settings.italic) FcPatternAddInteger(p.get(), FC_SLANT, FC_SLANT_ITALIC);
  if (lang) FcPatternAddString(p.get(), FC_LANG, fc(lang));
  FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
  return p;
}

// fontconfig's best match for `pattern` (substitutions applied), or null.
PatternPtr bestMatch(FcPattern* pattern) {
  if (!pattern) return nullptr;
  if (!FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern, &result));
  if (result != FcResultMatch) return nullptr;
  return match;
}

bool hasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, fc(family)) == 0) return true;
  return false;
}

bool coversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch && langs &&
         FcLangSetHasLang(langs, fc("ja")) == FcLangEqual;
}

std::optional<FontFile> fileOf(FcPattern* font) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return std::nullopt;
  FontFile f;
  f.path = reinterpret_cast<const char*>(path);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
    f.family = reinterpret_cast<const char*>(family);
  return f;
}

void addUnique(std::vector<FontFile>& out, FcPattern* font) {
  auto f = fileOf(font);
  if (!f) return;
  for (const FontFile& o : out)
    if (o.path == f->path && o.index == f->index) return;
  out.push_back(std::move(*f));
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define PENDULUM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PENDULUM_ASAN 1
#endif
#endif
#if defined(PENDULUM_ASAN)
// fontconfig 2.14 loses 288 bytes while parsing its configuration in FcInit (a bare FcInit() shows
// it). Without this every sanitized program that looks up a font fails its leak check. Matched by
// module, since leak stacks end in the library with the default unwinder; our own patterns are
// owned by PatternPtr.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

std::vector<FontFile> findFontFiles(const FontSettings& settings) {
  std::vector<FontFile> out;
  if (!FcInit()) return out;

  if (!settings.face.empty()) {
    PatternPtr m = bestMatch(makePattern(settings.face.c_str(), settings, nullptr).get());
    if (m && hasFamily(m.get(), settings.face.c_str())) addUnique(out, m.get());
  }
  for (const char* family : kFallbackFamilies) {
    PatternPtr m = bestMatch(makePattern(family, settings, nullptr).get());
    if (m && hasFamily(m.get(), family)) addUnique(out, m.get());
  }
  PatternPtr m = bestMatch(makePattern("sans-serif", settings, "ja").get());
  if (m && coversJapanese(m.get())) addUnique(out, m.get());
  return out;
}

}  // namespace pendulum
