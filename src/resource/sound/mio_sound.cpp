// The default sound decoder: MIO files, decoded whole at load or streamed block by block.
#include <algorithm>
#include <string>
#include <utility>

#include "media/mio.h"
#include "resource/media_budget.h"
#include "resource/sound/sound_table.h"

namespace pendulum {
namespace {

audio::PcmFormat formatOf(const media::MioFile& f) {
  return {static_cast<int>(f.channels()), static_cast<int>(f.bitsPerSample()), f.sampleRate()};
}

class MioPcmStream : public audio::PcmStream {
 public:
  explicit MioPcmStream(media::MioFile file) : format_(formatOf(file)), stream_(std::move(file)) {}

  audio::PcmFormat format() const override { return format_; }
  bool nextBlock(std::vector<std::uint8_t>& out) override {
    if (!stream_.next()) return false;
    const auto pcm = stream_.pcm();
    out.insert(out.end(), pcm.begin(), pcm.end());
    return true;
  }
  bool restart() override {
    stream_.restart();
    return true;
  }
  bool seek(std::uint64_t frame) override { return stream_.seek(frame); }

 private:
  audio::PcmFormat format_;
  media::MioStream stream_;
};

}  // namespace

SoundLoad decodeMioSound(std::vector<std::uint8_t> file, bool streamed) {
  return decodeMioSoundWithin(std::move(file), streamed, kMaxSoundBytes);
}

SoundLoad decodeMioSoundWithin(std::vector<std::uint8_t> file, bool streamed, std::uint64_t maxBytes) {
  const std::uint64_t fileBytes = file.size();
  media::MioLimits limits;
  // A sound decoded whole is held as 16-bit samples; a streamed one decodes a block at a time.
  limits.maxPcmBytes = streamed ? kMaxStreamBlockBytes : maxBytes;
  media::MioFile mio = media::MioFile::open(std::move(file), limits);
  if (!mio.ok()) return {nullptr, mio.error()};
  SoundLoad load;
  if (streamed) {
    load.bytes = fileBytes;
    // The stream keeps the file's bytes and its decoder; looping goes on from the rewind point.
    const auto loopStart = static_cast<std::uint32_t>(std::min<std::uint64_t>(mio.loopStart(), UINT32_MAX));
    load.player = audio::Player::fromStream(std::make_unique<MioPcmStream>(std::move(mio)), loopStart, &load.error);
    return load;
  }
  const std::uint64_t held = std::uint64_t{mio.sampleCount()} * mio.channels() * 2;
  if (held > maxBytes) return {nullptr, "a sound of " + std::to_string(held) + " bytes is beyond the budget"};
  const media::MioFile::DecodeResult decoded = mio.decodeAll();
  if (!decoded.ok()) return {nullptr, decoded.error};
  load.player = audio::Player::fromPcm(formatOf(mio), decoded.pcm.bytes, 0, &load.error);
  load.bytes = held;
  return load;
}

}  // namespace pendulum
