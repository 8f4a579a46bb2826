/*
 * Counts bytes against a fixed limit without a lock: a failed compare-exchange reloads cur, so
 * each retry recomputes from the count another thread just stored.
 */
#include "resource/media_budget.h"

namespace pendulum {

bool MediaBudget::reserve(std::uint64_t bytes) {
  std::uint64_t cur = used_.load();
  do {
    // Checking bytes against the limit first keeps limit_ - bytes from wrapping below zero.
    if (bytes > limit_ || cur > limit_ - bytes) return false;
  } while (!used_.compare_exchange_weak(cur, cur + bytes));
  return true;
}

void MediaBudget::release(std::uint64_t bytes) {
  std::uint64_t cur = used_.load();
  while (!used_.compare_exchange_weak(cur, cur >= bytes ? cur - bytes : 0)) {
  }
}

std::uint64_t MediaBudget::available() const {
  const std::uint64_t cur = used_.load();
  return cur >= limit_ ? 0 : limit_ - cur;
}

MediaBudget& mediaBudget() {
  static MediaBudget budget(kMediaBudgetBytes);
  return budget;
}

}  // namespace pendulum
