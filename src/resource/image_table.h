#pragma once
// The image table: every picture the game shows, by image number. Built once from
// "Image\DefineImage.txt"; image list files then say which pictures a scene wants, loaded at once
// (`loadListNow`) or one per update (`scheduleList` + `loadNextScheduled`). Also draws one
// request of a draw queue, with the lazy load of pictures that are not resident.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/draw.h"
#include "platform/draw/picture.h"

namespace pendulum {

namespace script {
struct CommandSpec;
}

// The keywords of the image definition file and of image list files.
std::span<const script::CommandSpec> imageDefinitionKeywords();
std::span<const script::CommandSpec> imageListKeywords();

struct DrawRequest;

// Turns the bytes of a picture file into a picture; nullopt when the reader does not accept
// them (the entry then counts as resident with no picture, and drawing it does nothing).
using PictureDecoder = std::function<std::optional<Picture>(std::span<const std::uint8_t>)>;

// The decoder the table uses unless told otherwise: ERI files in any pixel layout the
// reader delivers, converted to 32-bit BGRA (palette pictures through their palette); the picture
// has alpha exactly when the file's pixels carry it.
std::optional<Picture> decodeEriPicture(std::span<const std::uint8_t> bytes);
// The same, refusing (nullopt) a picture of more than `maxPixels` pixels before any is allocated.
std::optional<Picture> decodeEriPictureWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels);

class ImageTable {
 public:
  static constexpr std::int32_t kNone = -1;           // image number that draws nothing
  static constexpr std::int32_t kNothing = 99999999;  // likewise
  static constexpr std::int32_t kMaxImageCount = 1 << 20;  // larger `setimagemax` counts are refused

  ImageTable();
  ~ImageTable();
  ImageTable(const ImageTable&) = delete;
  ImageTable& operator=(const ImageTable&) = delete;

  // Replaces the picture decoder; an empty function restores decodeEriPicture.
  void setDecoder(PictureDecoder decoder);

  // Reads the definition file (`setimagemax`, `setimage`) and sets ready.
  void loadDefinitions(std::string_view path);
  // Wants exactly the listed images: releases the others and loads the listed ones not in memory.
  void loadListNow(std::string_view path);
  // Marks the listed images wanted and rewinds the cursor; loads and releases nothing.
  void scheduleList(std::string_view path);
  // Releases unwanted pictures and loads at most one wanted one; 1 once the cursor has passed the
  // last entry, else 0.
  int loadNextScheduled();
  // Loads image n: 0 (resident set) or 1 (file not opened: dialog shown, resident cleared).
  int loadImage(std::int32_t n);

  // Draws one request into `target`: nothing for image 99999999, the lazy load of a picture
  // that is not resident, else the affine draw of the picture.
  void draw(Picture& target, const DrawRequest& request);

  bool ready() const { return ready_; }
  std::int32_t count() const { return count_; }
  std::int32_t cursor() const { return cursor_; }
  // False for numbers outside the table.
  bool resident(std::int32_t n) const;
  // The loaded picture, or null (not loaded, not decodable, or outside the table).
  const Picture* picture(std::int32_t n) const;
  // The entry's file path (CP932) or empty.
  std::string path(std::int32_t n) const;
  // Puts a picture into entry n and marks it resident, without any file (tools, benchmarks,
  // tests). False, and nothing stored, for numbers outside the table.
  bool putPicture(std::int32_t n, Picture picture);

 private:
  // The part of a source rectangle of an entry's picture that shows (visiblePart), worked out the
  // first time the rectangle is drawn.
  struct VisibleArea {
    bool whole = false;                      // the whole picture (no source rectangle)
    std::array<std::int32_t, 4> source{};    // else the rectangle
    bool shows = false;                      // false: every pixel of it has alpha 0
    std::array<std::int32_t, 4> part{};
  };
  static constexpr std::size_t kMaxVisibleAreas = 64;    // per picture; the list starts again beyond
  static constexpr std::int64_t kMaxVisibleScan = 65536;  // larger rectangles are drawn without

  // Rotated and scaled draws of an entry's picture keep their stamps (makeDrawStamp), by source
  // rectangle and matrix: bullets and enemies turned to many angles come back to the same few
  // frame after frame, and copying a stamp costs far less than the affine draw.
  struct StampKey {
    std::array<std::int32_t, 4> source{};  // the rectangle, or all −1 for the whole picture
    std::array<std::uint32_t, 4> matrix{};  // the bits of m0 .. m3
    // Field by field: the defaulted comparison calls memcmp for each array, on every look-up.
    bool operator==(const StampKey& o) const {
      bool same = true;
      for (int i = 0; i < 4; ++i) same &= source[i] == o.source[i] && matrix[i] == o.matrix[i];
      return same;
    }
  };
  // A stamp is made the second time its draw comes (a draw seen once, as with an angle that
  // changes every frame, costs only the look-up). Per picture, the set starts again beyond either
  // limit (at most 16 MiB of stamps).
  struct StampSlot {
    StampKey key;
    bool used = false;
    bool seenTwice = false;
    std::unique_ptr<DrawStamp> stamp;  // null: not (yet) stamped
  };
  // The slots of one picture's stamps: open addressing with linear probing in a power-of-two
  // table at most half full (a look-up is one multiply and mostly one slot).
  struct StampSet {
    std::vector<StampSlot> slots;
    std::size_t count = 0;
    std::int64_t pixels = 0;  // held by the stamps
    // The slot of `key`, or null when the set does not hold it.
    StampSlot* find(const StampKey& key);
    // A new slot for `key`, which the set does not hold.
    StampSlot& insert(const StampKey& key);
    void clear();

   private:
    std::size_t home(const StampKey& key) const;
    // The first unused slot from key's home on (the table has room).
    StampSlot& freeSlotFor(const StampKey& key);
  };
  static constexpr std::size_t kMaxStamps = 8192;
  static constexpr std::int64_t kMaxStampPixelsPerPicture = std::int64_t{1} << 22;
  static constexpr std::int64_t kMaxStampPixels = 96 * 96;  // larger draws are not stamped

  struct Entry {
    std::optional<Picture> picture;
    std::string path;  // CP932, relative to the game folder
    std::uint8_t resident = 0;
    std::uint64_t held = 0;  // bytes of the picture taken from the media budget
    std::vector<VisibleArea> visible;  // for the picture held now; emptied whenever it changes
    // Likewise: the stamps of turned draws of the picture held now.
    StampSet stamps;
  };

  bool inTable(std::int32_t n) const { return n >= 0 && static_cast<std::size_t>(n) < entries_.size(); }
  // Opens the entry's file and decodes it. On an open failure shows the dialog, clears resident
  // and returns false. A file that opens but gives no picture (damaged, refused by the reader, or
  // beyond the media budget) shows the same dialog and leaves the entry resident with no picture.
  bool loadEntry(Entry& e);
  // Clears every resident flag, then marks the images of the list file.
  void readList(std::string_view path);
  // Every change of an entry's picture goes through here, so that what was worked out for the
  // old picture goes with it, and the media budget follows what is held. False (and no picture)
  // when the new picture does not fit the budget.
  static bool replacePicture(Entry& e, std::optional<Picture> picture);
  // What shows of the rectangle `source` (null: the whole picture) of e's picture, which has
  // alpha; null when the rectangle is too large to be worth the scan.
  static const VisibleArea* visibleArea(Entry& e, const std::int32_t* source);

  bool ready_ = false;
  std::vector<Entry> entries_;
  std::int32_t count_ = -1;
  std::int32_t cursor_ = 0;
  PictureDecoder decoder_;
  bool defaultDecoder_ = true;  // decodeEriPicture, which is told the budget before it allocates
};


}  // namespace pendulum
