/*
 * Keeps the process-wide output in an atomic pointer and falls back to a silent output, created on
 * first use.
 */
#include "platform/audio/audio_output.h"

#include <atomic>

#include "platform/audio/headless_audio.h"

namespace pendulum::audio {
namespace {
std::atomic<AudioOutput*> g_output{nullptr};
}  // namespace

AudioOutput& audioOutput() {
  AudioOutput* o = g_output.load();
  if (o) return *o;
  static HeadlessAudioOutput silent;
  return silent;
}

void setAudioOutput(AudioOutput* output) { g_output.store(output); }

}  // namespace pendulum::audio
