#pragma once
// Verbose start-up log on standard error (--verbose).
#include <string>

namespace pendulum::log {

void setVerbose(bool on);
bool verbose();
// Writes "pendulum: <line>" on standard error when verbose logging is on.
void info(const std::string& line);

}  // namespace pendulum::log
