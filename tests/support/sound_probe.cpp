/*
 * Loads a SoundTable with one-frame sounds from a throwaway game folder, then reports which were
 * started and which of them loop. Looping is detected by mixing past the end of the sounds and
 * seeing what still plays.
 */
#include "support/sound_probe.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/game_folder.h"

namespace pendulum::testing {
namespace fs = std::filesystem;

void SoundProbe::install(SoundTable& table) {
  const fs::path dir = fs::temp_directory_path() / ("pendulum-sounds-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "Sound");
  {
    // The enclosing block closes these streams, which flushes the files before the table reads
    // them.
    std::ofstream def(dir / "Sound" / "DefineSound.txt", std::ios::binary);
    std::ofstream list(dir / "Sound" / "list.txt", std::ios::binary);
    def << "#setsoundmax:" << kSounds << ";\r\n";
    for (std::int32_t n = 0; n < kSounds; ++n) {
      def << "#setsound:Sound\\s.snd;\r\n";
      list << "#loadsound:" << n << ";\r\n";
    }
    std::ofstream(dir / "Sound" / "s.snd", std::ios::binary) << "x";
  }
  GameFolder folder(dir);
  GameFolder* const previous = setGameFolder(&folder);
  // The file's bytes are ignored, so "x" need not be valid sound data. At 16-bit mono, two zero
  // bytes make one frame.
  table.setDecoder([](std::vector<std::uint8_t>, bool) {
    const std::vector<std::uint8_t> oneFrame(2, 0);
    return SoundLoad{audio::Player::fromPcm(audio::PcmFormat{1, 16, 44100}, oneFrame), {}};
  });
  table.loadDefinitions("Sound\\DefineSound.txt");
  table.loadListNow("Sound\\list.txt");
  // The local folder dies with this function, so the previous one must be reinstalled before
  // returning.
  setGameFolder(previous);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::vector<std::pair<std::int32_t, std::int32_t>> SoundProbe::played(SoundTable& table) {
  output.advance(100);  // past every lead and the one frame of every sound
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (std::int32_t n = 0; n < table.count(); ++n)
    if (table.started(n)) out.emplace_back(n, output.mixer().isPlaying(*table.player(n)) ? 1 : 0);
  return out;
}

void SoundProbe::clear(SoundTable& table) {
  for (std::int32_t n = 0; n < table.count(); ++n) table.stopSound(n);
  table.resetStarted();
}

}  // namespace pendulum::testing
