/*
 * Prints log lines to standard error behind one atomic switch, which is off until setVerbose turns
 * it on.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>

namespace pendulum::log {
namespace {
std::atomic<bool> g_verbose{false};
}
void setVerbose(bool on) { g_verbose = on; }
bool verbose() { return g_verbose; }
void info(const std::string& line) {
  if (g_verbose) std::fprintf(stderr, "pendulum: %s\n", line.c_str());
}
}  // namespace pendulum::log
