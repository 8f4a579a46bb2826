// Reads the input as a stage setting file (CP932 text) through the stage's own reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dialog.h"
#include "platform/text.h"
#include "stage/stage_setting.h"

namespace {

class QuietDialogs : public pendulum::DialogSink {
 public:
  void show(const pendulum::Dialog&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pendulum;
  static QuietDialogs quiet;
  setDialogSink(&quiet);
  StageSetting setting;
  readStageSettingText("DataA\\01_StageSetting.txt",
                       text::cp932ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)), setting);
  setDialogSink(nullptr);
  return 0;
}
