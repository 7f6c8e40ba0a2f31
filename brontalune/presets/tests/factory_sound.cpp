/*
 * Drives one fresh engine per render call. Each parameter is set by its index, then the engine is
 * reset, then the score is played in fixed-size blocks. chord_for picks the keys from the preset's
 * folder, and values_of reads the preset text in PARAMS order.
 */
#include "factory_sound.h"

#include <algorithm>

#include "brontalune/engine/bridge.h"
#include "brontalune/engine/param_table.h"
#include "quillframe-clap/fpu.h"

namespace brontalune::factory_sound {

using brontalune_engine::bridge::BrontaluneEngine;
using quillframe_bridge::note::NoteEvent;

std::vector<std::uint8_t> chord_for(const quillframe_model::preset::FactoryPreset& entry) {
  // Bass presets get a lower chord than all other folders.
  if (entry.folder == "Bass") return {36, 43, 48, 52};
  return {60, 64, 67, 71};
}

std::string label(const quillframe_model::preset::FactoryPreset& entry) {
  return std::string(entry.folder) + "/" + std::string(entry.name);
}

std::vector<float> values_of(const quillframe_model::preset::FactoryPreset& entry) {
  return quillframe_model::preset::Preset::parse(entry.text)->values_for(PARAMS);
}

std::vector<float> render(std::span<const float> values, std::span<const NoteAt> score, std::size_t frames,
                          std::size_t block) {
  auto made = BrontaluneEngine::create(kRate);
  BrontaluneEngine engine = std::move(made).value();
  for (std::uint32_t i = 0; i < values.size(); ++i) engine.set_param(i, values[i]);
  engine.reset();

  // Denormals stay off until the render returns.
  const quillframe_clap::fpu::DenormalsOff flush;
  std::vector<float> out(2 * frames);
  std::vector<float> left(block), right(block);
  std::size_t next = 0;
  for (std::size_t start = 0; start < frames; start += block) {
    const std::size_t n = std::min(block, frames - start);
    for (std::size_t p = 0; p < n;) {
      // Notes due at or before the current frame are sent before the audio that follows them. For
      // example, with block 64 and a note at frame 1001, the block starts at 960 and 41 frames are
      // processed before the note.
      for (; next < score.size() && score[next].frame <= start + p; ++next) {
        const NoteAt& e = score[next];
        if (e.on)
          engine.note(NoteEvent::NoteOn{0, e.key, kVelocity});
        else
          engine.note(NoteEvent::NoteOff{0, e.key, 0.0f});
      }
      std::size_t q = n;
      // The score must be sorted by frame, or this subtraction goes wrong.
      if (next < score.size()) q = std::min<std::size_t>(n, score[next].frame - start);
      const std::span<float> ch[2] = {std::span<float>(left).subspan(p, q - p),
                                      std::span<float>(right).subspan(p, q - p)};
      engine.process(ch);
      p = q;
    }
    // The block is copied into the interleaved output at its frame offset.
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * (start + i)] = left[i];
      out[2 * (start + i) + 1] = right[i];
    }
  }
  return out;
}

}  // namespace brontalune::factory_sound
