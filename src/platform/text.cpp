/*
 * Converts between encodings by running every pair through one iconv loop, convert(). UTF-16
 * passes through that loop as little-endian bytes, and bytesToUnits and unitsToBytes translate to
 * and from code units by shifts, whatever the byte order of the machine. Each call opens and
 * closes its own descriptor, so calls share no conversion state.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace pendulum::text {
namespace {

// Converts with iconv, replacing each unconvertible input unit by `replacement` (already in the
// target encoding) and skipping `skipBytes` bytes of input.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t skipBytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  out.reserve(in.size() * 2 + 8);
  std::vector<char> inbuf(in.begin(), in.end());
  char* ip = inbuf.data();
  size_t ileft = inbuf.size();
  char chunk[4096];
  while (ileft > 0) {
    char* op = chunk;
    size_t oleft = sizeof chunk;
    size_t r = iconv(cd, &ip, &ileft, &op, &oleft);
    out.append(chunk, static_cast<size_t>(op - chunk));
    if (r == static_cast<size_t>(-1)) {
      // The chunk is full: its bytes are already appended and ip and ileft have moved on, so the
      // next round continues from there.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end): replace and move on.
      out.append(replacement);
      // Limited to what is left, as a UTF-16 input may end in a single byte. Skipping at least one
      // byte per error makes the loop end.
      size_t skip = skipBytes < ileft ? skipBytes : ileft;
      ip += skip;
      ileft -= skip;
      // Puts the descriptor back in its initial state before it goes on after the bad input.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // A last call without input writes out anything the converter still holds.
  char* op = chunk;
  size_t oleft = sizeof chunk;
  iconv(cd, nullptr, nullptr, &op, &oleft);
  out.append(chunk, static_cast<size_t>(op - chunk));
  iconv_close(cd);
  return out;
}

// The low byte comes first: 42 30 (hex) gives 0x3042. An odd last byte is dropped, so 5 bytes give
// 2 units.
std::u16string bytesToUnits(const std::string& b) {
  std::u16string u(b.size() / 2, u'\0');
  for (size_t i = 0; i < u.size(); ++i)
    u[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) |
                                 (static_cast<unsigned char>(b[2 * i + 1]) << 8));
  return u;
}

std::string unitsToBytes(std::u16string_view u) {
  std::string b(u.size() * 2, '\0');
  for (size_t i = 0; i < u.size(); ++i) {
    b[2 * i] = static_cast<char>(u[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>(u[i] >> 8);
  }
  return b;
}

const std::string kReplacementLE("\xFD\xFF", 2);

}  // namespace

std::u16string cp932ToUtf16(std::string_view bytes) {
  return bytesToUnits(convert("UTF-16LE", "CP932", bytes, kReplacementLE, 1));
}

std::string utf16ToCp932(std::u16string_view units) {
  return convert("CP932", "UTF-16LE", unitsToBytes(units), "?", 2);
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  return bytesToUnits(convert("UTF-16LE", "UTF-8", utf8, kReplacementLE, 1));
}

std::string utf16ToUtf8(std::u16string_view units) {
  return convert("UTF-8", "UTF-16LE", unitsToBytes(units), "\xEF\xBF\xBD", 2);
}

std::string cp932ToUtf8(std::string_view bytes) { return convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD", 1); }

std::string utf8ToCp932(std::string_view utf8) { return convert("CP932", "UTF-8", utf8, "?", 1); }

std::u16string utf16leBytesToUnits(std::string_view bytes) { return bytesToUnits(std::string(bytes)); }

}  // namespace pendulum::text
