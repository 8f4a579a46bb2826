#pragma once
// The record container shared by ERI pictures and MIO sounds: the 64-byte file header, records
// with 8-byte identifiers and 64-bit lengths, the header records ("FileHdr ", "ImageInf",
// "SoundInf", texts ...) and a writer that builds such files. Every read is bounds-checked.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pendulum::media {

using RecordId = std::array<char, 8>;

// Record identifiers, exactly as stored (padded with spaces).
inline constexpr std::string_view kIdHeader = "Header  ";
inline constexpr std::string_view kIdFileHeader = "FileHdr ";
inline constexpr std::string_view kIdPreview = "PrevwInf";
inline constexpr std::string_view kIdImageInfo = "ImageInf";
inline constexpr std::string_view kIdSoundInfo = "SoundInf";
inline constexpr std::string_view kIdSequence = "Sequence";
inline constexpr std::string_view kIdCopyright = "cpyright";
inline constexpr std::string_view kIdDescription = "descript";
inline constexpr std::string_view kIdStream = "Stream  ";
inline constexpr std::string_view kIdPalette = "Palette ";
inline constexpr std::string_view kIdImageFrame = "ImageFrm";
inline constexpr std::string_view kIdSoundStream = "SoundStm";

inline constexpr std::uint32_t kMaxFileVersion = 0x00020100;
inline constexpr std::uint32_t kLosslessTransformation = 0x03020000;
inline constexpr std::size_t kFileHeaderSize = 64;

struct Record {
  RecordId id{};
  std::span<const std::uint8_t> data;
  bool is(std::string_view name) const { return name.size() == 8 && std::string_view(id.data(), 8) == name; }
};

// Walks the records of one region (the file after its header, or a record's data).
class RecordCursor {
 public:
  explicit RecordCursor(std::span<const std::uint8_t> region) : region_(region) {}
  // Next record; false at the end of the region or on a record that cannot be read (failed()).
  bool next(Record& out);
  // Next record with the given identifier, skipping the others.
  bool find(std::string_view id, Record& out);
  bool failed() const { return failed_; }

 private:
  std::span<const std::uint8_t> region_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// "ImageInf": the fields the decoder uses, plus the raw record for the rest.
struct ImageInfo {
  std::uint32_t version = 0;
  std::uint32_t transformation = 0;
  std::int32_t architecture = 0;
  std::uint32_t formatType = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored last row first
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t samplingFlags = 0;  // offset 32
  std::uint32_t blockingDegree = 0;  // offset 52
  std::array<std::uint8_t, 68> raw{};

  static constexpr std::size_t kSize = 68;
  static ImageInfo parse(std::span<const std::uint8_t> bytes);  // bytes.size() >= kSize
  std::array<std::uint8_t, 68> serialize() const;              // the fields written over raw
};

// "SoundInf".
struct SoundInfo {
  std::uint32_t version = 0;
  std::uint32_t transformation = 0;
  std::int32_t architecture = 0;
  std::uint32_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t field20 = 0;
  std::uint32_t subbandDegree = 0;
  std::uint32_t sampleCount = 0;  // per channel
  std::uint32_t lappedDegree = 0;
  std::uint32_t bitsPerSample = 0;

  static constexpr std::size_t kSize = 40;
  static SoundInfo parse(std::span<const std::uint8_t> bytes);
  std::array<std::uint8_t, 40> serialize() const;
};

// What the header records hold.
struct FileHeader {
  std::uint32_t fileVersion = 0;
  std::optional<ImageInfo> image;
  std::optional<SoundInfo> sound;
  std::optional<std::array<std::uint8_t, 68>> preview;
  std::vector<std::uint64_t> sequence;
  std::optional<std::string> copyright;    // UTF-8
  std::optional<std::string> description;  // UTF-8
};

enum class ContainerError {
  None,
  ShortFileHeader,  // fewer than 64 bytes
  BadFileHeader,    // signature or reserved word wrong
  BadRecords,       // a record runs past its parent or has a length of 2^32 or more
  NoFileHeaderRecord,  // no "Header  ", or no "FileHdr " of 20 bytes in it
  BadVersion,
  NoInfo,           // neither "ImageInf" nor "SoundInf"
};

struct Container {
  ContainerError error = ContainerError::None;
  std::string detail;  // the reader's own message for the error (empty when none)
  FileHeader header;
  std::optional<std::span<const std::uint8_t>> stream;  // data of "Stream  ", when present
};

// Reads the file header and the header records, and finds the stream. The stream span points into
// `file`, which must outlive the result.
Container readContainer(std::span<const std::uint8_t> file);

// Texts of "cpyright"/"descript": UTF-16LE after the bytes FF FE, otherwise CP932; cut at the
// first NUL. Returned as UTF-8.
std::string decodeHeaderText(std::span<const std::uint8_t> bytes);

// Builds a container file: the 64-byte header, then nested records with their lengths filled in.
class ContainerWriter {
 public:
  explicit ContainerWriter(std::string_view formatDescription);
  void begin(std::string_view id);
  void end();
  void record(std::string_view id, std::span<const std::uint8_t> data);
  // Closes any open records and hands out the file.
  std::vector<std::uint8_t> finish();

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> open_;  // offsets of the open records' headers
};

// Little-endian helpers.
inline std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace pendulum::media
