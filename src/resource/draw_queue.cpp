#include "resource/draw_queue.h"

#include "resource/image_table.h"

namespace pendulum {

void sortDrawOrder(std::span<DrawOrderItem> a, std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>& stack) {
  // The procedure: sort(lo, hi): while lo < hi: mid = (lo + hi) / 2; pivot = a[mid];
  // a[mid] = a[lo]; i = lo; for j = lo + 1 .. hi: if key(a[j]) < key(pivot): i++, swap a[i], a[j];
  // a[lo] = a[i]; a[i] = pivot; sort(lo, i − 1); lo = i + 1.
  // The ranges handed to the recursive call and to the loop are disjoint and each is sorted on
  // its own, so they are kept on a stack here instead of the call stack: the result is the same.
  stack.clear();
  if (a.size() < 2) return;
  stack.emplace_back(0, static_cast<std::ptrdiff_t>(a.size()) - 1);
  while (!stack.empty()) {
    auto [lo, hi] = stack.back();
    stack.pop_back();
    // The smallest key in [lo, hi] and how many elements hold it, once known.
    bool minKnown = false;
    std::uint32_t minKey = 0;
    std::ptrdiff_t minCount = 0;
    while (lo < hi) {
      const std::ptrdiff_t mid = (lo + hi) / 2;
      if (!minKnown) {
        minKey = a[lo].key;
        minCount = 0;
        for (std::ptrdiff_t j = lo; j <= hi; ++j) {
          if (a[j].key < minKey) minKey = a[j].key, minCount = 0;
          if (a[j].key == minKey) ++minCount;
        }
        minKnown = true;
      }
      if (a[mid].key == minKey) {
        // No key is below the pivot's: the step only exchanges elements lo and mid and moves on.
        std::swap(a[lo], a[mid]);
        ++lo;
        if (--minCount == 0) minKnown = false;
        continue;
      }
      const DrawOrderItem pivot = a[mid];
      a[mid] = a[lo];
      std::ptrdiff_t i = lo;
      // The elements not below the pivot form the range [i + 1, hi] afterwards: note their minimum.
      std::uint32_t rightMin = 0xFFFFFFFFu;
      std::ptrdiff_t rightCount = 0;
      for (std::ptrdiff_t j = lo + 1; j <= hi; ++j) {
        const std::uint32_t k = a[j].key;
        if (k < pivot.key) {
          ++i;
          std::swap(a[i], a[j]);
        } else {
          if (k < rightMin) rightMin = k, rightCount = 0;
          if (k == rightMin) ++rightCount;
        }
      }
      a[lo] = a[i];
      a[i] = pivot;
      if (lo < i - 1) stack.emplace_back(lo, i - 1);
      lo = i + 1;
      minKnown = rightCount > 0;
      minKey = rightMin;
      minCount = rightCount;
    }
  }
}

void DrawQueue::add(std::int32_t image, std::uint32_t key, std::int32_t x, std::int32_t y, std::int32_t pivotX,
                    std::int32_t pivotY, const std::int32_t* source, std::int32_t transparency,
                    std::uint32_t addColour, double mirrorV, double mirrorH, double angle, double scaleX,
                    double scaleY) {
  DrawRequest& r = requests_.emplace_back();
  r.image = image;
  r.key = key;
  r.x = x;
  r.y = y;
  r.pivotX = pivotX;
  r.pivotY = pivotY;
  r.transparency = transparency;
  r.addColour = addColour;
  r.source = source;
  r.mirrorV = mirrorV;
  r.mirrorH = mirrorH;
  r.angle = angle;
  r.scaleX = scaleX;
  r.scaleY = scaleY;
}

void DrawQueue::sortQueued() {
  // Newest request first, then the quicksort.
  order_.clear();
  for (std::size_t i = requests_.size(); i-- > 0;)
    order_.push_back(DrawOrderItem{requests_[i].key, static_cast<std::uint32_t>(i)});
  sortDrawOrder(order_, stack_);
}

std::vector<std::uint32_t> DrawQueue::drawOrder() {
  sortQueued();
  std::vector<std::uint32_t> out;
  out.reserve(order_.size());
  for (const auto& item : order_) out.push_back(item.index);
  return out;
}

void DrawQueue::flush() {
  sortQueued();
  if (target_) {
    // The requests are read in key order, scattered over the queue: each is asked for from memory
    // a few draws ahead of its own.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
#if defined(__GNUC__) || defined(__clang__)
      if (i + kAhead < n) {
        const DrawRequest* ahead = &requests_[order_[i + kAhead].index];
        __builtin_prefetch(ahead);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(DrawRequest) - 1);
      }
#endif
      const DrawRequest& r = requests_[order_[i].index];
      if (r.image != -1) images_.draw(*target_, r);
    }
  }
  requests_.clear();
  order_.clear();
}

}  // namespace pendulum
