/*
 * Translates between key names and DirectInput key codes through one constant table, searched from
 * the top in both directions. Name lookup accepts main and alternative names in any ASCII case;
 * code lookup stops at the first entry with that code, so the order of the table decides which
 * name is reported. The input script parser relies on the name lookup for its key targets. Nothing
 * here changes at run time, so the lookups share no mutable state.
 */
#include "platform/input/dik.h"

#include <array>

namespace pendulum::device {
namespace {

// One name for one code. Several entries may carry the same code, as BACK and BACKSPACE do, but a
// name listed twice would only ever give its first code.
struct Named {
  std::string_view name;
  std::uint8_t code;
};

// Main names first; a code's first entry is its main name.
constexpr Named kNames[] = {
    {"ESCAPE", DIK_ESCAPE}, {"1", DIK_1}, {"2", DIK_2}, {"3", DIK_3}, {"4", DIK_4}, {"5", DIK_5},
    {"6", DIK_6}, {"7", DIK_7}, {"8", DIK_8}, {"9", DIK_9}, {"0", DIK_0},
    {"MINUS", DIK_MINUS}, {"EQUALS", DIK_EQUALS}, {"BACK", DIK_BACK}, {"TAB", DIK_TAB},
    {"Q", DIK_Q}, {"W", DIK_W}, {"E", DIK_E}, {"R", DIK_R}, {"T", DIK_T}, {"Y", DIK_Y},
    {"U", DIK_U}, {"I", DIK_I}, {"O", DIK_O}, {"P", DIK_P},
    {"LBRACKET", DIK_LBRACKET}, {"RBRACKET", DIK_RBRACKET}, {"RETURN", DIK_RETURN},
    {"LCONTROL", DIK_LCONTROL},
    {"A", DIK_A}, {"S", DIK_S}, {"D", DIK_D}, {"F", DIK_F}, {"G", DIK_G}, {"H", DIK_H},
    {"J", DIK_J}, {"K", DIK_K}, {"L", DIK_L},
    {"SEMICOLON", DIK_SEMICOLON}, {"APOSTROPHE", DIK_APOSTROPHE}, {"GRAVE", DIK_GRAVE},
    {"LSHIFT", DIK_LSHIFT}, {"BACKSLASH", DIK_BACKSLASH},
    {"Z", DIK_Z}, {"X", DIK_X}, {"C", DIK_C}, {"V", DIK_V}, {"B", DIK_B}, {"N", DIK_N},
    {"M", DIK_M},
    {"COMMA", DIK_COMMA}, {"PERIOD", DIK_PERIOD}, {"SLASH", DIK_SLASH}, {"RSHIFT", DIK_RSHIFT},
    {"MULTIPLY", DIK_MULTIPLY}, {"LMENU", DIK_LMENU}, {"SPACE", DIK_SPACE},
    {"CAPITAL", DIK_CAPITAL},
    {"F1", DIK_F1}, {"F2", DIK_F2}, {"F3", DIK_F3}, {"F4", DIK_F4}, {"F5", DIK_F5},
    {"F6", DIK_F6}, {"F7", DIK_F7}, {"F8", DIK_F8}, {"F9", DIK_F9}, {"F10", DIK_F10},
    {"NUMLOCK", DIK_NUMLOCK}, {"SCROLL", DIK_SCROLL},
    {"NUMPAD7", DIK_NUMPAD7}, {"NUMPAD8", DIK_NUMPAD8}, {"NUMPAD9", DIK_NUMPAD9},
    {"SUBTRACT", DIK_SUBTRACT}, {"NUMPAD4", DIK_NUMPAD4}, {"NUMPAD5", DIK_NUMPAD5},
    {"NUMPAD6", DIK_NUMPAD6}, {"ADD", DIK_ADD}, {"NUMPAD1", DIK_NUMPAD1},
    {"NUMPAD2", DIK_NUMPAD2}, {"NUMPAD3", DIK_NUMPAD3}, {"NUMPAD0", DIK_NUMPAD0},
    {"DECIMAL", DIK_DECIMAL}, {"OEM_102", DIK_OEM_102}, {"F11", DIK_F11}, {"F12", DIK_F12},
    {"F13", DIK_F13}, {"F14", DIK_F14}, {"F15", DIK_F15},
    {"KANA", DIK_KANA}, {"ABNT_C1", DIK_ABNT_C1}, {"CONVERT", DIK_CONVERT},
    {"NOCONVERT", DIK_NOCONVERT}, {"YEN", DIK_YEN}, {"ABNT_C2", DIK_ABNT_C2},
    {"NUMPADEQUALS", DIK_NUMPADEQUALS}, {"PREVTRACK", DIK_PREVTRACK}, {"AT", DIK_AT},
    {"COLON", DIK_COLON}, {"UNDERLINE", DIK_UNDERLINE}, {"KANJI", DIK_KANJI},
    {"STOP", DIK_STOP}, {"AX", DIK_AX}, {"UNLABELED", DIK_UNLABELED},
    {"NEXTTRACK", DIK_NEXTTRACK}, {"NUMPADENTER", DIK_NUMPADENTER},
    {"RCONTROL", DIK_RCONTROL}, {"MUTE", DIK_MUTE}, {"CALCULATOR", DIK_CALCULATOR},
    {"PLAYPAUSE", DIK_PLAYPAUSE}, {"MEDIASTOP", DIK_MEDIASTOP},
    {"VOLUMEDOWN", DIK_VOLUMEDOWN}, {"VOLUMEUP", DIK_VOLUMEUP}, {"WEBHOME", DIK_WEBHOME},
    {"NUMPADCOMMA", DIK_NUMPADCOMMA}, {"DIVIDE", DIK_DIVIDE}, {"SYSRQ", DIK_SYSRQ},
    {"RMENU", DIK_RMENU}, {"PAUSE", DIK_PAUSE}, {"HOME", DIK_HOME}, {"UP", DIK_UP},
    {"PRIOR", DIK_PRIOR}, {"LEFT", DIK_LEFT}, {"RIGHT", DIK_RIGHT}, {"END", DIK_END},
    {"DOWN", DIK_DOWN}, {"NEXT", DIK_NEXT}, {"INSERT", DIK_INSERT}, {"DELETE", DIK_DELETE},
    {"LWIN", DIK_LWIN}, {"RWIN", DIK_RWIN}, {"APPS", DIK_APPS}, {"POWER", DIK_POWER},
    {"SLEEP", DIK_SLEEP}, {"WAKE", DIK_WAKE}, {"WEBSEARCH", DIK_WEBSEARCH},
    {"WEBFAVORITES", DIK_WEBFAVORITES}, {"WEBREFRESH", DIK_WEBREFRESH},
    {"WEBSTOP", DIK_WEBSTOP}, {"WEBFORWARD", DIK_WEBFORWARD}, {"WEBBACK", DIK_WEBBACK},
    {"MYCOMPUTER", DIK_MYCOMPUTER}, {"MAIL", DIK_MAIL}, {"MEDIASELECT", DIK_MEDIASELECT},
    // DirectInput's alternative names.
    {"BACKSPACE", DIK_BACK}, {"NUMPADSTAR", DIK_MULTIPLY}, {"LALT", DIK_LMENU},
    {"CAPSLOCK", DIK_CAPITAL}, {"NUMPADMINUS", DIK_SUBTRACT}, {"NUMPADPLUS", DIK_ADD},
    {"NUMPADPERIOD", DIK_DECIMAL}, {"NUMPADSLASH", DIK_DIVIDE}, {"RALT", DIK_RMENU},
    {"UPARROW", DIK_UP}, {"PGUP", DIK_PRIOR}, {"LEFTARROW", DIK_LEFT},
    {"RIGHTARROW", DIK_RIGHT}, {"DOWNARROW", DIK_DOWN}, {"PGDN", DIK_NEXT},
    {"CIRCUMFLEX", DIK_PREVTRACK},
};

// Folds only a to z, by arithmetic on the character codes, so the result does not depend on the
// locale: 'q' is 113 - 97 + 65 = 81, which is 'Q'. Other characters, digits and underscores among
// them, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Whole names only: the lengths must agree, so "PG" does not find PGUP, and an empty name finds
// nothing. "pgup" gives DIK_PRIOR through its alternative entry.
std::optional<std::uint8_t> dikFromName(std::string_view name) {
  for (const Named& n : kNames)
    if (equalsIgnoringCase(n.name, name)) return n.code;
  return std::nullopt;
}

// Round trips return the main name: "PGUP" becomes DIK_PRIOR, which comes back as "PRIOR". A new
// alternative must therefore stand below the main entry of its code. The view points into the
// table's string literals and stays valid for the whole run; a code without an entry gives an
// empty view.
std::string_view dikName(std::uint8_t code) {
  for (const Named& n : kNames)
    if (n.code == code) return n.name;
  return {};
}

}  // namespace pendulum::device
