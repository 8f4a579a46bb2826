#include "media/mio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "media/messages.h"
#include "media/mio_encoder.h"
#include "media/sample_code.h"
#include "media_test_util.h"

namespace pendulum::media {
namespace {

using testing::losslessSound;
using testing::mioFile;
using testing::CodedBlock;
using testing::testSound;

// The coded form of raw samples with the tree code, as one block starting afresh.
std::vector<std::uint8_t> treeCoded(const std::vector<std::uint8_t>& raw) {
  TreeSampleEncoder e;
  e.reset();
  BitWriter w;
  e.encode(w, raw, 0, raw.size());
  return w.finish();
}

std::vector<std::uint8_t> decodeOk(const std::vector<std::uint8_t>& file) {
  MioFile f = MioFile::open(file);
  EXPECT_TRUE(f.ok()) << f.error();
  auto r = f.decodeAll();
  EXPECT_TRUE(r.ok()) << r.error;
  return r.pcm.bytes;
}

// Everything a stream hands out from its current place to the end.
std::vector<std::uint8_t> drain(MioStream& s, std::uint64_t* firstPosition = nullptr) {
  std::vector<std::uint8_t> out;
  bool first = true;
  while (s.next()) {
    if (first && firstPosition) *firstPosition = s.position();
    first = false;
    out.insert(out.end(), s.pcm().begin(), s.pcm().end());
  }
  EXPECT_FALSE(s.failed()) << s.error();
  return out;
}

// ---- hand-made blocks ----

TEST(MioHandMade, EightBitBlockOutputsRunningSums) {
  auto file = mioFile(losslessSound(1, 8, 4), {{true, 4, treeCoded({10, 1, 1, 1})}});
  EXPECT_EQ(decodeOk(file), (std::vector<std::uint8_t>{10, 11, 12, 13}));
}

TEST(MioHandMade, SixteenBitBlockOutputsSecondRunningSums) {
  // Values 5, 0, 0: high bytes h = 0, 0, 0 then low bytes g = 5, 0, 0.
  auto file = mioFile(losslessSound(1, 16, 3), {{true, 3, treeCoded({0, 0, 0, 5, 0, 0})}});
  EXPECT_EQ(decodeOk(file), (std::vector<std::uint8_t>{5, 0, 10, 0, 15, 0}));
}

TEST(MioHandMade, SixteenBitHighByteIsFlippedForLowBytesFrom128) {
  // Value -2 (0xFFFE): g = 0xFE, h = 0xFF ^ 0xFF = 0. Value 0x0180: g = 0x80, h = 0x01 ^ 0xFF.
  // Output: s0 = -2, then d = -2 + 0x180 = 0x17E, s1 = -2 + 0x17E = 0x17C.
  auto file = mioFile(losslessSound(1, 16, 2), {{true, 2, treeCoded({0x00, 0xFE, 0xFE, 0x80})}});
  EXPECT_EQ(decodeOk(file), (std::vector<std::uint8_t>{0xFE, 0xFF, 0x7C, 0x01}));
}

TEST(MioHandMade, StereoBlockHoldsChannelsOneAfterAnother) {
  // n = 3: left deltas 1, 1, 1 then right deltas 10, 0, 0; output interleaved.
  auto file = mioFile(losslessSound(2, 8, 3), {{true, 3, treeCoded({1, 1, 1, 10, 0, 0})}});
  EXPECT_EQ(decodeOk(file), (std::vector<std::uint8_t>{1, 10, 2, 10, 3, 10}));
  // 16 bits: left values 1, 0 (1, 2), right values 3, 0 (3, 6).
  auto file16 = mioFile(losslessSound(2, 16, 2), {{true, 2, treeCoded({0, 0, 1, 0, 0, 0, 3, 0})}});
  EXPECT_EQ(decodeOk(file16), (std::vector<std::uint8_t>{1, 0, 3, 0, 2, 0, 6, 0}));
}

// An empty first block (0 samples) writes nothing, streamed or decoded whole, mono or stereo; the
// sanitizers' build checks that no offset is applied to the empty output.
TEST(MioHandMade, EmptyBlocksWriteNothing) {
  for (std::uint32_t channels : {1u, 2u}) {
    SCOPED_TRACE(channels);
    std::vector<std::uint8_t> raw;
    for (std::uint32_t c = 0; c < channels; ++c) raw.insert(raw.end(), {10, 1, 1, 1});
    auto file = mioFile(losslessSound(channels, 8, 4), {{true, 0, treeCoded({})}, {true, 4, treeCoded(raw)}});
    std::vector<std::uint8_t> expected;
    for (std::uint8_t v : {10, 11, 12, 13})
      for (std::uint32_t c = 0; c < channels; ++c) expected.push_back(v);
    EXPECT_EQ(decodeOk(file), expected);
    MioStream s(MioFile::open(file));
    EXPECT_EQ(drain(s), expected);
    // A sound of no samples at all has nothing to decode.
    MioStream none(MioFile::open(mioFile(losslessSound(channels, 8, 0), {{true, 0, treeCoded({})}})));
    EXPECT_TRUE(drain(none).empty());
  }
}

TEST(MioHandMade, TreesAndOwedZerosCarryOverUnlessRestarted) {
  // One coding of 4 + 4 samples split over two blocks: the second block has no restart flag and
  // relies on the trees the first block built (and on the zeros it owes).
  std::vector<std::uint8_t> raw = {3, 0, 0, 0, 0, 0, 3, 3};
  TreeSampleEncoder e;
  e.reset();
  BitWriter a, b;
  e.encode(a, raw, 0, 4);
  e.encode(b, raw, 4, 8);
  auto first = a.finish();
  auto second = b.finish();
  auto file = mioFile(losslessSound(1, 8, 8), {{true, 4, first}, {false, 4, second}});
  // Each block's running sums start from 0 again.
  EXPECT_EQ(decodeOk(file), (std::vector<std::uint8_t>{3, 3, 3, 3, 0, 0, 3, 6}));

  // A first block without the restart flag cannot be decoded.
  auto noRestart = mioFile(losslessSound(1, 8, 4), {{false, 4, first}});
  MioFile f = MioFile::open(noRestart);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.decodeAll().error, kMsgSoundNoData);
  MioStream s(f);
  EXPECT_FALSE(s.next());
  EXPECT_EQ(s.error(), kMsgSoundNoData);
}

// ---- round trips ----

TEST(MioRoundTrip, ExactSamplesForEveryFormatAndBlocking) {
  struct Case {
    std::uint32_t channels, bits, frames, block;
    bool restartEveryBlock;
  } cases[] = {
      {1, 8, 4500, 1000, false}, {2, 8, 4500, 1000, false}, {1, 16, 4500, 1000, false},
      {2, 16, 7001, 1024, false}, {2, 16, 3000, 700, true},  {1, 8, 1, 16384, false},
      {2, 16, 20000, 16384, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.bits) + " bits " + std::to_string(c.frames) +
                 " frames, blocks of " + std::to_string(c.block));
    Pcm src = testSound(c.channels, c.bits, c.frames, c.frames);
    MioEncodeOptions o;
    o.blockSamples = c.block;
    o.restartEveryBlock = c.restartEveryBlock;
    auto file = encodeMio(src, o);
    MioFile f = MioFile::open(file);
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(f.channels(), c.channels);
    EXPECT_EQ(f.bitsPerSample(), c.bits);
    EXPECT_EQ(f.sampleRate(), src.sampleRate);
    EXPECT_EQ(f.sampleCount(), c.frames);
    EXPECT_EQ(f.blocks().size(), (c.frames + c.block - 1) / c.block);
    EXPECT_FALSE(f.rewindPoint().has_value());
    auto all = f.decodeAll();
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_EQ(all.pcm.bytes, src.bytes);
    EXPECT_EQ(all.pcm.frames(), c.frames);
    // Block by block gives the same, and again after going back to the start.
    MioStream s(f);
    EXPECT_EQ(drain(s), src.bytes);
    s.restart();
    EXPECT_EQ(drain(s), src.bytes);
    if (c.frames > 100) {
      EXPECT_LT(file.size(), src.bytes.size());
    }
  }
}

TEST(MioRoundTrip, RestartBlocksComeAtTheIntervalAndTheirStretchesDecodeOnAnyThreadCount) {
  struct Case {
    std::uint32_t interval;
    std::optional<std::uint32_t> rewind;
    std::vector<std::uint64_t> restarts;  // first samples of the restart blocks
  } cases[] = {
      {0, std::nullopt, {0}},
      {2500, std::nullopt, {0, 3000, 6000, 9000}},
      {3000, std::nullopt, {0, 3000, 6000, 9000}},
      {1, std::nullopt, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}},
      // The rewind point restarts too, and the interval counts on from there.
      {3000, 4500, {0, 3000, 4500, 7500}},
  };
  Pcm src = testSound(2, 16, 10000, 21);
  for (const auto& c : cases) {
    SCOPED_TRACE("interval " + std::to_string(c.interval));
    MioEncodeOptions o;
    o.blockSamples = 1000;
    o.restartInterval = c.interval;
    o.rewindPoint = c.rewind;
    MioFile f = MioFile::open(encodeMio(src, o));
    ASSERT_TRUE(f.ok()) << f.error();
    std::vector<std::uint64_t> restarts;
    for (const MioBlock& b : f.blocks())
      if (b.restart) restarts.push_back(b.start);
    EXPECT_EQ(restarts, c.restarts);
    for (unsigned threads : {0u, 1u, 2u, 4u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      auto all = f.decodeAll(threads);
      ASSERT_TRUE(all.ok()) << all.error;
      EXPECT_EQ(all.pcm.bytes, src.bytes);
    }
    MioStream s(f);
    EXPECT_EQ(drain(s), src.bytes);
  }
}

TEST(MioFailures, AFailingStretchFailsTheWholeSoundOnAnyThreadCount) {
  const auto good = treeCoded({10, 1, 1, 1});
  for (std::size_t bad = 0; bad < 4; ++bad) {
    // Every block restarts; the bad one claims far more samples than its data holds.
    std::vector<CodedBlock> blocks;
    for (std::size_t i = 0; i < 4; ++i) blocks.push_back({true, i == bad ? 100u : 4u, good});
    MioFile f = MioFile::open(mioFile(losslessSound(1, 8, 112), blocks));
    ASSERT_TRUE(f.ok());
    for (unsigned threads : {1u, 2u, 4u}) {
      SCOPED_TRACE("bad stretch " + std::to_string(bad) + ", " + std::to_string(threads) + " threads");
      auto r = f.decodeAll(threads);
      EXPECT_EQ(r.error, kMsgSoundNoData);
      EXPECT_TRUE(r.pcm.bytes.empty());
    }
  }
  // The same blocks all good decode to the running sums of each.
  std::vector<CodedBlock> blocks(4, CodedBlock{true, 4, good});
  EXPECT_EQ(MioFile::open(mioFile(losslessSound(1, 8, 16), blocks)).decodeAll(4).pcm.bytes,
            (std::vector<std::uint8_t>{10, 11, 12, 13, 10, 11, 12, 13, 10, 11, 12, 13, 10, 11, 12, 13}));
}

TEST(MioRoundTrip, RewindPointIsWrittenReadAndLoopedTo) {
  Pcm src = testSound(2, 16, 5000, 9);
  MioEncodeOptions o;
  o.blockSamples = 1024;
  o.rewindPoint = 2345;
  auto file = encodeMio(src, o);
  MioFile f = MioFile::open(file);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(f.header().description.has_value());
  EXPECT_EQ(*f.header().description, "#rewind-point\r\n2345\r\n");
  EXPECT_EQ(f.rewindPoint(), std::optional<std::int32_t>(2345));
  EXPECT_EQ(f.loopStart(), 2345u);
  EXPECT_EQ(f.decodeAll().pcm.bytes, src.bytes);

  MioStream s(f);
  EXPECT_EQ(drain(s), src.bytes);
  ASSERT_TRUE(s.rewind());
  std::uint64_t from = 0;
  auto tail = drain(s, &from);
  EXPECT_EQ(from, 2345u);
  const std::size_t frame = 4;
  EXPECT_EQ(tail, std::vector<std::uint8_t>(src.bytes.begin() + 2345 * frame, src.bytes.end()));
}

TEST(MioStreaming, SeekDecodesFromTheLastRestartBlock) {
  // No restart at the seek target: the stream decodes the earlier blocks to rebuild the trees.
  Pcm src = testSound(1, 16, 6000, 4);
  MioEncodeOptions o;
  o.blockSamples = 1000;
  auto file = encodeMio(src, o);
  MioFile f = MioFile::open(file);
  MioStream s(f);
  ASSERT_TRUE(s.seek(3500));
  std::uint64_t from = 0;
  auto tail = drain(s, &from);
  EXPECT_EQ(from, 3500u);
  EXPECT_EQ(tail, std::vector<std::uint8_t>(src.bytes.begin() + 3500 * 2, src.bytes.end()));
  EXPECT_FALSE(s.seek(6000));  // outside the sound
  // Without a rewind point a loop starts at the beginning.
  EXPECT_FALSE(f.rewindPoint().has_value());
  ASSERT_TRUE(s.rewind());
  EXPECT_EQ(drain(s), src.bytes);
}

// ---- refusals ----

TEST(MioFailures, RefusedCodingsAndFormats) {
  struct Case {
    const char* name;
    SoundInfo info;
    const char* error;
  };
  std::vector<Case> cases;
  auto base = [] { return losslessSound(1, 8, 4); };
  {
    auto i = base();
    cases.push_back({"mono 8-bit lossless -4 is accepted", i, ""});
  }
  {
    auto i = base();
    i.architecture = -1;
    cases.push_back({"lossless with architecture -1", i, kMsgSoundUnsupported});
  }
  for (std::uint32_t tr : {5u, 261u}) {
    auto i = base();
    i.transformation = tr;
    i.bitsPerSample = 16;
    i.subbandDegree = 10;
    i.lappedDegree = 1;
    cases.push_back({"block coding", i, kMsgSoundUnsupported});
  }
  {
    auto i = base();
    i.channels = 3;
    cases.push_back({"three channels", i, kMsgSoundUnsupported});
  }
  {
    auto i = base();
    i.bitsPerSample = 24;
    cases.push_back({"24 bits", i, kMsgSoundUnsupported});
  }
  const auto coded = treeCoded({10, 1, 1, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MioFile f = MioFile::open(mioFile(c.info, {{true, 4, coded}}));
    EXPECT_EQ(f.error(), c.error);
  }
}

TEST(MioFailures, PictureFileHasNoSoundInformation) {
  ContainerWriter w("test");
  w.begin(kIdHeader);
  std::uint8_t fileHeader[20] = {0x00, 0x01, 0x02, 0x00};
  w.record(kIdFileHeader, fileHeader);
  const auto info = testing::losslessInfo(1, 24, 8, 8, -4, 3).serialize();
  w.record(kIdImageInfo, info);
  w.end();
  EXPECT_EQ(MioFile::open(w.finish()).error(), kMsgSoundNoInfo);
}

TEST(MioFailures, BadBlocksAndLimits) {
  Pcm src = testSound(1, 16, 3000, 2);
  MioEncodeOptions o;
  o.blockSamples = 1000;
  auto file = encodeMio(src, o);
  // Cut into the last block's coded data: the container is now broken.
  auto cut = file;
  cut.resize(cut.size() - 10);
  EXPECT_EQ(MioFile::open(cut).error(), kMsgSoundContainerFailed);

  // A block claiming more samples than its data holds fails to decode.
  auto greedy = mioFile(losslessSound(1, 8, 100), {{true, 100, treeCoded({10, 1, 1, 1})}});
  EXPECT_EQ(MioFile::open(greedy).decodeAll().error, kMsgSoundNoData);

  // No blocks at all.
  EXPECT_EQ(MioFile::open(mioFile(losslessSound(1, 8, 4), {})).decodeAll().error, kMsgSoundNoData);

  // A "SoundStm" record too short for its block header.
  ContainerWriter w("test");
  w.begin(kIdHeader);
  std::uint8_t fileHeader[20] = {0x00, 0x01, 0x02, 0x00};
  w.record(kIdFileHeader, fileHeader);
  const auto info = losslessSound(1, 8, 4).serialize();
  w.record(kIdSoundInfo, info);
  w.end();
  w.begin(kIdStream);
  w.record(kIdSoundStream, std::vector<std::uint8_t>{0, 1, 0, 0, 4});
  w.end();
  MioFile shortBlock = MioFile::open(w.finish());
  ASSERT_TRUE(shortBlock.ok());
  EXPECT_EQ(shortBlock.decodeAll().error, kMsgSoundNoData);

  // Sizes beyond the limit are refused before anything is allocated.
  MioLimits tiny;
  tiny.maxPcmBytes = 1000;
  MioFile big = MioFile::open(file, tiny);
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big.decodeAll().error, kMsgSoundNoData);
  MioStream s(big);
  EXPECT_FALSE(s.next());
  EXPECT_EQ(s.error(), kMsgSoundNoData);

  auto huge = mioFile(losslessSound(2, 16, 0xFFFFFFFFu), {{true, 0xFFFFFFFFu, treeCoded({0})}});
  EXPECT_EQ(MioFile::open(huge).decodeAll().error, kMsgSoundNoData);
}

TEST(MioFailures, DamagedBlocksNeverCrash) {
  Pcm src = testSound(2, 16, 3000, 6);
  MioEncodeOptions o;
  o.blockSamples = 1000;
  o.restartInterval = 2000;  // two stretches, decoded on one thread and on two
  auto file = encodeMio(src, o);
  testing::Rng rng{41};
  for (int i = 0; i < 100; ++i) {
    auto damaged = file;
    damaged[200 + rng.below(static_cast<std::uint32_t>(damaged.size() - 200))] ^= static_cast<std::uint8_t>(1u << rng.below(8));
    MioFile f = MioFile::open(damaged);
    if (!f.ok()) continue;
    auto r = f.decodeAll(1);
    if (r.ok()) {
      EXPECT_EQ(r.pcm.bytes.size(), static_cast<std::size_t>(f.sampleCount()) * f.channels() * f.bitsPerSample() / 8);
    }
    auto spread = f.decodeAll(2);
    EXPECT_EQ(spread.error, r.error);
    EXPECT_EQ(spread.pcm.bytes, r.pcm.bytes);
  }
}

// ---- description tags ----

TEST(DescriptionTags, ParsesTagsValuesAndComments) {
  struct Case {
    const char* text;
    std::vector<DescriptionTag> tags;
  } cases[] = {
      {"#rewind-point\r\n44100\r\n", {{"rewind-point", "44100"}}},
      {"#  rewind-point ignored words\r\n 1Fh \r\n", {{"rewind-point", " 1Fh"}}},
      {"just a comment\r\n", {{"comment", "just a comment\r\n"}}},
      {"#title\r\nline one\r\n##not a tag\r\n#rewind-point\r\n5\r\n",
       {{"title", "line one\r\n#not a tag"}, {"rewind-point", "5"}}},
      {"#empty\r\n#x\r\nv", {{"empty", ""}, {"x", "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto tags = parseDescriptionTags(c.text);
    ASSERT_EQ(tags.size(), c.tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
      EXPECT_EQ(tags[i].name, c.tags[i].name);
      EXPECT_EQ(tags[i].value, c.tags[i].value);
    }
  }
}

TEST(DescriptionTags, IntegerSyntaxOfCommandFiles) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"44100", 44100}, {"1Fh", 31},  {"17o", 15}, {"1F", 0},   {"-12", -12}, {"+7t", 7},
      {" 12.5", 12},    {"x", 0},     {"8o", 0},   {"ffH", 255}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCommandInteger(c.text), c.value) << c.text;
}

TEST(DescriptionTags, RewindPointComesFromTheTagOnly) {
  const auto coded = treeCoded({10, 1, 1, 1});
  struct Case {
    const char* description;
    std::optional<std::int32_t> rewind;
    std::uint64_t loopStart;
  } cases[] = {
      {"#rewind-point\r\n2\r\n", 2, 2},
      {"# rewind-point\r\n3h\r\n", 3, 3},
      {"rewind-point 2", std::nullopt, 0},          // a comment, not a tag
      {"#rewind-point\r\n9\r\n", 9, 0},             // past the end: the loop starts at 0
      {"#other\r\n1\r\n", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    MioFile f = MioFile::open(mioFile(losslessSound(1, 8, 4), {{true, 4, coded}}, std::string(c.description)));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.rewindPoint(), c.rewind);
    EXPECT_EQ(f.loopStart(), c.loopStart);
  }
}

}  // namespace
}  // namespace pendulum::media
