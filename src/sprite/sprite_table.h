#pragma once
// Sprites: one picture of the image table cut into numbered rectangles (each with a pivot, an
// enlargement and a transparency offset) and animation channels of rectangle numbers. Objects
// draw through `drawSprite`, which picks the frame for a channel and frame counter and queues it.
#include <span>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pendulum {

namespace script {
struct CommandSpec;
}

// The keywords of the sprite definition file and of sprite files.
std::span<const script::CommandSpec> spriteDefinitionKeywords();
std::span<const script::CommandSpec> spriteFileKeywords();

class DrawQueue;

// left, top, right (one past the last column), bottom (the last row), as draw requests take it.
using SpriteRect = std::array<std::int32_t, 4>;
enum SpriteRectSide { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

struct SpriteDefinition {
  std::int32_t imageNumber = -1;
  std::int32_t rectangleCount = 0;
  std::vector<SpriteRect> rectangles;  // the draw queue points into this array: never resized while drawing
  std::vector<std::int32_t> pivotX, pivotY;
  std::vector<std::int16_t> enlargements;
  std::vector<std::int16_t> transparencyOffsets;
  std::uint32_t channelCount = 0;
  std::vector<std::vector<std::int32_t>> channels;
  std::vector<std::uint32_t> ticksPerFrame;
};

struct FrameBox {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FrameBox&) const = default;
};

// One sprite file claims its rectangle and channel counts; a definition file may name the same
// file thousands of times. The whole table holds at most this many rectangles, channels and
// channel frames together (some 60 MiB), far beyond any game; a sprite file that would go beyond
// it is refused as a file that cannot be opened.
inline constexpr std::uint64_t kMaxSpriteTableEntries = std::uint64_t{1} << 21;

class SpriteTable {
 public:
  // For tests: a smaller budget than kMaxSpriteTableEntries.
  void setEntryLimit(std::uint64_t entries) { entryLimit_ = entries; }

  // Releases the table, then reads the definition file and every sprite file it names.
  void loadSpriteDefinitions(std::string_view path);
  void loadSpriteFile(SpriteDefinition& sprite, std::string_view path);

  // Queues the frame for `channel` and `frameCounter`; returns the frame counter to keep.
  // Sprite numbers outside the table, and sprites whose data cannot name a frame, draw nothing.
  // With `box`, also stores there what frameBox gives for the same arguments.
  std::int16_t drawSprite(std::int32_t sprite, DrawQueue& queue, std::int16_t channel, std::int16_t frameCounter,
                          std::int32_t x, std::int32_t y, std::uint32_t key, std::int32_t transparency,
                          std::uint32_t colour, double mirrorV, double mirrorH, double angle, double scaleX,
                          double scaleY, FrameBox* box = nullptr) const;
  // The frame's rectangle around its pivot, before enlargement, scale or rotation.
  FrameBox frameBox(std::int32_t sprite, std::int16_t channel, std::int16_t frameCounter) const;

  std::int32_t count() const { return static_cast<std::int32_t>(sprites_.size()); }
  const SpriteDefinition* sprite(std::int32_t n) const;

 private:
  struct Frame {
    std::int32_t rect;
    std::uint32_t counter;
  };
  bool selectFrame(const SpriteDefinition& s, std::int16_t channel, std::int16_t frameCounter, Frame& out) const;
  static FrameBox boxOf(const SpriteDefinition& s, std::size_t rect);
  std::vector<SpriteDefinition> sprites_;
  std::uint64_t entriesUsed_ = 0;
  std::uint64_t entryLimit_ = kMaxSpriteTableEntries;  // rectangles and channels of every sprite, against the table's budget
};


}  // namespace pendulum
