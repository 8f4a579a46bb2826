// pendulum-map: turns a stage map into a text grid and back.
//
//   pendulum-map build IN.txt OUT.map
//   pendulum-map dump IN.map            (the text on standard output)
//
// The text form: one text line per map line, line 0 (the top of the course) first, so the number
// of lines is the map's line count. Each line holds ten cells, columns 0 to 9, separated by spaces
// or tabs:
//   .               an empty cell (value 0)
//   KIND:TYPE       kind 0-255 and object type 0-65535, in decimal
//   KIND:TYPE:HIGH  the same with the unused top byte (bits 24-31, 0-255) not zero
// "#" starts a comment that runs to the end of the line; blank and comment-only lines are skipped.
// "0:0" is refused: it is the value of an empty cell, which the game skips.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "stage/map_data.h"

namespace {

using namespace pendulum;

constexpr const char* kUsage =
    "usage: pendulum-map build IN.txt OUT.map\n"
    "       pendulum-map dump IN.map\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "pendulum-map: " << message << "\n";
  return 1;
}

std::string cellText(std::int32_t cell) {
  if (cell == 0) return ".";
  const auto value = static_cast<std::uint32_t>(cell);
  std::string s = std::to_string((value >> 16) & 0xFF) + ":" + std::to_string(value & 0xFFFF);
  if ((value >> 24) != 0) s += ":" + std::to_string(value >> 24);
  return s;
}

// A decimal number of at most `max`; nullopt for anything else (signs, spaces, other digits).
std::optional<std::uint32_t> parseField(std::string_view s, std::uint32_t max) {
  std::uint32_t v = 0;
  if (s.empty() || s.size() > 10) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

// One cell of the text form; the error says what is wrong with it.
std::optional<std::int32_t> parseCell(std::string_view token, std::string& error) {
  if (token == ".") return 0;
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t colon = token.find(':', from);
    fields.push_back(token.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  if (fields.size() < 2 || fields.size() > 3) {
    error = "'" + std::string(token) + "' is not '.', KIND:TYPE or KIND:TYPE:HIGH";
    return std::nullopt;
  }
  const auto kind = parseField(fields[0], 255);
  const auto type = parseField(fields[1], 65535);
  const auto high = fields.size() == 3 ? parseField(fields[2], 255) : std::optional<std::uint32_t>(0);
  if (!kind) error = "'" + std::string(token) + "': the kind is not a number from 0 to 255";
  else if (!type) error = "'" + std::string(token) + "': the type is not a number from 0 to 65535";
  else if (!high) error = "'" + std::string(token) + "': the high byte is not a number from 0 to 255";
  if (!kind || !type || !high) return std::nullopt;
  const std::uint32_t value = (*high << 24) | (*kind << 16) | *type;
  if (value == 0) {
    error = "'" + std::string(token) + "' is the value of an empty cell, which the game skips; write '.'";
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

int build(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return usage();
  const std::string in(args[0]);
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!tools::readFile(in, bytes, error)) return fail(error);

  std::vector<std::int32_t> cells;
  std::uint32_t lines = 0;
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::string line;
  for (std::size_t number = 1; std::getline(text, line); ++number) {
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::vector<std::string> tokens;
    std::istringstream words(line);  // splits on spaces, tabs and a carriage return
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty()) continue;
    const std::string where = in + ":" + std::to_string(number) + ": ";
    if (tokens.size() != MapGrid::kColumns)
      return fail(where + "expected " + std::to_string(MapGrid::kColumns) + " cells, found " +
                  std::to_string(tokens.size()));
    for (std::size_t c = 0; c < tokens.size(); ++c) {
      const auto cell = parseCell(tokens[c], error);
      if (!cell) return fail(where + "column " + std::to_string(c) + ": " + error);
      cells.push_back(*cell);
    }
    if (lines == UINT32_MAX) return fail(where + "too many lines");
    ++lines;
  }
  if (!tools::writeFile(std::string(args[1]), encodeMapFile(lines, cells), error)) return fail(error);
  return 0;
}

int dump(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return usage();
  const std::string in(args[0]);
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!tools::readFile(in, bytes, error)) return fail(error);
  const auto file = parseMapFile(bytes);
  // The game's own texts for a file it cannot read or warns about; such a file is not dumped.
  if (!file) return fail(in + "において、マップ長の取得に失敗しました。");
  if (!file->sizeMatches)
    return fail(in + "　なんかサイズ合わないんですけど平気ですか？\n" + std::to_string(file->lines) +
                " lines take " + std::to_string(std::uint64_t{file->lines} * 40 + 4) + " bytes; the file has " +
                std::to_string(bytes.size()));

  std::size_t width = 1;
  for (std::int32_t c : file->cells) width = std::max(width, cellText(c).size());
  // Two header lines (kMapTextHeaderLines): map line i is on text line i + 3, which is the line
  // pendulum-check names. Each line ends with its number and the y of its cells' centres.
  std::string out = "# " + std::to_string(file->lines) +
                    " lines of 10 cells, line 0 (the top of the course) first; the cell in line i, column j "
                    "is centred on world pixel x = 84 + 48 j, y = 264 + 48 i.\n"
                    "# '.' empty, KIND:TYPE[:HIGH]; kinds 0 map chip, 1 enemy, 3 always-active enemy, 4 item.\n";
  for (std::uint32_t i = 0; i < file->lines; ++i) {
    std::string row;
    for (std::int32_t j = 0; j < MapGrid::kColumns; ++j) {
      const std::string cell = cellText(file->cells[std::size_t{i} * MapGrid::kColumns + static_cast<std::size_t>(j)]);
      row += cell;
      if (j + 1 < MapGrid::kColumns) row.append(width + 1 - cell.size(), ' ');
    }
    out += row + "   # line " + std::to_string(i) + ", y " + std::to_string(mapCellCentreY(i)) + "\n";
  }
  std::cout << out;
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::vector<std::string_view> args(argv + 2, argv + argc);
  if (command == "build") return build(args);
  if (command == "dump") return dump(args);
  return usage();
}
