/*
 * Keeps pictures by image number: definition and list statements fill the table, files are decoded
 * into it, and single draw requests are painted from it. The list functions do nothing until
 * loadDefinitions has run. A resident flag says that an entry is wanted, separately from whether
 * it holds a picture, so an entry can be resident and empty. Pictures enter and leave through
 * replacePicture, which keeps the media budget in step and drops the visible areas and stamps
 * derived from the old pixels. Drawing fills those two caches on demand, so even a draw changes
 * the entry.
 */
#include "resource/image_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <utility>

#include "media/eri.h"
#include "platform/dialog.h"
#include "platform/draw/draw.h"
#include "platform/game_folder.h"
#include "platform/text.h"
#include "resource/draw_queue.h"
#include "resource/media_budget.h"
#include "script/command_file_reader.h"

namespace pendulum {
namespace {

using script::ArgKind;
using script::CommandFileReader;
using script::CommandSpec;
using script::Statement;

// The reader hands these codes back as Statement::code; the ArgKind beside each keyword decides
// whether the argument is read from ints or from text.
enum DefinitionCode { kSetImageMax, kSetImage };
constexpr std::array<CommandSpec, 2> kDefinitionCommands{{
    {"setimagemax", kSetImageMax, ArgKind::Integers},
    {"setimage", kSetImage, ArgKind::String},
}};

enum ListCode { kLoadImage };
constexpr std::array<CommandSpec, 1> kListCommands{{
    {"loadimage", kLoadImage, ArgKind::Integers},
}};

void showOpenFailure(const std::string& path) {
  showError(text::cp932ToUtf8(path) + "を開けませんでした。", "エラー");
}

// The lazy-load warning: the number, then four lines separated by "\n\r".
void showNotLoaded(std::int32_t n) {
  const std::string text = std::to_string(n) +
                           "番の画像は読み込まれていません\n\r"
                           "大変そうなので10進に変更\n\r"
                           "＆ついでに読み込んでない画像はその場で読むように変更\n\r"
                           "これでLoadImageの設定はかなり楽なはず。";
  dialogs().show(Dialog{text, "error", DialogIcon::None});  // OK button, no icon
}

}  // namespace

std::span<const CommandSpec> imageDefinitionKeywords() { return kDefinitionCommands; }
std::span<const CommandSpec> imageListKeywords() { return kListCommands; }

std::optional<Picture> decodeEriPicture(std::span<const std::uint8_t> bytes) {
  return decodeEriPictureWithin(bytes, kMaxPicturePixels);
}

std::optional<Picture> decodeEriPictureWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
  media::EriLimits limits;
  // A caller can only tighten the ERI reader's own limit, not raise it.
  limits.maxPixels = std::min(limits.maxPixels, maxPixels);
  const media::EriResult eri = media::decodeEri(bytes, limits);
  if (!eri.ok()) return std::nullopt;
  const std::vector<std::uint8_t> bgra = media::toBgra(eri.picture);  // palettes applied
  Picture out(static_cast<int>(eri.picture.width), static_cast<int>(eri.picture.height), eri.picture.hasAlpha());
  auto px = out.pixels();
  // The loop below reads four bytes for each pixel, so a buffer of another size has to be turned
  // away first.
  if (bgra.size() != px.size() * 4) return std::nullopt;
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint8_t* b = &bgra[4 * i];
    // Blue lands in the lowest byte and alpha in the highest: bytes 10 20 30 FF (hex) become
    // 0xFF302010.
    px[i] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  return out;
}

ImageTable::ImageTable() : decoder_(decodeEriPicture) {}
ImageTable::~ImageTable() {
  // Destroying an entry does not give its bytes back to the media budget; replacePicture does.
  for (Entry& e : entries_) replacePicture(e, std::nullopt);
}

void ImageTable::setDecoder(PictureDecoder decoder) {
  // Tested before the move below, after which `decoder` no longer reliably tells whether it was
  // empty. The flag makes loadEntry call decodeEriPictureWithin directly, bypassing decoder_.
  defaultDecoder_ = !decoder;
  decoder_ = decoder ? std::move(decoder) : PictureDecoder(decodeEriPicture);
}

void ImageTable::loadDefinitions(std::string_view path) {
  // Set before the file is opened, so the list functions work afterwards even if it yields no
  // statement.
  ready_ = true;
  std::size_t index = 0;  // the running index of `setimage`
  CommandFileReader reader(kDefinitionCommands);
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    if (st.code == kSetImageMax) {
      // A count no game needs is a data error: the table stays as it was rather than exhausting memory.
      if (st.ints[0] > kMaxImageCount) return;
      const std::int32_t n = st.ints[0] < 0 ? 0 : st.ints[0];
      // The budget gets its bytes back here, because clear() would drop each `held` count without
      // releasing it. `index` is not rewound, so later `setimage` statements go on from the number
      // reached so far.
      for (Entry& e : entries_) replacePicture(e, std::nullopt);
      entries_.clear();
      entries_.resize(static_cast<std::size_t>(n));
      count_ = n;
      cursor_ = 0;
    } else {
      // Statements beyond the count (or before `setimagemax`) have no entry: they store nothing
      // but still take their number.
      if (index < entries_.size()) {
        Entry& e = entries_[index];
        e.path = st.text;
        e.resident = 0;
      }
      ++index;
    }
  });
}

void ImageTable::readList(std::string_view path) {
  // Flags are cleared before the file is opened: a list that yields no statement leaves nothing
  // wanted, and loadListNow then releases every picture.
  for (Entry& e : entries_) e.resident = 0;
  CommandFileReader reader(kListCommands);
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    const std::int32_t n = st.ints[0];
    if (inTable(n)) entries_[static_cast<std::size_t>(n)].resident = 1;
  });
}

// The result tells only whether the file could be read. A file that fails to decode still gives
// true, so loadImage marks its entry resident and returns 0.
bool ImageTable::loadEntry(Entry& e) {
  auto bytes = gameFolder().readFile(e.path);
  if (!bytes) {
    showOpenFailure(e.path);
    e.resident = 0;
    replacePicture(e, std::nullopt);
    return false;
  }
  replacePicture(e, std::nullopt);  // the old picture's budget is free for the new one
  const std::span<const std::uint8_t> file(bytes->data(), bytes->size());
  std::optional<Picture> picture;
  try {
    // Four bytes are charged per pixel, hence the division: with 1228800 bytes available, at most
    // 307200 pixels (640 x 480) are accepted. A decoder that was set from outside gets no such
    // limit, and its picture meets the budget only in replacePicture.
    picture = defaultDecoder_ ? decodeEriPictureWithin(file, std::min(kMaxPicturePixels, mediaBudget().available() / 4))
                              : decoder_(file);
  } catch (const std::bad_alloc&) {
    // Running out of memory is treated like a damaged file: the dialog appears and the entry stays
    // empty.
    picture.reset();
  }
  if (!picture || !replacePicture(e, std::move(picture))) showOpenFailure(e.path);
  return true;
}

void ImageTable::loadListNow(std::string_view path) {
  if (!ready_) return;
  readList(path);
  for (Entry& e : entries_) {
    if (!e.resident)
      replacePicture(e, std::nullopt);
    else if (!e.picture)
      loadEntry(e);
  }
}

void ImageTable::scheduleList(std::string_view path) {
  if (!ready_) return;
  cursor_ = 0;
  readList(path);
}

int ImageTable::loadNextScheduled() {
  if (!ready_) return 1;
  // Unwanted and already loaded entries are passed over in the same call, which ends after one
  // load attempt, successful or not. If that attempt was for the last entry the call still returns
  // 0, and the next one returns 1.
  while (cursor_ >= 0 && cursor_ < count_) {
    Entry& e = entries_[static_cast<std::size_t>(cursor_)];
    bool attempted = false;
    if (!e.resident) {
      replacePicture(e, std::nullopt);
    } else if (!e.picture) {
      loadEntry(e);
      attempted = true;
    }
    ++cursor_;
    if (attempted) return 0;
  }
  return 1;
}

int ImageTable::loadImage(std::int32_t n) {
  if (!inTable(n)) return 1;
  Entry& e = entries_[static_cast<std::size_t>(n)];
  if (!loadEntry(e)) return 1;
  e.resident = 1;
  return 0;
}

void ImageTable::draw(Picture& target, const DrawRequest& r) {
  if (r.image == kNothing || r.image == kNone || !inTable(r.image)) return;
  Entry& e = entries_[static_cast<std::size_t>(r.image)];
  if (!e.resident) {
    // Nothing is painted by this call; the picture shows from the next request on. If the file
    // cannot be opened the flag stays 0, and the next request warns again.
    showNotLoaded(r.image);
    loadImage(r.image);
    return;
  }
  if (!e.picture) return;
  DrawParams p;
  p.x = r.x;
  p.y = r.y;
  p.pivotX = r.pivotX;
  p.pivotY = r.pivotY;
  p.source = r.source;
  p.transparency = r.transparency;
  p.addColour = r.addColour;
  p.mirrorV = r.mirrorV;
  p.mirrorH = r.mirrorH;
  p.angle = r.angle;
  p.scaleX = r.scaleX;
  p.scaleY = r.scaleY;
  // Compared as floats, so a scale of 1.00000001 counts as 1. A scale of -1 does not count as
  // scaled either.
  const bool turned = static_cast<float>(r.angle) != 0.0f || std::abs(static_cast<float>(r.scaleX)) != 1.0f ||
                      std::abs(static_cast<float>(r.scaleY)) != 1.0f;
  if (p.transparency < 256 && turned) {
    // A turned or scaled draw near the target: from its stamp, made the second time it comes.
    const DrawPlacement place = computePlacement(p);
    if (place.valid && std::abs(place.X) <= kDrawAnchorLimit && std::abs(place.Y) <= kDrawAnchorLimit) {
      // The rectangle is copied because r.source need only stay valid until the flush. Position,
      // transparency and added colour are left out of the key and given to drawStamp each time, so
      // one stamp serves draws that differ only in these.
      StampKey key;
      if (r.source)
        key.source = {r.source[0], r.source[1], r.source[2], r.source[3]};
      else
        key.source = {-1, -1, -1, -1};
      // Comparing bits makes the match exact: 0.0 and -0.0 are different keys.
      key.matrix = {std::bit_cast<std::uint32_t>(place.m0), std::bit_cast<std::uint32_t>(place.m1),
                    std::bit_cast<std::uint32_t>(place.m2), std::bit_cast<std::uint32_t>(place.m3)};
      StampSlot* found = e.stamps.find(key);
      if (!found) {
        // Starts over at 8192 keys, or once the stamps hold more than 4194304 - 9216 = 4185088
        // pixels, when another of the largest size might not fit.
        if (e.stamps.count >= kMaxStamps || e.stamps.pixels > kMaxStampPixelsPerPicture - kMaxStampPixels)
          e.stamps.clear();
        // `found` stays null, so this first draw goes on to the ordinary path below.
        e.stamps.insert(key);
      } else if (!found->seenTwice) {
        // Set before the attempt, so a draw that cannot be stamped is not tried again each time;
        // it keeps its slot without a stamp and takes the ordinary path.
        found->seenTwice = true;
        auto stamp = std::make_unique<DrawStamp>();
        DrawParams q = p;
        if (const VisibleArea* area = e.picture->hasAlpha() ? visibleArea(e, r.source) : nullptr) {
          if (area->shows) q.visible = area->part.data();
        }
        if (makeDrawStamp(*e.picture, q, kMaxStampPixels, *stamp)) {
          e.stamps.pixels += static_cast<std::int64_t>(stamp->pixels.width()) * stamp->pixels.height();
          found->stamp = std::move(stamp);
        }
      }
      if (found && found->stamp) {
        drawStamp(target, *found->stamp, place, r.transparency, r.addColour);
        return;
      }
    }
  }
  if (e.picture->hasAlpha()) {
    // Only what shows of the rectangle is drawn (the same pixels, fewer visited).
    if (const VisibleArea* area = visibleArea(e, r.source)) {
      if (!area->shows) return;
      p.visible = area->part.data();
    }
  }
  drawPicture(target, *e.picture, p);
}

// Needs a non-empty power-of-two table: with 64 slots the shift is 64 - 6 = 58, leaving six bits,
// an index from 0 to 63.
std::size_t ImageTable::StampSet::home(const StampKey& k) const {
  auto word = [](std::uint32_t hi, std::uint32_t lo) { return static_cast<std::uint64_t>(hi) << 32 | lo; };
  const std::uint64_t a = word(static_cast<std::uint32_t>(k.source[0]), static_cast<std::uint32_t>(k.source[1])) ^
                          word(k.matrix[0], k.matrix[1]) * 0x9E3779B97F4A7C15ull;
  const std::uint64_t b = word(static_cast<std::uint32_t>(k.source[2]), static_cast<std::uint32_t>(k.source[3])) ^
                          word(k.matrix[2], k.matrix[3]) * 0xC2B2AE3D27D4EB4Full;
  const std::uint64_t h = (a * 0xD6E8FEB86659FD93ull) ^ (b * 0xFF51AFD7ED558CCDull);
  // The top bits of a multiplication depend on every bit of its factor.
  return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots.size())));
}

ImageTable::StampSlot* ImageTable::StampSet::find(const StampKey& key) {
  if (slots.empty()) return nullptr;
  const std::size_t mask = slots.size() - 1;
  // Keys are never removed singly, so the first unused slot on the probe path proves the key
  // absent. The table is at most half full, so the loop always meets one. The mask wraps the last
  // slot to 0.
  for (std::size_t i = home(key);; i = (i + 1) & mask) {
    StampSlot& s = slots[i];
    if (!s.used) return nullptr;
    if (s.key == key) return &s;
  }
}

ImageTable::StampSlot& ImageTable::StampSet::freeSlotFor(const StampKey& key) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = home(key);
  while (slots[i].used) i = (i + 1) & mask;
  return slots[i];
}

ImageTable::StampSlot& ImageTable::StampSet::insert(const StampKey& key) {
  // 64 slots take 32 keys; the 33rd gives 66 > 64 and doubles the table to 128. Growing moves the
  // slots, so pointers from an earlier find() no longer hold.
  if (2 * (count + 1) > slots.size()) {
    // Twice the slots (64 at first), every held slot moved to its place in the new table.
    std::vector<StampSlot> old = std::move(slots);
    // The new table must be in place before the loop, since home() takes its shift from
    // slots.size().
    slots = std::vector<StampSlot>(std::max<std::size_t>(64, 2 * old.size()));
    for (StampSlot& s : old)
      if (s.used) freeSlotFor(s.key) = std::move(s);
  }
  StampSlot& s = freeSlotFor(key);
  s.key = key;
  s.used = true;
  ++count;
  return s;
}

void ImageTable::StampSet::clear() {
  // The stamps are freed but the table keeps its size, so refilling it needs no regrowth up to the
  // same count.
  for (StampSlot& s : slots) s = StampSlot{};
  count = 0;
  pixels = 0;
}

bool ImageTable::replacePicture(Entry& e, std::optional<Picture> picture) {
  // The old picture goes first, so its bytes can serve the new one; if the reservation then fails,
  // the entry is left empty. The resident flag and the path are left to the callers.
  e.picture.reset();
  mediaBudget().release(e.held);
  e.held = 0;
  e.visible.clear();
  e.stamps.clear();
  if (!picture) return true;
  const std::uint64_t bytes = picture->pixels().size() * std::uint64_t{4};
  if (!mediaBudget().reserve(bytes)) return false;
  e.held = bytes;
  e.picture = std::move(picture);
  return true;
}

// The result points into e.visible, and a later call may clear or reallocate that list, so it has
// to be used before the next call for the same entry.
const ImageTable::VisibleArea* ImageTable::visibleArea(Entry& e, const std::int32_t* source) {
  const bool whole = source == nullptr;
  for (const VisibleArea& a : e.visible)
    if (a.whole == whole && (whole || (a.source[0] == source[0] && a.source[1] == source[1] &&
                                       a.source[2] == source[2] && a.source[3] == source[3])))
      return &a;
  const SourceRegion rg = clipSource(*e.picture, source);
  // Widened to 64 bits before multiplying. A whole 640 x 480 picture, 307200 pixels, is over the
  // limit of 65536, while 256 x 256 just passes. Refused rectangles are not remembered.
  if (static_cast<std::int64_t>(rg.right - rg.left) * (rg.bottom - rg.top) > kMaxVisibleScan) return nullptr;
  if (e.visible.size() >= kMaxVisibleAreas) e.visible.clear();
  VisibleArea& a = e.visible.emplace_back();
  a.whole = whole;
  if (!whole) a.source = {source[0], source[1], source[2], source[3]};
  a.shows = visiblePart(*e.picture, source, a.part.data());
  return &a;
}

bool ImageTable::resident(std::int32_t n) const {
  return inTable(n) && entries_[static_cast<std::size_t>(n)].resident != 0;
}

// The pointer holds until the entry's picture is replaced or released, or the table is rebuilt by
// `setimagemax`.
const Picture* ImageTable::picture(std::int32_t n) const {
  if (!inTable(n)) return nullptr;
  const auto& p = entries_[static_cast<std::size_t>(n)].picture;
  return p ? &*p : nullptr;
}

std::string ImageTable::path(std::int32_t n) const {
  return inTable(n) ? entries_[static_cast<std::size_t>(n)].path : std::string();
}

bool ImageTable::putPicture(std::int32_t n, Picture picture) {
  if (!inTable(n)) return false;
  Entry& e = entries_[static_cast<std::size_t>(n)];
  // On refusal by the budget the previous picture is already gone, and the resident flag keeps its
  // value.
  if (!replacePicture(e, std::move(picture))) return false;
  e.resident = 1;
  return true;
}


}  // namespace pendulum
