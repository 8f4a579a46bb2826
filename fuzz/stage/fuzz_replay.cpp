// The bytes as a replay file loaded into buffers of a few lengths and played back: whole records
// from the start must land in the buffer and nothing else change; play-back must hand out exactly
// those records and end at the length or on a released function input; a saved buffer must load
// back the same. The first four bytes, read as a length, exercise the refusal of impossible ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz_folder.h"
#include "stage/replay.h"

namespace {

using namespace pendulum;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzFolder folder;
  folder.write("fuzz.dat", data, size);
  const std::vector<InputWord> words = decodeInputWords(std::span<const std::uint8_t>(data, size));
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(words.size(), 4096));

  if (size >= 4) {
    const auto asLength = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | (data[1] << 8) |
                                                    (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24));
    if (asLength < 0 || asLength > ReplayBuffer::kMaxTicks) {
      ReplayBuffer refused;
      check(refused.allocate(asLength) == 2 && !refused.allocated() && refused.load("fuzz.dat") == 1);
    }
  }

  for (const std::int32_t length : {0, 1, 3, n, n + 2}) {
    ReplayBuffer b;
    check(b.allocate(length) == 0);
    check(b.load("fuzz.dat") == 0);
    const auto records = b.records();
    check(records.size() == static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < records.size(); ++i)
      check(records[i] == (i < words.size() ? words[i] : InputWord{}));

    // Live input: the file's own words again, from the back, so that released functions come up.
    std::int32_t tick = 0;
    for (;; ++tick) {
      const InputWord live = words.empty() ? InputWord{} : words[words.size() - 1 - static_cast<std::size_t>(tick) % words.size()];
      InputWord w = live;
      const std::int32_t at = b.position();
      if (b.playBack(w, live)) {
        check((live.released & 0xFFF0) != 0 || at >= length);
        break;
      }
      check(at < length && w == records[static_cast<std::size_t>(at)]);
      b.record(w);
      b.advance();
      check(b.position() == at + 1);
    }
    check(tick <= length && b.position() == tick);
  }

  ReplayBuffer saved;
  check(saved.allocate(n) == 0 && saved.load("fuzz.dat") == 0 && saved.save("saved.dat") == 0);
  ReplayBuffer again;
  check(again.allocate(n) == 0 && again.load("saved.dat") == 0);
  check(std::equal(saved.records().begin(), saved.records().end(), again.records().begin(), again.records().end()));
  return 0;
}
