// The cost of mixing: 32 looping voices of mixed formats mixed through our mixer for N seconds of
// output (10 unless --output_seconds=N says otherwise).
//
// The voices cover 44.1 and 22.05 kHz, 8 and 16 bits, mono and stereo, each combination four times.
// They are MIO sounds made by our encoder and loaded by the sound table's decoder, either decoded
// whole at load or streamed (decoded block by block while they play, looping from a rewind point),
// and they are mixed in blocks of the SDL output's buffer size, as the output thread mixes them.
// Three cases: half of the voices streamed (every format both ways); two streamed music tracks
// (44.1 kHz 16-bit stereo) among 30 effects decoded at load, as a stage plays them; and every voice
// decoded at load, which is the mixer alone. The counter cpu_share_% is the processor time the mix
// takes per second of output, as a percentage of one core; wall_share_% is the same in wall-clock
// time, which other work on a shared machine inflates. The program ends by printing the share of
// each case's fastest repetition and whether it stays under 2%; its exit status is that of the
// first case.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/mio.h"
#include "media/mio_encoder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/pcm.h"
#include "resource/sound/sound_table.h"

namespace {

using namespace pendulum;

constexpr int kVoices = 32;
constexpr std::size_t kBlockFrames = 1024;  // the SDL output's buffer
constexpr double kTargetPercent = 2.0;

int g_outputSeconds = 10;

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct VoiceKind {
  std::uint32_t rate;
  std::uint32_t bits;
  std::uint32_t channels;
  bool streamed;
};

enum class Streaming { Half, Music, None };

// Voice i: bit 0 the rate, bit 1 the sample size, bit 2 the channels; bits 3 and 4 change the tune.
// Streamed: with Half, the voices with bit 3 set; with Music, voices 4 and 20 (44.1 kHz, 16-bit,
// stereo); with None, none.
VoiceKind kindOf(int i, Streaming streaming) {
  const bool streamed = streaming == Streaming::Half ? (i & 8) != 0 : streaming == Streaming::Music && (i == 4 || i == 20);
  return {(i & 1) ? 22050u : 44100u, (i & 2) ? 8u : 16u, (i & 4) ? 2u : 1u, streamed};
}

double noise(std::uint32_t n) {
  n = n * 1664525u + 1013904223u;
  n ^= n >> 15;
  n *= 2246822519u;
  n ^= n >> 13;
  return static_cast<double>(n % 20001) / 10000.0 - 1.0;
}

// A short phrase: notes struck every quarter second with a decaying envelope, three harmonics and a
// little noise, so that the lossless coding sees something like game sound effects and music. The
// lengths differ from voice to voice (1.5 to 4.6 seconds), so the loops come round at different
// times.
media::Pcm makeSound(const VoiceKind& k, int i) {
  media::Pcm pcm;
  pcm.channels = k.channels;
  pcm.bitsPerSample = k.bits;
  pcm.sampleRate = k.rate;
  const auto frames = static_cast<std::uint32_t>(k.rate * (1.5 + 0.1 * i));
  pcm.bytes.resize(static_cast<std::size_t>(frames) * pcm.bytesPerFrame());
  static const double kNotes[] = {220.0, 246.94, 261.63, 293.66, 329.63, 349.23, 392.0, 440.0};
  std::size_t at = 0;
  for (std::uint32_t j = 0; j < frames; ++j) {
    const double t = static_cast<double>(j) / k.rate;
    const int note = static_cast<int>(t / 0.25);
    const double f = kNotes[(note * 3 + i) % 8] * (1 + (i >> 4));
    const double env = std::exp(-std::fmod(t, 0.25) * 8.0);
    const double tone = (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t) + 0.1 * std::sin(6 * M_PI * f * t)) / 1.4;
    const double v = 0.6 * env * tone + 0.01 * noise(j + 7919u * static_cast<std::uint32_t>(i));
    for (std::uint32_t c = 0; c < k.channels; ++c) {
      const double s = std::clamp(v * (c ? 0.8 : 1.0), -1.0, 1.0);
      if (k.bits == 8) {
        pcm.bytes[at++] = static_cast<std::uint8_t>(128 + std::lround(s * 127));
      } else {
        const auto x = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767)));
        pcm.bytes[at++] = static_cast<std::uint8_t>(x & 0xFF);
        pcm.bytes[at++] = static_cast<std::uint8_t>(x >> 8);
      }
    }
  }
  return pcm;
}

// The MIO files of the voices, encoded once, each with a rewind point a quarter of the way in (a
// looping stream goes on from there; a sound decoded at load loops from its start).
const std::vector<std::vector<std::uint8_t>>& voiceFiles() {
  static const std::vector<std::vector<std::uint8_t>> files = [] {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < kVoices; ++i) {
      const VoiceKind k = kindOf(i, Streaming::None);
      const media::Pcm pcm = makeSound(k, i);
      media::MioEncodeOptions options;
      options.rewindPoint = static_cast<std::uint32_t>(pcm.frames() / 4);
      out.push_back(media::encodeMio(pcm, options));
      if (media::MioFile::open(out.back()).decodeAll().pcm.bytes != pcm.bytes) {
        std::fprintf(stderr, "bench_audio: voice %d does not decode back to its samples\n", i);
        std::exit(2);
      }
    }
    return out;
  }();
  return files;
}

// Fresh players for the voices, loaded as the sound table loads its entries.
std::vector<std::shared_ptr<audio::Player>> loadVoices(Streaming streaming, std::string& error) {
  std::vector<std::shared_ptr<audio::Player>> players;
  for (int i = 0; i < kVoices; ++i) {
    const VoiceKind k = kindOf(i, streaming);
    SoundLoad load = decodeMioSound(voiceFiles()[static_cast<std::size_t>(i)], k.streamed);
    if (!load.player) {
      error = "voice " + std::to_string(i) + " refused: " + load.error;
      return {};
    }
    const audio::PcmFormat& f = load.player->format();
    if (load.player->streamed() != k.streamed || f.sampleRate != k.rate || f.bitsPerSample != static_cast<int>(k.bits) ||
        f.channels != static_cast<int>(k.channels)) {
      error = "voice " + std::to_string(i) + " loaded in another format than it was made in";
      return {};
    }
    players.push_back(std::move(load.player));
  }
  return players;
}

void BM_Mix(benchmark::State& state, Streaming streaming) {
  std::string error;
  auto players = loadVoices(streaming, error);
  if (players.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  audio::Mixer mixer;
  for (const auto& p : players) {
    mixer.play(p, true, 0);
    mixer.setVolume(*p, 3.0f / kVoices, 3.0f / kVoices);
  }
  std::vector<std::int16_t> block(kBlockFrames * audio::kOutputChannels);
  const std::uint64_t frames = static_cast<std::uint64_t>(g_outputSeconds) * audio::kOutputRate;
  double cpu = 0, wall = 0;
  std::uint64_t loudness = 0;
  for (auto _ : state) {
    const double c0 = threadCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    for (std::uint64_t done = 0; done < frames;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, frames - done));
      mixer.mix(block.data(), n);
      done += n;
    }
    cpu += threadCpuSeconds() - c0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    for (std::int16_t s : block) loudness += static_cast<std::uint64_t>(std::abs(static_cast<int>(s)));
  }
  // A voice that ended, or a silent mix, would make the measurement meaningless.
  if (mixer.playingCount() != players.size()) {
    state.SkipWithError("a looping voice stopped playing");
  } else if (loudness == 0) {
    state.SkipWithError("the mix is silent");
  }
  const double outputSeconds = static_cast<double>(state.iterations()) * g_outputSeconds;
  state.counters["cpu_share_%"] = 100.0 * cpu / outputSeconds;
  state.counters["wall_share_%"] = 100.0 * wall / outputSeconds;
  state.counters["output_s"] = outputSeconds;
  for (const auto& p : players) mixer.stop(p);
}

struct Shares {
  double cpu = 0, wall = 0;
};

// Keeps the shares of each case's fastest repetition (by processor time).
class ShareReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const auto cpu = r.counters.find("cpu_share_%");
      const auto wall = r.counters.find("wall_share_%");
      if (cpu == r.counters.end() || wall == r.counters.end()) continue;
      const std::string name = r.run_name.function_name;
      auto [it, fresh] = best.try_emplace(name, Shares{cpu->second.value, wall->second.value});
      if (!fresh && cpu->second.value < it->second.cpu) it->second = {cpu->second.value, wall->second.value};
    }
  }
  std::map<std::string, Shares> best;
};

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  if (!(in >> a >> b >> c)) return "unknown";
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  // Our own option, then three repetitions unless the command line asks for another number.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--output_seconds=", 17) == 0) {
      g_outputSeconds = std::max(1, std::atoi(argv[i] + 17));
      continue;
    }
    args.push_back(argv[i]);
  }
  std::string reps = "--benchmark_repetitions=3";
  bool repsGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i)
    repsGiven |= std::string(args[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!repsGiven) args.insert(args.begin() + 1, reps.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  voiceFiles();  // encoded before anything is measured
  const std::string loadBefore = loadAverage();
  const std::string seconds = std::to_string(g_outputSeconds) + "s";
  const std::pair<std::string, Streaming> cases[] = {{"BM_Mix32Voices_16Streamed/" + seconds, Streaming::Half},
                                                     {"BM_Mix32Voices_2StreamedMusic/" + seconds, Streaming::Music},
                                                     {"BM_Mix32Voices_AllDecoded/" + seconds, Streaming::None}};
  for (const auto& [name, streaming] : cases)
    benchmark::RegisterBenchmark(name.c_str(), BM_Mix, streaming)->Unit(benchmark::kMillisecond);
  ShareReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nload average before / after: %s / %s\n", loadBefore.c_str(), loadAverage().c_str());
  std::printf("mixing 32 looping voices (44.1/22.05 kHz, 8/16-bit, mono/stereo): share of one core per second of "
              "output\n(processor time of the fastest repetition; wall clock in brackets), %d s of output per "
              "iteration:\n",
              g_outputSeconds);
  const char* what[] = {"16 streamed, 16 decoded", "2 streamed music, 30 decoded", "32 decoded at load"};
  int status = -1;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto it = reporter.best.find(cases[k].first);
    if (it == reporter.best.end()) continue;
    const bool under = it->second.cpu < kTargetPercent;
    if (status < 0) status = under ? 0 : 1;
    std::printf("  %-30s %7.3f%% (%.3f%%): %s %.0f%%\n", what[k], it->second.cpu, it->second.wall,
                under ? "under" : "NOT under", kTargetPercent);
  }
  if (status < 0) std::printf("no measurement\n");
  return status < 0 ? 1 : status;
}
