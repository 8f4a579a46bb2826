/*
 * Adds the resampled frames of the playing players into a float buffer and clips the sum to 16
 * bits. mix() calls mixVoice() for each voice, which advances a 32.32 position through the source
 * and pulls frames through nextFrame(); that reads samples_, refills it from the stream or goes
 * back to the loop start. play() and stop() change the same voice list and play state under the
 * mixer's lock, and inMixer_ must agree with membership of voices_. dropRequested_ is atomic
 * because stop() sets it before it holds the lock.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace pendulum::audio {
namespace {

std::string formatError(const PcmFormat& f) {
  return "unplayable sound format: " + std::to_string(f.channels) + " channels, " +
         std::to_string(f.bitsPerSample) + " bits, " + std::to_string(f.sampleRate) + " Hz";
}

std::int16_t clip(float v) {
  // fmax/fmin also turn NaN into a bound, so the conversion below is always defined.
  v = std::fmin(std::fmax(v, -32768.0f), 32767.0f);
  return static_cast<std::int16_t>(std::lrint(v));
}

}  // namespace

// ---- Player ----

Player::Player(const PcmFormat& format, std::uint32_t loopStart)
    : format_(format),
      loopStart_(loopStart),
      step_((std::uint64_t{format.sampleRate} << 32) / kOutputRate) {}

Player::~Player() = default;

std::shared_ptr<Player> Player::fromPcm(const PcmFormat& format, std::span<const std::uint8_t> pcm,
                                        std::uint32_t loopStart, std::string* error) {
  // Has to precede the division below: a format with 0 channels has 0 bytes per frame.
  if (!format.playable()) {
    if (error) *error = formatError(format);
    return nullptr;
  }
  std::shared_ptr<Player> p(new Player(format, loopStart));
  const std::size_t frames = pcm.size() / static_cast<std::size_t>(format.bytesPerFrame());
  p->samples_.reserve(frames * static_cast<std::size_t>(format.channels));
  p->appendConverted(pcm.data(), frames);
  return p;
}

std::shared_ptr<Player> Player::fromStream(std::unique_ptr<PcmStream> stream, std::uint32_t loopStart,
                                           std::string* error) {
  if (!stream) {
    if (error) *error = "no stream";
    return nullptr;
  }
  const PcmFormat format = stream->format();
  if (!format.playable()) {
    if (error) *error = formatError(format);
    return nullptr;
  }
  std::shared_ptr<Player> p(new Player(format, loopStart));
  // Nothing is decoded yet; samples_ stays empty until the first readFrame() calls refill().
  p->stream_ = std::move(stream);
  return p;
}

void Player::appendConverted(const std::uint8_t* bytes, std::size_t frames) {
  const std::size_t count = frames * static_cast<std::size_t>(format_.channels);
  const std::size_t base = samples_.size();
  samples_.resize(base + count);
  std::int16_t* out = samples_.data() + base;
  if (format_.bitsPerSample == 8) {
    // Unsigned samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>((bytes[i] - 128) * 256);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  }
  frameCount_ += frames;
}

void Player::rewindToStart() {
  cursor_ = 0;
  if (!stream_) return;
  // With no frames left and the cursor at 0, the next readFrame() has to fetch a block from the
  // restarted stream.
  samples_.clear();
  frameCount_ = 0;
  stream_->restart();
}

bool Player::refill() {
  if (!stream_) return false;
  samples_.clear();
  frameCount_ = 0;
  cursor_ = 0;
  const std::size_t bytesPerFrame = static_cast<std::size_t>(format_.bytesPerFrame());
  // A block may hold no whole frame, so this asks again until one does or the stream ends.
  while (frameCount_ == 0) {
    block_.clear();
    if (!stream_->nextBlock(block_)) return false;
    appendConverted(block_.data(), block_.size() / bytesPerFrame);
  }
  return true;
}

bool Player::loopBack() {
  if (!stream_) {
    cursor_ = loopStart_ < frameCount_ ? loopStart_ : 0;
    return frameCount_ > 0;
  }
  rewindToStart();
  // After a successful seek samples_ is still empty, so the next read fetches the block that
  // begins at the loop start.
  if (loopStart_ == 0 || stream_->seek(loopStart_)) return true;
  // Decodes up to the loop start: for frame 5000 and blocks of 2048 frames it skips 2048, 2048 and
  // 904, leaving the cursor at 904 in the third block.
  std::uint64_t skip = loopStart_;
  while (skip > 0) {
    if (cursor_ >= frameCount_ && !refill()) {
      // The rewind point lies past the end: loop from the beginning instead.
      rewindToStart();
      break;
    }
    const std::uint64_t take = std::min<std::uint64_t>(skip, frameCount_ - cursor_);
    cursor_ += static_cast<std::size_t>(take);
    skip -= take;
  }
  return true;
}

bool Player::readFrame(float frame[2]) {
  if (cursor_ >= frameCount_ && !refill()) return false;
  if (format_.channels == 1) {
    frame[0] = frame[1] = samples_[cursor_];
  } else {
    frame[0] = samples_[2 * cursor_];
    frame[1] = samples_[2 * cursor_ + 1];
  }
  ++cursor_;
  return true;
}

// Loops back at most once per call, so a looping sound without any frames ends instead of spinning
// here.
bool Player::nextFrame(float frame[2]) {
  if (readFrame(frame)) return true;
  return loop_ && loopBack() && readFrame(frame);
}

// ---- TimedLock ----

void TimedLock::lock() {
  std::unique_lock lock(mutex_);
  // The condition is tested again after each wakeup, since another thread may have taken the lock
  // first.
  free_.wait(lock, [this] { return !held_; });
  held_ = true;
}

bool TimedLock::try_lock_for(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  if (!free_.wait_for(lock, wait, [this] { return !held_; })) return false;
  held_ = true;
  return true;
}

void TimedLock::unlock() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  free_.notify_all();
}

// ---- Mixer ----

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

void Mixer::play(const std::shared_ptr<Player>& player, bool loop, std::uint32_t leadMs, SoundGroup group) {
  if (!player) return;
  std::lock_guard lock(mutex_);
  Player& p = *player;
  p.group_ = group;
  p.dropRequested_.store(false);
  p.rewindToStart();
  p.loop_ = loop;
  p.primed_ = false;
  p.lastFrame_ = false;
  p.frac_ = 0;
  // The lead counts from the start of the next mix() pass, because position_ moves only when a
  // pass is done.
  p.startFrame_ = position_ + framesForMs(leadMs);
  if (!p.inMixer_) {
    voices_.push_back(player);
    p.inMixer_ = true;
  }
}

bool Mixer::stop(const std::shared_ptr<Player>& player) {
  if (!player) return true;
  // Set before waiting for the lock, so that if the wait times out the request still stands and
  // the next pass drops the player.
  player->dropRequested_.store(true);
  std::unique_lock lock(mutex_, std::chrono::milliseconds(kStopWaitMs));
  if (!lock.owns_lock()) return false;
  if (player->inMixer_) {
    voices_.erase(std::find(voices_.begin(), voices_.end(), player));
    player->inMixer_ = false;
  }
  // The player is off the list by now; the request is withdrawn so that it does not outlive this
  // stop.
  player->dropRequested_.store(false);
  return true;
}

void Mixer::setVolume(Player& player, float left, float right) {
  std::lock_guard lock(mutex_);
  player.volume_[0] = left;
  player.volume_[1] = right;
}

void Mixer::setGroupVolume(SoundGroup group, float volume) {
  std::lock_guard lock(mutex_);
  groupVolume_[static_cast<std::size_t>(group)] = std::clamp(volume, 0.0f, 1.0f);
}

bool Mixer::isPlaying(const Player& player) const {
  std::lock_guard lock(mutex_);
  return player.inMixer_;
}

std::size_t Mixer::playingCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

std::uint64_t Mixer::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

// Adds one player's next `frames` output frames to sum_; false once the player has ended.
bool Mixer::mixVoice(Player& p, std::size_t frames) {
  std::size_t j = 0;
  // With a lead of 882 frames and passes of 512, the first pass adds nothing and the second begins
  // at j = 370.
  if (p.startFrame_ > position_) {
    const std::uint64_t wait = p.startFrame_ - position_;
    if (wait >= frames) return true;
    j = static_cast<std::size_t>(wait);
  }
  if (!p.primed_) {
    p.primed_ = true;
    if (!p.nextFrame(p.a_)) return false;
    // A sound of a single frame has no second one to interpolate towards, so its level is held for
    // one source step.
    if (!p.nextFrame(p.b_)) {
      p.b_[0] = p.a_[0];
      p.b_[1] = p.a_[1];
      p.lastFrame_ = true;
    }
  }
  // The play state is kept in locals while mixing: the sums are floats too, so the compiler
  // could not otherwise keep it in registers.
  constexpr float kFracScale = 1.0f / 4294967296.0f;
  const float groupVolume = groupVolume_[static_cast<std::size_t>(p.group_)];
  const float volL = p.volume_[0] * groupVolume;
  const float volR = p.volume_[1] * groupVolume;
  const std::uint64_t step = p.step_;
  const std::size_t channels = static_cast<std::size_t>(p.format_.channels);
  float a0 = p.a_[0], a1 = p.a_[1], b0 = p.b_[0], b1 = p.b_[1];
  std::uint32_t frac = p.frac_;
  bool last = p.lastFrame_;
  bool playing = true;
  float* sum = sum_.data();
  for (; j < frames && playing; ++j) {
    const float w = static_cast<float>(frac) * kFracScale;
    sum[2 * j] += (a0 + (b0 - a0) * w) * volL;
    sum[2 * j + 1] += (a1 + (b1 - a1) * w) * volR;
    // At 22,050 Hz the step is 2^31: w goes 0, 0.5, 0 and every second output frame takes a new
    // source frame. At 88,200 Hz each output frame takes two.
    const std::uint64_t pos = std::uint64_t{frac} + step;
    frac = static_cast<std::uint32_t>(pos);
    for (std::uint64_t whole = pos >> 32; whole > 0; --whole) {
      if (last) {
        playing = false;
        break;
      }
      a0 = b0;
      a1 = b1;
      if (p.cursor_ < p.frameCount_) {  // the common case: the next frame is at hand
        const std::int16_t* f = p.samples_.data() + p.cursor_ * channels;
        b0 = f[0];
        // For mono this is f[0] again, so both sides get the same sample.
        b1 = f[channels - 1];
        ++p.cursor_;
      } else if (float next[2]; p.nextFrame(next)) {
        b0 = next[0];
        b1 = next[1];
      } else {
        last = true;  // past the end b keeps a's level; the next whole step ends the player
      }
    }
  }
  p.a_[0] = a0;
  p.a_[1] = a1;
  p.b_[0] = b0;
  p.b_[1] = b1;
  p.frac_ = frac;
  p.lastFrame_ = last;
  return playing;
}

void Mixer::mix(std::int16_t* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  // Starts from silence, which is also the result when no voice plays.
  sum_.assign(frames * 2, 0.0f);
  for (std::size_t i = 0; i < voices_.size();) {
    Player& p = *voices_[i];
    if (!p.dropRequested_.load() && mixVoice(p, frames)) {
      ++i;
      continue;
    }
    // Cleared before the list gives up its reference, which may be the last one and destroy the
    // player.
    p.inMixer_ = false;
    // The last voice fills the gap and i stays put, so the moved voice is still mixed in this
    // pass.
    voices_[i] = std::move(voices_.back());
    voices_.pop_back();
  }
  // Clipping waits until all voices are summed: 30000 + 30000 - 40000 gives 20000, where clipping
  // along the way would distort it.
  for (std::size_t k = 0; k < frames * 2; ++k) out[k] = clip(sum_[k]);
  // Advanced after the voices, which compare their start frames with the beginning of this pass.
  position_ += frames;
}

}  // namespace pendulum::audio
