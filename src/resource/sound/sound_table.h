#pragma once
// The sound table: every sound effect and piece of music by sound number. Built once from
// "Sound\DefineSound.txt"; sound list files then say which sounds a scene wants, decoded whole at
// load time or while they play. Effects and music share the entries and differ only in how they
// are played.
#include <span>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_output.h"

namespace pendulum {

namespace script {
struct CommandSpec;
}

// The keywords of the sound definition file and of sound list files.
std::span<const script::CommandSpec> soundDefinitionKeywords();
std::span<const script::CommandSpec> soundListKeywords();

// What a sound decoder makes of a sound file.
struct SoundLoad {
  std::shared_ptr<audio::Player> player;  // null when the file is refused
  std::string error;                      // the reason for a refusal
  std::uint64_t bytes = 0;                // memory the player holds, counted against the media budget
};

// Turns the bytes of a sound file into a player: decoded whole now when `streamed` is false, or
// keeping the bytes and a decoder to decode the sound while it plays.
using SoundDecoder = std::function<SoundLoad(std::vector<std::uint8_t> file, bool streamed)>;

// The decoder the table uses unless told otherwise: MIO files.
SoundLoad decodeMioSound(std::vector<std::uint8_t> file, bool streamed);
// The same, refusing a sound decoded whole whose samples would take more than `maxBytes` as the
// player holds them (16 bits each), before they are allocated.
SoundLoad decodeMioSoundWithin(std::vector<std::uint8_t> file, bool streamed, std::uint64_t maxBytes);

class SoundTable {
 public:
  static constexpr std::int32_t kMaxSoundCount = 1 << 20;  // larger `setsoundmax` counts are refused
  static constexpr std::uint32_t kEffectLeadMs = 20;
  static constexpr std::uint32_t kMusicLeadMs = 33;

  // Plays through the process-wide output as it is when loadDefinitions runs.
  SoundTable();
  explicit SoundTable(audio::AudioOutput& output);
  // Stops and releases every sound, then closes the output.
  ~SoundTable();
  SoundTable(const SoundTable&) = delete;
  SoundTable& operator=(const SoundTable&) = delete;

  // Replaces the decoder; an empty function restores decodeMioSound.
  void setDecoder(SoundDecoder decoder);

  // Reads the definition file (`setsoundmax`, `setsound`), sets ready and opens the output.
  void loadDefinitions(std::string_view path);
  // Makes exactly the listed sounds resident: stops and releases the others, loads the listed
  // ones that hold no sound yet. Does nothing before loadDefinitions.
  void loadListNow(std::string_view path);

  // Starts sound n from its beginning with the effect lead, looping when the low 8 bits of
  // `loop` are not all 0; only when n is resident and not started since resetStarted.
  void playSound(std::int32_t n, std::int32_t loop);
  // Likewise, always looping, with the music lead.
  void playMusic(std::int32_t n);
  // Takes sound n off the output; returns once the output has let go of it (at most 1000 ms).
  void stopSound(std::int32_t n);
  // Sets both volumes of sound n (1.0 = full).
  void setVolume(std::int32_t n, float volume);
  void resetStarted();

  bool ready() const { return ready_; }
  std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }
  // The flags of entry n; false for numbers outside the table.
  bool resident(std::int32_t n) const;
  bool streamed(std::int32_t n) const;
  bool started(std::int32_t n) const;
  // Entry n holds a sound (decoded, or an open stream).
  bool loaded(std::int32_t n) const;
  // The entry's file path (CP932) or empty.
  std::string path(std::int32_t n) const;
  // The entry's player, or null.
  std::shared_ptr<audio::Player> player(std::int32_t n) const;

 private:
  struct Entry {
    std::shared_ptr<audio::Player> player;
    std::string path;  // CP932, relative to the game folder
    std::uint8_t resident = 0;
    std::uint8_t streamed = 0;
    std::uint8_t started = 0;
    std::uint64_t held = 0;  // bytes taken from the media budget
  };

  bool inTable(std::int32_t n) const { return n >= 0 && static_cast<std::size_t>(n) < entries_.size(); }
  void start(std::int32_t n, bool loop, std::uint32_t leadMs, audio::SoundGroup group);
  // Stops the entry's player, waiting for the output, and frees it.
  void release(Entry& e);

  audio::AudioOutput* output_ = nullptr;
  bool ready_ = false;
  std::vector<Entry> entries_;
  SoundDecoder decoder_;
  bool defaultDecoder_ = true;  // decodeMioSound, which is told the budget before it allocates
};


}  // namespace pendulum
