#include "pendulum-check/layout_check.h"

#include <algorithm>
#include <tuple>

#include "event/event_scene.h"
#include "event/message_window.h"
#include "platform/text_render/text_renderer.h"
#include "platform/text.h"

namespace pendulum::check {

// The text as the event scene reads it.
std::u16string readMessageText(script::TextCursor& st) { return pendulum::readMessageText(st); }

namespace {

TextRenderer& renderer() {
  static TextRenderer r;
  return r;
}

}  // namespace

std::vector<std::string> messageProblems(std::u16string_view message) {
  std::vector<std::string> problems;
  const LayoutSettings window = MessageWindow::boxSettings();
  // Lines whose whole cell lies in the box; the renderer goes on with a line whose top is still
  // inside, which runs over the box's bottom edge (and off the screen for the fourth).
  const int fitting = (window.bottom - window.firstY) / window.linePitch;
  LayoutSettings unbounded = window;
  unbounded.bottom = window.firstY + 1000 * window.linePitch;
  Font& font = renderer().font(MessageWindow::fontSettings());
  const TextLayout& layout = renderer().layout(font, message, unbounded);
  const auto glyphs = layout.glyphs();
  if (glyphs.empty()) return problems;
  const int lines = glyphs.back().line + 1;
  if (lines > fitting)
    problems.push_back("message: needs " + std::to_string(lines) + " lines after line breaking, the window shows " +
                       std::to_string(fitting));
  // A line the renderer broke by itself (no line feed between its last character and the next
  // line's first) whose next line ends, at a line feed or the end, after one or two characters.
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    if (glyphs[i].line == glyphs[i - 1].line) continue;
    const std::u16string_view between =
        message.substr(glyphs[i - 1].textIndex, glyphs[i].textIndex - glyphs[i - 1].textIndex);
    if (between.find(u'\n') != std::u16string_view::npos) continue;
    std::size_t end = i;
    while (end < glyphs.size() && glyphs[end].line == glyphs[i].line) ++end;
    const std::size_t lineEnd = end < glyphs.size() ? glyphs[end].textIndex : message.size();
    const bool lastOfParagraph =
        end == glyphs.size() || message.substr(glyphs[i].textIndex, lineEnd - glyphs[i].textIndex).find(u'\n') !=
                                    std::u16string_view::npos;
    if (lastOfParagraph && end - i <= 2) {
      std::u16string stranded;
      for (std::size_t k = i; k < end; ++k)
        stranded.append(message.substr(glyphs[k].textIndex, k + 1 < glyphs.size()
                                                                ? std::min(glyphs[k + 1].textIndex, lineEnd) -
                                                                      glyphs[k].textIndex
                                                                : message.size() - glyphs[k].textIndex));
      while (!stranded.empty() && (stranded.back() == u'\n' || stranded.back() == u' ')) stranded.pop_back();
      problems.push_back("message: the line break leaves \"" + text::utf16ToUtf8(stranded) + "\" alone on line " +
                         std::to_string(glyphs[i].line + 1) + "; break the text with \\n yourself");
    }
  }
  return problems;
}

std::vector<RectOverlap> rectangleOverlaps(std::vector<SheetRect> rects) {
  std::stable_sort(rects.begin(), rects.end(), [](const SheetRect& a, const SheetRect& b) {
    return std::tie(a.plane, a.file, a.line) < std::tie(b.plane, b.file, b.line);
  });
  std::vector<RectOverlap> out;
  for (std::size_t j = 0; j < rects.size(); ++j) {
    const SheetRect& b = rects[j];
    for (std::size_t i = j; i-- > 0 && rects[i].plane == b.plane;) {
      const SheetRect& a = rects[i];
      const bool same = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
      const bool share = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      if (same || !share) continue;
      auto box = [](const SheetRect& r) {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
               std::to_string(r.bottom) + ")";
      };
      out.push_back({b.file, b.line,
                     "getrect: the rectangle " + box(b) + " of image " + std::to_string(b.plane) +
                         " reaches into the rectangle " + box(a) + " of " + text::cp932ToUtf8(a.file) + ":" +
                         std::to_string(a.line)});
      break;  // one finding per rectangle
    }
  }
  return out;
}

}  // namespace pendulum::check
