#pragma once
// What decoded pictures and sounds may take: one budget for the image and sound tables together,
// so that no game folder (six image numbers naming one huge picture, a sound claiming hours of
// samples) can exhaust memory. A file that would go beyond it is refused like a damaged file.
#include <atomic>
#include <cstdint>

namespace pendulum {

// Every picture and sound held by the tables at one time, in bytes as they are held.
inline constexpr std::uint64_t kMediaBudgetBytes = std::uint64_t{512} << 20;
// One picture: at most 16 Mi pixels (4096 x 4096, 64 MiB as 32-bit pixels).
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{16} << 20;
// One sound decoded whole: 128 MiB as 16-bit samples (over 12 minutes of 44.1 kHz stereo).
inline constexpr std::uint64_t kMaxSoundBytes = std::uint64_t{128} << 20;
// One block of a sound decoded while it plays.
inline constexpr std::uint64_t kMaxStreamBlockBytes = std::uint64_t{4} << 20;

class MediaBudget {
 public:
  explicit MediaBudget(std::uint64_t limit) : limit_(limit) {}
  // Takes `bytes` from the budget; false, taking nothing, when that would go beyond it.
  bool reserve(std::uint64_t bytes);
  void release(std::uint64_t bytes);
  std::uint64_t used() const { return used_.load(); }
  std::uint64_t available() const;

 private:
  std::uint64_t limit_;
  std::atomic<std::uint64_t> used_{0};
};

// The process-wide budget of the image and sound tables.
MediaBudget& mediaBudget();

}  // namespace pendulum
