/*
 * Keeps numbered sounds in step with what a scene wants. loadDefinitions fixes the table's size
 * and paths; loadListNow then marks the listed entries resident, releases the others and decodes
 * what is missing, and the play calls hand an entry's player to the output's mixer. The bytes in
 * an entry's held field mirror what it took from the shared media budget, so they are reserved
 * before the player is stored and given back through release. The started flag latches: stopping a
 * sound does not clear it, only resetStarted or a new definition does.
 */
#include "resource/sound/sound_table.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "platform/log.h"
#include "platform/text.h"
#include "resource/media_budget.h"
#include "script/command_file_reader.h"

namespace pendulum {
namespace {

using script::ArgKind;
using script::CommandFileReader;
using script::CommandSpec;
using script::Statement;

enum DefinitionCode { kSetSoundMax, kSetSound };
constexpr std::array<CommandSpec, 2> kDefinitionCommands{{
    {"setsoundmax", kSetSoundMax, ArgKind::Integers},
    {"setsound", kSetSound, ArgKind::String},
}};

enum ListCode { kLoadSound };
constexpr std::array<CommandSpec, 1> kListCommands{{
    {"loadsound", kLoadSound, ArgKind::Integers},
}};

}  // namespace

std::span<const CommandSpec> soundDefinitionKeywords() { return kDefinitionCommands; }
std::span<const CommandSpec> soundListKeywords() { return kListCommands; }

SoundTable::SoundTable() : decoder_(decodeMioSound) {}
SoundTable::SoundTable(audio::AudioOutput& output) : output_(&output), decoder_(decodeMioSound) {}

SoundTable::~SoundTable() {
  for (Entry& e : entries_) release(e);
  if (output_) output_->close();
}

void SoundTable::setDecoder(SoundDecoder decoder) {
  // Tested before the move below, because a moved-from function no longer tells whether it was
  // empty.
  defaultDecoder_ = !decoder;
  decoder_ = decoder ? std::move(decoder) : SoundDecoder(decodeMioSound);
}

// The budget share goes back even when there is no player, and zeroing held makes a second call
// give back nothing.
void SoundTable::release(Entry& e) {
  mediaBudget().release(e.held);
  e.held = 0;
  if (!e.player) return;
  if (output_ && !output_->mixer().stop(e.player))
    log::info("sound " + text::cp932ToUtf8(e.path) + ": the output held on to it; it is freed once dropped");
  // This drops only the table's reference; an output that has not let go yet keeps the player
  // alive through its own.
  e.player.reset();
}

void SoundTable::loadDefinitions(std::string_view path) {
  // The process-wide output is looked up once; later calls, and a table built with an explicit
  // output, keep the one they have.
  if (!output_) output_ = &audio::audioOutput();
  // It counts over the whole file, and a later `setsoundmax` does not restart it. With a count of
  // 2, the third `setsound` has index 2, stores nothing and leaves the index at 3.
  std::size_t index = 0;  // the running index of `setsound`
  CommandFileReader reader(kDefinitionCommands);
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    if (st.code == kSetSoundMax) {
      // A count no game needs is a data error: the table stays as it was rather than exhausting memory.
      if (st.ints[0] > kMaxSoundCount) return;
      // Entries must be released before clear() destroys them, or their bytes would stay reserved
      // in the budget for good.
      for (Entry& e : entries_) release(e);
      entries_.clear();
      // A negative count gives an empty table, the same as 0.
      entries_.resize(static_cast<std::size_t>(st.ints[0] < 0 ? 0 : st.ints[0]));
    } else {
      // A `setsound` beyond the count (or before `setsoundmax`) has no entry: it stores nothing
      // but still takes its number.
      if (index < entries_.size()) {
        Entry& e = entries_[index];
        e.path = st.text;
        e.resident = 0;
        e.streamed = 0;
        e.started = 0;
      }
      ++index;
    }
  });
  // Set whether or not the output opens, so lists still load and flags still work on a machine
  // without sound.
  ready_ = true;
  if (!output_->open()) log::info("sound output not opened; sounds play silently");
}

void SoundTable::loadListNow(std::string_view path) {
  if (!ready_) return;
  // Only the flags are cleared here. Players stay until the second pass, so a sound named by both
  // the old and the new list is not decoded again.
  for (Entry& e : entries_) e.resident = 0;
  CommandFileReader reader(kListCommands);
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    const std::int32_t n = st.ints[0];
    if (!inTable(n)) return;
    Entry& e = entries_[static_cast<std::size_t>(n)];
    e.resident = 1;
    // Only exactly 1 selects streaming; 0, 2 or a negative number means decoded whole.
    e.streamed = st.ints[1] == 1 ? 1 : 0;
  });

  for (Entry& e : entries_) {
    if (!e.resident) {
      release(e);
      continue;
    }
    if (e.player) continue;  // already holds its sound
    auto bytes = gameFolder().readFile(e.path);
    if (!bytes) {
      showError(text::cp932ToUtf8(e.path) + "を開けませんでした。", "エラー");
      // A missing file makes the entry non-resident and the walk goes on, whereas a refused file
      // further down leaves the flag set and ends the walk.
      e.resident = 0;
      continue;
    }
    SoundLoad load;
    try {
      // The default decoder is told the smaller of the per-sound cap and what the budget has left.
      // With 100 MiB left of the budget, a sound needing 120 MiB is refused before its samples are
      // allocated, although the cap is 128 MiB.
      load = defaultDecoder_ ? decodeMioSoundWithin(std::move(*bytes), e.streamed != 0,
                                              std::min(kMaxSoundBytes, mediaBudget().available()))
                             : decoder_(std::move(*bytes), e.streamed != 0);
    } catch (const std::bad_alloc&) {
      // Running out of memory becomes an ordinary refusal, so it takes the same path as a damaged
      // file below.
      load = {nullptr, "not enough memory"};
    }
    // available() was only a snapshot and a custom decoder is never told the limit, so the real
    // claim is made here. On failure the new player is dropped and held stays 0.
    if (load.player && !mediaBudget().reserve(load.bytes)) load = {nullptr, "beyond the memory for sounds and pictures"};
    if (!load.player) {
      log::info("sound " + text::cp932ToUtf8(e.path) + ": " + load.error);
      showError(text::cp932ToUtf8(e.path) + "を読み込めませんでした。", "エラー");
      // The walk stops here: later entries are neither loaded nor released.
      return;
    }
    e.player = std::move(load.player);
    e.held = load.bytes;
    log::info("sound " + text::cp932ToUtf8(e.path) + (e.streamed ? " opened for streaming" : " decoded"));
  }
}

void SoundTable::start(std::int32_t n, bool loop, std::uint32_t leadMs, audio::SoundGroup group) {
  if (!inTable(n)) return;
  Entry& e = entries_[static_cast<std::size_t>(n)];
  if (!e.resident || e.started) return;
  // Latched before the player check, so a resident entry without a player also counts as started.
  e.started = 1;
  // A resident entry whose file was refused has no player: it plays nothing.
  if (e.player && output_) output_->mixer().play(e.player, loop, leadMs, group);
}

// Only the low byte of loop counts: 1 loops, while 256 (0x100) masks to 0 and plays once.
void SoundTable::playSound(std::int32_t n, std::int32_t loop) { start(n, (loop & 0xFF) != 0, kEffectLeadMs, audio::SoundGroup::Effect); }

void SoundTable::playMusic(std::int32_t n) { start(n, true, kMusicLeadMs, audio::SoundGroup::Music); }

void SoundTable::stopSound(std::int32_t n) {
  if (!inTable(n)) return;
  Entry& e = entries_[static_cast<std::size_t>(n)];
  if (e.player && output_) output_->mixer().stop(e.player);
}

void SoundTable::setVolume(std::int32_t n, float volume) {
  if (!inTable(n)) return;
  Entry& e = entries_[static_cast<std::size_t>(n)];
  if (e.player && output_) output_->mixer().setVolume(*e.player, volume, volume);
}

void SoundTable::resetStarted() {
  for (Entry& e : entries_) e.started = 0;
}

bool SoundTable::resident(std::int32_t n) const {
  return inTable(n) && entries_[static_cast<std::size_t>(n)].resident != 0;
}
bool SoundTable::streamed(std::int32_t n) const {
  return inTable(n) && entries_[static_cast<std::size_t>(n)].streamed != 0;
}
bool SoundTable::started(std::int32_t n) const {
  return inTable(n) && entries_[static_cast<std::size_t>(n)].started != 0;
}
// Not the same as resident: an entry whose file was refused stays resident but holds no player.
bool SoundTable::loaded(std::int32_t n) const {
  return inTable(n) && entries_[static_cast<std::size_t>(n)].player != nullptr;
}
std::string SoundTable::path(std::int32_t n) const {
  return inTable(n) ? entries_[static_cast<std::size_t>(n)].path : std::string();
}
std::shared_ptr<audio::Player> SoundTable::player(std::int32_t n) const {
  return inTable(n) ? entries_[static_cast<std::size_t>(n)].player : nullptr;
}

}  // namespace pendulum
