// Writes the sample game's sounds as WAV files into a folder: NAME.wav for every sound and, for
// music, NAME.rewind holding its rewind point (in sample frames).
//
//   pendulum-sample-synth OUTDIR [NAME...]
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "synth.h"

namespace {

using namespace pendulum::sample_sound;

bool write(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pendulum-sample-synth OUTDIR [NAME...]\n";
    return 2;
  }
  const std::string dir = argv[1];
  // Every named sound, or all of them.
  std::vector<SoundDef> all = catalogue(), defs;
  if (argc == 2) defs = std::move(all);
  for (int k = 2; k < argc; ++k) {
    const std::string name = argv[k];
    std::size_t found = 0;
    while (found < all.size() && all[found].name != name) ++found;
    if (found == all.size()) {
      std::cerr << "pendulum-sample-synth: no sound is named " << name << "\n";
      return 1;
    }
    defs.push_back(all[found]);
  }
  // The sounds are independent: render them on two threads, each taking every other one.
  std::vector<std::string> errors(defs.size());
  const auto work = [&](std::size_t first) {
    for (std::size_t k = first; k < defs.size(); k += 2) {
      try {
        const Sound s = makeSound(defs[k]);
        const std::vector<std::uint8_t> wav = encodeWav(s);
        if (!write(dir + "/" + s.name + ".wav", std::string(wav.begin(), wav.end())))
          errors[k] = "cannot write " + dir + "/" + s.name + ".wav";
        if (s.rewindPoint && !write(dir + "/" + s.name + ".rewind", std::to_string(*s.rewindPoint) + "\n"))
          errors[k] = "cannot write " + dir + "/" + s.name + ".rewind";
      } catch (const std::exception& e) {
        errors[k] = defs[k].name + ": " + e.what();
      }
    }
  };
  std::thread second(work, 1);
  work(0);
  second.join();
  int status = 0;
  for (const std::string& e : errors) {
    if (e.empty()) continue;
    std::cerr << "pendulum-sample-synth: " << e << "\n";
    status = 1;
  }
  return status;
}
