/*
 * Renders pieces written in a small text music language to 16-bit samples and packs them as WAV
 * bytes. Score text is parsed into events timed in ticks; each event becomes a mono voice, which
 * is panned into an interleaved stereo mix and also fed to an echo send. The three render
 * functions share that path and differ in how they treat the loop mark, the tails of notes and the
 * end of the piece. The mix is then folded to mono if asked, scaled and rounded to integers, in
 * that order. The chord helpers at the end work one stage earlier: they write score text for the
 * parser to read.
 */
#include "synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace pendulum::sample_sound {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// xorshift32: the same numbers on every platform.
struct Rng {
  std::uint32_t s;
  // Shifts and xors can never leave a zero state, so seed 0 is swapped for a nonzero constant.
  explicit Rng(std::uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
  double next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Dividing by 2^31 and subtracting 1 maps the 32-bit state to the range from -1 to just under
    // 1.
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

// Correction that rounds off a step at phase 0, to cut aliasing. It is nonzero only within one
// sample (dt) of the wrap: it nears +1 just before and is -1 at the wrap itself, so a jump from -1
// to 1 meets at 0 from both sides. Add it for a rising step, subtract it for a falling one.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Topology-preserving state-variable filter.
struct Svf {
  // ic1 and ic2 carry the signal from one sample to the next; the rest are coefficients. Call set
  // before the first run, since with a1 to a3 still at 0 the low-pass output is silence.
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 2;
  void set(double cutoff, double resonance) {
    // tan() shoots up as the cutoff nears half the sample rate, so the cutoff is held at 0.45 of
    // the rate.
    cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
    const double g = std::tan(std::numbers::pi * cutoff / kRate);
    // k is the damping: resonance 0 gives 2, and the cap of 0.95 gives 0.1. At k = 0 the filter
    // would ring without dying away.
    k = 2 - 2 * std::clamp(resonance, 0.0, 0.95);
    a1 = 1 / (1 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  double run(double x, FilterMode mode) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (mode) {
      case FilterMode::Low: return v2;
      case FilterMode::Band: return v1;
      case FilterMode::High: return x - k * v1 - v2;
    }
    return v2;
  }
};

// Note 69 is 440 Hz and 12 notes double it, so 81 gives 880. Fractional notes work too.
double midiFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// One note of an instrument: `gate` frames held, then the release. Mono, unpanned.
std::vector<double> renderVoice(const Instrument& in, double note, std::size_t gate, double velocity,
                                std::uint32_t seed) {
  // The lower bounds keep the divisions by attack, decay and release below away from zero, and
  // keep even the sharpest note from starting on a step.
  const double attack = std::max(in.attack, 0.0005) * kRate;
  const double decay = std::max(in.decay, 0.001) * kRate;
  const double release = std::max(in.release, 0.002) * kRate;
  std::size_t length = gate + static_cast<std::size_t>(release);
  if (in.sustain <= 0) {  // nothing left once the decay has run out
    // At 1.1 decays the level is down to about exp(-7.6), or 0.0005, so nothing audible is cut.
    // The min leaves a note alone if its gate and release end sooner.
    length = std::min(length, static_cast<std::size_t>(attack + decay * 1.1) + 1);
  }
  std::vector<double> out(length);
  const double base = midiFrequency(note);
  // 6.9 is about ln 1000, so decay and release are the times taken to fall by 60 dB.
  const double decayRate = 6.9 / decay, releaseRate = 6.9 / release;
  // An open low-pass with no envelope changes next to nothing, so the filter is skipped for it.
  const bool filtered = in.cutoff < 17000 || in.filterEnv != 0 || in.filterMode != FilterMode::Low;
  Svf filter;
  Rng rng(seed);
  // releaseFrom stays negative until the release begins. hold is the noise value in use, drawn
  // here so that the first frames are not silent.
  double phase = 0, phase2 = 0, modPhase = 0, hold = rng.next(), level = 0, releaseFrom = -1;
  // 0 means there is no second oscillator; otherwise this is a frequency ratio, with 1200 cents
  // giving 2.
  const double detune = in.detuneCents != 0 ? std::pow(2.0, in.detuneCents / 1200) : 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Pitch.
    double offset = 0;
    // The offset is in semitones. Without a sweep time, sweepFrom is simply a fixed shift.
    if (in.sweepTime > 0) {
      if (in.sweepLinear) {
        const double u = std::min(t / in.sweepTime, 1.0);
        offset = in.sweepFrom + (in.sweepTo - in.sweepFrom) * u;
      } else {
        // exp(-5) is about 0.007, so the pitch has covered over 99% of the way by sweepTime and
        // keeps creeping closer after it.
        offset = in.sweepTo + (in.sweepFrom - in.sweepTo) * std::exp(-5 * t / in.sweepTime);
      }
    } else {
      offset = in.sweepFrom;
    }
    // The sine starts at zero when the delay ends and its depth grows over 0.2 s, so the pitch
    // does not jump as vibrato sets in.
    if (in.vibratoDepth > 0 && t > in.vibratoDelay) {
      const double ramp = std::min((t - in.vibratoDelay) / 0.2, 1.0);
      offset += ramp * in.vibratoDepth * std::sin(kTwoPi * in.vibratoRate * (t - in.vibratoDelay));
    }
    const double freq = offset == 0 ? base : base * std::exp2(offset / 12);
    // Only the width of the step correction is capped here; the phases below advance by the
    // uncapped frequency.
    const double dt = std::min(freq / kRate, 0.5);
    // Oscillator.
    double x = 0;
    switch (in.wave) {
      case Wave::Sine: x = std::sin(kTwoPi * phase); break;
      case Wave::Square: {
        const double pw = in.pulseWidth;
        // The wave rises at phase 0 and falls at phase pw. The second correction shifts the phase
        // so that the fall lands on 0: with pw 0.25 and phase 0.25, fmod(1.0, 1.0) is 0.
        x = (phase < pw ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(std::fmod(phase + 1 - pw, 1.0), dt);
        if (detune != 0) {
          x += (phase2 < pw ? 1.0 : -1.0) + polyBlep(phase2, dt * detune) -
               polyBlep(std::fmod(phase2 + 1 - pw, 1.0), dt * detune);
          x *= 0.5;
        }
        break;
      }
      // A triangle has corners but no steps, so it needs no correction.
      case Wave::Triangle: x = 4 * std::abs(phase - 0.5) - 1; break;
      case Wave::Saw:
        // The saw drops from 1 to -1 at the wrap, hence the minus sign.
        x = 2 * phase - 1 - polyBlep(phase, dt);
        if (detune != 0) x = 0.5 * (x + 2 * phase2 - 1 - polyBlep(phase2, dt * detune));
        break;
      case Wave::Noise: x = hold; break;
      case Wave::Fm: {
        // The modulation depth starts at fmIndex and falls towards fmIndex * fmSustain, with
        // fmDecay as the time constant in seconds.
        const double index = in.fmIndex * (in.fmSustain + (1 - in.fmSustain) * std::exp(-t / in.fmDecay));
        x = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
        modPhase += freq * in.fmRatio / kRate;
        modPhase -= std::floor(modPhase);
        break;
      }
    }
    if (in.wave == Wave::Noise) {
      // Noise holds each random value until the phase wraps, twice per cycle of the note, so
      // higher notes give brighter noise.
      phase += 2 * freq / kRate;
      if (phase >= 1) {
        phase -= std::floor(phase);
        hold = rng.next();
      }
    } else {
      phase += freq / kRate;
      phase -= std::floor(phase);
      if (detune != 0) {
        phase2 += freq * detune / kRate;
        phase2 -= std::floor(phase2);
      }
    }
    // Envelope.
    const double fi = static_cast<double>(i);
    // A straight rise to 1 over the attack, then an exponential fall towards the sustain level.
    // The two meet at 1 when fi equals attack.
    if (i < gate) {
      if (fi < attack) {
        level = fi / attack;
      } else {
        level = in.sustain + (1 - in.sustain) * std::exp(-(fi - attack) * decayRate);
      }
    } else {
      // The level is caught on the first frame after the gate, so a note let go in mid-attack or
      // mid-decay fades from where it stood, without a jump.
      if (releaseFrom < 0) releaseFrom = level;
      level = releaseFrom * std::exp(-(fi - static_cast<double>(gate)) * releaseRate);
    }
    // Filter.
    if (filtered) {
      // The coefficients need tan() and exp2(), so they are refreshed only every 16 frames. Frame
      // 0 is among them, which sets the filter before its first run.
      if (i % 16 == 0) {
        const double env = in.filterEnv * std::exp(-t / std::max(in.filterDecay, 0.001));
        // The envelope counts octaves: a filterEnv of 2 opens the filter at four times the cutoff
        // and then sinks back to it.
        filter.set(in.cutoff * std::exp2(env), in.resonance);
      }
      x = filter.run(x, in.filterMode);
    }
    out[i] = x * level;
  }
  // A short fade so that no note ends on a step.
  const std::size_t fade = std::min<std::size_t>(length, 96);
  // Counts back from the end, so the very last sample is multiplied by 0.
  for (std::size_t i = 0; i < fade; ++i) out[length - 1 - i] *= static_cast<double>(i) / fade;
  const double amp = in.gain * velocity;
  for (double& v : out) v *= amp;
  return out;
}

// ---- Music macro language ----

struct Event {
  // Times stay in ticks until forEachVoice turns them into frames. gateTicks is how long the note
  // is held, which can be shorter than the step to the next note.
  int tick = 0;
  int gateTicks = 0;
  int note = 60;  // MIDI note, or the drum's index in the kit
  double velocity = 0.8;
};

struct Score {
  std::vector<Event> events;
  int total = 0;     // ticks
  int loopTick = -1;  // the '|' mark, or -1
};

// Expands [ ... ]n repeats (nested).
std::string expandRepeats(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '[') {
      int depth = 1;
      std::size_t j = i + 1;
      while (j < s.size() && depth > 0) {
        if (s[j] == '[') ++depth;
        if (s[j] == ']') --depth;
        ++j;
      }
      if (depth != 0) throw SynthError("unbalanced [ in score");
      // j is already one past the matching bracket. For "[c d]3" it is 5, so the body is the 3
      // characters from index 1, and its inner repeats are expanded first.
      const std::string body = expandRepeats(s.substr(i + 1, j - i - 2));
      int count = 0;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) count = count * 10 + (s[j++] - '0');
      // A missing count and a count of 0 both mean two passes.
      if (count == 0) count = 2;
      // The space keeps the last note of a copy apart from what follows, so that a dot or sharp
      // sign after the repeat cannot attach to it.
      for (int k = 0; k < count; ++k) out += body + " ";
      i = j;
    } else if (s[i] == ']') {
      throw SynthError("unbalanced ] in score");
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Reads the score in one pass with a cursor, i, which the lambdas below share and advance. A kit
// changes the meaning of letters: without one, a to g are notes; with one, only the letters of its
// drums sound.
Score parseScore(const std::string& text, const std::vector<Drum>& kit) {
  const std::string s = expandRepeats(text);
  Score score;
  int octave = 4, length = 48, volume = 12, quantise = 7, tick = 0;
  std::size_t i = 0;
  std::vector<std::size_t> lastNotes;  // events of the previous note or chord, for ties
  // Reads digits at the cursor, or returns the fallback and leaves the cursor where it is.
  const auto number = [&](int fallback) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return fallback;
    int v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
    return v;
  };
  // A length n is a fraction of a whole note and must divide kTicksPerWhole exactly, or tracks
  // would drift apart. Without digits the current default applies. Each dot adds half of the last
  // addition: 48 ticks with two dots make 48 + 24 + 12 = 84.
  const auto duration = [&]() {
    int ticks = length;
    if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      const int n = number(4);
      if (n <= 0 || kTicksPerWhole % n != 0) throw SynthError("length " + std::to_string(n) + " is not a whole tick count");
      ticks = kTicksPerWhole / n;
    }
    int add = ticks;
    while (i < s.size() && s[i] == '.') {
      ++i;
      add /= 2;
      ticks += add;
    }
    return ticks;
  };
  // Octaves start at c, so o4 c is 60 and o4 a is 69. Signs after the letter stack up.
  const auto pitch = [&](char c, int oct) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    int n = (oct + 1) * 12 + semis[c - 'a'];
    while (i < s.size() && (s[i] == '+' || s[i] == '#' || s[i] == '-')) n += s[i++] == '-' ? -1 : 1;
    return n;
  };
  const auto drumIndex = [&](char c) -> int {
    for (std::size_t k = 0; k < kit.size(); ++k)
      if (kit[k].letter == c) return static_cast<int>(k);
    return -1;
  };
  // Starts all the notes on the same tick and then moves time on once. Notes are held for quantise
  // eighths of their length: 48 ticks at 7 give 42. An empty list acts as a rest.
  const auto emit = [&](const std::vector<int>& notes, int ticks) {
    lastNotes.clear();
    for (int n : notes) {
      lastNotes.push_back(score.events.size());
      score.events.push_back({tick, std::max(1, ticks * quantise / 8), n, volume / 15.0});
    }
    tick += ticks;
  };
  while (i < s.size()) {
    const char c = s[i++];
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    // Drums are looked up before commands, so a kit that uses a command's letter, such as 'r',
    // hides that command.
    if (!kit.empty() && drumIndex(c) >= 0) {
      emit({drumIndex(c)}, duration());
    } else if (kit.empty() && c >= 'a' && c <= 'g') {
      // The pitch is read in its own statement because both calls move the cursor, and C++ does
      // not fix the order in which arguments are evaluated. The signs must come before the length.
      const int n = pitch(c, octave);
      emit({n}, duration());
    } else if (c == '{') {
      std::vector<int> notes;
      // A copy, so octave changes inside the braces end with the chord.
      int oct = octave;
      while (i < s.size() && s[i] != '}') {
        const char d = s[i++];
        if (std::isspace(static_cast<unsigned char>(d))) continue;
        if (d == '>') ++oct;
        else if (d == '<') --oct;
        else if (kit.empty() && d == 'o') oct = number(4);
        else if (kit.empty() && d >= 'a' && d <= 'g') notes.push_back(pitch(d, oct));
        else if (!kit.empty() && drumIndex(d) >= 0) notes.push_back(drumIndex(d));
        else throw SynthError(std::string("unexpected '") + d + "' in a chord");
      }
      if (i >= s.size()) throw SynthError("unbalanced { in score");
      ++i;
      emit(notes, duration());
    } else if (c == 'r') {
      // With no notes left to extend, a tie after a rest only lets time pass.
      lastNotes.clear();
      tick += duration();
    } else if (c == '^') {
      const int ticks = duration();
      for (std::size_t e : lastNotes) {
        Event& ev = score.events[e];
        // The gate is worked out again from the note's start to its new end: 48 ticks tied to 48
        // more at quantise 7 are held for 84, not 42 + 42 with a gap between. lastNotes is kept,
        // so ties can be chained.
        ev.gateTicks = std::max(1, (tick + ticks - ev.tick) * quantise / 8);
      }
      tick += ticks;
    } else if (c == 'o') {
      octave = number(4);
    } else if (c == '>') {
      ++octave;
    } else if (c == '<') {
      --octave;
    } else if (c == 'l') {
      // The new default takes dots as well; a bare 'l' leaves it unchanged.
      length = duration();
    } else if (c == 'v') {
      volume = std::clamp(number(12), 0, 15);
    } else if (c == 'q') {
      quantise = std::clamp(number(7), 1, 8);
    } else if (c == '|') {
      if (score.loopTick >= 0) throw SynthError("two loop marks in one track");
      // Commands and notes do not stop at the mark; it only records the current tick.
      score.loopTick = tick;
    } else {
      throw SynthError(std::string("unexpected '") + c + "' in score");
    }
  }
  score.total = tick;
  return score;
}

// ---- Piece rendering ----

struct Timeline {
  std::vector<Score> scores;
  int total = 0, loopTick = -1;
  std::size_t framesPerTick = 0;
};

// Looping pieces need every track to be as long as the others, with the loop mark at the same place.
Timeline prepare(const Piece& piece, bool aligned = true) {
  Timeline t;
  // Rounded to whole frames, so that each tick falls on an exact frame and loop points add up. The
  // tempo may shift very slightly as a result. A beat is a quarter of a whole note.
  t.framesPerTick = static_cast<std::size_t>(std::lround(kRate * 60.0 * 4 / (piece.bpm * kTicksPerWhole)));
  for (std::size_t k = 0; k < piece.tracks.size(); ++k) {
    Score s = parseScore(piece.tracks[k].score, piece.tracks[k].kit);
    // Track 0 sets the lengths that the others must match. When alignment is not asked for, the
    // longest track and the latest loop mark win.
    if (k == 0 || !aligned) {
      t.total = std::max(t.total, s.total);
      t.loopTick = std::max(t.loopTick, s.loopTick);
    } else if (s.total != t.total || s.loopTick != t.loopTick) {
      throw SynthError("track " + std::to_string(k) + " has " + std::to_string(s.total) + " ticks (loop at " +
                       std::to_string(s.loopTick) + "), track 0 has " + std::to_string(t.total) + " (loop at " +
                       std::to_string(t.loopTick) + ")");
    }
    t.scores.push_back(std::move(s));
  }
  return t;
}

// A note rendered for the mix: where it starts and its samples, with its pan and echo send.
template <typename Sink>
void forEachVoice(const Piece& piece, const Timeline& t, Sink&& sink) {
  for (std::size_t k = 0; k < piece.tracks.size(); ++k) {
    const Track& track = piece.tracks[k];
    std::uint32_t n = 0;
    for (const Event& e : t.scores[k].events) {
      const std::size_t start = static_cast<std::size_t>(e.tick) * t.framesPerTick;
      const std::size_t gate = static_cast<std::size_t>(e.gateTicks) * t.framesPerTick;
      // The seed depends only on the track and on the event's place in it, so noise differs
      // between hits but is the same in every render. The layers of one drum hit share it.
      const std::uint32_t seed = static_cast<std::uint32_t>(k * 7919 + 1) * 2654435761u + ++n * 40503u;
      if (!track.kit.empty()) {
        const Drum& d = track.kit[static_cast<std::size_t>(e.note)];
        for (const Instrument& layer : d.layers)
          sink(e.tick, start, renderVoice(layer, d.note, gate, e.velocity, seed), layer);
      } else {
        // Transposition applies to melodic tracks only; drums play at the note set in the kit.
        sink(e.tick, start, renderVoice(track.instrument, e.note + track.transpose, gate, e.velocity, seed),
             track.instrument);
      }
    }
  }
}

struct Echo {
  // Delay lines for the two sides, with pos the shared read and write place. left must stay
  // declared before right, whose size is taken from it.
  std::vector<double> left, right;
  std::size_t pos = 0;
  double feedback, level, lowL = 0, lowR = 0;
  // At least one frame long, even for zero seconds, so that pos has a place to point to.
  Echo(double seconds, double fb, double lvl)
      : left(std::max<std::size_t>(1, static_cast<std::size_t>(seconds * kRate))),
        right(left.size()),
        feedback(fb),
        level(lvl) {}
  // Adds the echo of `send` (mono) into the stereo buffer `out` (interleaved) from frame `from`.
  void run(const std::vector<double>& send, std::vector<double>& out, std::size_t from) {
    for (std::size_t i = 0; i < send.size(); ++i) {
      // The old values are read before being overwritten, which makes the delay exactly the length
      // of the line.
      const double l = left[pos], r = right[pos];
      lowL += 0.35 * (r - lowL);  // darker with every repeat
      lowR += 0.35 * (l - lowR);
      // The send enters on the left only and each side feeds the other, so repeats alternate:
      // left, right, left. The state outlives the call, and a further call carries on where this
      // one stopped.
      left[pos] = send[i] + feedback * lowL;
      right[pos] = feedback * lowR;
      out[2 * (from + i)] += level * l;
      out[2 * (from + i) + 1] += level * r;
      if (++pos == left.size()) pos = 0;
    }
  }
};

void addVoice(std::vector<double>& mix, std::vector<double>& send, std::size_t at, const std::vector<double>& v,
              const Instrument& in, std::size_t wrapFrom, std::size_t period) {
  // Pan -1 to 1 becomes an angle from 0 to a quarter turn, for equal power across the field. The
  // factor sqrt(2) makes the centre gain 1 on both sides and a hard-panned one about 1.41.
  const double angle = (std::clamp(in.pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
  const double gl = std::cos(angle) * std::numbers::sqrt2, gr = std::sin(angle) * std::numbers::sqrt2;
  const std::size_t frames = send.size();
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::size_t f = at + i;
    // With a period of 1000 and wrapFrom 0, frame 1030 lands on 30. A period of 0 turns wrapping
    // off, and samples past the end are dropped.
    if (period != 0 && f >= wrapFrom + period) f = wrapFrom + (f - wrapFrom) % period;
    if (f >= frames) break;
    mix[2 * f] += v[i] * gl;
    mix[2 * f + 1] += v[i] * gr;
    // The echo send is taken before panning, so the echo does not follow the voice's position.
    send[f] += v[i] * in.echo;
  }
}

Render finish(std::vector<double> stereo, const Piece& piece) {
  Render r;
  if (piece.stereo) {
    r.samples = std::move(stereo);
    r.channels = 2;
  } else {
    r.channels = 1;
    r.samples.resize(stereo.size() / 2);
    // Averaging keeps a centred voice at its own level, since both of its gains are 1.
    for (std::size_t i = 0; i < r.samples.size(); ++i) r.samples[i] = 0.5 * (stereo[2 * i] + stereo[2 * i + 1]);
  }
  return r;
}

}  // namespace

// Returns the intro followed by one pass of the loop, with the rewind point between them. Tails
// and echoes from the end of the loop are folded into its beginning, so that jumping back is
// seamless.
Render renderLoop(const Piece& piece) {
  const Timeline t = prepare(piece);
  if (t.loopTick < 0) throw SynthError("a looping piece needs a loop mark '|'");
  if (t.total % kTicksPerWhole != 0 || t.loopTick % kTicksPerWhole != 0)
    throw SynthError("the piece or its loop does not end on a bar line");
  const std::size_t intro = static_cast<std::size_t>(t.loopTick) * t.framesPerTick;
  const std::size_t period = static_cast<std::size_t>(t.total - t.loopTick) * t.framesPerTick;
  if (period == 0) throw SynthError("the loop is empty");
  std::vector<double> introMix(2 * intro), introSend(intro), loopMix(2 * period), loopSend(period);
  forEachVoice(piece, t, [&](int tick, std::size_t start, const std::vector<double>& v, const Instrument& in) {
    // Checked for the notes of the intro as well as those of the loop.
    if (v.size() > period) throw SynthError("a note outlasts the loop");
    if (tick < t.loopTick) {
      addVoice(introMix, introSend, start, v, in, 0, 0);  // its tail past the intro is dropped
    } else {
      // The loop has its own buffer starting at 0, hence the subtraction. A tail that passes the
      // end wraps round to the start.
      addVoice(loopMix, loopSend, start - intro, v, in, 0, period);
    }
  });
  Echo echo(piece.echoTime, piece.echoFeedback, piece.echoLevel);
  // The three echo runs share one delay line, so their order matters: the intro first, then a
  // discarded pass, then the pass that is kept.
  echo.run(introSend, introMix, 0);
  std::vector<double> scratch(2 * period);
  echo.run(loopSend, scratch, 0);  // the first pass fills the echo with the loop's own end
  echo.run(loopSend, loopMix, 0);
  // The intro's last moment blends into what precedes the rewind point, so that the first pass
  // into the loop joins as smoothly as every later one.
  const std::size_t blend = std::min<std::size_t>({intro, period, kRate / 50});
  for (std::size_t i = 0; i < blend; ++i) {
    // A weight that climbs smoothly from near 0 to near 1 along half a cosine.
    const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(i) + 0.5) / blend);
    for (std::size_t c = 0; c < 2; ++c) {
      double& a = introMix[2 * (intro - blend + i) + c];
      a = a * (1 - w) + loopMix[2 * (period - blend + i) + c] * w;
    }
  }
  introMix.insert(introMix.end(), loopMix.begin(), loopMix.end());
  Render r = finish(std::move(introMix), piece);
  r.rewindPoint = static_cast<std::uint32_t>(intro);
  r.framesPerBar = static_cast<std::uint32_t>(kTicksPerWhole * t.framesPerTick);
  return r;
}

// Plays the intro and then the given number of passes in one stretch. Without a loop mark the
// whole piece repeats. loops must not be negative, as it is converted to an unsigned count.
Render renderStraight(const Piece& piece, int loops) {
  const Timeline t = prepare(piece);
  const int loopTick = std::max(t.loopTick, 0);
  const std::size_t intro = static_cast<std::size_t>(loopTick) * t.framesPerTick;
  const std::size_t period = static_cast<std::size_t>(t.total - loopTick) * t.framesPerTick;
  const std::size_t frames = intro + period * static_cast<std::size_t>(loops);
  std::vector<double> mix(2 * frames), send(frames);
  forEachVoice(piece, t, [&](int tick, std::size_t start, const std::vector<double>& v, const Instrument& in) {
    if (tick < loopTick) {
      addVoice(mix, send, start, v, in, 0, 0);
    } else {
      // Each voice is rendered once and added to every pass. Tails ring on into the next pass, and
      // those of the last are cut at the end.
      for (int k = 0; k < loops; ++k) addVoice(mix, send, start + period * static_cast<std::size_t>(k), v, in, 0, 0);
    }
  });
  Echo echo(piece.echoTime, piece.echoFeedback, piece.echoLevel);
  echo.run(send, mix, 0);
  Render r = finish(std::move(mix), piece);
  if (t.loopTick >= 0) r.rewindPoint = static_cast<std::uint32_t>(intro);
  r.framesPerBar = static_cast<std::uint32_t>(kTicksPerWhole * t.framesPerTick);
  return r;
}

// Walks the voices twice: first to find how long the longest tail runs, then to mix into buffers
// of the right size. The echo allowance counts the repeats needed to reach 0.001, about 10 at
// feedback 0.5 plus one for the first, so feedback must be below 1.
Render renderOnce(const Piece& piece) {
  const Timeline t = prepare(piece, false);
  if (t.loopTick >= 0) throw SynthError("a one-shot sound has a loop mark");
  std::size_t frames = static_cast<std::size_t>(t.total) * t.framesPerTick;
  forEachVoice(piece, t, [&](int, std::size_t start, const std::vector<double>& v, const Instrument&) {
    frames = std::max(frames, start + v.size());
  });
  // Room for the echo to die away (to -60 dB).
  if (piece.echoLevel > 0 && piece.echoFeedback > 0)
    frames += static_cast<std::size_t>(piece.echoTime * kRate * (1 + std::log(0.001) / std::log(piece.echoFeedback)));
  std::vector<double> mix(2 * frames), send(frames);
  forEachVoice(piece, t, [&](int, std::size_t start, const std::vector<double>& v, const Instrument& in) {
    addVoice(mix, send, start, v, in, 0, 0);
  });
  Echo echo(piece.echoTime, piece.echoFeedback, piece.echoLevel);
  echo.run(send, mix, 0);
  // Trim what lies below -60 dB of the peak at the end, and fade the last 5 ms.
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  // A silent mix has peak 0 and is trimmed to nothing.
  std::size_t end = frames;
  while (end > 0 && std::abs(mix[2 * end - 1]) <= peak * 0.001 && std::abs(mix[2 * end - 2]) <= peak * 0.001) --end;
  mix.resize(2 * end);
  const std::size_t fade = std::min<std::size_t>(end, kRate / 200);
  for (std::size_t i = 0; i < fade; ++i) {
    const double w = static_cast<double>(i) / fade;
    mix[2 * (end - 1 - i)] *= w;
    mix[2 * (end - 1 - i) + 1] *= w;
  }
  return finish(std::move(mix), piece);
}

double normalise(Render& render, std::optional<double> rms, double peak) {
  double top = 0, sum = 0;
  for (double v : render.samples) {
    top = std::max(top, std::abs(v));
    sum += v * v;
  }
  if (top == 0) return 1;
  double gain = peak / top;
  // The lower gain wins, so an rms target never pushes samples over the peak. With top 0.5 and
  // peak 0.9 the limit is 1.8; raising an rms of 0.1 to 0.12 needs just 1.2, which is used.
  if (rms) gain = std::min(gain, *rms / std::sqrt(sum / static_cast<double>(render.samples.size())));
  for (double& v : render.samples) v *= gain;
  return gain;
}

// Full scale is 32767 both ways, so -1 becomes -32767 and the range stays symmetrical. Louder
// samples are clamped instead of wrapping round.
std::vector<std::int16_t> quantise(const Render& render, double gain) {
  std::vector<std::int16_t> out(render.samples.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(render.samples[i] * gain * 32767), -32767L, 32767L));
  return out;
}

Sound makeSound(const SoundDef& def) {
  Render r = def.music ? renderLoop(def.piece) : renderOnce(def.piece);
  Sound s;
  s.name = def.name;
  s.channels = r.channels;
  s.gain = normalise(r, def.rms, def.peak);
  // normalise has already scaled the samples in r, so the gain here is 1; s.gain only records what
  // was applied.
  s.pcm = quantise(r, 1);
  s.rewindPoint = r.rewindPoint;
  s.framesPerBar = r.framesPerBar;
  return s;
}

std::vector<std::uint8_t> encodeWav(const Sound& sound) {
  std::vector<std::uint8_t> out;
  out.reserve(44 + sound.pcm.size() * 2);
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  const auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(t[k]));
  };
  const std::uint32_t data = static_cast<std::uint32_t>(sound.pcm.size() * 2);
  const std::uint32_t channels = static_cast<std::uint32_t>(sound.channels);
  tag("RIFF");
  // The size leaves out the 8 bytes of the tag and the size field: 44 - 8 = 36, plus the samples.
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(kRate, 4);
  put(kRate * 2 * channels, 4);
  put(2 * channels, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (std::int16_t v : sound.pcm) put(static_cast<std::uint16_t>(v), 2);
  return out;
}

// ---- Chord helpers ----

namespace {

struct Chord {
  int root = 0;  // pitch class
  // Semitones above the root. seventh holds a value even when hasSeventh is false, and chordPart's
  // '7' step uses it regardless; only chordPad asks for the flag.
  int third = 4, fifth = 7, seventh = 10;
  bool hasSeventh = false;
};

Chord parseChord(const std::string& name) {
  static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw SynthError("bad chord '" + name + "'");
  Chord c;
  c.root = pcs[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) c.root += name[i++] == '#' ? 1 : -1;
  // Brings the root back into 0 to 11: "Cb" goes from -1 to 11 and "B#" from 12 to 0.
  c.root = (c.root + 12) % 12;
  const std::string q = name.substr(i);
  if (q == "" ) {
  } else if (q == "m") { c.third = 3; }
  else if (q == "7") { c.hasSeventh = true; }
  else if (q == "m7") { c.third = 3; c.hasSeventh = true; }
  else if (q == "maj7") { c.seventh = 11; c.hasSeventh = true; }
  else if (q == "sus4") { c.third = 5; }
  else if (q == "sus2") { c.third = 2; }
  else if (q == "dim") { c.third = 3; c.fifth = 6; c.seventh = 9; }
  else if (q == "add9") { c.seventh = 14; c.hasSeventh = true; }
  else throw SynthError("bad chord '" + name + "'");
  return c;
}

// Spells out the octave each time, so 61 gives "o4c+" whatever octave the score is in. Outside a
// chord, that octave then stays in force for the text after it.
std::string noteName(int midi) {
  static const char* names[12] = {"c", "c+", "d", "d+", "e", "f", "f+", "g", "g+", "a", "a+", "b"};
  return "o" + std::to_string(midi / 12 - 1) + names[midi % 12];
}

// Never returns an empty word, which lets chordPart read step[0] directly.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

// Plays the whole pattern once per chord. A step is a letter for the chord tone and then a length,
// copied as it stands for the parser to check. "Am" with "R8 5" at octave 3 gives "o3a8 o4e ".
std::string chordPart(const std::vector<std::string>& chords, const std::string& pattern, int octave) {
  const std::vector<std::string> steps = split(pattern);
  std::string out;
  for (const std::string& name : chords) {
    const Chord c = parseChord(name);
    const int root = (octave + 1) * 12 + c.root;
    for (const std::string& step : steps) {
      const char d = step[0];
      const std::string len = step.substr(1);
      int n = root;
      switch (d) {
        case 'R': n = root; break;
        case '3': n = root + c.third; break;
        case '5': n = root + c.fifth; break;
        case '7': n = root + c.seventh; break;
        case 'O': n = root + 12; break;
        case 'H': n = root + c.third + 12; break;
        case 'F': n = root + c.fifth - 12; break;
        // A rest has no pitch, so continue moves on to the next step, past the line that adds a
        // note name.
        case 'r': out += "r" + len + " "; continue;
        default: throw SynthError("bad pattern step '" + step + "'");
      }
      out += noteName(n) + len + " ";
    }
  }
  return out;
}

std::string chordPad(const std::vector<std::string>& chords, const std::string& rhythm, int octave) {
  const std::vector<std::string> lengths = split(rhythm);
  std::string out;
  const int low = (octave + 1) * 12 + 5;  // voiced between F and the E above
  for (const std::string& name : chords) {
    const Chord c = parseChord(name);
    std::vector<int> tones = {c.root, c.root + c.third, c.root + c.fifth};
    if (c.hasSeventh) tones.push_back(c.root + c.seventh);
    std::string chord = "{";
    for (int pc : tones) {
      // Folds each tone into the 12 notes from low up, so successive chords stay in one register.
      // The second modulo is needed because % keeps the sign: with low 53 and tone 0, -53 % 12 is
      // -5, which becomes 7 and gives note 60.
      int n = low + ((pc - low) % 12 + 12) % 12;
      chord += noteName(n);
    }
    chord += "}";
    for (const std::string& len : lengths) out += chord + len + " ";
  }
  return out;
}

}  // namespace pendulum::sample_sound
