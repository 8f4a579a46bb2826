// placeholder_tones OUTDIR PENDULUM_MIO: short tones under the sample game's sound names, used
// only while the synthesizer (sample/sound) is missing. Each is written as WAV and encoded to MIO.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes the mono samples as a 16-bit stereo WAV by sending each one to both channels. Header
// fields go out in the host's byte order, which matches WAV's little-endian layout on a
// little-endian machine. If the file can't be opened, the whole program exits with status 1.
void writeWav(const std::string& path, const std::vector<std::int16_t>& mono) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  // Four bytes per sample: two channels of two bytes. A 0.25 s tone has 11025 samples, so 44100
  // data bytes and a RIFF size of 44136.
  const std::uint32_t bytes = static_cast<std::uint32_t>(mono.size() * 4);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (std::int16_t s : mono) {
    std::fwrite(&s, 2, 1, f);
    std::fwrite(&s, 2, 1, f);
  }
  std::fclose(f);
}

// A tone sliding from f0 to f1 Hz over `seconds`, with a short attack and a decay.
std::vector<std::int16_t> tone(double f0, double f1, double seconds, double volume) {
  const int n = static_cast<int>(seconds * 44100);
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // Adding up phase step by step keeps the wave continuous while the frequency slides; computing
    // it afresh from the current frequency would bend the slide.
    phase += 2 * 3.14159265358979 * (f0 + (f1 - f0) * t) / 44100;
    // Rises over the first 200 samples (about 4.5 ms) and falls in a straight line towards zero,
    // so both ends are near silence and notes can be joined without clicks.
    const double env = std::min(1.0, i / 200.0) * (1.0 - t);
    out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::sin(phase) * env * volume * 32767);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string dir = argv[1], mio = argv[2];
  struct Effect {
    const char* name;
    double f0, f1, seconds;
  };
  // The names match the effects in sample/sound/sounds.cpp, so a sound added there needs a row
  // here as well.
  const Effect effects[] = {{"shot", 1200, 600, 0.06},        {"shot2", 900, 400, 0.08},
                            {"laser", 1800, 1500, 0.1},       {"hit", 300, 150, 0.06},
                            {"damage", 200, 80, 0.2},         {"explosion_small", 160, 40, 0.3},
                            {"explosion_big", 120, 30, 0.7},  {"pickup", 880, 1760, 0.12},
                            {"powerup", 440, 1320, 0.3},      {"oneup", 660, 1320, 0.5},
                            {"bomb", 100, 30, 0.8},           {"menu_move", 1000, 1000, 0.04},
                            {"menu_decide", 700, 1400, 0.12}, {"menu_cancel", 600, 300, 0.12},
                            {"pause", 500, 1000, 0.15},       {"warning", 600, 600, 0.5},
                            {"boss_appear", 80, 200, 1.0},    {"stage_start", 400, 1600, 0.4},
                            {"clear", 523, 1046, 0.8},        {"gameover", 300, 100, 1.0},
                            {"count", 880, 880, 0.1},         {"message", 1500, 1500, 0.02}};
  for (const Effect& e : effects) {
    const std::string wav = dir + "/" + e.name + ".wav";
    writeWav(wav, tone(e.f0, e.f1, e.seconds, 0.5));
    if (std::system((mio + " encode " + wav + " " + dir + "/" + e.name + ".mio").c_str()) != 0) return 1;
  }
  const char* music[] = {"bgm_title", "bgm_stage1", "bgm_stage2", "bgm_boss", "bgm_event", "bgm_ending", "bgm_fall"};
  // The bound 7 is the length of music[] and has to change with it.
  for (int m = 0; m < 7; ++m) {
    std::vector<std::int16_t> loop;
    // Each piece starts a semitone above the one before, which lets them be told apart: m = 0
    // gives 220 Hz, m = 3 about 261.6 Hz.
    const double base = 220.0 * std::pow(2.0, m / 12.0);
    for (int bar = 0; bar < 16; ++bar) {
      // Ratios climbing through a major chord. From 220 Hz the notes are 220, 275, 330 and 440 Hz,
      // and 16 notes of 0.25 s make a 4 s loop.
      const double steps[] = {1.0, 1.25, 1.5, 2.0};
      auto note = tone(base * steps[bar % 4], base * steps[bar % 4], 0.25, 0.25);
      loop.insert(loop.end(), note.begin(), note.end());
    }
    const std::string wav = dir + "/" + music[m] + ".wav";
    writeWav(wav, loop);
    // A rewind point of 0 makes the whole file the loop, as these pieces have no intro.
    if (std::system((mio + " encode " + wav + " " + dir + "/" + music[m] + ".mio --rewind-point 0").c_str()) != 0)
      return 1;
  }
  return 0;
}
