#pragma once
// Sounds that objects play (item pickups, the `sound` operation of motion scripts). They go to
// the sound table; a test can route them elsewhere to see which were played.
#include <cstdint>

namespace pendulum {

// playSound of the sound table with this number and loop flag.
void playObjectSound(std::int32_t number, std::int32_t loop);

using ObjectSoundSink = void (*)(std::int32_t number, std::int32_t loop);
// Sends object sounds to `sink` instead; nullptr restores the sound table.
void setObjectSoundSink(ObjectSoundSink sink);

}  // namespace pendulum
