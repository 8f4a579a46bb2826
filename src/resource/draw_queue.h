#pragma once
// The per-scene queue of pictures to draw: scenes, objects and the message window add
// requests while a scene draws; `flush` sorts them by key with the specified quicksort and draws
// them into the target through the image table.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/draw/picture.h"

namespace pendulum {

// One queued picture, fields in the order `add` takes them.
struct DrawRequest {
  std::int32_t image = -1;     // −1 and 99999999: nothing is drawn
  std::uint32_t key = 0;       // ascending order, compared unsigned
  std::int32_t x = 0, y = 0;   // target pixel where the pivot lands
  std::int32_t pivotX = 0, pivotY = 0;
  std::int32_t transparency = 0;
  std::uint32_t addColour = 0xFFFFFF;
  // left, top, right (one past the last column), bottom (the last row); null = whole picture.
  // Must stay valid until the queue is flushed.
  const std::int32_t* source = nullptr;
  double mirrorV = 0.0, mirrorH = 0.0;
  double angle = 0.0;
  double scaleX = 1.0, scaleY = 1.0;
};

// One element of the array the flush sorts: the request's key and its place in the queue.
struct DrawOrderItem {
  std::uint32_t key;
  std::uint32_t index;
};

// Sorts by key with exactly the game's quicksort, so equal keys come out in
// the order that procedure gives. `stack` is scratch space (kept to avoid allocations). Steps that
// the procedure spends on a pivot holding the smallest key of its range (no element moves but the
// pivot) are carried out directly, so runs of equal keys cost linear, not quadratic, time.
void sortDrawOrder(std::span<DrawOrderItem> items, std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>& stack);

class ImageTable;

class DrawQueue {
 public:
  // Requests name pictures of `images`, which must outlive the queue.
  explicit DrawQueue(ImageTable& images, Picture* target = nullptr) : images_(images), target_(target) {}

  Picture* target() const { return target_; }
  void setTarget(Picture* target) { target_ = target; }

  // Appends a request; the arguments are the request fields in order.
  void add(std::int32_t image, std::uint32_t key, std::int32_t x, std::int32_t y, std::int32_t pivotX,
           std::int32_t pivotY, const std::int32_t* source, std::int32_t transparency, std::uint32_t addColour,
           double mirrorV, double mirrorH, double angle, double scaleX, double scaleY);
  // The common case: the whole picture, top-left corner at (x, y), opaque, no added colour.
  void addPlain(std::int32_t image, std::uint32_t key, std::int32_t x, std::int32_t y,
                const std::int32_t* source = nullptr) {
    add(image, key, x, y, 0, 0, source, 0, 0xFFFFFF, 0.0, 0.0, 0.0, 1.0, 1.0);
  }

  // Sorts, draws (through the process-wide image table, when there is a target) and forgets
  // every request; the queue is empty afterwards.
  void flush();

  std::size_t size() const { return requests_.size(); }
  bool empty() const { return requests_.empty(); }
  const std::vector<DrawRequest>& requests() const { return requests_; }
  // Forgets every request without drawing.
  void clear() { requests_.clear(); }

  // The order `flush` would draw the queued requests in, as indices into requests().
  std::vector<std::uint32_t> drawOrder();

 private:
  void sortQueued();

  ImageTable& images_;
  Picture* target_ = nullptr;
  std::vector<DrawRequest> requests_;
  // Scratch arrays kept between frames, so that a flush allocates nothing once warmed up.
  std::vector<DrawOrderItem> order_;
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> stack_;
};

}  // namespace pendulum
