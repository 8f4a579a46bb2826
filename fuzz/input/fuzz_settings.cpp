// The settings file on arbitrary bytes: every value that is taken must be within its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pendulum;
  std::vector<std::string> warnings;
  const Settings s = parseSettings(std::string_view(reinterpret_cast<const char*>(data), size), "settings.ini", warnings);
  if (s.musicVolume && (*s.musicVolume < 0 || *s.musicVolume > 100)) std::abort();
  if (s.effectVolume && (*s.effectVolume < 0 || *s.effectVolume > 100)) std::abort();
  return 0;
}
