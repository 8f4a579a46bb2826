/*
 * Reads and builds a container of nested records. Reading goes through RecordCursor, which only
 * moves forward, so readContainer depends on record order: it finds the header record, walks the
 * records inside it, then goes on with the same top-level cursor to the stream. Record data are
 * spans into the caller's bytes, not copies. ContainerWriter works the other way round, with a
 * stack of open records whose lengths are filled in as they close.
 */
#include "media/container.h"

#include <algorithm>
#include <cstring>

#include "media/messages.h"
#include "platform/text.h"

namespace pendulum::media {

namespace {

constexpr std::uint8_t kSignature[8] = {0x45, 0x6E, 0x74, 0x69, 0x73, 0x1A, 0x00, 0x00};
constexpr std::uint64_t kToEnd = ~static_cast<std::uint64_t>(0);

std::uint64_t readU64(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint64_t>(readU32(b, at)) | static_cast<std::uint64_t>(readU32(b, at + 4)) << 32;
}

Container fail(Container c, ContainerError e, std::string_view detail) {
  c.error = e;
  c.detail = std::string(detail);
  return c;
}

}  // namespace

// Hands out one record and moves past it. Padding returns false with failed() still false; an
// unreadable length sets failed_, and later calls then return false without reading. In a 40-byte
// region whose first record has length 10, data starts at 16, pos_ becomes 26, and the 14 bytes
// left are padding.
bool RecordCursor::next(Record& out) {
  if (failed_) return false;
  const std::size_t left = region_.size() - pos_;
  // Fewer bytes than a record header at the end of a region are padding, not a record.
  if (left < 16) return false;
  std::memcpy(out.id.data(), region_.data() + pos_, 8);
  const std::uint64_t length = readU64(region_, pos_ + 8);
  const std::size_t dataStart = pos_ + 16;
  const std::size_t available = region_.size() - dataStart;
  std::size_t size = 0;
  // All ones in the length means the data runs to the end of the region, so no record can follow
  // it there.
  if (length == kToEnd) {
    size = available;
  } else if (length >= (static_cast<std::uint64_t>(1) << 32) || length > available) {
    failed_ = true;
    return false;
  } else {
    size = static_cast<std::size_t>(length);
  }
  out.data = region_.subspan(dataStart, size);
  pos_ = dataStart + size;
  return true;
}

// Uses up the records up to and including the match, so a later search can't see those skipped. On
// false, out holds whatever the last read left in it.
bool RecordCursor::find(std::string_view id, Record& out) {
  while (next(out))
    if (out.is(id)) return true;
  return false;
}

ImageInfo ImageInfo::parse(std::span<const std::uint8_t> b) {
  ImageInfo i;
  // Keep the whole record first: bytes that no field covers, such as 28 to 31 and 36 to 51,
  // survive only in raw, which serialize() starts from.
  std::copy_n(b.begin(), kSize, i.raw.begin());
  i.version = readU32(b, 0);
  i.transformation = readU32(b, 4);
  i.architecture = static_cast<std::int32_t>(readU32(b, 8));
  i.formatType = readU32(b, 12);
  i.width = static_cast<std::int32_t>(readU32(b, 16));
  i.height = static_cast<std::int32_t>(readU32(b, 20));
  i.bitsPerPixel = readU32(b, 24);
  i.samplingFlags = readU32(b, 32);
  i.blockingDegree = readU32(b, 52);
  return i;
}

std::array<std::uint8_t, 68> ImageInfo::serialize() const {
  std::array<std::uint8_t, 68> b = raw;
  putU32(&b[0], version);
  putU32(&b[4], transformation);
  putU32(&b[8], static_cast<std::uint32_t>(architecture));
  putU32(&b[12], formatType);
  putU32(&b[16], static_cast<std::uint32_t>(width));
  putU32(&b[20], static_cast<std::uint32_t>(height));
  putU32(&b[24], bitsPerPixel);
  putU32(&b[32], samplingFlags);
  putU32(&b[52], blockingDegree);
  return b;
}

SoundInfo SoundInfo::parse(std::span<const std::uint8_t> b) {
  SoundInfo s;
  s.version = readU32(b, 0);
  s.transformation = readU32(b, 4);
  s.architecture = static_cast<std::int32_t>(readU32(b, 8));
  s.channels = readU32(b, 12);
  s.sampleRate = readU32(b, 16);
  s.field20 = readU32(b, 20);
  s.subbandDegree = readU32(b, 24);
  s.sampleCount = readU32(b, 28);
  s.lappedDegree = readU32(b, 32);
  s.bitsPerSample = readU32(b, 36);
  return s;
}

std::array<std::uint8_t, 40> SoundInfo::serialize() const {
  std::array<std::uint8_t, 40> b{};
  // The array order is the file layout: entry i lands at offset i * 4, so sampleCount, entry 7,
  // goes to 28, where parse() reads it.
  const std::uint32_t fields[10] = {version,        transformation, static_cast<std::uint32_t>(architecture),
                                    channels,       sampleRate,     field20,
                                    subbandDegree,  sampleCount,    lappedDegree,
                                    bitsPerSample};
  for (int i = 0; i < 10; ++i) putU32(&b[static_cast<std::size_t>(i) * 4], fields[i]);
  return b;
}

std::string decodeHeaderText(std::span<const std::uint8_t> bytes) {
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
    raw.remove_prefix(2);
    // An odd last byte can't form a unit, so 7 bytes after the mark are cut to 6.
    std::u16string units = text::utf16leBytesToUnits(raw.substr(0, raw.size() & ~static_cast<std::size_t>(1)));
    units = units.substr(0, units.find(u'\0'));
    return text::utf16ToUtf8(units);
  }
  raw = raw.substr(0, raw.find('\0'));
  return text::cp932ToUtf8(raw);
}

// A failure returns through fail() with the header fields parsed so far still in place. A file
// without a stream record is no failure: stream stays empty and the caller decides.
Container readContainer(std::span<const std::uint8_t> file) {
  Container c;
  if (file.size() < kFileHeaderSize) return fail(std::move(c), ContainerError::ShortFileHeader, kMsgFileHeaderShort);
  if (!std::equal(std::begin(kSignature), std::end(kSignature), file.begin()) || readU32(file, 12) != 0)
    return fail(std::move(c), ContainerError::BadFileHeader, kMsgBadFileHeader);

  RecordCursor top(file.subspan(kFileHeaderSize));
  Record header;
  if (!top.find(kIdHeader, header))
    return fail(std::move(c), top.failed() ? ContainerError::BadRecords : ContainerError::NoFileHeaderRecord,
                kMsgEriHeaderUnreadable);

  RecordCursor inHeader(header.data);
  Record r;
  if (!inHeader.find(kIdFileHeader, r) || r.data.size() < 20)
    return fail(std::move(c), inHeader.failed() ? ContainerError::BadRecords : ContainerError::NoFileHeaderRecord,
                kMsgEriHeaderUnreadable);
  FileHeader& h = c.header;
  h.fileVersion = readU32(r.data, 0);
  if (h.fileVersion > kMaxFileVersion) return fail(std::move(c), ContainerError::BadVersion, kMsgEriBadVersion);

  // Records after "FileHdr "; a record shorter than its fixed size counts as missing.
  while (inHeader.next(r)) {
    if (r.is(kIdImageInfo)) {
      // The first usable record wins for image, sound and preview, while a repeated sequence or
      // text replaces the earlier one.
      if (!h.image && r.data.size() >= ImageInfo::kSize) h.image = ImageInfo::parse(r.data);
    } else if (r.is(kIdSoundInfo)) {
      if (!h.sound && r.data.size() >= SoundInfo::kSize) h.sound = SoundInfo::parse(r.data);
    } else if (r.is(kIdPreview)) {
      if (!h.preview && r.data.size() >= 68) {
        h.preview.emplace();
        std::copy_n(r.data.begin(), 68, h.preview->begin());
      }
    } else if (r.is(kIdSequence)) {
      h.sequence.clear();
      for (std::size_t at = 0; at + 8 <= r.data.size(); at += 8) h.sequence.push_back(readU64(r.data, at));
    } else if (r.is(kIdCopyright)) {
      h.copyright = decodeHeaderText(r.data);
    } else if (r.is(kIdDescription)) {
      h.description = decodeHeaderText(r.data);
    }
  }
  if (inHeader.failed()) return fail(std::move(c), ContainerError::BadRecords, kMsgEriHeaderUnreadable);
  if (!h.image && !h.sound) return fail(std::move(c), ContainerError::NoInfo, kMsgNoInfoHeader);

  Record stream;
  if (top.find(kIdStream, stream)) {
    c.stream = stream.data;
  } else if (top.failed()) {
    return fail(std::move(c), ContainerError::BadRecords, "");
  }
  return c;
}

ContainerWriter::ContainerWriter(std::string_view formatDescription) : bytes_(kFileHeaderSize, 0) {
  std::copy(std::begin(kSignature), std::end(kSignature), bytes_.begin());
  // At most 48 bytes of description fit after offset 16; longer text is cut. Offsets 8 to 15 stay
  // zero, as readContainer requires of the word at 12.
  std::size_t n = std::min<std::size_t>(formatDescription.size(), kFileHeaderSize - 16);
  std::copy_n(formatDescription.begin(), n, bytes_.begin() + 16);
}

void ContainerWriter::begin(std::string_view id) {
  open_.push_back(bytes_.size());
  std::size_t at = bytes_.size();
  bytes_.resize(at + 16, 0);
  std::copy_n(id.begin(), std::min<std::size_t>(id.size(), 8), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Needs an open record and closes the innermost one. The length leaves out the record's own
// 16-byte header but counts those of its children: two children with 20 and 68 bytes of data give
// 16 + 20 + 16 + 68 = 120.
void ContainerWriter::end() {
  std::size_t at = open_.back();
  open_.pop_back();
  std::uint64_t length = bytes_.size() - at - 16;
  putU32(&bytes_[at + 8], static_cast<std::uint32_t>(length));
  putU32(&bytes_[at + 12], static_cast<std::uint32_t>(length >> 32));
}

void ContainerWriter::record(std::string_view id, std::span<const std::uint8_t> data) {
  begin(id);
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  end();
}

std::vector<std::uint8_t> ContainerWriter::finish() {
  while (!open_.empty()) end();
  std::vector<std::uint8_t> out;
  // The swap leaves the writer with no bytes, not even the file header, so one writer builds one
  // file.
  out.swap(bytes_);
  return out;
}

}  // namespace pendulum::media
