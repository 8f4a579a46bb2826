#pragma once
// A small synthesizer and sequencer for the sample game's sounds.
//
// Instruments are oscillators (sine, square/pulse, triangle, saw, noise, two-operator FM) shaped by
// an ADSR envelope, a resonant filter with its own envelope, pitch sweeps and vibrato. Tracks are
// written in a short music macro language (see README.md); a piece is a tempo, its tracks and an
// echo. Every sound is rendered with double arithmetic and a private random generator, so the same
// program always writes the same bytes.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendulum::sample_sound {

inline constexpr int kRate = 44100;
inline constexpr int kTicksPerWhole = 192;  // one 4/4 bar

enum class Wave { Sine, Square, Triangle, Saw, Noise, Fm };
enum class FilterMode { Low, High, Band };

struct Instrument {
  Wave wave = Wave::Square;
  double pulseWidth = 0.5;   // Square: the high part of the period
  double detuneCents = 0;    // a second oscillator this far above the first (0: none)
  double fmRatio = 1, fmIndex = 0, fmDecay = 0.3, fmSustain = 0;  // Fm: modulator
  double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.08;  // seconds; decay and
                                                                        // release to -60 dB
  FilterMode filterMode = FilterMode::Low;
  double cutoff = 18000, resonance = 0;  // Hz; 0 .. 0.9
  double filterEnv = 0, filterDecay = 0.2;  // octaves added to the cutoff at the start, decaying
  double sweepFrom = 0, sweepTo = 0, sweepTime = 0;  // pitch offset in semitones, from -> to
  bool sweepLinear = false;                           // else exponential approach
  double vibratoDepth = 0, vibratoRate = 5.5, vibratoDelay = 0.2;  // semitones, Hz, seconds
  double gain = 0.2, pan = 0, echo = 0;  // pan -1 (left) .. 1 (right); echo send 0 .. 1
};

// One drum of a kit: the letter that plays it in a drum track, its pitch and its layers.
struct Drum {
  char letter = 0;
  int note = 60;  // MIDI note number of every layer
  std::vector<Instrument> layers;
};

struct Track {
  Instrument instrument;
  std::string score;            // music macro language
  std::vector<Drum> kit;        // non-empty: a drum track, letters play drums
  int transpose = 0;            // semitones
};

struct Piece {
  double bpm = 120;
  std::vector<Track> tracks;
  double echoTime = 0.3, echoFeedback = 0.35, echoLevel = 0.5;  // seconds; ping-pong echo
  bool stereo = true;
};

struct SynthError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A rendered sound before quantisation: interleaved stereo in [-1, 1] (or mono).
struct Render {
  std::vector<double> samples;
  int channels = 2;
  std::optional<std::uint32_t> rewindPoint;  // frames; music only
  std::uint32_t framesPerBar = 0;            // music only
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// A piece whose tracks mark their loop start with '|': intro, then the loop whose notes and
// echoes wrap around its end, so that the end continues seamlessly into the rewind point.
Render renderLoop(const Piece& piece);
// The same piece played straight through: intro, then the loop `loops` times, nothing wrapped
// (tails are cut at the end). A loop that was rendered right equals every later pass of this.
Render renderStraight(const Piece& piece, int loops);
// A one-shot piece (no '|'): played to the end of its last note's release, silence trimmed.
Render renderOnce(const Piece& piece);

// Scales a render so its RMS is `rms` (when given) without its peak passing `peak`, then rounds to
// 16 bits. Returns the gain used, so that a second render can be scaled the same way.
double normalise(Render& render, std::optional<double> rms, double peak);
std::vector<std::int16_t> quantise(const Render& render, double gain);

// The catalogue of the sample game.
struct SoundDef {
  std::string name;
  bool music = false;
  Piece piece;
  double peak = 0.5;              // highest sample after scaling
  std::optional<double> rms;      // loudness target (music)
};
std::vector<SoundDef> catalogue();

struct Sound {
  std::string name;
  int channels = 2;
  std::vector<std::int16_t> pcm;  // interleaved
  std::optional<std::uint32_t> rewindPoint;
  std::uint32_t framesPerBar = 0;
  double gain = 1;
};
Sound makeSound(const SoundDef& def);
std::vector<std::uint8_t> encodeWav(const Sound& sound);

// Chord-based helpers for writing parts: `chords` is a list of chord names, one per bar ("C",
// "Am", "F#m7", "Bbmaj7", "Gsus4", "Bdim", "E7"); `pattern` is one bar of degrees with lengths:
// R (root), 3, 5, 7 (the chord's third, fifth, seventh), O (root an octave up), H (third an
// octave up), r (rest), each followed by an optional length such as 8 or 16. (separated by spaces).
std::string chordPart(const std::vector<std::string>& chords, const std::string& pattern, int octave);
// Whole chords (all tones at once) in the given rhythm, e.g. "2 2" or "4. 8 2".
std::string chordPad(const std::vector<std::string>& chords, const std::string& rhythm, int octave);

}  // namespace pendulum::sample_sound
