#pragma once
// Small pieces shared by the command-line tools' main files.
#include <cstdint>
#include <string>

namespace pendulum::tools {

// "0x" and eight upper-case hex digits, as the info commands print header fields.
std::string hexWord(std::uint32_t v);

// Prints a decoder's failure text and, when there is one, the container reader's own message on
// standard error; returns the tools' failure exit status.
int printFailure(const std::string& text, const std::string& detail);

}  // namespace pendulum::tools
