// Reads the input as a stage setting file, through the game folder and the stage's own reader.
#include <cstddef>
#include <cstdint>

#include "fuzz_folder.h"
#include "stage/stage_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pendulum;
  static fuzzing::FuzzFolder folder;
  folder.write("setting.txt", data, size);
  StageSetting setting;
  readStageSetting("setting.txt", setting);
  return 0;
}
