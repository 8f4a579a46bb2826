/*
 * Formats a 32-bit value as fixed-width hex and reports failures on standard error, returning 1 as
 * the exit status.
 */
#include "common/cli.h"

#include <cstdio>
#include <iostream>

namespace pendulum::tools {

std::string hexWord(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

int printFailure(const std::string& text, const std::string& detail) {
  std::cerr << text << "\n";
  if (!detail.empty()) std::cerr << detail << "\n";
  return 1;
}

}  // namespace pendulum::tools
