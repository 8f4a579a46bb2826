#pragma once
// Lets a test see which sounds were played, and whether they loop: sounds 0 ... kSounds - 1 of a
// sound table become resident one-frame sounds playing through the probe's headless output.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/audio/headless_audio.h"
#include "resource/sound/sound_table.h"

namespace pendulum::testing {

class SoundProbe {
 public:
  static constexpr std::int32_t kSounds = 64;

  // Defines and loads the sounds of `table`, which must play through `output`.
  void install(SoundTable& table);
  // (number, 1 when it loops else 0) of every sound started since the last clear, in number
  // order. Mixes the output past the end of every effect to tell the looping ones.
  std::vector<std::pair<std::int32_t, std::int32_t>> played(SoundTable& table);
  // Stops every sound and forgets which were started.
  void clear(SoundTable& table);

  audio::HeadlessAudioOutput output;
};

}  // namespace pendulum::testing
