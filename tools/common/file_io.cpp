/*
 * Reads or writes a whole file in binary and reports a failure as a message that names the path.
 */
#include "common/file_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace pendulum::tools {

bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // Reading stops at the end of the file or at an error, so only bad() tells the two apart.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

bool writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffer, so the check below also catches a late write error.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace pendulum::tools
