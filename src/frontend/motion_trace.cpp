/*
 * Writes one text line for each executed motion cell of the objects chosen by category and type.
 * onCell filters, formats and writes; the two free functions parse the choice and name the output
 * file. Lines carry the tick last given to setTick, so it has to be set before that tick's cells
 * run.
 */
#include "frontend/motion_trace.h"

#include <charconv>
#include <map>

#include "platform/text.h"
#include "world/game_object.h"
#include "world/motion_operations.h"
#include "world/world.h"

namespace pendulum {
namespace {

// The first keyword of each operation code, for the lines.
const std::map<std::int32_t, std::string_view>& keywordOfCode() {
  static const std::map<std::int32_t, std::string_view> m = [] {
    std::map<std::int32_t, std::string_view> k;
    // emplace leaves an existing key alone, so the first of several keywords with the same code
    // stays.
    for (const script::CommandSpec& c : motionKeywords()) k.emplace(c.code, c.keyword);
    return k;
  }();
  return m;
}

}  // namespace

std::optional<MotionTraceTarget> parseMotionTraceTarget(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string cat(text.substr(0, colon));
  for (char& c : cat)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string_view number = text.substr(colon + 1);
  MotionTraceTarget t;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), t.type);
  // The number must fill the rest of the text: "ec:9" is accepted, while "EC:", "EC:9x", "EC:-1"
  // and a value too large for the type give nullopt.
  if (ec != std::errc() || end != number.data() + number.size() || number.empty() || t.type < 0) return std::nullopt;
  for (int c = 0; c < kObjectCategoryCount; ++c) {
    if (categoryName(static_cast<ObjectCategory>(c)) == cat) {
      t.category = static_cast<ObjectCategory>(c);
      return t;
    }
  }
  return std::nullopt;
}

std::string motionTracePath(const std::string& traceFile) {
  const auto slash = traceFile.find_last_of('/');
  const auto dot = traceFile.find_last_of('.');
  // A dot in a directory name, or one right after the last slash, starts no extension: "runs.d/t"
  // becomes "runs.d/t.motion.txt".
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (extension ? traceFile.substr(0, dot) : traceFile) + ".motion.txt";
}

void MotionTracer::onCell(const CGameObject& o, const Motion& motion, std::int16_t cell) {
  // Type numbers can repeat between categories, so the object's manager must also be the target
  // category's pool in its own world. The owner is tested before it is dereferenced.
  if (o.typeNumber() != target_.type || !o.owner || o.manager != &o.owner->objectManager(target_.category)) return;
  const Instruction& in = motion.cell(cell);
  line_.clear();
  line_ += std::to_string(tick_) + " " + std::string(categoryName(target_.category)) + "#" + std::to_string(o.index) +
           " " + text::cp932ToUtf8(motion.path) + ":" + std::to_string(motion.line(cell)) + " cell " +
           std::to_string(cell) + " ";
  const auto& keywords = keywordOfCode();
  auto keyword = keywords.find(in.code);
  if (in.code == 0 || keyword == keywords.end()) {
    line_ += "(nothing)";
  } else {
    line_ += keyword->second;
    const MotionOperation* op = motionOperation(in.code);
    const std::size_t n = op ? op->operands.size() : 0;
    line_ += ":";
    // Prints only as many arguments as the operation has operands, and never reads past the
    // argument array.
    for (std::size_t i = 0; i < n && i < in.args.size(); ++i) line_ += (i ? "," : "") + std::to_string(in.args[i]);
  }
  line_ += " r=[";
  for (std::size_t i = 0; i < o.registers.size(); ++i) line_ += (i ? "," : "") + std::to_string(o.registers[i]);
  line_ += "]\n";
  std::fwrite(line_.data(), 1, line_.size(), out_);
}

}  // namespace pendulum
