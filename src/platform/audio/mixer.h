#pragma once
// Our own mixer: any number of players mixed into 44,100 Hz stereo 16-bit output. A player holds
// either a whole sound or a stream decoded block by block as it plays; sources at other rates are
// resampled (linear interpolation), mono and 8-bit sources are widened, each player has a left
// and a right volume, and the sum is clipped.
//
// Thread safety: mix() runs on the output's thread, everything else on the game thread. One lock
// guards the list of playing players and every player's play state; mix() holds it for one pass.
// The list holds shared references, so a player whose stop timed out stays alive until the mixer
// has dropped it, and its data is never freed under the mixer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/pcm.h"

namespace pendulum::audio {

// What a sound is played as; each group has a volume of its own, set by the player's settings.
enum class SoundGroup : std::uint8_t { Effect, Music };

class Player {
 public:
  // A sound held whole in memory (interleaved PCM of `format`; a trailing partial frame is
  // ignored). A looping play starts again at frame `loopStart` (at 0 when it lies past the end).
  // nullptr, with the reason in *error, when the format cannot be played.
  static std::shared_ptr<Player> fromPcm(const PcmFormat& format, std::span<const std::uint8_t> pcm,
                                         std::uint32_t loopStart = 0, std::string* error = nullptr);
  // A sound decoded while it plays; a looping play goes on from frame `loopStart`, found by the
  // stream's seek or else by decoding from the first block (from 0 when the stream is shorter).
  static std::shared_ptr<Player> fromStream(std::unique_ptr<PcmStream> stream, std::uint32_t loopStart = 0,
                                            std::string* error = nullptr);

  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  const PcmFormat& format() const { return format_; }
  bool streamed() const { return stream_ != nullptr; }
  std::uint32_t loopStart() const { return loopStart_; }
  // Frames of a whole sound; 0 for a stream.
  std::size_t frames() const { return stream_ ? 0 : frameCount_; }

 private:
  friend class Mixer;
  Player(const PcmFormat& format, std::uint32_t loopStart);

  // Source access; only under the mixer's lock.
  void rewindToStart();
  bool refill();
  bool loopBack();
  bool readFrame(float frame[2]);
  bool nextFrame(float frame[2]);
  void appendConverted(const std::uint8_t* bytes, std::size_t frames);

  PcmFormat format_;
  std::uint32_t loopStart_ = 0;
  std::uint64_t step_ = 0;  // source frames per output frame, 32.32 fixed point

  std::vector<std::int16_t> samples_;  // the whole sound, or the current block of a stream
  std::size_t frameCount_ = 0;         // frames in samples_
  std::size_t cursor_ = 0;             // next frame to read from samples_
  std::unique_ptr<PcmStream> stream_;
  std::vector<std::uint8_t> block_;    // a stream's undecoded-format block

  // Play state; only under the mixer's lock.
  bool inMixer_ = false;
  bool loop_ = false;
  bool primed_ = false;     // a_ and b_ hold the frames around the play position
  bool lastFrame_ = false;  // b_ is a copy of a_ past the end of the sound
  std::uint64_t startFrame_ = 0;
  std::uint32_t frac_ = 0;  // position between a_ and b_, in 1/2^32
  float a_[2] = {0, 0};
  float b_[2] = {0, 0};
  float volume_[2] = {1.0f, 1.0f};
  SoundGroup group_ = SoundGroup::Effect;
  std::atomic<bool> dropRequested_{false};
};

// A lock whose acquisition can give up after a while. (std::timed_mutex would do, but its timed
// wait is invisible to ThreadSanitizer, which then reports false races.)
class TimedLock {
 public:
  void lock();
  bool try_lock_for(std::chrono::milliseconds wait);
  void unlock();

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool held_ = false;
};

class Mixer {
 public:
  // How long stop() waits for the output thread to let go of a player.
  static constexpr std::uint32_t kStopWaitMs = 1000;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Output frames in `ms` milliseconds, rounded down (20 ms: 882 frames, 33 ms: 1455).
  static std::uint64_t framesForMs(std::uint32_t ms) { return std::uint64_t{ms} * kOutputRate / 1000; }

  // Plays the player from its first frame, once or looping, starting `leadMs` milliseconds of
  // output after the current position. A player that is already playing starts over.
  // The player's volume is multiplied by the volume of `group`.
  void play(const std::shared_ptr<Player>& player, bool loop, std::uint32_t leadMs,
            SoundGroup group = SoundGroup::Effect);
  // Takes the player off the output. Returns true once the output thread no longer touches it,
  // so that its data may be freed; false when the output thread held on for kStopWaitMs, in which
  // case it drops the player on its next pass (the shared reference keeps the data alive).
  bool stop(const std::shared_ptr<Player>& player);
  void setVolume(Player& player, float left, float right);
  // The volume of every player of `group`, from 0 to 1 (1 until set); it applies to players
  // already playing too.
  void setGroupVolume(SoundGroup group, float volume);

  // Playing or waiting for its start.
  bool isPlaying(const Player& player) const;
  std::size_t playingCount() const;
  // Output frames mixed so far: where the next mix() begins.
  std::uint64_t position() const;

  // Mixes the next `frames` frames (interleaved left, right) and advances the position.
  void mix(std::int16_t* out, std::size_t frames);

 private:
  bool mixVoice(Player& p, std::size_t frames);

  mutable TimedLock mutex_;
  std::vector<std::shared_ptr<Player>> voices_;
  std::vector<float> sum_;
  std::uint64_t position_ = 0;
  float groupVolume_[2] = {1.0f, 1.0f};
};

}  // namespace pendulum::audio
