/*
 * Checks how a container file is taken apart into file header, header records and stream, and
 * which error comes back when one part is wrong. goodPicture fills a Builder with a valid record
 * list, a test changes that list or the built bytes, and readContainer reads the result. The
 * failure table also runs its files through the picture and sound loaders, to pin the message each
 * one gives. Byte offsets in the tests rest on one layout: a 64-byte file header, then records
 * with a 16-byte head, 8 bytes of id and 8 of length.
 */
#include "media/container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/eri.h"
#include "media/messages.h"
#include "media/mio.h"
#include "media_test_util.h"

namespace pendulum::media {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// The version fills the first four bytes and the rest stays 0. A size of 19 still holds the whole
// version, so a refusal can then come only from the length.
std::vector<std::uint8_t> fileHdr(std::uint32_t version, std::size_t size = 20) {
  std::vector<std::uint8_t> b(size, 0);
  if (size >= 4) putU32(b.data(), version);
  return b;
}

std::vector<std::uint8_t> imageInfoBytes() {
  const auto a = testing::losslessInfo(1, 24, 4, 4, -4, 1).serialize();
  return {a.begin(), a.end()};
}

// A picture container built record by record, so each test can break one thing.
struct Builder {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> header;
  bool stream = true;
  // The frame record holds 16 zero bytes, not a real picture: tests that use this builder stop at
  // the container or fail before a frame is read.
  std::vector<std::uint8_t> build() const {
    ContainerWriter w("test");
    w.begin(kIdHeader);
    for (const auto& [id, data] : header) w.record(id, data);
    w.end();
    if (stream) {
      w.begin(kIdStream);
      w.record(kIdImageFrame, std::vector<std::uint8_t>(16, 0));
      w.end();
    }
    return w.finish();
  }
};

// Tests address these records by position: header[0] is the file header record, header[1] the
// image information. A new record in front would shift both.
Builder goodPicture() {
  Builder b;
  b.header = {{std::string(kIdFileHeader), fileHdr(0x00020100)}, {std::string(kIdImageInfo), imageInfoBytes()}};
  return b;
}

TEST(Container, WellFormedFileGivesHeaderAndStream) {
  auto file = goodPicture().build();
  Container c = readContainer(file);
  ASSERT_EQ(c.error, ContainerError::None);
  EXPECT_EQ(c.header.fileVersion, 0x00020100u);
  ASSERT_TRUE(c.header.image.has_value());
  EXPECT_EQ(c.header.image->architecture, -4);
  EXPECT_EQ(c.header.image->bitsPerPixel, 24u);
  ASSERT_TRUE(c.stream.has_value());
  // 16 bytes of head for the frame record plus its 16 bytes of data; the head of the stream record
  // itself is not counted.
  EXPECT_EQ(c.stream->size(), 16u + 16u);
}

TEST(Container, FileHeaderAndHeaderRecordFailures) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    ContainerError error;
    const char* detail;
  };
  std::vector<Case> cases;
  {
    auto f = goodPicture().build();
    f.resize(63);
    cases.push_back({"shorter than 64 bytes", f, ContainerError::ShortFileHeader, kMsgFileHeaderShort});
  }
  {
    auto f = goodPicture().build();
    f[3] = 'X';
    cases.push_back({"wrong signature", f, ContainerError::BadFileHeader, kMsgBadFileHeader});
  }
  {
    auto f = goodPicture().build();
    f[13] = 1;  // reserved word, with the signature intact
    cases.push_back({"reserved word not 0", f, ContainerError::BadFileHeader, kMsgBadFileHeader});
  }
  {
    auto b = goodPicture();
    b.header[0].second = fileHdr(0x00020100, 19);
    cases.push_back({"FileHdr of 19 bytes", b.build(), ContainerError::NoFileHeaderRecord, kMsgEriHeaderUnreadable});
  }
  {
    auto b = goodPicture();
    b.header.erase(b.header.begin());
    cases.push_back({"no FileHdr", b.build(), ContainerError::NoFileHeaderRecord, kMsgEriHeaderUnreadable});
  }
  {
    auto b = goodPicture();
    // One above the 0x00020100 of goodPicture, which is accepted.
    b.header[0].second = fileHdr(0x00020101);
    cases.push_back({"version too new", b.build(), ContainerError::BadVersion, kMsgEriBadVersion});
  }
  {
    auto b = goodPicture();
    b.header[1].second.resize(67);
    cases.push_back({"ImageInf of 67 bytes counts as missing", b.build(), ContainerError::NoInfo, kMsgNoInfoHeader});
  }
  {
    auto b = goodPicture();
    // Both records stay intact and only their order changes: image information counts only when it
    // follows the file header record.
    std::swap(b.header[0], b.header[1]);
    cases.push_back({"ImageInf before FileHdr is skipped", b.build(), ContainerError::NoInfo, kMsgNoInfoHeader});
  }
  {
    auto f = goodPicture().build();
    // The length is a 64-bit little-endian number at offset 8 of the record head, so its byte 4
    // counts units of 2^32.
    f[64 + 8 + 4] = 1;  // "Header  " length of 2^32 + n
    cases.push_back({"length of 2^32 or more", f, ContainerError::BadRecords, kMsgEriHeaderUnreadable});
  }
  {
    auto f = goodPicture().build();
    // The two low length bytes become 0xFFF0, so the record claims at least 65520 bytes.
    f[64 + 8] = 0xF0;  // "Header  " longer than the file
    f[64 + 9] = 0xFF;
    cases.push_back({"record past the end", f, ContainerError::BadRecords, kMsgEriHeaderUnreadable});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Container r = readContainer(c.file);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.detail, c.detail);
    // The picture loader reports all of these as the file that could not be opened; the sound
    // player as an unreadable container, or missing sound information.
    EXPECT_EQ(decodeEri(c.file).error, kMsgImageOpenFailed);
    EXPECT_EQ(MioFile::open(c.file).error(),
              c.error == ContainerError::NoInfo ? kMsgSoundNoInfo : kMsgSoundContainerFailed);
  }
}

TEST(Container, UnknownRecordsAreSkippedAndToEndLengthReachesTheEnd) {
  auto b = goodPicture();
  b.header.insert(b.header.begin() + 1, {"Unknown!", bytesOf("whatever is in here")});
  // Inserted in front last, which gives the order Before, FileHdr, Unknown!, ImageInf: one
  // stranger ahead of the file header record and one between the two needed records.
  b.header.insert(b.header.begin(), {"Before  ", bytesOf("skipped too")});
  auto file = b.build();
  Container c = readContainer(file);
  ASSERT_EQ(c.error, ContainerError::None);
  ASSERT_TRUE(c.header.image.has_value());

  // Mark "Stream  " (the last record) as running to the end of the file.
  const std::size_t streamAt = file.size() - (16 + 16 + 16);
  // Guards the offset above: stream head, frame head and frame data of 16 bytes each put the
  // record 48 bytes from the end. Another frame size in Builder would move it.
  ASSERT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(streamAt),
                        file.begin() + static_cast<std::ptrdiff_t>(streamAt) + 8),
            "Stream  ");
  // Eight bytes of 0xFF are the to-end mark; other lengths past the end of the file are an error,
  // as the failure table shows.
  for (int i = 8; i < 16; ++i) file[streamAt + static_cast<std::size_t>(i)] = 0xFF;
  file.insert(file.end(), {1, 2, 3});  // trailing bytes now belong to the stream
  c = readContainer(file);
  ASSERT_EQ(c.error, ContainerError::None);
  ASSERT_TRUE(c.stream.has_value());
  EXPECT_EQ(c.stream->size(), 32u + 3u);
}

TEST(Container, TextsAreUtf16AfterByteOrderMarkElseCp932) {
  auto b = goodPicture();
  // "descript": FF FE then UTF-16LE "Aあ"; "cpyright": CP932 "ペ" (0x83 0x79) and ASCII.
  b.header.push_back({"descript", {0xFF, 0xFE, 'A', 0, 0x42, 0x30}});
  b.header.push_back({"cpyright", {0x83, 0x79, 'x', 0, 'y'}});
  // 17 bytes: the 64-bit numbers 1 and 2, then a single byte 9 that is too short for a third
  // number and is dropped.
  b.header.push_back({"Sequence", {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9}});
  auto file = b.build();
  Container c = readContainer(file);
  ASSERT_EQ(c.error, ContainerError::None);
  EXPECT_EQ(c.header.description, std::optional<std::string>("Aあ"));
  EXPECT_EQ(c.header.copyright, std::optional<std::string>("ペx"));  // cut at the NUL
  EXPECT_EQ(c.header.sequence, (std::vector<std::uint64_t>{1, 2}));
}

TEST(Container, NeitherInfoRecordIsReported) {
  auto b = goodPicture();
  b.header.pop_back();
  auto file = b.build();
  Container c = readContainer(file);
  EXPECT_EQ(c.error, ContainerError::NoInfo);
  EXPECT_EQ(c.detail, kMsgNoInfoHeader);
}

}  // namespace
}  // namespace pendulum::media
