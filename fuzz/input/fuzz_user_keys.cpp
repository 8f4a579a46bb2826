// The user key file on arbitrary bytes, read through the game folder; a file that reads is saved
// again and must read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../stage/fuzz_folder.h"
#include "input/key_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pendulum;
  static fuzzing::FuzzFolder folder;
  folder.write("UserKey.dat", data, size);
  input::KeyConfig keys;
  if (keys.loadUserKeys("UserKey.dat") != 0) return 0;
  keys.saveUserKeys("Saved.dat");
  input::KeyConfig again;
  if (again.loadUserKeys("Saved.dat") != 0 || !(again == keys)) std::abort();
  return 0;
}
