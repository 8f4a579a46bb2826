#pragma once
// Whole-file reading and writing for the command-line tools.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pendulum::tools {

// False with `error` set when the file cannot be read.
bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::string& error);
bool writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, std::string& error);

}  // namespace pendulum::tools
