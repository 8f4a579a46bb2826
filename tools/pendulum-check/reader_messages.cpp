// The engine's reader messages say only "PATH  1A行目": a position counter in hexadecimal that
// grows by about two per line, and the same text for a missing ':' and for a first value written
// with a minus sign. Here each refused statement gets its decimal line, its cause and, for an
// unknown keyword, the nearest keywords the file kind knows.
#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "event/scene_file_scene.h"
#include "pendulum-check/check_data.h"
#include "platform/text.h"
#include "resource/image_table.h"
#include "resource/sound/sound_table.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "world/object_files.h"

namespace pendulum::check {
namespace {

std::span<const script::CommandSpec> keywordsOf(Kind k) {
  switch (k) {
    case Kind::ImageDefs: return imageDefinitionKeywords();
    case Kind::ImageList: return imageListKeywords();
    case Kind::SoundDefs: return soundDefinitionKeywords();
    case Kind::SoundList: return soundListKeywords();
    case Kind::SpriteDefs: return spriteDefinitionKeywords();
    case Kind::SpriteFile: return spriteFileKeywords();
    case Kind::MotionDefs: return motionDefinitionKeywords();
    case Kind::MotionScript: return motionKeywords();
    case Kind::SubWeapon: return resource::subWeaponKeywords();
    case Kind::StageSetting: return stageSettingKeywords();
    case Kind::BossSetting: return bossStageKeywords();
    case Kind::FallTest: return fallTestKeywords();
    case Kind::EventSetting: return objectSettingKeywords();
    case Kind::SceneFile: return sceneFileKeywords();
    case Kind::ObjectFile:
    case Kind::MenuObjects: return objectFileKeywords();
    default: return {};
  }
}

// Files whose ':' test looks at one character only, so that ":-1" is accepted.
bool colonIsNextChar(Kind k) { return k == Kind::MotionScript || k == Kind::SubWeapon; }

std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// " (did you mean setshape?)" with the known keywords nearest to `word`, when any is near.
std::string suggestion(std::string_view word, std::span<const script::CommandSpec> known) {
  std::size_t best = std::max<std::size_t>(2, word.size() / 3) + 1;
  std::vector<std::string_view> nearest;
  for (const script::CommandSpec& c : known) {
    const std::size_t d = editDistance(word, c.keyword);
    if (d < best) {
      best = d;
      nearest.clear();
    }
    if (d == best && std::find(nearest.begin(), nearest.end(), c.keyword) == nearest.end()) nearest.push_back(c.keyword);
  }
  if (nearest.empty()) return "";
  std::string s = " (did you mean ";
  for (std::size_t i = 0; i < nearest.size() && i < 3; ++i) {
    if (i) s += i + 1 == std::min<std::size_t>(nearest.size(), 3) ? " or " : ", ";
    s += nearest[i];
  }
  return s + "?)";
}

bool isWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 128 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '?' || c == '@';
}

// What follows the keyword of the statement that begins on `line` of `text`: the rest of the file
// from just after the keyword (whitespace removed, as the reader reads it).
std::string afterKeyword(std::string_view text, std::uint32_t line) {
  std::size_t pos = 0;
  for (std::uint32_t l = 1; l < line && pos != std::string_view::npos; ++l) {
    pos = text.find('\n', pos);
    if (pos != std::string_view::npos) ++pos;
  }
  if (pos == std::string_view::npos) return {};
  pos = text.find('#', pos);
  if (pos == std::string_view::npos) return {};
  ++pos;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) ++pos;
  while (pos < text.size() && isWordChar(text[pos])) ++pos;
  std::string rest;
  for (; pos < text.size() && rest.size() < 24; ++pos)
    if (static_cast<unsigned char>(text[pos]) > 32) rest += text[pos];
  return rest;
}

// "FFFFFFFFh" for "-1": the two's complement of a negative first value.
std::string hexadecimal(std::string_view digits) {
  std::uint32_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%Xh", static_cast<unsigned>(0u - n));
  return buf;
}

std::string cause(const std::string& keyword, const std::string& rest, Kind kind) {
  // "#setmcspriteid 0;" reads as the keyword "setmcspriteid0": name the known keyword it begins with.
  std::string_view longest;
  for (const script::CommandSpec& c : keywordsOf(kind))
    if (keyword.size() > c.keyword.size() && keyword.starts_with(c.keyword) && c.keyword.size() > longest.size())
      longest = c.keyword;
  if (!longest.empty()) return std::string(longest) + ": missing ':' after the keyword";
  if (!colonIsNextChar(kind) && rest.size() >= 2 && rest[0] == ':') {
    const char c = rest[1];
    if (c == '-') {
      const std::string digits = rest.substr(2);
      return keyword + ": a first value cannot start with '-' (\":-\" reads as one symbol): write " +
             (digits.empty() || digits[0] < '0' || digits[0] > '9' ? std::string("it in hexadecimal")
                                                                      : hexadecimal(digits) + " for -" +
                                                                            digits.substr(0, digits.find_first_not_of(
                                                                                                 "0123456789")));
    }
    if (!isWordChar(c) && c != '"' && c != '\'' && c != '(' && c != ';')
      return keyword + ": a first value cannot start with '" + std::string(1, c) + "' (\":" + c +
             "\" reads as one symbol)";
  }
  return keyword + ": missing ':' after the keyword";
}

}  // namespace

void explainReaderMessages(const CheckData& data) {
  for (const auto& [path, statements] : data.files) {
    const Kind kind = data.kindOf(path);
    std::string text;
    bool haveText = false;
    for (const Seen& s : statements) {
      if (s.command) continue;
      const std::string counter = script::CommandFileReader::counterText(s.counter);
      const std::string where = " [the engine's \"" + counter + "行目\" is its position counter in hexadecimal (" +
                                std::to_string(s.counter) + "), not a line: this is line " + std::to_string(s.line) + "]";
      const std::string keyword = text::cp932ToUtf8(s.keyword);
      if (s.kind == script::Statement::Kind::UnknownKeyword) {
        data.add(path, s.line, kinds::kUnknownKeyword,
                 "'" + keyword + "' is not a keyword of this file" + suggestion(keyword, keywordsOf(kind)) + where);
        continue;
      }
      if (!haveText) {
        if (auto bytes = data.folder.readFile(path)) text.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        haveText = true;
      }
      data.add(path, s.line, kinds::kSyntax, cause(keyword, afterKeyword(text, s.line), kind) + where);
    }
  }
}

}  // namespace pendulum::check
