#pragma once
// Text conversion between the game's data encoding (CP932, Shift-JIS) and the encodings the
// engine works in: UTF-16 code units for command-file processing, UTF-8 for messages and logs.
#include <string>
#include <string_view>

namespace pendulum::text {

// CP932 bytes -> UTF-16. Bytes that are not valid CP932 become U+FFFD; nothing is dropped silently.
std::u16string cp932ToUtf16(std::string_view bytes);
// UTF-16 -> CP932. Characters CP932 cannot represent become '?'.
std::string utf16ToCp932(std::u16string_view units);

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view units);

std::string cp932ToUtf8(std::string_view bytes);
std::string utf8ToCp932(std::string_view utf8);

// UTF-16LE bytes (without a byte-order mark) -> UTF-16 code units.
std::u16string utf16leBytesToUnits(std::string_view bytes);

}  // namespace pendulum::text
