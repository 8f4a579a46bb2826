// Picture and sound decoding speed.
//
// ERI: a 640 x 480 32-bit picture with alpha, decoded with each architecture, side by side with
// libpng decoding the same picture stored as PNG; prints each ratio to libpng and whether the
// decode fits in one 16 ms tick.
// MIO: ten seconds of 44.1 kHz 16-bit stereo decoded whole, for synthetic game music and for a
// harder signal under steady broadband noise; prints samples per second and the real-time factor,
// decoded as the game does (the stretches between restart blocks spread over the cores, judged by
// wall time) and on one thread (CPU time).
// The ERI verdicts use CPU time, which other processes on a shared machine do not inflate; wall-clock
// times are printed beside them.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "media/eri.h"
#include "media/eri_encoder.h"
#include "media/mio.h"
#include "media/mio_encoder.h"

namespace {

using namespace pendulum::media;

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;
constexpr std::uint32_t kSoundRate = 44100;
constexpr std::uint32_t kSoundFrames = kSoundRate * 10;

std::uint32_t hashNoise(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// A game-like screen: a smooth gradient backdrop, a stone texture band, flat sprites with soft
// alpha edges, and text-like hard-edged strokes.
Picture makePicture() {
  Picture p = Picture::make(kWidth, kHeight, PixelLayout::Bgra32);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* px = &p.pixels[(y * kWidth + x) * 4];
      int b = 80 + static_cast<int>(y * 120 / kHeight);
      int g = 40 + static_cast<int>(x * 60 / kWidth);
      int r = 30 + static_cast<int>((x + y) * 40 / (kWidth + kHeight));
      int a = 255;
      if (y > 360 && y < 440) {  // textured band
        const int n = static_cast<int>(hashNoise(x / 2, y / 2) % 48);
        b = 90 + n;
        g = 85 + n;
        r = 80 + n;
      }
      for (int s = 0; s < 6; ++s) {  // round sprites with soft edges
        const double cx = 80 + s * 95, cy = 140 + (s % 2) * 90, radius = 38;
        const double d = std::hypot(x - cx, y - cy);
        if (d < radius + 4) {
          b = 200 - s * 20;
          g = 60 + s * 25;
          r = 220;
          a = d < radius ? 255 : static_cast<int>(255 * (radius + 4 - d) / 4);
        }
      }
      if (y >= 20 && y < 44 && x >= 20 && x < 620 && hashNoise(x / 3, y / 3) % 4 == 0) {  // strokes
        b = g = r = 250;
      }
      px[0] = static_cast<std::uint8_t>(b);
      px[1] = static_cast<std::uint8_t>(g);
      px[2] = static_cast<std::uint8_t>(r);
      px[3] = static_cast<std::uint8_t>(a);
    }
  }
  return p;
}

std::vector<std::uint8_t> encodePng(const Picture& p) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = p.width;
  image.height = p.height;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.pixels.data(), 0, nullptr)) std::abort();
  out.resize(size);
  return out;
}

double noiseAt(std::uint32_t j, std::uint32_t salt) { return (hashNoise(j, salt) % 20001) / 10000.0 - 1.0; }

Pcm emptySound() {
  Pcm pcm;
  pcm.channels = 2;
  pcm.bitsPerSample = 16;
  pcm.sampleRate = kSoundRate;
  pcm.bytes.resize(static_cast<std::size_t>(kSoundFrames) * 4);
  return pcm;
}

void putFrame(Pcm& pcm, std::uint32_t j, int c, double v) {
  const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
  std::memcpy(&pcm.bytes[(static_cast<std::size_t>(j) * 2 + static_cast<std::size_t>(c)) * 2], &s, 2);
}

// Synthetic game music at 140 beats per minute: a bass line, a chord pad, a lead with vibrato,
// kick and hi-hat, and a dither noise floor of about 2 LSB.
Pcm makeMusic() {
  Pcm pcm = emptySound();
  const double beat = 60.0 / 140;
  const double chords[4][3] = {
      {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}, {164.81, 207.65, 246.94}};
  const double melody[8] = {659.25, 587.33, 523.25, 587.33, 659.25, 783.99, 659.25, 523.25};
  for (std::uint32_t j = 0; j < kSoundFrames; ++j) {
    const double t = static_cast<double>(j) / kSoundRate;
    const int bar = static_cast<int>(t / (4 * beat)) % 4;
    const double inBeat = std::fmod(t, beat), inEighth = std::fmod(t, beat / 2);
    double bass = 0, pad = 0, lead = 0;
    for (int h = 1; h <= 6; ++h) bass += std::sin(2 * M_PI * chords[bar][0] / 2 * h * t) / h;
    bass *= 0.25 * std::exp(-inBeat * 3);
    for (int k = 0; k < 3; ++k)
      for (int h = 1; h <= 4; ++h) pad += std::sin(2 * M_PI * chords[bar][k] * h * t + k) / (h * h);
    pad *= 0.08;
    const double f = melody[static_cast<int>(t / (beat / 2)) % 8] * (1 + 0.004 * std::sin(2 * M_PI * 5.5 * t));
    for (int h = 1; h <= 7; h += 2) lead += std::sin(2 * M_PI * f * h * t) / h;
    lead *= 0.12 * std::min(1.0, inEighth * 40) * std::exp(-inEighth * 4);
    const double kick = 0.5 * std::sin(2 * M_PI * (50 + 100 * std::exp(-inBeat * 30)) * inBeat) * std::exp(-inBeat * 12);
    const double hat = 0.06 * noiseAt(j, 3) * std::exp(-inEighth * 60);
    for (int c = 0; c < 2; ++c) {
      const double v = bass + kick + pad * (c ? 0.8 : 1.2) + lead * (c ? 1.2 : 0.8) + hat * (c ? 1.0 : 0.7);
      putFrame(pcm, j, c, v * 0.9 + noiseAt(j, 11 + static_cast<std::uint32_t>(c)) * 2.0 / 32768);
    }
  }
  return pcm;
}

// Four tones under broadband noise at -40 dB: little of it compresses, so nearly every coded bit
// costs a tree step.
Pcm makeNoisy() {
  Pcm pcm = emptySound();
  const double notes[] = {220.0, 277.18, 329.63, 440.0};
  for (std::uint32_t j = 0; j < kSoundFrames; ++j) {
    const double t = static_cast<double>(j) / kSoundRate;
    double v = 0;
    for (int k = 0; k < 4; ++k) v += std::sin(2 * M_PI * notes[k] * t) * 0.18;
    v *= std::exp(-std::fmod(t, 0.5) * 6.0);
    for (int c = 0; c < 2; ++c) putFrame(pcm, j, c, v * (c ? 1.1 : 0.9) + noiseAt(j, 5) * 0.01);
  }
  return pcm;
}

struct Fixtures {
  Picture picture = makePicture();
  std::map<int, std::vector<std::uint8_t>> eri;
  std::vector<std::uint8_t> png;
  Pcm music = makeMusic();
  Pcm noisy = makeNoisy();
  std::vector<std::uint8_t> mioMusic;
  std::vector<std::uint8_t> mioNoisy;
  Fixtures() {
    for (int arch : {-1, -4, -16}) {
      EriEncodeOptions o;
      o.architecture = arch;
      eri[arch] = encodeEri(picture, o);
      EriResult check = decodeEri(eri[arch]);
      if (!check.ok() || check.picture.pixels != picture.pixels) std::abort();
    }
    png = encodePng(picture);
    mioMusic = encodeMio(music);
    mioNoisy = encodeMio(noisy);
    if (MioFile::open(mioMusic).decodeAll().pcm.bytes != music.bytes) std::abort();
    if (MioFile::open(mioNoisy).decodeAll().pcm.bytes != noisy.bytes) std::abort();
  }
};

Fixtures& fixtures() {
  static Fixtures f;
  return f;
}

void BM_EriDecode(benchmark::State& state) {
  const auto& file = fixtures().eri.at(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    EriResult r = decodeEri(file);
    benchmark::DoNotOptimize(r.picture.pixels.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_EriDecode)->Arg(-1)->Arg(-4)->Arg(-16)->Unit(benchmark::kMillisecond);

void BM_PngDecode(benchmark::State& state) {
  const auto& file = fixtures().png;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) std::abort();
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) std::abort();
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

// `threads` 0 decodes as the game does, the stretches between restarts spread over the cores;
// 1 keeps to one thread, whose CPU time is then the decoder's own cost.
void BM_MioDecode(benchmark::State& state, bool noisy, unsigned threads) {
  const auto& file = noisy ? fixtures().mioNoisy : fixtures().mioMusic;
  for (auto _ : state) {
    MioFile f = MioFile::open(file);
    auto r = f.decodeAll(threads);
    benchmark::DoNotOptimize(r.pcm.bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoundFrames);
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK_CAPTURE(BM_MioDecode, music, false, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MioDecode, noisy, true, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MioDecode, music_one_thread, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MioDecode, noisy_one_thread, true, 1)->Unit(benchmark::kMillisecond);

struct Times {
  double cpu = 0;   // milliseconds per iteration
  double wall = 0;
};

// Keeps each benchmark's times per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) ms[r.benchmark_name()] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
  }
  std::map<std::string, Times> ms;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fixtures();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& ms = reporter.ms;
  std::printf("\nERI 640x480 32-bit decode against libpng (PNG %zu bytes), CPU time (wall time):\n",
              fixtures().png.size());
  const auto png = ms.find("BM_PngDecode");
  if (png != ms.end()) std::printf("  libpng:           %7.3f ms (%.3f ms)\n", png->second.cpu, png->second.wall);
  bool allFit = true;
  for (int arch : {-1, -4, -16}) {
    const auto it = ms.find("BM_EriDecode/" + std::to_string(arch));
    if (it == ms.end()) continue;
    const bool fits = it->second.cpu < 16.0;
    allFit = allFit && fits;
    std::printf("  architecture %3d: %7.3f ms (%.3f ms), %6zu bytes, %s one 16 ms tick", arch, it->second.cpu,
                it->second.wall, fixtures().eri.at(arch).size(), fits ? "within" : "OVER");
    if (png != ms.end()) std::printf(", %.2f x libpng's time", it->second.cpu / png->second.cpu);
    std::printf("\n");
  }
  const char* names[] = {"music", "noisy"};
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, MioFile::kMaxDecodeThreads);
  for (int k = 0; k < 2; ++k) {
    const auto& file = k == 0 ? fixtures().mioMusic : fixtures().mioNoisy;
    const auto spread = ms.find(std::string("BM_MioDecode/") + names[k] + "/real_time");
    const auto one = ms.find(std::string("BM_MioDecode/") + names[k] + "_one_thread");
    std::printf("MIO %s, 10 s of 44.1 kHz 16-bit stereo (%zu bytes, %.0f%% of the PCM, %zu restart blocks):\n", names[k],
                file.size(), 100.0 * file.size() / (kSoundFrames * 4.0), MioFile::open(file).restartBlocks());
    // Frames per second of the given time, and that as a multiple of real time.
    const auto rate = [](double milliseconds) { return kSoundFrames / (milliseconds / 1000.0); };
    if (spread != ms.end()) {
      const double realTime = rate(spread->second.wall) / kSoundRate;
      std::printf("  as the game decodes it (up to %u threads): %.3f ms wall time, %.0f samples per second per "
                  "channel, %.0f x real time (%s 200 x)\n",
                  cores, spread->second.wall, rate(spread->second.wall), realTime, realTime >= 200 ? "at least" : "BELOW");
    }
    if (one != ms.end())
      std::printf("  on one thread: %.3f ms CPU time (%.3f ms wall), %.0f samples per second per channel, %.0f x real "
                  "time\n",
                  one->second.cpu, one->second.wall, rate(one->second.cpu), rate(one->second.cpu) / kSoundRate);
  }
  return allFit ? 0 : 1;
}
