// Renders a factory preset through the whole engine as a host would drive it:
// parameters set, a reset, then blocks of a fixed size split at each note's
// frame, with denormals off as in the plug-in's process calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quillframe-model/preset.h"

namespace brontalune::factory_sound {

struct NoteAt {
  std::uint64_t frame;
  std::uint8_t key;
  bool on;
};

inline constexpr float kRate = 48000.0f;
inline constexpr float kVelocity = 0.8f;

// The four keys of the test chord: C major in the preset's own register.
std::vector<std::uint8_t> chord_for(const quillframe_model::preset::FactoryPreset& entry);

// The preset's 238 values.
std::vector<float> values_of(const quillframe_model::preset::FactoryPreset& entry);

// Interleaved stereo of `frames` frames.
std::vector<float> render(std::span<const float> values, std::span<const NoteAt> score, std::size_t frames,
                          std::size_t block);
inline std::vector<float> render(const quillframe_model::preset::FactoryPreset& entry, std::span<const NoteAt> score,
                                 std::size_t frames, std::size_t block) {
  return render(values_of(entry), score, frames, block);
}

std::string label(const quillframe_model::preset::FactoryPreset& entry);

}  // namespace brontalune::factory_sound
