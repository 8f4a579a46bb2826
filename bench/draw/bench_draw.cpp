// The draw-queue flush against SDL2's software renderer drawing the same requests.
//
// Both draw N 32×32 sprites with alpha into a 640×480 32-bit picture; a share of them rotated,
// scaled and mirrored (SDL_RenderCopyEx with nearest-neighbour sampling). Ours includes adding the
// requests to the queue and the queue's sort; SDL gets the requests already in drawing order.
// The program ends by printing time(SDL) / time(ours) for each case: above 1 means ours is faster.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/draw/picture.h"
#include "platform/game_folder.h"
#include "resource/draw_queue.h"
#include "resource/image_table.h"

namespace {

using namespace pendulum;

constexpr int kSprites = 8;
constexpr int kSide = 32;

Picture makeSprite(int k) {
  // A disc with a soft edge in a colour of its own: alpha 0 outside, ramps at the rim.
  Picture p(kSide, kSide, true, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double d = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0);
      const double a = std::clamp((kSide / 2.0 - d) * 64.0, 0.0, 255.0);
      const std::uint32_t rgb = (0x30u * (k + 1) & 0xFFu) << 16 | (0x50u * (k + 3) & 0xFFu) << 8 | (0x70u * (k + 5) & 0xFFu);
      p.at(x, y) = static_cast<std::uint32_t>(a) << 24 | rgb;
    }
  return p;
}

struct Request {
  std::int32_t image;
  std::uint32_t key;
  std::int32_t x, y;
  double mirrorH, angle, scale;
};

std::vector<Request> makeRequests(int n, int transformedPercent) {
  std::mt19937 rng(1234);
  std::vector<Request> out;
  for (int i = 0; i < n; ++i) {
    Request r{static_cast<std::int32_t>(rng() % kSprites), static_cast<std::uint32_t>(rng() % 16),
              static_cast<std::int32_t>(rng() % 680) - 20, static_cast<std::int32_t>(rng() % 520) - 20, 0.0, 0.0, 1.0};
    if (static_cast<int>(rng() % 100) < transformedPercent) {
      r.angle = std::uniform_real_distribution<double>(0.0, 512.0)(rng);
      r.scale = std::uniform_real_distribution<double>(0.5, 2.0)(rng);
      r.mirrorH = rng() % 2 ? 1.0 : 0.0;
    }
    out.push_back(r);
  }
  return out;
}

// A game folder with an image definition file, so that the image table has its entries.
struct Setup {
  std::filesystem::path dir;
  std::unique_ptr<GameFolder> folder;
  RecordingDialogSink sink{true};
  ImageTable table;
  Setup() {
    dir = std::filesystem::temp_directory_path() / ("pendulum-bench-draw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Image");
    std::ofstream(dir / "Image" / "DefineImage.txt") << "#setimagemax:" << kSprites << ";\r\n";
    folder = std::make_unique<GameFolder>(dir);
    setGameFolder(folder.get());
    setDialogSink(&sink);
    table.loadDefinitions("Image\\DefineImage.txt");
    for (int k = 0; k < kSprites; ++k) table.putPicture(k, makeSprite(k));
  }
  ~Setup() {
    setGameFolder(nullptr);
    setDialogSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The share of target pixels that are not black: both sides should draw about the same.
double covered(const std::uint32_t* pixels, int w, int h, int pitchBytes) {
  std::int64_t n = 0;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * (pitchBytes / 4);
    for (int x = 0; x < w; ++x) n += (row[x] & 0xFFFFFFu) != 0;
  }
  return static_cast<double>(n) / (static_cast<double>(w) * h);
}

void BM_Ours(benchmark::State& state) {
  setup();
  const auto requests = makeRequests(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Picture target(640, 480, false, 0xFF000000u);
  DrawQueue queue(setup().table, &target);
  for (auto _ : state) {
    for (const Request& r : requests)
      queue.add(r.image, r.key, r.x, r.y, kSide / 2, kSide / 2, nullptr, 0, 0xFFFFFF, 0.0, r.mirrorH, r.angle, r.scale,
                r.scale);
    queue.flush();
    benchmark::DoNotOptimize(target.pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(requests.size()));
  state.counters["covered"] = covered(target.pixels().data(), 640, 480, 640 * 4);
}

void BM_SDL(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  auto requests = makeRequests(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // The same drawing order as ours.
  {
    ImageTable none;
    DrawQueue order(none);
    for (const Request& r : requests) order.addPlain(r.image, r.key, r.x, r.y);
    std::vector<Request> sorted;
    for (std::uint32_t i : order.drawOrder()) sorted.push_back(requests[i]);
    requests.swap(sorted);
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::vector<SDL_Texture*> textures;
  for (int k = 0; k < kSprites; ++k) {
    Picture p = makeSprite(k);
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(t, nullptr, p.pixels().data(), kSide * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    textures.push_back(t);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (auto _ : state) {
    for (const Request& r : requests) {
      const float s = static_cast<float>(r.scale);
      const SDL_FRect dst{r.x - 16.0f * s, r.y - 16.0f * s, kSide * s, kSide * s};
      const SDL_FPoint centre{16.0f * s, 16.0f * s};
      SDL_RenderCopyExF(renderer, textures[static_cast<std::size_t>(r.image)], nullptr, &dst,
                        r.angle * 360.0 / 512.0, &centre, r.mirrorH != 0.0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(surface->pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(requests.size()));
  state.counters["covered"] =
      covered(static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch);
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// Arguments: number of requests, percentage rotated/scaled/mirrored.
void cases(benchmark::internal::Benchmark* b) {
  b->Args({1000, 50})->Args({2000, 50})->Args({2000, 0})->Args({2000, 100})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Ours)->Apply(cases);
BENCHMARK(BM_SDL)->Apply(cases);

// Keeps the time of every run, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
      {
        // Processor time of the fastest repetition: the least disturbed by other work on the
        // machine (both sides run on one thread).
        auto [it, fresh] = times[r.run_name.function_name].try_emplace(r.run_name.args, r.GetAdjustedCPUTime());
        if (!fresh) it->second = std::min(it->second, r.GetAdjustedCPUTime());
      }
  }
  std::map<std::string, std::map<std::string, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  // Unless told otherwise: three repetitions of each case, ours and SDL's interleaved at random,
  // so that both meet the same load.
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=3", interleave = "--benchmark_enable_random_interleaving=true";
  bool repsGiven = false;
  for (int i = 1; i < argc; ++i) repsGiven |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!repsGiven) {
    args.insert(args.begin() + 1, reps.data());
    args.insert(args.begin() + 2, interleave.data());
  }
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& ours = reporter.times["BM_Ours"];
  const auto& sdl = reporter.times["BM_SDL"];
  std::printf("\nflush vs SDL2 software renderer (requests/percent transformed; processor time of the "
              "fastest repetitions): time(SDL) / time(ours)\n");
  for (const auto& [args, t] : ours) {
    auto it = sdl.find(args);
    if (it == sdl.end() || t <= 0) continue;
    std::printf("  %-10s ours %9.1f us  SDL %9.1f us  ratio %.2f%s\n", args.c_str(), t, it->second, it->second / t,
                it->second / t >= 1.0 ? "" : "  (ours slower)");
  }
  return 0;
}
