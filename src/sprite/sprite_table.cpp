/*
 * Loads sprite definitions from command files and picks the rectangle to draw for a channel and
 * frame counter. A definition file sizes sprites_ and names one sprite file per slot; each sprite
 * file fills parallel arrays for rectangles and for channels. Loading charges rectangles, channels
 * and frames to entriesUsed_, checked against entryLimit_. drawSprite and frameBox share
 * selectFrame and boxOf, so the same arguments give the same box.
 */
#include "sprite/sprite_table.h"

#include <algorithm>

#include "platform/dialog.h"
#include "platform/text.h"
#include "resource/draw_queue.h"
#include "script/command_file_reader.h"
#include "util/arith.h"

namespace pendulum {
namespace {

// Counts beyond this are taken for data errors: nothing the frame counters (16-bit) can reach
// needs more, and a stray huge value must not exhaust memory.
constexpr std::int32_t kMaxCount = 65536;

void showOpenFailure(std::string_view path) {
  showError(text::cp932ToUtf8(path) + "を開けませんでした。", "エラー");
}

enum DefCode { kSpriteMax, kSprite };
const script::CommandSpec kDefinitionCommands[] = {
    {"setspritemax", kSpriteMax, script::ArgKind::Integers},
    {"setsprite", kSprite, script::ArgKind::String},
};

enum FileCode { kPlaneId, kRectNum, kChnlNum, kGetRect, kChannel, kRectEnlarge, kRectTrans };
const script::CommandSpec kSpriteCommands[] = {
    {"setplaneid", kPlaneId, script::ArgKind::Integers},   {"setrectnum", kRectNum, script::ArgKind::Integers},
    {"setchnlnum", kChnlNum, script::ArgKind::Integers},   {"getrect", kGetRect, script::ArgKind::Integers},
    {"setchannel", kChannel, script::ArgKind::Integers},   {"rectenlarge", kRectEnlarge, script::ArgKind::Integers},
    {"recttrans", kRectTrans, script::ArgKind::Integers},
};

}  // namespace

std::span<const script::CommandSpec> spriteDefinitionKeywords() { return kDefinitionCommands; }
std::span<const script::CommandSpec> spriteFileKeywords() { return kSpriteCommands; }

// Slots fill in file order. Before a valid setspritemax there is no room, so setsprite is ignored;
// a second setspritemax discards what was loaded and starts again at slot 0. A failed open needs
// no test because the reader then yields no statements.
void SpriteTable::loadSpriteDefinitions(std::string_view path) {
  sprites_.clear();
  entriesUsed_ = 0;
  script::CommandFileReader reader(kDefinitionCommands);
  reader.open(path);
  std::size_t next = 0;
  reader.forEachCommand([&](const script::Statement& st) {
    if (st.code == kSpriteMax) {
      const std::int32_t n = st.ints[0];
      sprites_.clear();
      entriesUsed_ = 0;
      if (n > 0 && n <= kMaxCount) sprites_.resize(static_cast<std::size_t>(n));
      next = 0;
      return;
    }
    if (next >= sprites_.size()) return;  // no room: stores nothing
    loadSpriteFile(sprites_[next++], st.text);
  });
}

// Statement order matters: setrectnum and setchnlnum must come before the statements that fill
// their arrays, and the two next indices carry on across statements and are not reset by a new
// count.
void SpriteTable::loadSpriteFile(SpriteDefinition& s, std::string_view path) {
  script::CommandFileReader reader(kSpriteCommands);
  reader.open(path);
  std::size_t nextRect = 0;
  std::size_t nextChannel = 0;
  // What this file holds in the table's budget: rectangles plus channels, as sized now.
  // What this file holds in the table's budget: rectangles, channels and their frames.
  const auto holds = [&s] {
    std::uint64_t n = std::uint64_t{s.rectangles.size()} + s.channels.size();
    for (const auto& c : s.channels) n += c.size();
    return n;
  };
  const std::uint64_t before = holds();
  std::uint64_t frames = before - s.rectangles.size() - s.channels.size();
  bool refused = false;
  // Replaces this sprite's old share with the requested one: with 100 entries used and 30 of them
  // here, 70 belong to others, so a request for 20 rectangles, 2 channels and 8 frames needs a
  // limit of at least 100. The min keeps the unsigned subtraction from wrapping.
  const auto fits = [&](std::uint64_t rects, std::uint64_t channels, std::uint64_t frameCount) {
    const std::uint64_t others = entriesUsed_ - std::min(entriesUsed_, before);
    return others + rects + channels + frameCount <= entryLimit_;
  };
  reader.forEachCommand([&](const script::Statement& st) {
    // forEachCommand cannot be stopped, so the rest of a refused file is read and ignored. The
    // checks come before the switch so that the arrays are not grown beyond the limit.
    if (refused) return;
    const auto& v = st.ints;
    // Must apply the same bounds as the two resizing cases below, or the budget would not match
    // the arrays.
    const auto wanted = [&](std::int32_t a) {
      return a > 0 && a <= kMaxCount ? static_cast<std::uint64_t>(a) : std::uint64_t{0};
    };
    if (st.code == kRectNum && !fits(wanted(v[0]), s.channels.size(), frames)) refused = true;
    if (st.code == kChnlNum) {
      // Channels beyond the new count go with their frames.
      std::uint64_t kept = 0;
      for (std::size_t c = 0; c < s.channels.size() && c < wanted(v[0]); ++c) kept += s.channels[c].size();
      if (!fits(s.rectangles.size(), wanted(v[0]), kept)) refused = true;
      else frames = kept;
    }
    if (st.code == kChannel && nextChannel < s.channels.size()) {
      const auto n = static_cast<std::uint64_t>(std::clamp<std::int32_t>(v[0], 0, 254));
      const std::uint64_t now = frames - s.channels[nextChannel].size() + n;
      if (!fits(s.rectangles.size(), s.channels.size(), now)) refused = true;
      else frames = now;
    }
    if (refused) return;
    switch (st.code) {
      case kPlaneId:
        s.imageNumber = v[0];
        break;
      case kRectNum: {
        s.rectangleCount = v[0];
        const std::size_t n = v[0] > 0 && v[0] <= kMaxCount ? static_cast<std::size_t>(v[0]) : 0;
        // These five arrays share one length, which lets a check against one cover the others.
        // Earlier contents are lost; 255 means unscaled and 0 no shift in transparency.
        s.rectangles.assign(n, SpriteRect{});
        s.pivotX.assign(n, 0);
        s.pivotY.assign(n, 0);
        s.enlargements.assign(n, 255);
        s.transparencyOffsets.assign(n, 0);
        break;
      }
      case kChnlNum: {
        s.channelCount = static_cast<std::uint32_t>(v[0]);
        const std::size_t n = v[0] > 0 && v[0] <= kMaxCount ? static_cast<std::size_t>(v[0]) : 0;
        // Unlike rectangles, surviving channels keep their frames. New ones have 0 ticks and no
        // frames, so selectFrame rejects them until setchannel fills them.
        s.channels.resize(n);
        s.ticksPerFrame.resize(n, 0);
        break;
      }
      case kGetRect: {
        const std::int32_t n = v[0], w = v[1], h = v[2], x = v[3], y = v[4];
        // Cuts a row of n cells: 3,32,48,0,96 gives left edges 0, 32 and 64, right edges 32, 64
        // and 96, top 96 and bottom 96 + 48 − 1 = 143.
        for (std::int32_t k = 0; k < n; ++k) {
          if (nextRect >= s.rectangles.size()) break;  // the rest of the statement is dropped
          SpriteRect& r = s.rectangles[nextRect];
          r[kLeft] = arith::add32(x, arith::mul32(k, w));
          r[kRight] = arith::add32(r[kLeft], w);
          r[kTop] = y;
          r[kBottom] = arith::sub32(arith::add32(y, h), 1);
          s.pivotX[nextRect] = v[5];
          s.pivotY[nextRect] = v[6];
          ++nextRect;
        }
        break;
      }
      case kChannel: {
        if (nextChannel >= s.channels.size()) break;
        // At most 254 frames: the statement holds 256 values including n and t.
        const std::int32_t n = std::clamp<std::int32_t>(v[0], 0, 254);
        // Hides the running total of the same name; here it is the channel's list. "3,5,0,1,2"
        // stores frames 0, 1, 2 at 5 ticks each.
        auto& frames = s.channels[nextChannel];
        frames.assign(v.begin() + 2, v.begin() + 2 + n);
        s.ticksPerFrame[nextChannel] = static_cast<std::uint32_t>(v[1]);
        ++nextChannel;
        break;
      }
      case kRectEnlarge:
        if (v[0] >= 0 && static_cast<std::size_t>(v[0]) < s.enlargements.size())
          s.enlargements[static_cast<std::size_t>(v[0])] = arith::trunc16(v[1]);
        break;
      case kRectTrans:
        if (v[0] >= 0 && static_cast<std::size_t>(v[0]) < s.transparencyOffsets.size())
          s.transparencyOffsets[static_cast<std::size_t>(v[0])] = arith::trunc16(v[1]);
        break;
      default:
        break;
    }
  });
  if (refused) {
    // Read as a file that cannot be opened: the sprite keeps empty arrays.
    s = SpriteDefinition{};
    showOpenFailure(path);
  }
  // Runs after the clearing above, so a refused sprite counts as 0. With 100 used, 30 before and
  // 12 now, the total becomes 82.
  entriesUsed_ = entriesUsed_ - std::min(entriesUsed_, before) + holds();
}

const SpriteDefinition* SpriteTable::sprite(std::int32_t n) const {
  if (n < 0 || n >= count()) return nullptr;
  return &sprites_[static_cast<std::size_t>(n)];
}

bool SpriteTable::selectFrame(const SpriteDefinition& s, std::int16_t channel, std::int16_t frameCounter,
                              Frame& out) const {
  // Both values are sign-extended and then taken as unsigned: channel -1 selects 4294967295 mod count.
  const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(channel));
  auto q = static_cast<std::uint32_t>(static_cast<std::int32_t>(frameCounter));
  if (s.channels.empty()) return false;
  // Every object draws through here twice a frame: the divisions are left out where they are
  // known to give 0 or where a short count gives the same quotient.
  const auto channelCount = static_cast<std::uint32_t>(s.channels.size());
  const std::uint32_t i = channelCount == 1 ? 0 : v % channelCount;
  const auto& frames = s.channels[i];
  const std::uint32_t t = s.ticksPerFrame[i];
  if (frames.empty() || t == 0) return false;
  const std::uint32_t n = static_cast<std::uint32_t>(frames.size());
  // A counter past the end restarts at 0, and so does a negative one, huge once unsigned, unless n
  // * t is larger still. With 4 frames of 5 ticks, 20 becomes 0 and 12 selects frame 2.
  if (q >= n * t) q = 0;
  std::uint32_t f;
  if (q < t) {
    f = 0;
  } else if (n <= 16 && std::uint64_t{n} * t <= 0xFFFFFFFFu) {
    // q < n * t here, so at most n − 1 steps, none of them overflowing.
    f = 1;
    for (std::uint32_t next = 2 * t; q >= next; next += t) ++f;
  } else {
    f = q / t;
  }
  if (f >= n) return false;
  const std::int32_t r = frames[f];
  // Frame numbers are not checked at load, so this test is what keeps drawSprite and boxOf within
  // the rectangle arrays.
  if (r < 0 || static_cast<std::size_t>(r) >= s.rectangles.size()) return false;
  out = Frame{r, q};
  return true;
}

std::int16_t SpriteTable::drawSprite(std::int32_t sprite, DrawQueue& queue, std::int16_t channel,
                                     std::int16_t frameCounter, std::int32_t x, std::int32_t y, std::uint32_t key,
                                     std::int32_t transparency, std::uint32_t colour, double mirrorV, double mirrorH,
                                     double angle, double scaleX, double scaleY, FrameBox* box) const {
  const SpriteDefinition* s = this->sprite(sprite);
  Frame f;
  if (!s || !selectFrame(*s, channel, frameCounter, f)) {
    if (box) *box = {};
    return frameCounter;
  }
  const auto r = static_cast<std::size_t>(f.rect);
  if (box) *box = boxOf(*s, r);
  // The mask wraps instead of clamping: 250 + 10 = 260 becomes 4.
  const std::int32_t alpha = arith::add32(transparency, s->transparencyOffsets[r]) & 255;
  // The factor is 1/255, so 255 draws at full size and 51 at a fifth.
  const double enlarge = s->enlargements[r] * 0.00392156862745098;
  queue.add(s->imageNumber, key, x, y, s->pivotX[r], s->pivotY[r], s->rectangles[r].data(), alpha, colour, mirrorV,
            mirrorH, angle, scaleX * enlarge, scaleY * enlarge);
  return static_cast<std::int16_t>(f.counter);
}

FrameBox SpriteTable::frameBox(std::int32_t sprite, std::int16_t channel, std::int16_t frameCounter) const {
  const SpriteDefinition* s = this->sprite(sprite);
  Frame f;
  if (!s || !selectFrame(*s, channel, frameCounter, f)) return {};
  return boxOf(*s, static_cast<std::size_t>(f.rect));
}

// Edges relative to the pivot, before scaling or mirroring: a rectangle from 0, 96 to 32, 143 with
// pivot 16, 24 gives −16, −24, 16 and 23.
FrameBox SpriteTable::boxOf(const SpriteDefinition& s, std::size_t r) {
  const SpriteRect& rc = s.rectangles[r];
  const std::int32_t px = s.pivotX[r], py = s.pivotY[r];
  return FrameBox{arith::neg32(px), arith::neg32(py), arith::sub32(arith::sub32(rc[kRight], rc[kLeft]), px),
                  arith::sub32(arith::sub32(rc[kBottom], rc[kTop]), py)};
}

}  // namespace pendulum
