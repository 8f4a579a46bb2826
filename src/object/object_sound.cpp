/*
 * Hands the number and loop flag to the installed sink, or to the sound table while none is set.
 */
#include "object/object_sound.h"

#include "resource/sound/sound_table.h"

namespace pendulum {

namespace {
ObjectSoundSink g_sink = nullptr;
}

void playObjectSound(std::int32_t number, std::int32_t loop) {
  if (g_sink != nullptr) g_sink(number, loop);
  else soundTable().playSound(number, loop);
}

void setObjectSoundSink(ObjectSoundSink sink) { g_sink = sink; }

}  // namespace pendulum
