#pragma once
// Writes the mix to a WAV file (44,100 Hz, stereo, 16-bit PCM) as it is produced; the sizes in
// the header are filled in when the file is closed. The path is a host path given on the command
// line (--audio-out), not a data path of the game.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/audio/audio_output.h"

namespace pendulum::audio {

class WavFileWriter : public MixSink {
 public:
  // nullptr, with the reason in *error, when the file cannot be created.
  static std::unique_ptr<WavFileWriter> open(const std::string& hostPath, std::string* error);
  ~WavFileWriter() override;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  void write(const std::int16_t* samples, std::size_t frames) override;
  // Completes the header and closes the file; false when something could not be written.
  bool close();

  std::uint64_t framesWritten() const { return frames_; }

 private:
  WavFileWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

  std::FILE* file_;
  std::string path_;
  std::uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace pendulum::audio
