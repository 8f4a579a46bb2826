#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "synth.h"

namespace pendulum::sample_sound {
namespace {

SoundDef find(const std::string& name) {
  for (SoundDef& d : catalogue())
    if (d.name == name) return d;
  ADD_FAILURE() << "no sound " << name;
  return {};
}

// Two renders in one process give the same bytes: no state survives from one render to the
// next, and nothing depends on memory that was not written.
TEST(SampleSound, RenderingIsDeterministic) {
  for (const char* name : {"explosion_big", "bomb", "bgm_event"}) {
    const SoundDef def = find(name);
    const std::vector<std::uint8_t> first = encodeWav(makeSound(def));
    const std::vector<std::uint8_t> second = encodeWav(makeSound(def));
    EXPECT_EQ(first, second) << name;
  }
}

// A looping piece played from its start, then from its rewind point again and again, must sound
// exactly like the piece played straight through: the rewind point and the end lie on bar lines,
// and the frames at the end of the file run on into those at the rewind point as they do in a
// continuous performance (the notes and echoes that ring over the end are already there).
TEST(SampleSound, MusicLoopsSeamlessly) {
  for (const SoundDef& def : catalogue()) {
    if (!def.music) continue;
    SCOPED_TRACE(def.name);
    const Sound file = makeSound(def);
    ASSERT_TRUE(file.rewindPoint);
    const std::size_t ch = static_cast<std::size_t>(file.channels);
    const std::size_t frames = file.pcm.size() / ch;
    const std::size_t rewind = *file.rewindPoint;
    const std::size_t bar = file.framesPerBar;
    ASSERT_GT(rewind, 0u);
    ASSERT_GT(bar, 0u);
    EXPECT_EQ(rewind % bar, 0u);
    EXPECT_EQ((frames - rewind) % bar, 0u);
    const double seconds = static_cast<double>(frames - rewind) / kRate;
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 60.0);

    // The same piece played straight: intro, then the loop twice. The file's end must run into
    // its rewind point the way the first pass runs into the second, and its loop must equal the
    // second pass, which already rings with the first pass's tails and echoes.
    const std::vector<std::int16_t> straight = quantise(renderStraight(def.piece, 2), file.gain);
    const std::size_t period = frames - rewind;
    ASSERT_EQ(straight.size() / ch, rewind + 2 * period);
    const auto played = [&](std::size_t f) {  // the file looped, frame f of the performance
      return f < frames ? f : rewind + (f - rewind) % period;
    };
    int worst = 0;
    for (std::size_t f = rewind + period - 4096; f < rewind + 2 * period; ++f)
      for (std::size_t c = 0; c < ch; ++c)
        worst = std::max(worst, std::abs(file.pcm[played(f) * ch + c] - straight[f * ch + c]));
    EXPECT_LE(worst, 1) << "the looped file departs from the straight performance";
  }
}

// Every sound stays below full scale at its intended level; effects are short, start and end in silence (no click
// when they begin or stop), and the fast-repeating blips are only a few tens of milliseconds.
TEST(SampleSound, LevelsAndLengths) {
  for (const SoundDef& def : catalogue()) {
    SCOPED_TRACE(def.name);
    const Sound s = makeSound(def);
    ASSERT_FALSE(s.pcm.empty());
    int peak = 0;
    double sum = 0;
    for (std::int16_t v : s.pcm) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      sum += static_cast<double>(v) * v;
    }
    const double rms = std::sqrt(sum / static_cast<double>(s.pcm.size())) / 32767;
    EXPECT_LT(peak, 32000);
    EXPECT_LE(peak, 32767 * def.peak + 1);
    if (def.rms) {
      // Every piece of music is as loud as the others, unless its peak holds it back.
      EXPECT_LE(rms, *def.rms * 1.01);
      EXPECT_TRUE(rms >= *def.rms * 0.99 || peak >= 32767 * def.peak - 2) << "rms " << rms << ", peak " << peak;
    } else {
      EXPECT_GE(peak, 32767 * def.peak - 2);
    }
    if (def.music) continue;
    const double seconds = static_cast<double>(s.pcm.size()) / s.channels / kRate;
    EXPECT_LE(seconds, 1.5);
    if (def.name == "count" || def.name == "message") {
      EXPECT_LE(seconds, 0.06);
    }
    EXPECT_LE(std::abs(s.pcm.front()), 200);
    EXPECT_LE(std::abs(s.pcm.back()), 16);
  }
}

// A track a sixteenth short would shift every later bar and break the loop: it is refused, and so
// is a loop that does not start on a bar line.
TEST(SampleSound, MisalignedTracksAreRefused) {
  Piece p;
  p.tracks = {Track{Instrument{}, "c1 | c1 c1", {}, 0}, Track{Instrument{}, "c1 | c1 c2. c8", {}, 0}};
  EXPECT_THROW(renderLoop(p), SynthError);
  p.tracks[1].score = "c1 | c1 c2. c16";
  EXPECT_THROW(renderLoop(p), SynthError);
  p.tracks = {Track{Instrument{}, "c2 | c2 c1", {}, 0}};
  EXPECT_THROW(renderLoop(p), SynthError);
  p.tracks = {Track{Instrument{}, "c1 | c1 c1", {}, 0}, Track{Instrument{}, "r1 | c2 c2 c1", {}, 0}};
  EXPECT_NO_THROW(renderLoop(p));
}

}  // namespace
}  // namespace pendulum::sample_sound
