// A 32-bit float stereo WAV file written as it is rendered: the header goes
// first with the frame count known in advance.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace brontalune_render {

class WavWriter {
 public:
  // Creates (or truncates) the file; false when it cannot be opened.
  bool open(const std::string& path, std::uint32_t sample_rate, std::uint64_t frames);
  // Interleaves one block; false on a write error.
  bool write(std::span<const float> left, std::span<const float> right);
  // Flushes and closes; false on a write error.
  bool close();
  ~WavWriter();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace brontalune_render
