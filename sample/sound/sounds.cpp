// The sample game's sounds: effects as short one-shot pieces, music as looping pieces. Every
// piece here is original.
#include <algorithm>
#include <string>
#include <vector>

#include "synth.h"

namespace pendulum::sample_sound {

namespace {

// ---- Instruments ----

Instrument square(double pw, double gain) {
  Instrument i;
  i.wave = Wave::Square;
  i.pulseWidth = pw;
  i.gain = gain;
  return i;
}

// Builds on square() and then shapes the envelope, filter and vibrato. The gain of 0.16 suits a
// voice among several in a music mix; effects that reuse this instrument raise it to 0.4 or more.
Instrument lead(double pw, double pan = 0.1) {
  Instrument i = square(pw, 0.16);
  i.attack = 0.004;
  i.decay = 0.4;
  i.sustain = 0.65;
  i.release = 0.09;
  i.cutoff = 5200;
  i.vibratoDepth = 0.18;
  i.vibratoDelay = 0.18;
  i.pan = pan;
  i.echo = 0.35;
  return i;
}

// Stage 2, the boss piece and the ending each take a copy and change it for their own saw, stab
// and horn, so an edit here reaches those pieces as well as the title melody.
Instrument brass() {
  Instrument i;
  i.wave = Wave::Saw;
  i.detuneCents = 9;
  i.attack = 0.03;
  i.decay = 0.5;
  i.sustain = 0.7;
  i.release = 0.12;
  i.cutoff = 1500;
  i.filterEnv = 1.6;
  i.filterDecay = 0.18;
  i.vibratoDepth = 0.12;
  i.gain = 0.17;
  i.echo = 0.3;
  i.pan = -0.1;
  return i;
}

// The wave is the caller's choice, while the filter settings stay the same. The pulse width is set
// for the callers that ask for Square.
Instrument bass(Wave w = Wave::Saw) {
  Instrument i;
  i.wave = w;
  i.pulseWidth = 0.5;
  i.attack = 0.003;
  i.decay = 0.25;
  i.sustain = 0.55;
  i.release = 0.04;
  i.cutoff = 600;
  i.filterEnv = 2.2;
  i.filterDecay = 0.09;
  i.resonance = 0.35;
  i.gain = 0.34;
  return i;
}

Instrument fmBass() {
  Instrument i;
  i.wave = Wave::Fm;
  i.fmRatio = 1;
  i.fmIndex = 2.6;
  i.fmDecay = 0.12;
  i.fmSustain = 0.2;
  i.attack = 0.002;
  i.decay = 0.3;
  i.sustain = 0.4;
  i.release = 0.05;
  i.gain = 0.36;
  return i;
}

// Has the lowest gain of the instrument helpers and a slow attack, so it stays behind the melody.
// Pieces vary the cutoff to make it darker (700 for the boss) or brighter (2000 for stage 1).
Instrument pad(double cutoff = 1400) {
  Instrument i;
  i.wave = Wave::Saw;
  i.detuneCents = 14;
  i.attack = 0.35;
  i.decay = 1.5;
  i.sustain = 0.8;
  i.release = 0.6;
  i.cutoff = cutoff;
  i.gain = 0.055;
  i.echo = 0.3;
  return i;
}

// With a sustain of 0 each note dies away by its decay, even when the score holds it longer, which
// keeps fast patterns separate.
Instrument arp(double pan) {
  Instrument i = square(0.5, 0.075);
  i.attack = 0.002;
  i.decay = 0.16;
  i.sustain = 0;
  i.release = 0.05;
  i.cutoff = 4000;
  i.pan = pan;
  i.echo = 0.45;
  return i;
}

// A modulator ratio of 3.5 is not a whole number, so the FM partials fall off the harmonic series
// and sound metallic. fmBass() uses a ratio of 1 and stays harmonic.
Instrument bell(double pan) {
  Instrument i;
  i.wave = Wave::Fm;
  i.fmRatio = 3.5;
  i.fmIndex = 1.8;
  i.fmDecay = 0.35;
  i.attack = 0.002;
  i.decay = 1.6;
  i.sustain = 0;
  i.release = 0.5;
  i.gain = 0.11;
  i.pan = pan;
  i.echo = 0.4;
  return i;
}

Instrument flute() {
  Instrument i;
  i.wave = Wave::Triangle;
  i.attack = 0.05;
  i.decay = 0.8;
  i.sustain = 0.75;
  i.release = 0.2;
  i.vibratoDepth = 0.2;
  i.vibratoDelay = 0.25;
  i.vibratoRate = 5;
  i.gain = 0.26;
  i.echo = 0.35;
  return i;
}

Instrument sub() {
  Instrument i;
  i.wave = Wave::Sine;
  i.attack = 0.02;
  i.decay = 2;
  i.sustain = 0.8;
  i.release = 0.3;
  i.gain = 0.3;
  return i;
}

// One-shot noise for drums and effects. Sustain is 0 and the release equals the decay, so a burst
// whose note ends early still fades at about its own pace instead of being cut off.
Instrument noise(double cutoff, FilterMode mode, double decay, double gain) {
  Instrument i;
  i.wave = Wave::Noise;
  i.filterMode = mode;
  i.cutoff = cutoff;
  i.attack = 0.001;
  i.decay = decay;
  i.sustain = 0;
  i.release = decay;
  i.gain = gain;
  return i;
}

// A sine whose pitch starts `drop` semitones up and falls quickly, which gives the knock at the
// start of a drum. As in noise(), the release equals the decay so that short notes still ring out.
Instrument thump(double decay, double drop, double gain) {
  Instrument i;
  i.wave = Wave::Sine;
  i.attack = 0.001;
  i.decay = decay;
  i.sustain = 0;
  i.release = decay;
  i.sweepFrom = drop;
  i.sweepTime = 0.08;
  i.gain = gain;
  return i;
}

// Builds the drum set that drums() gives to a track. The letter in each entry is the one the
// scores use, as in "k8" or "{kh}16", and its list holds the layers sounded together: the snare
// 's' is a pitched body plus high noise. A new letter must be added here before a score can use
// it.
std::vector<Drum> kit() {
  Instrument hat = noise(7500, FilterMode::High, 0.05, 0.16);
  hat.pan = 0.35;
  Instrument open = noise(6500, FilterMode::High, 0.32, 0.12);
  open.pan = 0.35;
  Instrument crash = noise(4200, FilterMode::High, 1.4, 0.17);
  crash.echo = 0.2;
  crash.pan = -0.3;
  Instrument snareBody = thump(0.12, 7, 0.3);
  // Replaces the sine that thump() sets, since a triangle adds overtones to the snare's body.
  snareBody.wave = Wave::Triangle;
  Instrument snareNoise = noise(1400, FilterMode::High, 0.2, 0.4);
  snareNoise.echo = 0.15;
  Instrument tomL = thump(0.3, 5, 0.55), tomM = thump(0.26, 5, 0.5);
  tomL.pan = 0.3;
  tomM.pan = -0.3;
  return {
      {'k', 36, {thump(0.35, 26, 0.85), noise(3000, FilterMode::High, 0.012, 0.12)}},
      {'s', 52, {snareBody, snareNoise}},
      {'h', 127, {hat}},
      {'o', 127, {open}},
      {'x', 127, {crash}},
      {'t', 45, {tomL}},
      {'m', 50, {tomM}},
  };
}

// A track is either drums or a melodic part: this one leaves the instrument at its defaults and
// fills the kit, while part() sets the instrument and leaves the kit empty.
Track drums(std::string score) { return Track{{}, std::move(score), kit(), 0}; }
Track part(Instrument i, std::string score, int transpose = 0) { return Track{i, std::move(score), {}, transpose}; }

// Adds a space after each copy so that the last token of one and the first of the next stay apart.
// An n of 0 gives an empty string.
std::string rep(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s + " ";
  return out;
}

// Accents a drum line counted in sixteenths: loud on the beats, softer between, softest on the
// off-sixteenths.
std::string accent(const std::string& line) {
  std::string out;
  int pos = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    // On the last token find() returns npos, and taking the minimum with the line's size ends the
    // token at the end of the text.
    const std::size_t end = std::min(line.find(' ', i), line.size());
    const std::string token = line.substr(i, end - i);
    i = end + 1;
    // Doubled spaces, which rep() and the joined patterns leave behind, give empty tokens; they
    // are skipped so they get no accent and no time.
    if (token.empty()) continue;
    // The level comes from the position where the token starts. "{kh}16 h16 h16 h16 {sh}16" starts
    // at 0, 1, 2, 3 and 4, so it gets v13, v8, v10, v8 and v13.
    out += "v" + std::to_string(pos % 4 == 0 ? 13 : pos % 2 == 0 ? 10 : 8) + " " + token + " ";
    const bool dotted = token.back() == '.';
    // Takes the digits and dots at the end of the token: "{kh}16" leaves "16" and "k8." leaves
    // "8.".
    const std::string len = token.substr(token.find_last_not_of("0123456789.") + 1);
    // Knows sixteenths, eighths and quarters. Other lengths count as 0 and leave the position
    // where it was, which would shift the accents after them, so lines passed to accent() should
    // keep to these three.
    const int sixteenths = len.rfind("16", 0) == 0 ? 1 : len.rfind("8", 0) == 0 ? 2 : len.rfind("4", 0) == 0 ? 4 : 0;
    // A dot adds half again in whole numbers: "8." counts 2 * 3 / 2 = 3 sixteenths.
    pos += dotted ? sixteenths * 3 / 2 : sixteenths;
  }
  return out;
}

// Wraps a piece as music with a peak of 0.72, above the 0.2 to 0.6 that the effects use.
SoundDef music(std::string name, Piece p) {
  return SoundDef{std::move(name), true, std::move(p), 0.72, 0.11};
}

// ---- Music ----

SoundDef title() {
  // The intro and the loop are separate chord lists with one chord to a bar: two bars, then
  // sixteen. In each track the part before '|' must last as long as in the other tracks, and so
  // must the part after it, or the voices drift apart.
  const std::vector<std::string> intro = {"D", "A"};
  const std::vector<std::string> loop = {"D", "A", "Bm", "G", "D", "A", "G", "A",
                                         "Bm", "G", "D", "A", "G", "A", "D", "D"};
  const std::string melody =
      "o5 f+4. e8 d4 a4 | o5 e4. d8 c+4 e4 | o5 f+4. e8 d4 f+8 a8 | o5 b2 a4 g4 |"
      "o5 f+4. e8 d4 a4 | o5 e4. f+8 g4 a8 g8 | o5 g4 f+4 e4 d8 e8 | o5 a2. r4 |"
      "o6 d4. c+8 o5 b4 a4 | o5 b4. a8 g4 f+4 | o5 a4. g8 f+4 d4 | o5 e2 c+4 e4 |"
      "o5 b4. a8 b4 o6 d4 | o6 c+4. o5 b8 a4 o6 c+4 | o6 d2. o5 a8 b8 | o6 d2 r4 o5 a4";
  std::string m;
  // The bars drawn in the melody are for reading only. They become spaces here because '|' in a
  // finished score divides the intro from the loop, and each track has just one.
  for (char c : melody) m += c == '|' ? ' ' : c;
  const std::string beat = "k8 h8 s8 h8 k8 k8 s8 h8 ";
  Piece p;
  p.bpm = 126;
  // Three quarters of a beat, a dotted eighth, so the echoes land on the sixteenth grid: at 126
  // bpm about 0.357 s. It repeats the tempo as a number, so change both together.
  p.echoTime = 60.0 / 126 * 0.75;
  // In a chord pattern the first character names the chord tone and the rest is the length, so
  // "316" is tone 3 for a sixteenth. A pattern has to fill one bar: the bass line here has eight
  // eighths and the arpeggio sixteen sixteenths.
  p.tracks = {
      part(brass(), "l8 o4 a a a o5 d4. e f+ a2^4 r4 |" + m),
      part(lead(0.25, 0.2), "r1 r1 | r1 r1 r1 r1 r1 r1 r1 r1"
                            " o5 l8 [r4 f+ a r4 f+ a]2 [r4 g b r4 e a]2 [r4 f+ a r4 e a]2 o5 l4 d d c+ c+ d1"),
      part(bass(), "l8 o2 a a a o3 d4. d d o2 a2 a4 a a |" + chordPart(loop, "R8 R8 O8 R8 R8 58 O8 R8", 2)),
      part(pad(), chordPad(intro, "1", 4) + "|" + chordPad(loop, "2 2", 4)),
      part(arp(-0.4), "r1 r1 |" + chordPart(loop, "R16 316 516 O16 516 316 R16 316 516 O16 H16 O16 516 316 516 O16", 5)),
      drums("k8 k8 k8 k4. s8 s8 s16 s16 s16 s16 s16 s16 s16 s16 m8 m8 t8 t8 |" +
            rep("x8 h8 s8 h8 k8 k8 s8 h8 " + beat + beat + "k8 h8 s8 h8 k8 s16 s16 s8 s16 s16", 4)),
  };
  // Reaches the second lead by its place in the list above, so reordering the tracks would change
  // the gain of another voice. The other pieces that adjust p.tracks[...] depend on their order in
  // the same way.
  p.tracks[1].instrument.gain = 0.09;
  return music("bgm_title", p);
}

SoundDef stage1() {
  const std::vector<std::string> loop = {"E", "C#m", "A", "B", "E", "C#m", "F#m", "B",
                                         "A", "B", "G#m", "C#m", "A", "B", "E", "E"};
  const std::string melody =
      "o5 b8 b8 o6 e8 o5 b8 r8 g+8 a8 b8  o6 c+4 o5 b8 g+8 ^4 e8 f+8  o5 g+8 a8 b8 o6 c+8 o5 b4 a8 g+8 "
      "o5 f+4. e8 d+4 f+4  o5 b8 b8 o6 e8 o5 b8 r8 g+8 a8 b8  o6 e4 d+8 c+8 ^4 o5 b8 a8 "
      "o5 a8 b8 o6 c+8 d+8 e4 c+8 o5 a8  o5 b2 r8 b8 o6 c+8 d+8  o6 e4. c+8 o5 a4 o6 c+4 "
      "o6 d+4. c+8 o5 b4 f+4  o5 g+4. a8 b4 o6 d+4  o6 c+2 o5 b4 g+4  o5 a8 b8 o6 c+8 e8 ^4 c+8 e8 "
      "o6 f+8 e8 d+8 c+8 ^4 o5 b8 a8  o5 g+4 b4 o6 e4 g+4  o6 e2 r4 o5 b8 o6 d+8";
  // Sixteen sixteenths, as is the fill. Full bars keep accent()'s count on the beat from one bar
  // to the next.
  const std::string beat = "{kh}16 h16 h16 h16 {sh}16 h16 h16 {kh}16 h16 {kh}16 h16 h16 {sh}16 h16 o16 h16 ";
  const std::string fill = "{kh}16 h16 h16 h16 {sh}16 h16 h16 {kh}16 s16 s16 s16 s16 m16 m16 t16 t16 ";
  Piece p;
  p.bpm = 152;
  p.echoTime = 60.0 / 152 * 0.75;
  // The second lead rests for eight bars and then follows a chord list of its own, which repeats
  // the last eight chords of the loop and has to be kept in step with them. Only the drum loop
  // goes through accent(); the intro and its '|' stay outside, so the count starts at 0 on the
  // loop's first beat.
  p.tracks = {
      part(lead(0.25), "r1 r1 |" + melody),
      part(lead(0.125, -0.35), "r1 r1 | r1 r1 r1 r1 r1 r1 r1 r1 " + chordPart({"A", "B", "G#m", "C#m", "A", "B", "E", "E"},
                                                                              "r4 H8 r8 r4 58 r8", 4)),
      part(bass(Wave::Square), "o2 l8 [e e o3 e o2 e]4 |" + chordPart(loop, "R8 R8 O8 R8 R8 O8 R8 O8", 2)),
      part(pad(2000), "r1 r1 |" + chordPad(loop, "4. 4. 4", 4)),
      part(arp(0.45), "r1 r1 |" + chordPart(loop, "R16 516 O16 516 R16 516 O16 516 H16 516 O16 516 H16 516 O16 516", 4)),
      drums("{kx}4 k4 k4 k8 k8 {kh}16 h16 h16 h16 {sh}16 h16 h16 {kh}16 s16 s16 s16 s16 m16 m16 t16 t16 |" +
            accent(rep("{kx}16 h16 h16 h16 {sh}16 h16 h16 {kh}16 h16 {kh}16 h16 h16 {sh}16 h16 o16 h16 " + beat + beat + fill, 4))),
  };
  p.tracks[1].instrument.gain = 0.07;
  return music("bgm_stage1", p);
}

SoundDef stage2() {
  // The last chord, A, is the dominant of D minor, so the jump back to the first bar sounds like a
  // resolution.
  const std::vector<std::string> loop = {"Dm", "Bb", "C", "Am", "Dm", "Bb", "Gm", "A",
                                         "Dm", "F", "C", "Bb", "Gm", "A", "Dm", "A"};
  const std::string melody =
      "o5 d4. e8 f4 a4  o5 a+4. a8 f4 d4  o5 e4. f8 g4 e4  o5 e2. r4 "
      "o5 d4. e8 f4 a4  o5 a+4 o6 c4 d4 o5 a+4  o5 a4. g8 f4 d4  o5 c+2 e4 a4 "
      "o6 d2 o5 a4 f4  o6 c2 o5 a4 f4  o5 g4. a8 g4 e4  o5 f2 d4 f4 "
      "o5 g4. a8 a+4 o6 d4  o6 c+4. o5 a+8 a4 e4  o5 d2. r4  o5 e4 f4 g4 c+4";
  // A darker copy of the brass: the cutoff drops from 1500 to 1100 and the filter envelope from
  // 1.6 to 1.2, with resonance added.
  Instrument saw = brass();
  saw.cutoff = 1100;
  saw.filterEnv = 1.2;
  saw.resonance = 0.4;
  saw.gain = 0.16;
  const std::string beat = "k8 h8 r8 k8 s8 h8 k8 h8 ";
  Piece p;
  p.bpm = 136;
  p.echoTime = 60.0 / 136 * 0.75;
  p.echoFeedback = 0.42;
  // The intro is two bars in each track, written in different ways: the bass repeats four
  // sixteenths eight times, and the drums rest for five beats before a three-beat fill.
  p.tracks = {
      part(saw, "r1 r1 |" + melody),
      part(fmBass(), "o2 l16 [d d d d]8 |" + chordPart(loop, "R16 R16 O16 R16 R16 R16 O16 R16 R16 R16 O16 R16 F16 F16 O16 R16", 2)),
      part(pad(900), chordPad({"Dm", "Dm"}, "1", 4) + "|" + chordPad(loop, "1", 4)),
      part(bell(0.4), "r1 r1 |" + chordPart(loop, "R8 58 O8 58 H8 58 O8 58", 4)),
      drums("r1 r4 s16 s16 s16 s16 t8 t8 m8 m8 |" +
            rep("{kx}8 h8 r8 k8 s8 h8 k8 h8 " + beat + beat + "k8 h8 r8 k8 s8 s16 s16 t8 m8", 4)),
  };
  p.tracks[3].instrument.gain = 0.07;
  return music("bgm_stage2", p);
}

SoundDef boss() {
  const std::vector<std::string> loop = {"Em", "Em", "C", "B", "Em", "Em", "Am", "B",
                                         "C", "D", "Em", "Em", "C", "D", "B", "B"};
  // Two bars long and used twice in the melody. It sets its octave at the start and ends in a
  // space, so it can be joined to any phrase.
  const std::string riff = "o5 e8 e8 g8 e8 a+8 a8 g8 f+8  o5 e8 e8 g8 e8 b4 a8 f+8 ";
  const std::string melody = riff + "o5 g8 g8 o6 c8 o5 g8 o6 d+4 c8 o5 b8  o5 b2 a+4 b4 " + riff +
                             "o5 a8 a8 o6 c8 o5 a8 o6 e4 d8 c8  o5 b2 o6 d+4 f+4 "
                             "o6 c4. o5 b8 g4 e4  o5 f+4. g8 a4 d4  o5 e8 f+8 g8 a8 b8 o6 c8 d8 e8  o6 g2 f+4 e4 "
                             "o6 e4. d8 c4 o5 g4  o5 a4. b8 o6 c4 d4  o6 d+2 c4 o5 b4  o5 b8 a+8 a8 g+8 g8 f+8 f8 e8";
  Instrument l = lead(0.25);
  l.gain = 0.15;
  // With a short decay and a sustain of 0.2, even the half note at the end of the "8. 8. 8 2"
  // pattern sounds as a hit instead of a held chord.
  Instrument stab = brass();
  stab.gain = 0.1;
  stab.decay = 0.15;
  stab.sustain = 0.2;
  const std::string beat = "k16 h16 k16 h16 s16 h16 k16 h16 k16 h16 k16 k16 s16 h16 h16 h16 ";
  Piece p;
  p.bpm = 176;
  // Half a beat here, not the dotted eighth of the other pieces: about 0.17 s at 176 bpm.
  p.echoTime = 60.0 / 176 * 0.5;
  p.echoFeedback = 0.3;
  // The drum intro fills two bars: sixteen sixteenths on the toms, then eight sixteenths and
  // sixteen thirty-seconds on the snare, so the roll doubles its speed for the last two beats.
  p.tracks = {
      part(l, "r1 r1 |" + melody),
      part(bass(Wave::Saw), "o2 l16 [e]32 |" + chordPart(loop, "R16 R16 O16 R16 R16 R16 O16 R16 R16 R16 O16 R16 R16 R16 O16 R16", 1)),
      part(stab, "r1 r1 |" + chordPad(loop, "8. 8. 8 2", 4)),
      part(pad(700), chordPad({"Em", "B"}, "1", 3) + "|" + chordPad(loop, "1", 3)),
      drums("t16 t16 t16 t16 t16 t16 t16 t16 m16 m16 m16 m16 m16 m16 m16 m16 "
            "s16 s16 s16 s16 s16 s16 s16 s16 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 s32 |" +
            accent(rep("{kx}16 h16 k16 h16 s16 h16 k16 h16 k16 h16 k16 k16 s16 h16 h16 h16 " + beat + beat +
                           "k16 h16 k16 h16 s16 h16 k16 h16 s16 s16 m16 m16 t16 t16 s16 s16",
                       4))),
  };
  return music("bgm_boss", p);
}

SoundDef event() {
  // Eight chords make an eight-bar loop after one bar of intro. At 84 bpm the loop lasts 32 beats,
  // or about 22.9 s.
  const std::vector<std::string> loop = {"Fmaj7", "Am7", "Bbmaj7", "C", "Fmaj7", "Dm7", "Gm7", "C"};
  const std::string melody =
      "o5 c2 a4 g4  o5 e2. r4  o5 d4 f4 a4 g4  o5 g2. r4 "
      "o5 c2 a4 o6 c4  o5 a2 f4 d4  o5 f4 e4 d4 c4  o5 e2 r2";
  Piece p;
  p.bpm = 84;
  p.echoTime = 60.0 / 84 * 0.75;
  p.echoFeedback = 0.4;
  // There is no drum track. The sub holds each bar with a dotted half and a quarter, and the
  // bell's eighths carry the movement.
  p.tracks = {
      part(flute(), "r1 |" + melody),
      part(bell(0.35), "r1 |" + chordPart(loop, "R8 58 78 H8 O8 78 58 38", 4)),
      part(pad(1000), chordPad({"Fmaj7"}, "1", 4) + "|" + chordPad(loop, "1", 4)),
      part(sub(), "o2 f1 |" + chordPart(loop, "R2. 54", 2)),
  };
  p.tracks[2].instrument.gain = 0.05;
  return music("bgm_event", p);
}

SoundDef ending() {
  const std::vector<std::string> loop = {"G", "D", "Em", "C", "G", "D", "C", "D", "Em", "C", "Am", "D"};
  const std::string melody =
      "o5 d4. g8 g4 a4  o5 f+2 e4 d4  o5 e4. g8 b4 a4  o5 g2. r4 "
      "o5 d4. g8 g4 a4  o5 a2 b4 o6 c4  o6 d4. c8 o5 b4 a4  o5 a2. r4 "
      "o5 b4. a8 g4 b4  o6 c4. o5 b8 a4 g4  o5 a4 b4 o6 c4 e4  o6 d2 o5 f+4 a4";
  // Softer than the plain brass: the attack doubles to 0.06 and the cutoff falls to 1000.
  Instrument horn = brass();
  horn.cutoff = 1000;
  horn.filterEnv = 1.0;
  horn.attack = 0.06;
  horn.gain = 0.17;
  Piece p;
  p.bpm = 96;
  p.echoTime = 60.0 / 96 * 0.75;
  p.echoFeedback = 0.38;
  // The loop has twelve bars, not sixteen, so the four-bar drum pattern is repeated three times. A
  // change to the chord list needs the melody and this count changed as well.
  p.tracks = {
      part(horn, "r1 |" + melody),
      part(bell(-0.35), "o5 l8 d g b o6 d g d o5 b g |" + chordPart(loop, "R8 38 58 O8 H8 O8 58 38", 5)),
      part(pad(1300), chordPad({"G"}, "1", 4) + "|" + chordPad(loop, "1", 4)),
      part(bass(Wave::Triangle), "o2 g1 |" + chordPart(loop, "R4. R8 54 R4", 2)),
      drums("r1 |" + rep("{kx}4 h4 s4 h4 " + rep("k4 h4 s4 h8 k8", 2) + "k4 h4 s4 s8 s8", 3)),
  };
  // Raises the triangle bass from 0.34 to 0.4 and doubles its cutoff to 1200, as a triangle has
  // weaker overtones than the saw that bass() uses by default.
  p.tracks[3].instrument.gain = 0.4;
  p.tracks[3].instrument.cutoff = 1200;
  return music("bgm_ending", p);
}

SoundDef fall() {
  const std::vector<std::string> loop = {"Am", "F", "G", "E", "Am", "F", "G", "E",
                                         "Dm", "F", "E", "Am", "Dm", "F", "E", "E"};
  const std::string melody =
      "o5 a8 o6 c8 e8 o5 a8 o6 c8 e8 d8 c8  o6 c8 o5 a8 f8 a8 o6 c4 o5 a4 "
      "o5 b8 o6 d8 g8 d8 o5 b8 g8 b8 o6 d8  o5 g+2 b4 e4 "
      "o5 a8 o6 c8 e8 o5 a8 o6 c8 e8 d8 c8  o6 f4. e8 d4 c4  o5 b4. o6 c8 d4 o5 b4  o5 e4 g+4 b4 o6 e4 "
      "o6 f4. e8 d4 o5 a4  o6 c4. o5 a8 f4 a4  o5 g+4. a8 b4 g+4  o5 a2 o6 c4 e4 "
      "o6 d8 f8 a8 f8 d8 f8 a8 f8  o6 c8 f8 a8 f8 c8 f8 a8 f8  o5 b8 o6 e8 g+8 e8 o5 b8 o6 e8 g+8 b8  o6 b2 g+4 e4";
  Instrument l = lead(0.5);
  l.gain = 0.13;
  l.vibratoDepth = 0.1;
  // Half a bar, eight sixteenths, unlike the beats of the other pieces. The drum phrase below
  // joins eight such halves, the last a fill, into four bars and plays them four times for the
  // sixteen chords.
  const std::string beat = "{kh}16 h16 {sh}16 h16 {kh}16 {kh}16 {sh}16 h16 ";
  Piece p;
  p.bpm = 184;
  p.echoTime = 60.0 / 184 * 0.75;
  p.echoFeedback = 0.3;
  // The bass figure "[a o3 a o2]4" returns to octave 2 inside the brackets, so each repeat starts
  // from the same octave and does not climb.
  p.tracks = {
      part(l, "r1 |" + melody),
      part(bass(Wave::Square), "o2 l8 [a o3 a o2]4 |" + chordPart(loop, "R8 O8 R8 O8 R8 O8 R8 O8", 2)),
      part(arp(0.4), "r1 |" + chordPart(loop, "O16 516 316 R16 O16 516 316 R16 O16 516 316 R16 O16 516 316 R16", 4)),
      part(pad(1600), chordPad({"E"}, "1", 4) + "|" + chordPad(loop, "2 2", 4)),
      drums("s8 s8 s16 s16 s16 s16 s16 s16 s16 s16 t8 m8 |" +
            accent(rep("{kx}16 h16 {sh}16 h16 {kh}16 {kh}16 {sh}16 h16 " + beat + rep(beat + beat, 2) +
                           beat + "s16 s16 s16 s16 m16 m16 t16 t16",
                       4))),
  };
  p.tracks[2].instrument.gain = 0.06;
  return music("bgm_fall", p);
}

// ---- Effects ----

SoundDef effect(std::string name, double peak, double bpm, std::vector<Track> tracks, double echo = 0) {
  Piece p;
  p.bpm = bpm;
  p.tracks = std::move(tracks);
  p.stereo = false;
  p.echoLevel = echo;
  p.echoTime = 0.09;
  p.echoFeedback = 0.3;
  return SoundDef{std::move(name), false, std::move(p), peak, std::nullopt};
}

// The starting point for most effects: a fast attack, then a decay to silence. Callers that want a
// held note raise the sustain afterwards, as oneup and menu_decide do.
Instrument blip(Wave w, double decay, double gain = 0.5) {
  Instrument i;
  i.wave = w;
  i.attack = 0.001;
  i.decay = decay;
  i.sustain = 0;
  i.release = 0.01;
  i.gain = gain;
  return i;
}

// Adds a pitch slide to a copy of the instrument, leaving the caller's own unchanged. `from` and
// `to` are semitones relative to the written note, so 0 to -24 falls two octaves.
Instrument swept(Instrument i, double from, double to, double time, bool linear = true) {
  i.sweepFrom = from;
  i.sweepTo = to;
  i.sweepTime = time;
  i.sweepLinear = linear;
  return i;
}

// Each sound sits in its own block so that short instrument names can be used again. Tempo matters
// even for single notes because it sets their length: at 120 bpm a sixteenth lasts 0.125 s and a
// quarter 0.5 s, and the sweep times are chosen against that.
std::vector<SoundDef> effects() {
  std::vector<SoundDef> out;
  {  // shot: a bright pulse chirp falling an octave
    Instrument i = swept(blip(Wave::Square, 0.09), 12, -10, 0.09);
    i.pulseWidth = 0.25;
    i.cutoff = 7000;
    out.push_back(effect("shot", 0.3, 120, {part(i, "o6 c16")}));
  }
  {  // shot2: a heavier shot, saw and a breath of noise
    Instrument i = swept(blip(Wave::Saw, 0.13), 7, -7, 0.12);
    i.cutoff = 3000;
    i.filterEnv = 1.5;
    i.filterDecay = 0.05;
    Instrument n = noise(2500, FilterMode::Band, 0.05, 0.4);
    out.push_back(effect("shot2", 0.32, 120, {part(i, "o5 e16"), part(n, "o8 c16")}));
  }
  {  // laser: an FM zap sweeping down two octaves
    Instrument i = swept(blip(Wave::Fm, 0.35), 0, -24, 0.33);
    i.fmRatio = 1.5;
    i.fmIndex = 4;
    i.fmDecay = 0.15;
    out.push_back(effect("laser", 0.32, 120, {part(i, "o7 c4")}, 0.3));
  }
  {  // hit: a dry click and a falling knock
    Instrument n = noise(1800, FilterMode::High, 0.05, 0.5);
    Instrument k = swept(blip(Wave::Square, 0.07), 12, -12, 0.06);
    // The noise and the knock are separate tracks that start together, so they mix into one
    // impact.
    out.push_back(effect("hit", 0.38, 120, {part(n, "o8 c16"), part(k, "o4 c16")}));
  }
  {  // damage: a buzzing growl with noise
    Instrument s = swept(blip(Wave::Saw, 0.38), 5, -12, 0.35);
    s.detuneCents = 40;
    s.cutoff = 1800;
    s.resonance = 0.5;
    Instrument n = noise(900, FilterMode::Band, 0.28, 0.6);
    out.push_back(effect("damage", 0.5, 120, {part(s, "o3 a4"), part(n, "o7 c4")}));
  }
  {  // explosion_small: pitched noise falling, with a thump
    Instrument n = swept(noise(3500, FilterMode::Low, 0.5, 0.7), 0, -24, 0.45);
    n.filterEnv = 1;
    n.filterDecay = 0.15;
    out.push_back(effect("explosion_small", 0.5, 120, {part(n, "o6 f4"), part(thump(0.3, 12, 0.6), "o2 c4")}));
  }
  {  // explosion_big: two blasts and a long rumble
    Instrument n = swept(noise(3000, FilterMode::Low, 1.15, 0.7), 0, -30, 1.0);
    n.filterEnv = 1.3;
    n.filterDecay = 0.4;
    Instrument n2 = swept(noise(1800, FilterMode::Low, 0.6, 0.5), 0, -18, 0.5);
    // The second blast waits for a sixteenth, 0.125 s at 120 bpm, so it is heard apart from the
    // first. The long releases of the noise and the thump carry the rumble past the written notes.
    out.push_back(effect("explosion_big", 0.6, 120,
                         {part(n, "o6 c2"), part(n2, "r16 o5 g4."), part(thump(0.9, 14, 0.7), "o1 g2")}, 0.25));
  }
  {  // pickup: a quick rising arpeggio
    Instrument i = square(0.5, 0.5);
    i.decay = 0.1;
    i.sustain = 0.3;
    i.release = 0.05;
    i.cutoff = 6000;
    out.push_back(effect("pickup", 0.4, 150, {part(i, "o6 l32 c e g o7 c")}, 0.3));
  }
  {  // powerup: two climbing runs with vibrato on the last note
    Instrument i = square(0.25, 0.5);
    i.decay = 0.2;
    i.sustain = 0.5;
    i.release = 0.08;
    i.vibratoDepth = 0.3;
    // As long as one thirty-second at 150 bpm (60 / 150 / 8 = 0.05 s), so the eleven quick notes
    // end before the vibrato starts and only the final eighth wavers.
    i.vibratoDelay = 0.05;
    i.vibratoRate = 9;
    i.cutoff = 6000;
    out.push_back(effect("powerup", 0.42, 150, {part(i, "o5 l32 c e g o6 c o5 d f+ a o6 d e g+ o7 c e8")}, 0.3));
  }
  {  // oneup: a bright little tune
    Instrument i = square(0.5, 0.4);
    i.decay = 0.15;
    i.sustain = 0.4;
    i.cutoff = 6000;
    Instrument t = blip(Wave::Triangle, 0.25, 0.5);
    t.sustain = 0.5;
    // The triangle plays the same tune an octave below the square to give it body. Edit both
    // scores together.
    out.push_back(effect("oneup", 0.45, 160, {part(i, "o6 l16 g o7 c e g e o7 c8"), part(t, "o5 l16 g o6 c e g e o6 c8")}, 0.3));
  }
  {  // bomb: a rising whoosh into a deep blast
    Instrument w = swept(noise(800, FilterMode::Band, 0.3, 0.4), -12, 12, 0.25);
    w.attack = 0.2;
    w.sustain = 0.9;
    w.release = 0.05;
    w.filterEnv = 2;
    w.filterDecay = 0.2;
    // The one sweep here with the linear flag off, falling from two octaves above the note to 5
    // semitones below it.
    Instrument f = swept(blip(Wave::Fm, 1.1, 0.6), 24, -5, 0.9, false);
    f.fmRatio = 0.5;
    f.fmIndex = 5;
    f.fmDecay = 0.4;
    Instrument n = swept(noise(2500, FilterMode::Low, 1.0, 0.7), 0, -24, 0.9);
    // The blast tracks begin with a sixteenth rest, the length of the whoosh's note, so they
    // strike as that note ends.
    out.push_back(effect("bomb", 0.6, 120, {part(w, "o6 c16"), part(f, "r16 o2 c2"), part(n, "r16 o6 c2")}));
  }
  {  // menu_move: a soft tick
    Instrument i = blip(Wave::Square, 0.045, 0.4);
    i.cutoff = 5000;
    out.push_back(effect("menu_move", 0.3, 120, {part(i, "o6 a64")}));
  }
  {  // menu_decide: a rising two-note chime
    Instrument i = blip(Wave::Square, 0.2, 0.4);
    i.pulseWidth = 0.25;
    i.sustain = 0.3;
    i.cutoff = 6000;
    out.push_back(effect("menu_decide", 0.38, 150, {part(i, "o6 l32 e q8 b16")}, 0.3));
  }
  {  // menu_cancel: a falling two-note buzz
    Instrument i = blip(Wave::Saw, 0.14, 0.4);
    i.cutoff = 2500;
    out.push_back(effect("menu_cancel", 0.33, 150, {part(i, "o5 l32 e q8 c16")}));
  }
  {  // pause: a three-note bell
    // Starts from the centred music bell, then shortens its decay from 1.6 to 0.5 and raises its
    // gain, as it plays alone here.
    Instrument i = bell(0);
    i.decay = 0.5;
    i.gain = 0.5;
    out.push_back(effect("pause", 0.38, 150, {part(i, "o6 l32 e o5 b o6 e")}));
  }
  {  // warning: an alarm of four rising wails
    // The sweep runs again on each of the four notes. Each climbs 4 semitones in 0.12 s, about
    // half of an eighth at 130 bpm (0.23 s), and then holds its pitch.
    Instrument i = swept(square(0.5, 0.4), -4, 0, 0.12);
    i.decay = 0.2;
    i.sustain = 0.8;
    i.release = 0.04;
    i.cutoff = 3500;
    out.push_back(effect("warning", 0.45, 130, {part(i, "o5 l8 q6 a e a e")}));
  }
  {  // boss_appear: a low swelling FM drone with rising noise
    // Slides up an octave over 0.9 s, most of the one-second half note. The ratio of 1.41 set
    // below keeps the partials off the harmonic series for a harsh, uneasy tone.
    Instrument d = swept(blip(Wave::Fm, 1.0, 0.6), -12, 0, 0.9);
    d.attack = 0.25;
    d.fmRatio = 1.41;
    d.fmIndex = 3;
    d.fmDecay = 0.8;
    Instrument n = noise(300, FilterMode::Low, 0.9, 0.5);
    n.attack = 0.4;
    n.filterEnv = 3;
    n.filterDecay = 0.6;
    out.push_back(effect("boss_appear", 0.6, 120, {part(d, "o2 e2"), part(n, "o7 c2")}));
  }
  {  // stage_start: a short fanfare
    Instrument i = lead(0.25);
    i.gain = 0.5;
    Instrument t = blip(Wave::Triangle, 0.6, 0.5);
    t.sustain = 0.5;
    out.push_back(effect("stage_start", 0.45, 140, {part(i, "o5 l16 g o6 c e q6 g4"), part(t, "o4 l16 g o5 c e g4")}, 0.3));
  }
  {  // clear: a rising major run ending on a held chord
    Instrument i = lead(0.25);
    i.gain = 0.4;
    // The triangle rests for a dotted quarter, equal to the lead's six sixteenths, so its chord
    // enters exactly with the lead's last note.
    out.push_back(effect("clear", 0.45, 150,
                         {part(i, "o5 l16 c e g o6 c e g q6 o7 c4"), part(blip(Wave::Triangle, 0.9, 0.4), "r4. o5 {ceg}4")}, 0.3));
  }
  {  // gameover: a slow falling line
    Instrument i = lead(0.5);
    i.gain = 0.45;
    i.release = 0.15;
    // Both voices spend three eighths before the last note, so the long low C starts together with
    // the final E.
    out.push_back(effect("gameover", 0.45, 160, {part(i, "o5 l8 g f+ f q6 e4."), part(sub(), "o3 l8 c r r q6 c4.")}));
  }
  // count and message repeat quickly: a few tens of milliseconds each.
  Instrument tick = blip(Wave::Square, 0.025, 0.4);
  tick.cutoff = 6000;
  // A sixty-fourth at 120 bpm is about 31 ms, longer than the decay of 0.025, so the tick has
  // faded before its note ends.
  out.push_back(effect("count", 0.28, 120, {part(tick, "o7 c64")}));
  out.push_back(effect("message", 0.2, 120, {part(blip(Wave::Triangle, 0.02, 0.4), "o6 e64")}));
  return out;
}

}  // namespace

// Builds the full list afresh on each call, effects first and then music. The program looks a name
// up by its first match and uses it as the file name, so names must be unique. A new piece has to
// be added here, and a new effect inside effects(), to be rendered at all.
std::vector<SoundDef> catalogue() {
  std::vector<SoundDef> out = effects();
  out.push_back(title());
  out.push_back(stage1());
  out.push_back(stage2());
  out.push_back(boss());
  out.push_back(event());
  out.push_back(ending());
  out.push_back(fall());
  return out;
}

}  // namespace pendulum::sample_sound
