// A ring of frames of N floats each (one frame per sample), in one
// power-of-two buffer so that a frame is one contiguous block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane_dsp::fx::reverb {

template <std::size_t N>
struct InterleavedRing {
  std::vector<float> buffer;  // frames x N, sized once
  std::size_t frames = 0;
  std::size_t mask = 0;
  std::size_t write = 0;  // the newest frame

  explicit InterleavedRing(std::size_t frame_count)  // a power of two
      : buffer(frame_count * N, 0.0f), frames(frame_count), mask(frame_count - 1) {}

  // Value of line j in the frame written `age` writes before the newest.
  float at(std::size_t age, std::size_t j) const { return buffer[((write - age) & mask) * N + j]; }
  // Moves to the next frame and returns it for writing.
  float* next_frame() {
    write = (write + 1) & mask;
    return &buffer[write * N];
  }
  void clear() {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    write = 0;
  }

  std::string debug() const {
    return "InterleavedRing { capacity: " + std::to_string(frames) + ", write: " + std::to_string(write) + " }";
  }
};

}  // namespace orvane_dsp::fx::reverb
